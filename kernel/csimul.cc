#include "kernel/csimul.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "kernel/ccontextswitcher.h"
#include "kernel/ccoroutine.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

cSimulation simulation{cObject::GlobalTag{}};

namespace {

const char* const SNAPSHOT_RULE = "================================================";

// Writes each object before its children; a failed stream ends the walk.
class SnapshotWriter : public cVisitor {
    std::ostream& os;

public:
    explicit SnapshotWriter(std::ostream& os) : os(os) {}
    void visit(cObject* obj) override
    {
        obj->writeTo(os);
        if (!os)
            throw EndTraversalException();
        obj->forEachChild(this);
    }
};

// Hands the snapshot stream back to ev however the snapshot ends.
class SnapshotStream {
    std::ostream* os;

public:
    SnapshotStream() : os(ev.getStreamForSnapshot()) {}
    ~SnapshotStream() { ev.releaseStreamForSnapshot(os); }
    SnapshotStream(const SnapshotStream&) = delete;
    SnapshotStream& operator=(const SnapshotStream&) = delete;
    std::ostream* get() const { return os; }
};

// A vector index: decimal digits only, within the range of int.
bool parseIndex(const std::string& digits, int& index)
{
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long value = std::stoll(digits);
    if (value > INT32_MAX)
        return false;
    index = (int)value;
    return true;
}

std::vector<std::string> splitAtDots(const char* path)
{
    std::vector<std::string> parts;
    const char* start = path;
    for (const char* p = path;; p++) {
        if (*p != '.' && *p != '\0')
            continue;
        parts.emplace_back(start, p - start);
        if (!*p)
            return parts;
        start = p + 1;
    }
}

} // namespace

// At exit, with or without shutdown(): the event set is a member and must not be reported to
// this object as a deleted child.
cSimulation::~cSimulation() noexcept(false)
{
    if (msgQueue.owner() == this)
        setOwnerOf(&msgQueue, nullptr);
    delete[] vect;
    vect = nullptr;
    delete[] switchhints;
    switchhints = nullptr;
    size = 0;
}

cPolymorphic* cSimulation::dup() const
{
    throw new cRuntimeError(this, eCANTCOPY);
}

void cSimulation::forEachChild(cVisitor* v)
{
    if (systemmodp)
        v->visit(systemmodp);
    v->visit(&msgQueue);
}

void cSimulation::init()
{
    removeFromOwnershipTree();
    if (msgQueue.owner() != this)
        take(&msgQueue);
    msgQueue.setName("scheduled-events");
}

void cSimulation::shutdown()
{
    deleteNetwork();
    if (msgQueue.owner() == this)
        setOwnerOf(&msgQueue, nullptr);
}

//--- module table ---

int cSimulation::registerModule(cModule* mod)
{
    int id = ++lastid;
    if (id >= size) {
        // Grows in proportion, so that registering n modules costs O(n), not O(n^2 / delta).
        int newsize = size + std::max(delta, size / 2);
        cModule** newvect = new cModule*[newsize]();
        cCoroutine::Hint* newhints = new cCoroutine::Hint[newsize]();
        std::copy(vect, vect + size, newvect);
        std::copy(switchhints, switchhints + size, newhints);
        delete[] vect;
        delete[] switchhints;
        vect = newvect;
        switchhints = newhints;
        size = newsize;
    }
    vect[id] = mod;
    raiseFetchAhead();
    return id;
}

void cSimulation::deregisterModule(cModule* mod)
{
    int id = mod->id();
    // Only the slot that really holds this module: a module may carry an id it was never given.
    if (id >= 0 && id < size && vect[id] == mod) {
        vect[id] = nullptr;
        switchhints[id] = cCoroutine::Hint();
    }
    if (mod != systemmodp)
        return;
    systemmodp = nullptr;
    if (mod->owner() == this)
        drop(mod);
}

void cSimulation::setSwitchHint(const cModule* mod, const cCoroutine::Hint& hint)
{
    int id = mod->id();
    if (id >= 0 && id < size && vect[id] == mod) {
        switchhints[id] = hint;
        if (hint.coroutine && !hascoroutines) {
            hascoroutines = true;
            raiseFetchAhead();
        }
    }
}

void cSimulation::setSystemModule(cModule* mod)
{
    systemmodp = mod;
    take(mod);
}

