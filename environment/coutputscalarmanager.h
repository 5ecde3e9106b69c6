// cOutputScalarManager: where single named results recorded by modules and statistics objects go.
// The user interface object owns one and passes ev.recordScalar to it.
#ifndef ZRX_ENVIRONMENT_COUTPUTSCALARMANAGER_H
#define ZRX_ENVIRONMENT_COUTPUTSCALARMANAGER_H

#include "kernel/cpolymorphic.h"

class cModule;

class cOutputScalarManager : public cPolymorphic {
public:
    virtual void startRun() = 0;
    virtual void endRun() = 0;
    virtual void recordScalar(cModule* module, const char* name, double value) = 0;
    virtual const char* fileName() const = 0;
    virtual void flush() = 0;
};

#endif
