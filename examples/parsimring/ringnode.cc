// RingNode: one hop of the example ring "parsimring". Each node sends a packet clockwise every
// sendInterval, starting at a time of its own so that no two events of a node ever coincide;
// every node that a packet reaches records its age in the vector "delay" and passes it on until
// it has made maxHops hops. "work" is a busy loop per forwarded packet that stands for model
// work, so that a parallel run has something to share out.
//
// Built as the library parsimring.so, which the example's ini file loads.
#include <cstdio>

#include "kernel/cenvir.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/csimplemodule.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "stats/coutvector.h"

class RingNode : public cSimpleModule {
    simtime_t sendInterval = 0;
    int maxHops = 0;
    long work = 0;
    long sent = 0;
    cMessage* timer = nullptr;
    cOutVector delayVector;
    volatile double sink = 0; // keeps the busy loop from being optimised away

protected:
    void initialize() override;
    void handleMessage(cMessage* msg) override;
    void finish() override;

public:
    ~RingNode() override { cancelAndDelete(timer); }
};

Define_Module(RingNode);

void RingNode::initialize()
{
    sendInterval = par("sendInterval");
    maxHops = (int)par("maxHops").longValue();
    work = par("work").longValue();
    delayVector.setName("delay");
    timer = new cMessage("timer");
    // Node i starts at (i+1)*startOffset: with an offset that does not divide the link delay,
    // packets of different origins never reach a node at the same time.
    scheduleAt((double)par("startOffset") * (index() + 1), timer);
}

void RingNode::handleMessage(cMessage* msg)
{
    if (msg == timer) {
        char name[48];
        snprintf(name, sizeof(name), "pk-%d-%ld", index(), sent++);
        cMessage* pk = new cMessage(name);
        pk->setTimestamp();
        send(pk, "out");
        scheduleAt(simTime() + sendInterval, timer);
        return;
    }
    delayVector.record(simTime() - msg->timestamp());
    double acc = 0;
    for (long i = 0; i < work; i++)
        acc += 1.0 / (double)(i + 1);
    sink = acc;
    msg->setKind(msg->kind() + 1);
    if (msg->kind() >= maxHops) {
        delete msg;
        return;
    }
    send(msg, "out");
}

void RingNode::finish()
{
    ev.printf("%s: sent %ld packets\n", fullPath().c_str(), sent);
}
