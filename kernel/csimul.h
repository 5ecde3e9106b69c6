// cSimulation: the simulation itself; the one global object is simulation. It keeps the modules
// of the network by id (the table is owned, the modules are not, except the system module at the
// root of the tree), the module on whose behalf code runs (the context module, also the default
// owner of new objects), the kind of code running (the context type), the network type and run
// number, the simulation time, the event counter and the future event set, which it owns. It
// offers the event-loop primitives that the user interface calls, switches to and from the
// coroutines of activity() modules, and writes snapshots. The scheduler is used, not owned.
#ifndef ZRX_KERNEL_CSIMUL_H
#define ZRX_KERNEL_CSIMUL_H

#include <cstdint>
#include <ostream>

#include "kernel/ccoroutine.h"
#include "kernel/cmsgheap.h"
#include "kernel/cobject.h"

class cSimpleModule;
class cNetworkType;
class cScheduler;

// Context types.
enum { CTX_BUILD = 0, CTX_INITIALIZE = 1, CTX_EVENT = 2, CTX_FINISH = 3 };

// Kinds of the exception that a coroutine hands to the main coroutine.
enum {
    EXCEPTION_OTHER = 0,       // cException, or any other error
    EXCEPTION_TERMINATION = 1, // cTerminationException
    EXCEPTION_ENDMODULE = 2    // cEndModuleException
};

// Reads a NED file (text form when isXML is false) and registers what it defines. The network
// description layer installs it at start-up; the kernel does not depend on that layer.
typedef void (*NedFileLoaderFunc)(const char* filename, bool isXML);

class cSimulation : public cObject {
    static NedFileLoaderFunc nedloader;

    int size = 0;   // slots in the module table
    int delta = 32; // the fewest slots added per growth
    cModule** vect = nullptr;
    // By module id, beside the table: where a switch to the module's coroutine reads first (empty
    // for modules without one), so that the event loop can fetch it ahead without a detour
    // through the module.
    cCoroutine::Hint* switchhints = nullptr;
    bool hascoroutines = false; // whether any hint was set: without, the loop leaves the table alone
    // What the event loop fetches of the coming events ahead: everything once their data outgrow
    // the caches, with module ids above FETCHAHEAD_MODULES; below that, in a network with
    // coroutines and ids above FETCHAHEAD_COROUTINES, only what a switch reads (the stacks take a
    // page each, the rest still fits); else nothing, as the fetches would find everything in
    // cache and only cost. The limits are measured crossings. Set as modules register and
    // coroutines start, so the loop tests one field per event.
    enum { FETCH_NONE, FETCH_COROUTINES, FETCH_ALL };
    int fetchahead = FETCH_NONE;
    static constexpr int FETCHAHEAD_MODULES = 4096;
    static constexpr int FETCHAHEAD_COROUTINES = 256;
    void raiseFetchAhead()
    {
        fetchahead = lastid > FETCHAHEAD_MODULES                       ? FETCH_ALL
                     : hascoroutines && lastid > FETCHAHEAD_COROUTINES ? FETCH_COROUTINES
                                                                       : FETCH_NONE;
    }
    int lastid = 0;
    cModule* systemmodp = nullptr;
    cSimpleModule* runningmodp = nullptr;
    cModule* contextmod = nullptr;
    int contexttype = CTX_EVENT;
    cNetworkType* networktype = nullptr;
    cScheduler* schedulerp = nullptr;
    simtime_t simtime = 0;
    int64_t eventnum = 0; // grows only, so it never wraps
    int runnumber = 0;
    cSimpleModule* backtomod = nullptr;
    cException* exception = nullptr;
    int exceptiontype = EXCEPTION_OTHER;

    // The simple module of that id if it can still take messages, else null.
    cSimpleModule* runnableModule(int id) const;
    void writeModuleTree(std::ostream& os, cModule* mod, int indent) const;
    [[noreturn]] void throwPendingException();
    [[noreturn]] void throwStackViolation(cSimpleModule* mod);
    // transferTo without its argument check, inline in the event loop.
    void switchToCoroutine(cSimpleModule* mod);
    void fetchAhead() const;
    void fetchCoroutinesAhead() const;

public:
    // Scheduled messages, ordered by arrival time, priority and insertion order.
    cMessageHeap msgQueue;

    // Constant-initialised: used during static construction and destruction.
    constexpr explicit cSimulation(GlobalTag tag) : cObject(tag, "simulation"), msgQueue(tag, 128) {}
    cSimulation(const cSimulation&) = delete;
    cSimulation& operator=(const cSimulation&) = delete;
    ~cSimulation() noexcept(false) override;
    // There is only one simulation (error 40).
    cPolymorphic* dup() const override;

    // Visits the system module, if any, then the future event set.
    void forEachChild(cVisitor* v) override;
    // The module tree, one line per module.
    void writeContents(std::ostream& os) override;

