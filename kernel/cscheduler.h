// cScheduler: decides which message is the next event and when it may run; the simulation asks
// it once per event. cSequentialScheduler runs events as fast as possible; cRealTimeScheduler
// holds each event back until the wall clock (platform/zrxclock.h) reaches its simulation time,
// optionally scaled. A scheduler knows the simulation it serves and owns nothing; the user
// interface creates it by class name and installs it with cSimulation::setScheduler.
#ifndef ZRX_KERNEL_CSCHEDULER_H
#define ZRX_KERNEL_CSCHEDULER_H

#include <cstdint>

#include "kernel/cpolymorphic.h"

class cMessage;

class cScheduler : public cPolymorphic {
protected:
    cSimulation* sim = nullptr;

public:
    cScheduler() = default;

    virtual void setSimulation(cSimulation* simulation) { sim = simulation; }
    // Called when a run starts and ends.
    virtual void startRun() = 0;
    virtual void endRun() = 0;
    // Called when the user interface resumes running after a stop.
    virtual void executionResumed() {}
    // The message that is the next event, left in the future event set; null when interrupted.
    // With no events left the run ends (cTerminationException, code 19).
    virtual cMessage* getNextEvent() = 0;
};

class cSequentialScheduler : public cScheduler {
public:
    void startRun() override {}
    void endRun() override {}
    cMessage* getNextEvent() override;
};

// Simulation time t runs at wall-clock moment base + t * factor, with factor 1 unless
// "realtimescheduler-scaling" (General) gives s other than 0, which makes it 1/s.
class cRealTimeScheduler : public cScheduler {
    bool doScaling = false;
    double factor = 1;
    int64_t baseTime = 0; // wall-clock microseconds that correspond to simulation time 0

    // The wall-clock moment at which simulation time t is due.
    int64_t targetTime(simtime_t t) const;
    // Sleeps until the moment, giving the user interface a turn every 100 ms while more than
    // 200 ms remain; false when it asked to stop waiting.
    bool waitUntil(int64_t target);

public:
    void startRun() override;
    void endRun() override {}
    // Continues from the present simulation time instead of catching up the time spent stopped.
    void executionResumed() override;
    cMessage* getNextEvent() override;
};

#endif
