#include "kernel/csimplemodule.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <typeinfo>

#include "kernel/ccoroutine.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cqueue.h"
#include "kernel/csimul.h"

bool cModule::pause_in_sendmsg = false;
bool cSimpleModule::stack_cleanup_requested = false;
cSimpleModule* cSimpleModule::after_cleanup_transfer_to = nullptr;

namespace {

// The refusals of the shared hand-over check, by cause and then by operation (send,
// sendDirect, scheduleAt).
enum HandOverCause { WRONG_CONTEXT, SCHEDULED_HERE, SCHEDULED_ELSEWHERE, UNDERWAY, OWNED_ELSEWHERE };

const char* const handOverErrors[][3] = {
    {"send()/sendDelayed() of module (%s)%s called in the context of module (%s)%s: method called from the latter "
     "module lacks Enter_Method() or Enter_Method_Silent()? Also, if message to be sent is passed from that module, "
     "you'll need to call take(msg) after Enter_Method() as well",
     "sendDirect() of module (%s)%s called in the context of module (%s)%s: method called from the latter module "
     "lacks Enter_Method() or Enter_Method_Silent()? Also, if message to be sent is passed from that module, you'll "
     "need to call take(msg) after Enter_Method() as well",
     "scheduleAt() of module (%s)%s called in the context of module (%s)%s: method called from the latter module "
     "lacks Enter_Method() or Enter_Method_Silent()?"},
    {"send()/sendDelayed(): cannot send message (%s)%s, it is currently scheduled as a self-message for this module",
     "sendDirect(): cannot send message (%s)%s, it is currently scheduled as a self-message for this module",
     "scheduleAt(): message (%s)%s is currently scheduled, use cancelEvent() before rescheduling"},
    {"send()/sendDelayed(): cannot send message (%s)%s, it is currently scheduled as a self-message for ANOTHER "
     "module",
     "sendDirect(): cannot send message (%s)%s, it is currently scheduled as a self-message for ANOTHER module",
     "scheduleAt(): cannot schedule message (%s)%s, it is currently scheduled as self-message for ANOTHER module"},
    {"send()/sendDelayed(): cannot send message (%s)%s, it is currently in scheduled-events, being underway between "
     "two modules",
     "sendDirect(): cannot send message (%s)%s, it is currently in scheduled-events, being underway between two "
     "modules",
     "scheduleAt(): cannot schedule message (%s)%s, it is currently in scheduled-events, being underway between two "
     "modules"},
    {"send()/sendDelayed(): cannot send message (%s)%s, it is currently contained/owned by (%s)%s",
     "sendDirect(): cannot send message (%s)%s, it is currently contained/owned by (%s)%s",
     "scheduleAt(): cannot schedule message (%s)%s, it is currently contained/owned by (%s)%s"},
};

const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// Out of line, so that the blocking calls that check for it stay small.
[[noreturn]] __attribute__((noinline)) void throwStackCleanup()
{
    throw new cStackCleanupException();
}

} // namespace

//--- construction and deletion ---

cSimpleModule::cSimpleModule(unsigned stacksize)
{
    state = 1;
    usesactivity = stacksize != 0;
    if (usesactivity)
        createCoroutine(stacksize);
}

cSimpleModule::cSimpleModule(const char*, cModule*, unsigned stacksize) : cSimpleModule(stacksize) {}

void cSimpleModule::createCoroutine(unsigned stacksize)
{
    unsigned extra = ev.extraStackForEnvir();
    coroutine = new cCoroutine();
    // A sum that wraps round would give a stack far smaller than asked for.
    if (extra <= UINT_MAX - stacksize && coroutine->setup(activate, this, stacksize + extra))
        return;
    delete coroutine;
    coroutine = nullptr;
    throw new cRuntimeError("Cannot create coroutine with %u+%u bytes of stack space for module `%s' -- see Manual "
                            "for hints on how to increase the number of coroutines that can be created, or rewrite "
                            "modules to use handleMessage() instead of activity()",
                            stacksize, extra, fullPath().c_str());
}

// A module whose code is executing (as the context or on its own coroutine) would return into
// freed memory; the coroutine of the running module could not even be freed.
cSimpleModule::~cSimpleModule() noexcept(false)
{
    if (simulation.contextModule() == this || simulation.runningModule() == this)
        throw new cRuntimeError(this, "cannot delete itself, only via deleteModule()");
    unwindStack();
    // A scheduled timeout message belongs to the event set, which discards it.
    if (timeoutmsg && !timeoutmsg->isScheduled())
        delete timeoutmsg;
    delete coroutine;
}