    // Once at start-up: the simulation takes and names its future event set.
    void init();
    // Deletes the network and lets go of the future event set, so that the global objects can
    // be destroyed in any order.
    void shutdown();

    // Module table.
    // Stores the module under the next id (ids start at 1 and are never reused) and returns it.
    int registerModule(cModule* mod);
    // Clears the module's slot; the system module is also dropped and forgotten.
    void deregisterModule(cModule* mod);
    // Keeps what the event loop fetches ahead for a registered module; nothing for another.
    void setSwitchHint(const cModule* mod, const cCoroutine::Hint& hint);
    // The module of that id, or null.
    cModule* module(int id) const { return id >= 0 && id < size ? vect[id] : nullptr; }
    cModule* operator[](int id) const { return module(id); }
    int lastModuleId() const { return lastid; }
    // Stores and takes the root of the module tree.
    void setSystemModule(cModule* mod);
    cModule* systemModule() const { return systemmodp; }
    // Dot-separated names, each optionally with an [index], from the system module (whose own
    // name may lead the path); null when a step is not found.
    cModule* moduleByPath(const char* path) const;

    // Context.
    cModule* contextModule() const { return contextmod; }
    // The context module if it is a simple module, else null.
    cSimpleModule* contextSimpleModule() const;
    // Makes the module the context and the default owner of new objects.
    void setContextModule(cModule* mod);
    // No context module; defaultList is the default owner.
    void setGlobalContext();
    int contextType() const { return contexttype; }
    void setContextType(int type) { contexttype = type; }

    // Network and run.
    // Installs the scheduler (not owned); only once, unless withdrawn with null first.
    void setScheduler(cScheduler* scheduler);
    cScheduler* scheduler() const { return schedulerp; }
    // Builds the network of the type, deleting any network that exists first.
    void setupNetwork(cNetworkType* network, int run);
    // Time and counters to 0, then the start messages and initialisation of the modules.
    void startRun();
    void callFinish();
    void endRun() {}
    // Deletes the module tree, the module table and the scheduled messages, and sets the time
    // and the event count back to 0.
    void deleteNetwork();
    cNetworkType* networkType() const { return networktype; }
    int runNumber() const { return runnumber; }

    // NED files: loads one through the installed loader (an error when none is installed).
    static void setNedFileLoader(NedFileLoaderFunc loader) { nedloader = loader; }
    void loadNedFile(const char* filename);

    // The event loop. The module of the next event, moving the clock to its arrival time, or a
    // paused module to resume; null when the scheduler was interrupted.
    cSimpleModule* selectNextModule();
    // Hands the next event to the module; the global context holds again afterwards, also when
    // the event ends in an error.
    void doOneEvent(cSimpleModule* mod);

    // Coroutines. Switches to the module's coroutine; what the coroutine left as the pending
    // exception is thrown here, on the main coroutine, as its own kind.
    void transferTo(cSimpleModule* mod);
    // From a coroutine, back to the main coroutine; nothing on the main coroutine. Inline: it
    // is on the path of every switch.
    void transferToMain()
    {
        if (!runningmodp)
            return;
        runningmodp = nullptr;
        cCoroutine::switchToMain();
    }
    // The activity() module whose coroutine is executing; null on the main coroutine.
    cSimpleModule* runningModule() const { return runningmodp; }
    void setRunningModule(cSimpleModule* mod) { runningmodp = mod; }
    // A coroutine stores what it threw (taking it) before it switches back; kind is one of
    // EXCEPTION_OTHER, EXCEPTION_TERMINATION and EXCEPTION_ENDMODULE.
    void setPendingException(cException* e, int kind)
    {
        exception = e;
        exceptiontype = kind;
    }
    cException* pendingException() const { return exception; }
    int pendingExceptionKind() const { return exceptiontype; }
    // An activity() module paused inside send, scheduleAt or pause, resumed before any event.
    cSimpleModule* moduleToResume() const { return backtomod; }
    void setModuleToResume(cSimpleModule* mod) { backtomod = mod; }

    // Time and counters.
    simtime_t simTime() const { return simtime; }
    // For synchronisers that deliver events themselves.
    void setSimTime(simtime_t t) { simtime = t; }
    int64_t eventNumber() const { return eventnum; }
    unsigned long getUniqueNumber();

    // What the future event set holds next (a synchroniser may still deliver something else):
    // the first message or null, its arrival time or -1, its module if that can take it or null.
    cMessage* guessNextEvent() const { return msgQueue.peekFirst(); }
    simtime_t guessNextSimtime() const;
    cSimpleModule* guessNextModule() const;

    // Writes the object and everything below it to the snapshot stream that ev supplies.
    bool snapshot(cObject* obj, const char* label);
};

extern cSimulation simulation;

#endif