cModule* cSimulation::moduleByPath(const char* path) const
{
    if (!systemmodp || !path)
        return nullptr;
    std::vector<std::string> parts = splitAtDots(path);
    size_t first = parts[0] == systemmodp->name() ? 1 : 0;
    cModule* mod = systemmodp;
    for (size_t i = first; i < parts.size() && mod; i++) {
        std::string& part = parts[i];
        int index = -1;
        size_t bracket = part.find('[');
        if (bracket != std::string::npos) {
            if (part.back() != ']' || !parseIndex(part.substr(bracket + 1, part.size() - bracket - 2), index))
                throw new cRuntimeError("moduleByPath(): syntax error in path `%s'", path);
            part.resize(bracket);
        }
        mod = mod->submodule(part.c_str(), index);
    }
    return mod;
}

//--- context ---

cSimpleModule* cSimulation::contextSimpleModule() const
{
    return dynamic_cast<cSimpleModule*>(contextmod);
}

void cSimulation::setContextModule(cModule* mod)
{
    contextmod = mod;
    cObject::setDefaultOwner(mod ? static_cast<cDefaultList*>(mod) : &defaultList);
}

void cSimulation::setGlobalContext()
{
    contextmod = nullptr;
    cObject::setDefaultOwner(&defaultList);
}

//--- network and run ---

void cSimulation::setScheduler(cScheduler* scheduler)
{
    // Null withdraws the scheduler, so that its owner can delete it.
    if (schedulerp && scheduler)
        throw new cRuntimeError("setScheduler() can only be called once");
    schedulerp = scheduler;
}

void cSimulation::setupNetwork(cNetworkType* network, int run)
{
    if (!network)
        throw new cRuntimeError(eNONET);
    // The old tree would otherwise stay registered next to the new one.
    deleteNetwork();
    runnumber = run;
    networktype = network;
    msgQueue.clear();
    cContextTypeSwitcher building(CTX_BUILD);
    try {
        network->setupNetwork();
    }
    catch (std::exception& e) {
        // Deliberately the caught type (std::exception), not the thrown one: the message's text is
        // fixed that way.
        throw new cRuntimeError("standard C++ exception %s: %s", zrx_cleantypename(typeid(std::exception)), e.what());
    }
}

NedFileLoaderFunc cSimulation::nedloader = nullptr;

void cSimulation::loadNedFile(const char* filename)
{
    if (!nedloader)
        throw new cRuntimeError("loadNedFile(): no NED file loader is installed");
    nedloader(filename, false);
}

void cSimulation::startRun()
{
    simtime = 0;
    eventnum = 0;
    backtomod = nullptr;
    cMessage::resetMessageCounters();
    if (!systemmodp)
        return;
    systemmodp->scheduleStart(0);
    systemmodp->callInitialize();
}

void cSimulation::callFinish()
{
    if (systemmodp)
        systemmodp->callFinish();
}

// Refused while any module code is executing: it would return into a deleted module.
void cSimulation::deleteNetwork()
{
    // A network type that built nothing is forgotten too; its owner may delete it.
    if (!systemmodp) {
        networktype = nullptr;
        return;
    }
    if (runningmodp || contextmod)
        throw new cRuntimeError("Attempt to delete network during simulation");
    delete systemmodp;
    delete[] vect;
    vect = nullptr;
    delete[] switchhints;
    switchhints = nullptr;
    hascoroutines = false;
    fetchahead = FETCH_NONE;
    size = 0;
    lastid = 0;
    networktype = nullptr;
    msgQueue.clear();
    // The clock and the event count were the network's: a set-up that fails, or none, shows none.
    simtime = 0;
    eventnum = 0;
}

//--- event loop ---

