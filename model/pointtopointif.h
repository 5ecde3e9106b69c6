// PointToPointIF: the network interface of the point-to-point model. Frames from the upper layer
// are transmitted one at a time on the link of the gate "lineOut", taking the transmission time
// from that link's data rate; frames that arrive while one is on the link wait in a FIFO queue
// of bounded capacity, and frames that find it full are dropped and counted. Frames from the
// link ("lineIn") are passed up through "out" unchanged. It owns the waiting frames (in the
// queue) and its end-of-transmission self-message.
#ifndef ZRX_MODEL_POINTTOPOINTIF_H
#define ZRX_MODEL_POINTTOPOINTIF_H

#include "kernel/cgate.h"
#include "kernel/cqueue.h"
#include "kernel/csimplemodule.h"

class PointToPointIF : public cSimpleModule {
protected:
    // Largest number of waiting frames; 0 means unlimited.
    long frameCapacity = 0;
    cGate* lineOut = nullptr;
    // The frame on the link is not in here.
    cQueue queue;
    // Scheduled exactly while the transmitter is busy.
    cMessage* endTxEvent = nullptr;
    long numFramesDropped = 0;

public:
    PointToPointIF() : cSimpleModule(0) {}
    ~PointToPointIF() override;

protected:
    void initialize() override;
    void handleMessage(cMessage* msg) override;
    virtual void startTransmitting(cMessage* msg);
    // Shows in the display string whether a frame is on the link and how full the queue is.
    virtual void displayStatus(bool busy);
};

#endif
