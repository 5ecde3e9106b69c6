// cNoSynchronization: a synchroniser that keeps no consistency between partitions. It runs
// whatever is locally next and waits only when nothing is left locally; a message that arrives
// in the local past is the destination module's causality error. For models whose partitions do
// not interact in time, and for testing the transports.
#ifndef ZRX_PARALLEL_CNOSYNCHRONIZER_H
#define ZRX_PARALLEL_CNOSYNCHRONIZER_H

#include "parallel/cparsimprotocolbase.h"

class cNoSynchronization : public cParsimProtocolBase {
public:
    void startRun() override {}
    void endRun() override {}
    cMessage* getNextEvent() override;
};

#endif