cPolymorphic* cSimpleModule::dup() const
{
    throw new cRuntimeError(this, eCANTDUP);
}

std::string cSimpleModule::info() const
{
    return "id=" + std::to_string(id());
}

void cSimpleModule::setId(int32_t id)
{
    cModule::setId(id);
    if (coroutine)
        simulation.setSwitchHint(this, coroutine->hint());
    if (timeoutmsg)
        timeoutmsg->setArrival(this, -1);
}

//--- the coroutine ---

// Never returns: after activity() it gives control back for good.
void cSimpleModule::activate(void* module)
{
    cSimpleModule* mod = static_cast<cSimpleModule*>(module);
    if (!stack_cleanup_requested) {
        mod->runActivity();
        if (!stack_cleanup_requested)
            simulation.transferToMain();
    }
    for (;;) {
        if (after_cleanup_transfer_to)
            simulation.transferTo(after_cleanup_transfer_to);
        else
            simulation.transferToMain();
    }
}

// Nothing may leave a coroutine as an exception: what activity() throws is handed to the main
// coroutine as the pending exception. However activity() is left, the module has ended, since
// its coroutine can never continue it.
void cSimpleModule::runActivity()
{
    cException* error = nullptr;
    int kind = EXCEPTION_OTHER;
    try {
        takeStartMessage();
        activity();
    }
    catch (cStackCleanupException* e) {
        delete e;
    }
    catch (cEndModuleException* e) {
        error = e;
        kind = EXCEPTION_ENDMODULE;
    }
    catch (cTerminationException* e) {
        error = e;
        kind = EXCEPTION_TERMINATION;
    }
    catch (cException* e) {
        error = e;
    }
    catch (std::exception& e) {
        // Deliberately the caught type (std::exception), not the thrown one: the message's text is
        // fixed that way.
        error = new cRuntimeError("standard C++ exception %s: %s", zrx_cleantypename(typeid(std::exception)), e.what());
    }
    catch (...) {
        error = new cRuntimeError("some exception occurred");
    }
    state = 0;
    if (error)
        simulation.setPendingException(error, kind);
}

// The first event of an activity() module must be its start message, which then serves as the
// timeout message. Any other message stays in the event set, which discards it, instead of
// ending up with a module that never handles it.
void cSimpleModule::takeStartMessage()
{
    cMessage* msg = simulation.msgQueue.peekFirst();
    if (!msg || msg != timeoutmsg)
        throw new cRuntimeError("scheduleStart() should have been called for dynamically created module `%s'",
                                fullPath().c_str());
    simulation.msgQueue.getFirst();
    takeBack(msg);
    char name[32];
    snprintf(name, sizeof(name), "timeout-%d", id());
    msg->setName(name);
    msg->setKind(-2);
}

// The blocked call sees the request and throws; the coroutine unwinds and gives control back
// here. The flags are restored rather than cleared: unwinding may delete further modules.
void cSimpleModule::unwindStack()
{
    // A stack that ran over its end is not run again: the check after the switch would report
    // it once more, and the memory below it can no longer be trusted. Its frames are abandoned.
    if (!coroutine || state == 0 || simulation.runningModule() == this || coroutine->stackOverflow())
        return;
    bool savedRequest = stack_cleanup_requested;
    cSimpleModule* savedTarget = after_cleanup_transfer_to;
    after_cleanup_transfer_to = simulation.runningModule();
    stack_cleanup_requested = true;
    state = 0;
    simulation.transferTo(this);
    stack_cleanup_requested = savedRequest;
    after_cleanup_transfer_to = savedTarget;
}

void cSimpleModule::unwindStacksIn(cModule* subtree)
{
    if (cSimpleModule* simple = dynamic_cast<cSimpleModule*>(subtree))
        simple->unwindStack();
    for (cSubModIterator it(subtree); !it.end(); it++)
        unwindStacksIn(it());
}

void cSimpleModule::activity()
{
    throw new cRuntimeError(this, "Redefine activity() or specify zero stack size to use handleMessage()");
}

void cSimpleModule::handleMessage(cMessage*)
{
    throw new cRuntimeError(this, "Redefine handleMessage() or specify non-zero stack size to use activity()");
}

//--- checks shared by the send family ---

inline void cSimpleModule::checkHandOver(cMessage* msg, SendOp op)
{
    if (msg->owner() != this)
        raiseHandOverError(msg, op);
}

