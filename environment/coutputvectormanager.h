// cOutputVectorManager: where the time series recorded by output vectors go. The user interface
// object owns one and passes the environment's vector calls to it; the handle it returns for a
// vector is opaque to everybody else and comes back with every record and at deregistration.
#ifndef ZRX_ENVIRONMENT_COUTPUTVECTORMANAGER_H
#define ZRX_ENVIRONMENT_COUTPUTVECTORMANAGER_H

#include "kernel/cpolymorphic.h"
#include "kernel/defs.h"

class cOutputVectorManager : public cPolymorphic {
public:
    virtual void startRun() = 0;
    virtual void endRun() = 0;
    virtual void* registerVector(const char* modulePath, const char* vectorName, int tuple) = 0;
    virtual void deregisterVector(void* handle) = 0;
    // Each returns whether the value was stored (a vector or a time range may be disabled).
    virtual bool record(void* handle, simtime_t t, double value1, double value2) = 0;
    virtual bool record(void* handle, simtime_t t, double value) = 0;
    virtual const char* fileName() const = 0;
    virtual void flush() = 0;
};

#endif
