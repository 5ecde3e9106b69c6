/*
 * Reduces each arriving message to one number, its age in simulation seconds, and feeds it to both
 * the statistic and the vector. The statistic also serves as the counter of received messages.
 */
#include "model/ppsink.h"

#include <cstdio>

#include "kernel/cdispstr.h"
#include "kernel/cmessage.h"
#include "kernel/ctypes.h"
#include "model/ppev.h"

Define_Module(PPSink);
Register_Class(PPSink);

void PPSink::initialize()
{
    queueingTimeStats.setName("queuing time stats");
    queueingTimeVector.setName("queueing time vector");
}

void PPSink::handleMessage(cMessage* msg)
{
    // Relies on the sender having set the timestamp.
    double d = simTime() - msg->timestamp();
    PP_EV << "Received " << msg->name() << ", queueing time: " << d << "sec" << std::endl;
    queueingTimeStats.collect(d);
    queueingTimeVector.record(d);
    // The message ends its life here, so its name and timestamp must be read before.
    delete msg;
    char received[32];
    snprintf(received, sizeof(received), "received: %ld", queueingTimeStats.samples());
    displayString().setTagArg("t", 0, received);
}

void PPSink::finish()
{
    PP_EV << "Total jobs processed: " << queueingTimeStats.samples() << std::endl;
    PP_EV << "Avg queueing time:    " << queueingTimeStats.mean() << std::endl;
    PP_EV << "Max queueing time:    " << queueingTimeStats.max() << std::endl;
    PP_EV << "Standard deviation:   " << queueingTimeStats.stddev() << std::endl;
}
