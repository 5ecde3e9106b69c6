/*
 * Sorts incoming messages into three kinds: the module's own timer, frames from the line, and
 * frames to transmit. The last kind goes to startTransmitting at once when the timer is idle and
 * otherwise waits or is dropped. When the timer fires, the next waiting frame is started, which
 * schedules the timer again.
 */
#include "model/pointtopointif.h"

#include "kernel/cchannel.h"
#include "kernel/cdispstr.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/ctypes.h"
#include "kernel/cwatch.h"
#include "kernel/zrxutil.h"
#include "model/ppev.h"

Define_Module(PointToPointIF);
Register_Class(PointToPointIF);

PointToPointIF::~PointToPointIF()
{
    cancelAndDelete(endTxEvent);
}

void PointToPointIF::initialize()
{
    numFramesDropped = 0;
    WATCH(numFramesDropped);
    queue.setName("queue");
    endTxEvent = new cMessage("endTxEvent");
    frameCapacity = par("frameCapacity").longValue();
    lineOut = gate("lineOut");
    if (!lineOut)
        error("module has no gate `lineOut'");
    // Raises an error when the gate has no channel or one of another class, so a wrong connection
    // stops the run at start-up.
    cBasicChannel* link = check_and_cast<cBasicChannel*>(lineOut->channel());
    if (link->datarate() == 0)
        error("must be connected to a link with data rate");
}

void PointToPointIF::handleMessage(cMessage* msg)
{
    if (msg == endTxEvent) {
        PP_EV << "Transmission finished.\n";
        if (ev.isGUI())
            displayStatus(false);
        // The frame is popped before startTransmitting runs, so the status colour counts just the
        // frames still waiting.
        if (!queue.empty())
            startTransmitting(static_cast<cMessage*>(queue.pop()));
    }
    else if (msg->arrivedOn("lineIn")) {
        send(msg, "out");
    }
    else if (!endTxEvent->isScheduled()) {
        PP_EV << "Received " << msg << std::endl;
        startTransmitting(msg);
    }
    else if (frameCapacity != 0 && queue.length() >= frameCapacity) {
        PP_EV << "Received " << msg << " but transmitter busy and queue full: discarding\n";
        numFramesDropped++;
        delete msg;
    }
    else {
        PP_EV << "Received " << msg << " but transmitter busy: queueing up\n";
        queue.insert(msg);
    }
}

void PointToPointIF::startTransmitting(cMessage* msg)
{
    if (ev.isGUI())
        displayStatus(true);
    PP_EV << "Starting transmission of " << msg << std::endl;
    send(msg, "lineOut");
    // Must follow the send, which puts the frame on the link and so determines when the
    // transmission finishes.
    scheduleAt(lineOut->transmissionFinishes(), endTxEvent);
}

void PointToPointIF::displayStatus(bool busy)
{
    displayString().setTagArg("t", 0, busy ? "transmitting" : "idle");
    // Zero to two waiting frames show yellow, three or more red.
    if (busy)
        displayString().setTagArg("i", 1, queue.length() < 3 ? "yellow" : "red");
    else
        displayString().setTagArg("i", 1, "");
}