// Without any context module (code outside every module) there is no caller to blame; the
// message's owner tells what is wrong.
void cSimpleModule::raiseHandOverError(cMessage* msg, SendOp op)
{
    cModule* ctx = simulation.contextModule();
    if (ctx && ctx != this)
        throw new cRuntimeError(handOverErrors[WRONG_CONTEXT][op], className(), fullPath().c_str(), ctx->className(),
                                ctx->fullPath().c_str());
    cObject* owner = msg->owner();
    if (owner != &simulation.msgQueue)
        throw new cRuntimeError(this, handOverErrors[OWNED_ELSEWHERE][op], msg->className(), msg->name(),
                                owner ? owner->className() : "", owner ? owner->fullPath().c_str() : "");
    HandOverCause cause = UNDERWAY;
    if (msg->arrivalGateId() == -1)
        cause = msg->arrivalModuleId() == id() ? SCHEDULED_HERE : SCHEDULED_ELSEWHERE;
    throw new cRuntimeError(this, handOverErrors[cause][op], msg->className(), msg->name());
}

inline void cSimpleModule::pausePoint()
{
    if (pause_in_sendmsg && usesactivity && simulation.runningModule() == this)
        suspendUntilResumed();
}

// Only the module's own coroutine may block: anywhere else the message taken afterwards would
// be another module's event. (A handleMessage() module never runs a coroutine.)
inline void cSimpleModule::checkCanWait(const char* func) const
{
    if (simulation.runningModule() != this)
        raiseCannotWait(func);
}

void cSimpleModule::raiseCannotWait(const char* func) const
{
    if (!usesactivity)
        throw new cRuntimeError(this, eNORECV);
    throw new cRuntimeError(this, "%s can only be called from the module's own activity()", func);
}

inline void cSimpleModule::giveControlAway()
{
    simulation.transferToMain();
    if (stack_cleanup_requested)
        throwStackCleanup();
}

void cSimpleModule::suspendUntilResumed()
{
    simulation.setModuleToResume(this);
    simulation.transferToMain();
    simulation.setModuleToResume(nullptr);
    if (stack_cleanup_requested)
        throwStackCleanup();
}

inline void cSimpleModule::takeBack(cMessage* msg)
{
    if (msg->owner() != this)
        take(msg);
}

inline void cSimpleModule::scheduleTimeout(simtime_t t)
{
    timeoutmsg->setArrivalTime(t);
    simulation.msgQueue.insert(timeoutmsg);
}

void cSimpleModule::cancelTimeout()
{
    simulation.msgQueue.get(timeoutmsg);
    takeBack(timeoutmsg);
}

// Gives control away until the next event of this module, with the timeout scheduled: the
// message that arrived first (the timeout still pending), or null when the timeout fired.
// Inline in each wait: the frames between activity() and the switch are the ones whose returns
// are mispredicted once the coroutine is resumed (platform/fiber.h).
inline __attribute__((always_inline)) cMessage* cSimpleModule::arrivalBeforeTimeout()
{
    giveControlAway();
    cMessage* msg = simulation.msgQueue.getFirst();
    if (msg != timeoutmsg)
        return msg;
    takeBack(msg);
    return nullptr;
}

//--- sending ---

int cSimpleModule::send(cMessage* msg, const char* gateName, int index)
{
    return sendDelayed(msg, 0, gateName, index);
}

int cSimpleModule::send(cMessage* msg, int gateId)
{
    return sendDelayed(msg, 0, gateId);
}

int cSimpleModule::send(cMessage* msg, cGate* outgate)
{
    return sendDelayed(msg, 0, outgate);
}

int cSimpleModule::sendDelayed(cMessage* msg, simtime_t delay, const char* gateName, int index)
{
    cGate* outgate = gate(gateName, index);
    if (outgate)
        return sendDelayed(msg, delay, outgate);
    if (index < 0)
        throw new cRuntimeError(this, "send()/sendDelayed(): module has no gate `%s'", orEmpty(gateName));
    throw new cRuntimeError(this, "send()/sendDelayed(): module has no gate `%s[%d]'", orEmpty(gateName), index);
}

int cSimpleModule::sendDelayed(cMessage* msg, simtime_t delay, int gateId)
{
    cGate* outgate = gate(gateId);
    if (!outgate)
        throw new cRuntimeError(this, "send()/sendDelayed(): module has no gate #%d", gateId);
    return sendDelayed(msg, delay, outgate);
}

