// End-to-end runs of a network built in code: a source sends jobs over a channel with a data
// rate and a delay to a sink, once with handleMessage() modules and once with activity()
// modules, until the simulation runs out of events.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"

namespace {

const int JOBS = 5;
const double INTERVAL = 0.375;
const long JOB_BITS = 5000;
const double DATARATE = 10000; // 0.5 s per job: jobs queue up on the link
const double DELAY = 0.125;

std::vector<std::string> eventLog;

void note(const cModule* mod, const std::string& what)
{
    char t[32];
    snprintf(t, sizeof(t), "%g", simulation.simTime());
    eventLog.push_back(std::string(t) + " " + mod->name() + ": " + what);
}

cMessage* newJob(int i)
{
    cMessage* job = new cMessage(("job-" + std::to_string(i)).c_str());
    job->setLength(JOB_BITS);
    return job;
}

class TimerSource : public cSimpleModule {
    cMessage* timer = nullptr;
    int sent = 0;

protected:
    void initialize() override
    {
        timer = new cMessage("timer");
        scheduleAt(0, timer);
    }
    void handleMessage(cMessage* msg) override
    {
        note(this, "send job-" + std::to_string(sent));
        send(newJob(sent++), "out");
        if (sent < JOBS)
            scheduleAt(simTime() + INTERVAL, msg);
        else
            delete msg;
    }
};

class CountingSink : public cSimpleModule {
    int received = 0;

protected:
    void handleMessage(cMessage* msg) override
    {
        note(this, msg->name());
        received++;
        delete msg;
    }
    void finish() override { note(this, std::to_string(received) + " received"); }
};

class WaitingSource : public cSimpleModule {
public:
    WaitingSource() : cSimpleModule(ScriptedModule::TEST_STACK) {}

protected:
    void activity() override
    {
        for (int i = 0; i < JOBS; i++) {
            note(this, "send job-" + std::to_string(i));
            send(newJob(i), "out");
            wait(INTERVAL);
        }
        note(this, "done");
    }
};

// Blocks for ever in receive() once the jobs are in; its locals unwind when the network goes.
class ReceivingSink : public cSimpleModule {
    struct Leaving {
        const cModule* mod;
        ~Leaving() { note(mod, "unwound"); }
    };

public:
    ReceivingSink() : cSimpleModule(ScriptedModule::TEST_STACK) {}

protected:
    void activity() override
    {
        Leaving leaving{this};
        for (;;) {
            cMessage* msg = receive();
            note(this, msg->name());
            delete msg;
        }
    }
};

class NetworkRun : public ::testing::Test {
protected:
    NetworkGuard cleanup;

    NetworkRun() { eventLog.clear(); }

    template <class Source, class Sink> void build()
    {
        cModule* net = addModule<cCompoundModule>(nullptr, "net");
        cModule* src = addModule<Source>(net, "src");
        cModule* sink = addModule<Sink>(net, "sink");
        src->addGate("out", 'O');
        sink->addGate("in", 'I');
        auto* link = new cBasicChannel("channel");
        link->setDatarate(DATARATE);
        link->setDelay(DELAY);
        src->gate("out")->connectTo(sink->gate("in"), link);
    }
};

// Jobs leave every 0.375 s and take 0.5 s each on the link, plus 0.125 s of delay. At 1.125
// the arrival of job-1 (scheduled earlier) comes before the source's timer of the same time.
TEST_F(NetworkRun, HandleMessageModules)
{
    build<TimerSource, CountingSink>();
    simulation.startRun();
    RunStop stop = runEvents();
    EXPECT_TRUE(stop.termination);
    EXPECT_EQ(stop.message, "No more events -- simulation ended");
    EXPECT_EQ(simulation.eventNumber(), 2 * JOBS);
    EXPECT_EQ(simulation.simTime(), 2.625);
    simulation.callFinish();
    simulation.endRun();
    EXPECT_EQ(eventLog, (std::vector<std::string>{
                            "0 src: send job-0",
                            "0.375 src: send job-1",
                            "0.625 sink: job-0",
                            "0.75 src: send job-2",
                            "1.125 sink: job-1",
                            "1.125 src: send job-3",
                            "1.5 src: send job-4",
                            "1.625 sink: job-2",
                            "2.125 sink: job-3",
                            "2.625 sink: job-4",
                            "2.625 sink: 5 received",
                        }));
}

// The same traffic from coroutines: each module's start is an event, and so is every wait.
TEST_F(NetworkRun, ActivityModules)
{
    build<WaitingSource, ReceivingSink>();
    simulation.startRun();
    RunStop stop = runEvents();
    EXPECT_TRUE(stop.termination);
    EXPECT_EQ(stop.message, "No more events -- simulation ended");
    EXPECT_EQ(simulation.eventNumber(), 2 + JOBS + JOBS);
    EXPECT_EQ(simulation.simTime(), 2.625);
    simulation.callFinish();
    simulation.endRun();
    simulation.deleteNetwork();
    EXPECT_EQ(eventLog, (std::vector<std::string>{
                            "0 src: send job-0",
                            "0.375 src: send job-1",
                            "0.625 sink: job-0",
                            "0.75 src: send job-2",
                            "1.125 sink: job-1",
                            "1.125 src: send job-3",
                            "1.5 src: send job-4",
                            "1.625 sink: job-2",
                            "1.875 src: done",
                            "2.125 sink: job-3",
                            "2.625 sink: job-4",
                            "2.625 sink: unwound",
                        }));
}

} // namespace
