// PPSink: absorbs the frames of the point-to-point model and measures each one's queueing time,
// the time since the source stamped it. The times are collected in a statistic and recorded in
// an output vector (both members); finish() prints a summary of them.
#ifndef ZRX_MODEL_PPSINK_H
#define ZRX_MODEL_PPSINK_H

#include "kernel/csimplemodule.h"
#include "stats/coutvector.h"
#include "stats/cstddev.h"

class PPSink : public cSimpleModule {
protected:
    // Declared before the vector: the vector goes first, deregistering while the module is whole.
    cStdDev queueingTimeStats;
    cOutVector queueingTimeVector;

public:
    PPSink() : cSimpleModule(0) {}

protected:
    void initialize() override;
    void handleMessage(cMessage* msg) override;
    void finish() override;
};

#endif