// A NaN delay is refused with the negative ones: it would break the order of the event set.
int cSimpleModule::sendDelayed(cMessage* msg, simtime_t delay, cGate* outgate)
{
    if (!outgate)
        throw new cRuntimeError(this, "send()/sendDelayed(): gate pointer is NULL");
    if (outgate->type() == 'I')
        throw new cRuntimeError(this, "send()/sendDelayed(): cannot send via an input gate (`%s')", outgate->name());
    if (!outgate->toGate())
        throw new cRuntimeError(this, "send()/sendDelayed(): gate `%s' not connected", outgate->fullName());
    if (!msg)
        throw new cRuntimeError(this, "send()/sendDelayed(): message pointer is NULL");
    checkHandOver(msg, OP_SEND);
    if (!(delay >= 0))
        throw new cRuntimeError(this, "sendDelayed(): negative delay %g", delay);
    pausePoint();
    simtime_t t = simTime() + delay;
    msg->setSentFrom(this, outgate->id(), t);
    bool delivered = outgate->deliver(msg, t);
    ev.messageSent(msg, nullptr);
    if (!delivered)
        delete msg;
    return 0;
}

int cSimpleModule::sendDirect(cMessage* msg, simtime_t delay, cModule* mod, const char* gateName, int index)
{
    if (!mod)
        throw new cRuntimeError(this, "sendDirect(): module ptr is NULL");
    cGate* ingate = mod->gate(gateName, index);
    if (ingate)
        return sendDirect(msg, delay, ingate);
    if (index < 0)
        throw new cRuntimeError(this, "sendDirect(): module `%s' has no gate `%s'", mod->fullPath().c_str(),
                                orEmpty(gateName));
    throw new cRuntimeError(this, "sendDirect(): module `%s' has no gate `%s[%d]'", mod->fullPath().c_str(),
                            orEmpty(gateName), index);
}

int cSimpleModule::sendDirect(cMessage* msg, simtime_t delay, cModule* mod, int gateId)
{
    if (!mod)
        throw new cRuntimeError(this, "sendDirect(): module ptr is NULL");
    cGate* ingate = mod->gate(gateId);
    if (!ingate)
        throw new cRuntimeError(this, "sendDirect(): module `%s' has no gate #%d", mod->fullPath().c_str(), gateId);
    return sendDirect(msg, delay, ingate);
}

int cSimpleModule::sendDirect(cMessage* msg, simtime_t delay, cGate* ingate)
{
    if (!ingate)
        throw new cRuntimeError(this, "sendDirect(): destination gate pointer is NULL");
    if (ingate->fromGate())
        throw new cRuntimeError(this,
                                "sendDirect(): module must have dedicated gate(s) for receiving via sendDirect() "
                                "(\"from\" side of dest. gate `%s' should NOT be connected)",
                                ingate->fullPath().c_str());
    if (!msg)
        throw new cRuntimeError(this, "sendDirect(): message pointer is NULL");
    checkHandOver(msg, OP_SENDDIRECT);
    pausePoint();
    msg->setSentFrom(this, -1, simTime());
    bool delivered = ingate->deliver(msg, simTime() + delay);
    ev.messageSent(msg, ingate);
    if (!delivered)
        delete msg;
    return 0;
}

//--- self-messages ---

int cSimpleModule::scheduleAt(simtime_t t, cMessage* msg)
{
    if (!msg)
        throw new cRuntimeError(this, "scheduleAt(): message pointer is NULL");
    if (!(t >= simTime()))
        throw new cRuntimeError(this, eSCHPAST, msg->className(), msg->name(), t);
    checkHandOver(msg, OP_SCHEDULEAT);
    pausePoint();
    msg->setSentFrom(this, -1, simTime());
    msg->setArrival(this, -1, t);
    ev.messageSent(msg, nullptr);
    simulation.msgQueue.insert(msg);
    return 0;
}

cMessage* cSimpleModule::cancelEvent(cMessage* msg)
{
    if (!msg)
        throw new cRuntimeError(this, "cancelEvent(): message pointer is NULL");
    if (msg->isScheduled())
        simulation.msgQueue.get(msg);
    return msg;
}

void cSimpleModule::cancelAndDelete(cMessage* msg)
{
    if (msg)
        delete cancelEvent(msg);
}

//--- receiving ---

cMessage* cSimpleModule::receive()
{
    checkCanWait("receive()");
    giveControlAway();
    cMessage* msg = simulation.msgQueue.getFirst();
    ev.messageDelivered(msg);
    return msg;
}

