// cSimulation: the simulation itself; the one global object is simulation. It keeps the modules
// of the network by id (the table is owned, the modules are not, except the system module at the
// root of the tree), the module on whose behalf code runs (the context module, also the default
// owner of new objects), the kind of code running (the context type) and the simulation time.
#ifndef ZRX_KERNEL_CSIMUL_H
#define ZRX_KERNEL_CSIMUL_H

#include "kernel/cobject.h"

class cSimpleModule;

// Context types.
enum {
    CTX_BUILD = 0,
    CTX_INITIALIZE = 1,
    CTX_EVENT = 2,
    CTX_FINISH = 3
};

class cSimulation : public cObject {
    int size = 0;    // slots in the module table
    int delta = 32;  // slots added per growth
    cModule** vect = nullptr;
    int last_id = 0;
    cModule* systemmodp = nullptr;
    cSimpleModule* runningmodp = nullptr;
    cModule* contextmod = nullptr;
    int contexttype = CTX_EVENT;
    simtime_t sim_time = 0;

public:
    // Constant-initialised: used during static construction and destruction.
    constexpr explicit cSimulation(GlobalTag tag) : cObject(tag, "simulation") {}
    cSimulation(const cSimulation&) = delete;
    cSimulation& operator=(const cSimulation&) = delete;

    // Stores the module under the next id (ids start at 1 and are never reused) and returns it.
    int registerModule(cModule* mod);
    // Clears the module's slot; the system module is also dropped and forgotten.
    void deregisterModule(cModule* mod);
    // The module of that id, or null.
    cModule* module(int id) const { return id >= 0 && id < size ? vect[id] : nullptr; }
    cModule* operator[](int id) const { return module(id); }
    int lastModuleId() const { return last_id; }
    // Stores and takes the root of the module tree.
    void setSystemModule(cModule* mod);
    cModule* systemModule() const { return systemmodp; }

    // The activity() module whose coroutine is executing; null on the main coroutine.
    cSimpleModule* runningModule() const { return runningmodp; }
    // Kept by the coroutine switches.
    void setRunningModule(cSimpleModule* mod) { runningmodp = mod; }

    cModule* contextModule() const { return contextmod; }
    // Makes the module the context and the default owner of new objects.
    void setContextModule(cModule* mod);
    // No context module; defaultList is the default owner.
    void setGlobalContext();
    int contextType() const { return contexttype; }
    void setContextType(int type) { contexttype = type; }

    simtime_t simTime() const { return sim_time; }
    void setSimTime(simtime_t t) { sim_time = t; }
};

extern cSimulation simulation;

#endif
