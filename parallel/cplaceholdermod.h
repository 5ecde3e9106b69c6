// cPlaceHolderModule: stands, in this process, for a module of another partition. It has the
// gates of that module; its input gates are proxy gates that pass messages to the partition.
// It takes part in no initialisation, finish or start, and no message ever arrives at it.
#ifndef ZRX_PARALLEL_CPLACEHOLDERMOD_H
#define ZRX_PARALLEL_CPLACEHOLDERMOD_H

#include "kernel/cmodule.h"

class cPlaceHolderModule : public cModule {
protected:
    // Input gates are proxy gates.
    cGate* createGateObject(const char* name, char type) override;

public:
    cPlaceHolderModule() = default;
    cPolymorphic* dup() const override;

    void arrived(cMessage* msg, int gateId, simtime_t t) override;
    bool callInitialize(int stage) override;
    using cModule::callInitialize;
    void callFinish() override {}
    void scheduleStart(simtime_t) override {}
};

#endif
