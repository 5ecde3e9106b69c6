// PPSource: the sleep and burst cycle with its trace lines, frame numbering and display-string
// tags, a frame due when its burst ends, and messages the state machine does not expect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cdispstr.h"
#include "kernel/cfsm.h"
#include "model/ppsource.h"
#include "ppfixtures.h"

namespace {

class PPSourceTest : public PPModelTest {
protected:
    cModule* source = nullptr;
    FrameRecorder* sink = nullptr;

    void build(double sendIaTime)
    {
        source = createSource(1, 0.5, sendIaTime, 1000);
        sink = addHelper<FrameRecorder>("sink", "in", 'I');
        source->gate("out")->connectTo(sink->gate("in"));
        start();
    }
    int state() { return owned<cFSM>(source, "fsm")->state(); }
    std::string tag(const char* name, int arg)
    {
        const char* value = source->displayString().getTagArg(name, arg);
        return value ? value : "(null)";
    }
    // Puts a message the source does not know into its future event set.
    cMessage* scheduleStray(simtime_t t)
    {
        ContextGuard inSource(source);
        cMessage* stray = new cMessage("stray");
        static_cast<cSimpleModule*>(source)->scheduleAt(t, stray);
        return stray;
    }
};

// The lines of an event that sends a frame.
std::vector<std::string> frameEventLines(const char* frame)
{
    return {"FSM fsm: leaving state  ACTIVE",   "FSM fsm: entering state SEND",   "FSM fsm: leaving state  SEND",
            std::string("Generating ") + frame, "FSM fsm: entering state ACTIVE", "next sending in 0.125s"};
}

TEST_F(PPSourceTest, FirstEventOnlyStartsSleeping)
{
    build(0.125);
    EXPECT_EQ(state(), PPSource::INIT);
    EXPECT_EQ(watched(source, "i"), "0");
    runEvents(1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"FSM fsm: leaving state  INIT", "FSM fsm: entering state SLEEP",
                                                 "sleeping for 1s"}));
    EXPECT_EQ(state(), PPSource::SLEEP);
    EXPECT_EQ(simulation.guessNextSimtime(), 1);
    EXPECT_TRUE(sink->arrivals.empty());
}

// Frames leave every 0.125 s from the burst start; the one due at 1.5, when the burst ends,
// is cancelled, since the burst's end was scheduled first.
TEST_F(PPSourceTest, BurstCycle)
{
    build(0.125);
    runEvents(1);
    lines();
    EXPECT_EQ(runUntil(1), "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"FSM fsm: leaving state  SLEEP", "starting burst of duration 0.5s",
                                                 "FSM fsm: entering state ACTIVE", "next sending in 0.125s"}));
    EXPECT_EQ(state(), PPSource::ACTIVE);
    EXPECT_EQ(tag("i", 1), "yellow");

    EXPECT_EQ(runUntil(1.125), "");
    EXPECT_EQ(lines(), frameEventLines("frame-1"));
    EXPECT_EQ(tag("t", 0), "sent: 1");
    EXPECT_EQ(runUntil(1.375), "");
    lines();

    EXPECT_EQ(runUntil(1.5), "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"FSM fsm: leaving state  ACTIVE", "FSM fsm: entering state SLEEP",
                                                 "sleeping for 1s"}));
    EXPECT_EQ(state(), PPSource::SLEEP);
    EXPECT_EQ(tag("i", 1), "");
    EXPECT_EQ(tag("t", 0), "sent: 3");
    EXPECT_EQ(watched(source, "i"), "3");
    // Only the next burst start is left: the frame due at 1.5 was cancelled.
    EXPECT_EQ(simulation.msgQueue.length(), 1);
    EXPECT_EQ(simulation.guessNextSimtime(), 2.5);

    // The numbering goes on across bursts.
    EXPECT_EQ(runUntil(2.7), "");
    EXPECT_EQ(sink->arrivals,
              (std::vector<std::string>{"frame-1@1.125", "frame-2@1.25", "frame-3@1.375", "frame-4@2.625"}));
    EXPECT_EQ(sink->lengths, (std::vector<long>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(sink->timestamps, (std::vector<simtime_t>{1.125, 1.25, 1.375, 2.625}));
}

TEST_F(PPSourceTest, SendIntervalLongerThanTheBurstSendsNothing)
{
    build(0.75);
    EXPECT_EQ(runUntil(5), "");
    EXPECT_TRUE(sink->arrivals.empty());
    EXPECT_EQ(watched(source, "i"), "0");
    EXPECT_EQ(state(), PPSource::ACTIVE); // the third burst started at 4
}

// Changed while the source sleeps, the values apply from the next use on: the first burst
// starts after the old sleeping time, the second after the new one.
TEST_F(PPSourceTest, ParametersAreReadAtEveryUse)
{
    build(0.125);
    runEvents(1);
    source->par("sleepTime").setDoubleValue(2);
    source->par("sendIaTime").setDoubleValue(0.2);
    source->par("msgLength").setLongValue(64);
    EXPECT_EQ(runUntil(4), "");
    EXPECT_EQ(sink->arrivals, (std::vector<std::string>{"frame-1@1.2", "frame-2@1.4", "frame-3@3.7", "frame-4@3.9"}));
    EXPECT_EQ(sink->lengths, (std::vector<long>{64, 64, 64, 64}));
}

TEST_F(PPSourceTest, UnexpectedMessages)
{
    struct Case {
        simtime_t at; // the source sleeps until 1, then is active until 1.5
        std::string error;
    };
    const Case cases[] = {
        {1.0625, "User error: invalid event in state ACTIVE"},
        {0.5, "scheduleAt(): message (cMessage)startStopBurst is currently scheduled, use cancelEvent() before "
              "rescheduling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        NetworkGuard cleanupCase;
        if (!simulation.systemModule())
            net = addModule<cCompoundModule>(nullptr, "net");
        build(0.125);
        runEvents(1);
        cMessage* stray = scheduleStray(c.at);
        EXPECT_EQ(runUntil(2), c.error);
        EXPECT_EQ(simulation.simTime(), c.at);
        delete stray; // delivered: the source owns it
    }
}

} // namespace
