/*
 * Runs a cycle of states: SLEEP leads to ACTIVE, ACTIVE goes through SEND and back for each frame,
 * and the end of the burst returns it to SLEEP. The two timers drive these steps. FSM_DEBUG has to
 * be defined before the include to be visible in the headers.
 */
#define FSM_DEBUG
#include "model/ppsource.h"

#include <cstdio>

#include "kernel/cdispstr.h"
#include "kernel/cmessage.h"
#include "kernel/ctypes.h"
#include "kernel/cwatch.h"
#include "model/ppev.h"

Define_Module(PPSource);
Register_Class(PPSource);

PPSource::~PPSource()
{
    cancelAndDelete(startStopBurst);
    cancelAndDelete(sendMessage);
}

void PPSource::initialize()
{
    fsm.setName("fsm");
    sleepTime = &par("sleepTime");
    burstTime = &par("burstTime");
    sendIaTime = &par("sendIaTime");
    msgLength = &par("msgLength");
    i = 0;
    WATCH(i);
    startStopBurst = new cMessage("startStopBurst");
    sendMessage = new cMessage("sendMessage");
    // This first event just takes the machine out of INIT into SLEEP, which schedules the same
    // message again.
    scheduleAt(0, startStopBurst);
}

void PPSource::handleMessage(cMessage* msg)
{
    FSM_Switch(fsm)
    {
        FSM_Exit(INIT) :
        {
            FSM_Goto(fsm, SLEEP);
            break;
        }
        FSM_Enter(SLEEP) :
        {
            double d = sleepTime->doubleValue();
            scheduleAt(simTime() + d, startStopBurst);
            PP_EV << "sleeping for " << d << "s\n";
            bubble("burst ended, sleeping");
            displayString().setTagArg("i", 1, "");
            break;
        }
        FSM_Exit(SLEEP) :
        {
            // The event is not checked: in SLEEP startStopBurst is the one timer pending. It is
            // reused here to mark the end of the burst.
            double d = burstTime->doubleValue();
            scheduleAt(simTime() + d, startStopBurst);
            PP_EV << "starting burst of duration " << d << "s\n";
            bubble("burst started");
            displayString().setTagArg("i", 1, "yellow");
            FSM_Goto(fsm, ACTIVE);
            break;
        }
        FSM_Enter(ACTIVE) :
        {
            // Runs on entry from SLEEP and from SEND, so a gap also precedes the first frame. With
            // a burst of 10 s and gaps of 3 s, frames leave after 3, 6 and 9 s.
            double d = sendIaTime->doubleValue();
            PP_EV << "next sending in " << d << "s\n";
            scheduleAt(simTime() + d, sendMessage);
            break;
        }
        FSM_Exit(ACTIVE) :
        {
            if (msg == sendMessage) {
                FSM_Goto(fsm, SEND);
            }
            else if (msg == startStopBurst) {
                // A pending send left in place would fire during SLEEP and be taken for the start
                // of a burst.
                cancelEvent(sendMessage);
                FSM_Goto(fsm, SLEEP);
            }
            else {
                error("invalid event in state ACTIVE");
            }
            break;
        }
        FSM_Exit(SEND) :
        {
            // Counts before naming, so the first frame is "frame-1".
            i++;
            char framename[32];
            snprintf(framename, sizeof(framename), "frame-%d", i);
            PP_EV << "Generating " << framename << std::endl;
            cMessage* frame = new cMessage(framename);
            frame->setLength(msgLength->longValue());
            // PPSink subtracts this stamp from the arrival time.
            frame->setTimestamp(simTime());
            send(frame, "out");
            char sent[32];
            snprintf(sent, sizeof(sent), "sent: %d", i);
            displayString().setTagArg("t", 0, sent);
            FSM_Goto(fsm, ACTIVE);
            break;
        }
    }
}