namespace {

// Puts the global context back however the scope is left.
class GlobalContextOnExit {
    cSimulation& sim;

public:
    explicit GlobalContextOnExit(cSimulation& s) : sim(s) {}
    ~GlobalContextOnExit() { sim.setGlobalContext(); }
    GlobalContextOnExit(const GlobalContextOnExit&) = delete;
    GlobalContextOnExit& operator=(const GlobalContextOnExit&) = delete;
};

// Starts fetching every cache line of [from, to) without reading anything (fetching never
// faults). Inlined at once: GCC drops a call to a function that does nothing else.
__attribute__((always_inline)) inline void prefetchRange(const void* from, const void* to)
{
    const char* p = static_cast<const char*>(from);
    const char* end = static_cast<const char*>(to);
    for (; p < end; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(end - 1); // the last line, when the range does not start on a line
}

} // namespace

cSimpleModule* cSimulation::runnableModule(int id) const
{
    // Only simple modules ever have a state other than 0.
    cModule* mod = module(id);
    return mod && mod->state != 0 ? static_cast<cSimpleModule*>(mod) : nullptr;
}

cSimpleModule* cSimulation::selectNextModule()
{
    if (backtomod)
        return backtomod;
    if (!schedulerp)
        throw new cRuntimeError("selectNextModule(): no scheduler, see setScheduler()");
    for (;;) {
        cMessage* msg = schedulerp->getNextEvent();
        if (!msg)
            return nullptr;
        if (cSimpleModule* mod = runnableModule(msg->arrivalModuleId())) {
            simtime = msg->arrivalTime();
            return mod;
        }
        // Addressed to a module that is gone or has ended.
        delete msgQueue.getFirst();
    }
}

// Inline in doOneEvent: after the switch back, every return through a frame entered before it
// is mispredicted (platform/fiber.h).
inline __attribute__((always_inline)) void cSimulation::switchToCoroutine(cSimpleModule* mod)
{
    exception = nullptr;
    cSimpleModule* caller = runningmodp;
    runningmodp = mod;
    cCoroutine::switchTo(mod->coroutine);
    // Where its frames now end, for fetching them before the next switch to it.
    setSwitchHint(mod, mod->coroutine->hint());
    if (exception)
        throwPendingException();
    if (mod->stackOverflow()) {
        // An overflowed coroutine comes back without switching back itself (and is never run
        // again): the caller is running once more.
        runningmodp = caller;
        throwStackViolation(mod);
    }
}

void cSimulation::transferTo(cSimpleModule* mod)
{
    if (!mod)
        throw new cRuntimeError("transferTo(): attempt to transfer to NULL");
    switchToCoroutine(mod);
}

void cSimulation::throwStackViolation(cSimpleModule* mod)
{
    throw new cRuntimeError("Stack violation in module (%s)%s: module stack too small? Try increasing it in "
                            "the class' Module_Class_Members() or constructor",
                            mod->className(), mod->fullPath().c_str());
}

// The stages of fetching ahead that doOneEvent describes. Inlined there: it is called once per
// event and only prefetches.
inline __attribute__((always_inline)) void cSimulation::fetchAhead() const
{
    for (int i = 7; i <= 14; i++) {
        int id = msgQueue.peekModuleId(i);
        if (id >= 0 && id < size)
            __builtin_prefetch(&vect[id]);
    }
    for (int i = 3; i <= 6; i++) {
        int id = msgQueue.peekModuleId(i);
        if (cModule* later = module(id)) {
            prefetchRange(later, &later->mod_id + 1);
            if (hascoroutines)
                __builtin_prefetch(&switchhints[id]);
        }
    }
    for (int i = 1; i <= 2; i++) {
        int id = msgQueue.peekModuleId(i);
        cModule* next = module(id);
        if (!next)
            continue;
        const cMessage* msg = msgQueue.peek(i);
        prefetchRange(msg, msg->eventDataEnd());
        __builtin_prefetch(next->nextSlot());
        if (!hascoroutines)
            continue;
        const cCoroutine::Hint& hint = switchhints[id];
        if (hint.coroutine) {
            __builtin_prefetch(&static_cast<cSimpleModule*>(next)->coroutine);
            cCoroutine::prefetch(hint);
        }
    }
}

// What a switch to the coroutines of the next events reads, for a network whose modules still
// fit the caches but whose stacks do not: the hints of the grandchildren, and through the
// children's hints their records and frames.
inline __attribute__((always_inline)) void cSimulation::fetchCoroutinesAhead() const
{
    for (int i = 3; i <= 6; i++) {
        int id = msgQueue.peekModuleId(i);
        if (id >= 0 && id < size)
            __builtin_prefetch(&switchhints[id]);
    }
    for (int i = 1; i <= 2; i++) {
        int id = msgQueue.peekModuleId(i);
        if (id >= 0 && id < size)
            cCoroutine::prefetch(switchhints[id]);
    }
}

void cSimulation::doOneEvent(cSimpleModule* mod)
{
    // Events go only to simple modules that have not ended.
    ZRX_INVARIANT(mod->moduleState() == 1);
    bool deleteModule = false;
    {
        GlobalContextOnExit restore(*this);
        setContextModule(mod);
        setContextType(CTX_EVENT);
        try {
            // In a large model what the coming events read is out of cache: the modules'
            // entries in the module table, the modules, their messages, the slots of the
            // modules' lists of owned objects that the messages pass through, and for an
            // activity() module what the switch to its coroutine reads. It is fetched in stages,
            // each reading only what the one before fetched an event earlier, by position in
            // the heap below the first message: the table entries for its great-grandchildren,
            // the modules (the start of the object, up to the id, is what an event reads) and
            // switch hints for its grandchildren, and the rest for its children, of which the
            // next event most likely is one. A network without activity() modules has no use
            // for the hint table, and a small network none for any of this (see fetchahead).
            if (fetchahead == FETCH_ALL)
                fetchAhead();
            else if (fetchahead == FETCH_COROUTINES)
                fetchCoroutinesAhead();
            if (mod->usesActivity()) {
                // The coroutine takes its message out of the event set itself.
                switchToCoroutine(mod);
            }
            else {
                cMessage* msg = msgQueue.getFirst();
                ev.messageDelivered(msg);
                mod->handleMessage(msg);
            }
        }
        catch (cEndModuleException* e) {
            deleteModule = e->moduleToBeDeleted();
            delete e;
        }
    }
    // Outside the module's context: it may be deleted only from the global one.
    if (deleteModule)
        delete mod;
    eventnum++;
}

//--- coroutines ---

void cSimulation::throwPendingException()
{
    cException* e = exception;
    int kind = exceptiontype;
    exception = nullptr;
    switch (kind) {
    case EXCEPTION_TERMINATION:
        throw static_cast<cTerminationException*>(e);
    case EXCEPTION_ENDMODULE:
        throw static_cast<cEndModuleException*>(e);
    case EXCEPTION_OTHER:
        throw e;
    default:
        delete e;
        throw new cRuntimeError("some exception occurred");
    }
}

//--- queries ---

unsigned long cSimulation::getUniqueNumber()
{
    return ev.getUniqueNumber();
}

simtime_t cSimulation::guessNextSimtime() const
{
    cMessage* msg = msgQueue.peekFirst();
    return msg ? msg->arrivalTime() : -1;
}

cSimpleModule* cSimulation::guessNextModule() const
{
    cMessage* msg = msgQueue.peekFirst();
    return msg ? runnableModule(msg->arrivalModuleId()) : nullptr;
}

//--- output ---

void cSimulation::writeContents(std::ostream& os)
{
    os << "  Modules in the network:\n";
    if (systemmodp)
        writeModuleTree(os, systemmodp, 4);
}

// Children in id order.
void cSimulation::writeModuleTree(std::ostream& os, cModule* mod, int indent) const
{
    os << std::string(indent, ' ') << "`" << mod->fullName() << "' id=" << mod->id() << " ("
       << (mod->moduleType() ? mod->moduleType()->name() : "") << ")\n";
    std::vector<cModule*> children;
    for (cSubModIterator it(mod); !it.end(); it++)
        children.push_back(it());
    std::sort(children.begin(), children.end(), [](cModule* a, cModule* b) { return a->id() < b->id(); });
    for (cModule* child : children)
        writeModuleTree(os, child, indent + 4);
}

bool cSimulation::snapshot(cObject* obj, const char* label)
{
    if (!obj)
        throw new cRuntimeError("snapshot(): object pointer is NULL");
    SnapshotStream stream;
    std::ostream* os = stream.get();
    if (!os)
        throw new cRuntimeError("Could not create stream for snapshot");

    *os << SNAPSHOT_RULE << "\n";
    *os << "||               SNAPSHOT                     ||\n";
    *os << SNAPSHOT_RULE << "\n";
    *os << "| Of object:    `" << obj->fullPath() << "'\n";
    *os << "| Label:        `" << (label ? label : "") << "'\n";
    *os << "| Sim. time:     " << simtimeToStr(simtime) << "\n";
    *os << "| Network:      `" << (networktype ? networktype->name() : "") << "'\n";
    *os << "| Run no.        " << runnumber << "\n";
    if (contextmod)
        *os << "| Initiated from: `" << contextmod->fullPath() << "'\n";
    else
        *os << "| Initiated by:  user\n";
    *os << SNAPSHOT_RULE << "\n\n";

    SnapshotWriter v(*os);
    v.process(obj);
    os->flush();
    if (!*os)
        throw new cRuntimeError("Could not write snapshot");
    return true;
}
