// PPSource: the traffic generator of the point-to-point model. It sleeps and sends bursts of
// frames through its gate "out" in turn, driven by a state machine. Durations, send intervals
// and frame lengths are read from its parameters at every use, so a parameter bound to a random
// variate gives a fresh draw each time. It owns its two self-messages, which it reuses.
#ifndef ZRX_MODEL_PPSOURCE_H
#define ZRX_MODEL_PPSOURCE_H

#include "kernel/cfsm.h"
#include "kernel/cpar.h"
#include "kernel/csimplemodule.h"

class PPSource : public cSimpleModule {
public:
    enum { INIT = 0, SLEEP = FSM_Steady(1), ACTIVE = FSM_Steady(2), SEND = FSM_Transient(1) };

protected:
    cPar* sleepTime = nullptr;
    cPar* burstTime = nullptr;
    cPar* sendIaTime = nullptr;
    cPar* msgLength = nullptr;
    cFSM fsm;
    int i = 0;
    // Marks both the start and the end of a burst.
    cMessage* startStopBurst = nullptr;
    // Marks the sending of the next frame.
    cMessage* sendMessage = nullptr;

public:
    PPSource() : cSimpleModule(0) {}
    ~PPSource() override;

protected:
    void initialize() override;
    void handleMessage(cMessage* msg) override;
};

#endif