cMessage* cSimpleModule::receive(simtime_t timeout)
{
    checkCanWait("receive()");
    if (!(timeout >= 0))
        throw new cRuntimeError(this, eNEGTOUT);
    scheduleTimeout(simTime() + timeout);
    cMessage* msg = arrivalBeforeTimeout();
    if (!msg)
        return nullptr;
    cancelTimeout();
    ev.messageDelivered(msg);
    return msg;
}

// The timeout is cancelled before the error, so that it cannot fire later as a stray event.
void cSimpleModule::wait(simtime_t t)
{
    checkCanWait("wait()");
    if (!(t >= 0))
        throw new cRuntimeError(this, eNEGWAIT);
    scheduleTimeout(simTime() + t);
    cMessage* msg = arrivalBeforeTimeout();
    if (!msg)
        return;
    cancelTimeout();
    throw new cRuntimeError(this,
                            "message arrived during wait() call ((%s)%s); if this should be allowed, use "
                            "waitAndEnqueue() instead of wait()",
                            msg->className(), msg->fullName());
}

void cSimpleModule::waitAndEnqueue(simtime_t t, cQueue* queue)
{
    checkCanWait("waitAndEnqueue()");
    if (!(t >= 0))
        throw new cRuntimeError(this, eNEGWAIT);
    if (!queue)
        throw new cRuntimeError(this, "waitAndEnqueue(): queue pointer is NULL");
    scheduleTimeout(simTime() + t);
    while (cMessage* msg = arrivalBeforeTimeout()) {
        ev.messageDelivered(msg);
        queue->insert(msg);
    }
}

//--- ending ---

void cSimpleModule::end()
{
    state = 0;
    throw new cEndModuleException(false);
}

// Deleting itself must wait until its code has returned: the event loop does it.
void cSimpleModule::deleteModule()
{
    if (simulation.contextModule() == this)
        throw new cEndModuleException(true);
    cModule::deleteModule();
}

void cSimpleModule::endSimulation()
{
    throw new cTerminationException(eENDSIM);
}

void cSimpleModule::error(const char* format, ...) const
{
    char text[256];
    va_list va;
    va_start(va, format);
    zrx_vformatInto(text, sizeof(text), format, va);
    va_end(va);
    throw new cRuntimeError(this, eUSER, text);
}

//--- other operations ---

void cSimpleModule::pause(const char* phaseText)
{
    if (!usesactivity)
        throw new cRuntimeError(this, "pause() is not supported for modules using handleMessage()");
    checkCanWait("pause()");
    if (phaseText)
        setPhase(phaseText);
    suspendUntilResumed();
}

void cSimpleModule::breakpoint(const char* label)
{
    ev.breakpointHit(label, this);
}

bool cSimpleModule::snapshot(cObject* object, const char* label)
{
    return simulation.snapshot(object, label);
}

void cSimpleModule::recordScalar(const char* name, double value)
{
    ev.recordScalar(this, name, value);
}

bool cSimpleModule::stackOverflow() const
{
    return coroutine && coroutine->stackOverflow();
}

unsigned cSimpleModule::stackSize() const
{
    return coroutine ? coroutine->stackSize() : 0;
}

unsigned cSimpleModule::stackUsage() const
{
    return coroutine ? coroutine->stackUsage() : 0;
}

//--- arrival and start ---

// A NaN time fails the causality test too: it would break the order of the event set.
void cSimpleModule::arrived(cMessage* msg, int gateId, simtime_t t)
{
    if (state == 0)
        throw new cRuntimeError(eMODFIN, fullPath().c_str());
    if (!(t >= simTime())) {
        char buf[64];
        throw new cRuntimeError(
            "causality violation: message `%s' arrival time %s at module `%s' is earlier than current simulation time",
            msg->name(), simtimeToStr(t, buf), fullPath().c_str());
    }
    msg->setArrival(this, gateId, t);
    simulation.msgQueue.insert(msg);
}

void cSimpleModule::scheduleStart(simtime_t t)
{
    if (!usesactivity)
        return;
    if (timeoutmsg)
        throw new cRuntimeError("scheduleStart(): module `%s' already started", fullPath().c_str());
    char name[32];
    snprintf(name, sizeof(name), "starter-%d", id());
    timeoutmsg = new cMessage(name, -1);
    timeoutmsg->setSentFrom(nullptr, -1, 0);
    timeoutmsg->setArrival(this, -1, t);
    simulation.msgQueue.insert(timeoutmsg);
}
