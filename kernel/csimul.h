// cSimulation: the simulation itself; the one global object is simulation. It keeps the module
// on whose behalf code runs (the context module, also the default owner of new objects) and
// the kind of code running (the context type).
#ifndef ZRX_KERNEL_CSIMUL_H
#define ZRX_KERNEL_CSIMUL_H

#include "kernel/cobject.h"

// Context types.
enum {
    CTX_BUILD = 0,
    CTX_INITIALIZE = 1,
    CTX_EVENT = 2,
    CTX_FINISH = 3
};

class cSimulation : public cObject {
    cModule* contextmod = nullptr;
    int contexttype = CTX_EVENT;

public:
    // Constant-initialised: used during static construction and destruction.
    constexpr explicit cSimulation(GlobalTag tag) : cObject(tag, "simulation") {}
    cSimulation(const cSimulation&) = delete;
    cSimulation& operator=(const cSimulation&) = delete;

    cModule* contextModule() const { return contextmod; }
    // Makes the module the context and the default owner of new objects.
    void setContextModule(cModule* mod);
    // No context module; defaultList is the default owner.
    void setGlobalContext();
    int contextType() const { return contexttype; }
    void setContextType(int type) { contexttype = type; }
};

extern cSimulation simulation;

#endif
