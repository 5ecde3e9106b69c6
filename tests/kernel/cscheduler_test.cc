#include "kernel/cscheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/cenvir.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "platform/zrxclock.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

constexpr int64_t MS = 1000;
constexpr int64_t SEC = 1000000;

// Time passes only when someone sleeps.
class FakeClock : public zrx_Clock {
public:
    int64_t now = 5 * SEC;
    std::vector<int64_t> sleeps;

    int64_t nowMicros() override { return now; }
    void sleepMicros(int64_t micros) override
    {
        sleeps.push_back(micros);
        if (micros > 0)
            now += micros;
    }
    int64_t slept() const
    {
        int64_t total = 0;
        for (int64_t s : sleeps)
            total += s > 0 ? s : 0;
        return total;
    }
};

// Counts the turns the scheduler gives it; asks to stop at a chosen turn and can act on each.
class IdleApp : public TestApp {
public:
    int turns = 0;
    int stopAtTurn = -1;
    std::function<void()> onTurn;

    explicit IdleApp(cConfiguration* config) : TestApp(config) {}
    bool idle() override
    {
        turns++;
        if (onTurn)
            onTurn();
        return turns == stopAtTurn;
    }
};

cMessage* schedule(const char* name, simtime_t t)
{
    cMessage* msg = new cMessage(name);
    msg->setArrivalTime(t);
    simulation.msgQueue.insert(msg);
    return msg;
}

// Both schedulers, created by their registered class names.
class cSchedulerByName : public ::testing::TestWithParam<const char*> {
protected:
    FakeClock clock;
    IdleApp app{new TestConfig};
    std::unique_ptr<cScheduler> scheduler;

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    void SetUp() override
    {
        zrx_setClock(&clock);
        ui.emplace(&app);
        scheduler.reset(createOneChecked<cScheduler>(GetParam()));
        scheduler->setSimulation(&simulation);
        scheduler->startRun();
    }
    void TearDown() override
    {
        scheduler->endRun();
        simulation.msgQueue.clear();
        simulation.setSimTime(0);
        zrx_setClock(nullptr);
    }
};

TEST_P(cSchedulerByName, EmptyEventSetEndsTheRun)
{
    try {
        scheduler->getNextEvent();
        FAIL() << "no termination";
    }
    catch (cTerminationException* e) {
        EXPECT_EQ(e->errorCode(), eENDEDOK);
        EXPECT_STREQ(e->message(), "No more events -- simulation ended");
        delete e;
    }
}

TEST_P(cSchedulerByName, NextEventIsTheFirstMessageLeftInTheSet)
{
    schedule("later", 0.002);
    cMessage* first = schedule("first", 0.001);
    EXPECT_EQ(scheduler->getNextEvent(), first);
    EXPECT_EQ(simulation.msgQueue.peekFirst(), first);
    EXPECT_EQ(simulation.msgQueue.length(), 2);
}

// Named after the class, so that test names read plainly and are the same in every build.
INSTANTIATE_TEST_SUITE_P(Registered, cSchedulerByName, ::testing::Values("cSequentialScheduler", "cRealTimeScheduler"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(cSequentialScheduler, NeverWaits)
{
    FakeClock clock;
    zrx_setClock(&clock);
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    cMessage* msg = schedule("far", 1e6);
    EXPECT_EQ(scheduler.getNextEvent(), msg);
    EXPECT_TRUE(clock.sleeps.empty());
    simulation.msgQueue.clear();
    zrx_setClock(nullptr);
}

class cRealTimeSchedulerTest : public ::testing::Test {
protected:
    FakeClock clock;
    TestConfig* config = new TestConfig;
    IdleApp app{config};
    std::unique_ptr<cRealTimeScheduler> owner{new cRealTimeScheduler};
    cRealTimeScheduler& scheduler = *owner;

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    void SetUp() override
    {
        zrx_setClock(&clock);
        ui.emplace(&app);
        scheduler.setSimulation(&simulation);
    }
    void TearDown() override
    {
        simulation.msgQueue.clear();
        simulation.setSimTime(0);
        zrx_setClock(nullptr);
    }
    void startWithScaling(const char* scaling)
    {
        if (scaling)
            config->set("General", "realtimescheduler-scaling", scaling);
        scheduler.startRun();
    }
};

// Waiting sleeps 100 ms slices, each followed by a turn of the user interface, while at least
// 200 ms remain, then the rest at once; the event is due at start + t / scaling. The cases
// without a scaling key come before any case sets one.
TEST_F(cRealTimeSchedulerTest, WaitsInSlicesUntilTheScaledTime)
{
    struct Case {
        const char* scaling;
        simtime_t t;
        std::vector<int64_t> sleeps;
    } cases[] = {
        {nullptr, 0.05, {50 * MS}},
        {"0", 0.1875, {187500}},
        {nullptr, 0.2, {100 * MS, 100 * MS}},
        {nullptr, 0.65, {100 * MS, 100 * MS, 100 * MS, 100 * MS, 100 * MS, 150 * MS}},
        {"2", 1.3, {100 * MS, 100 * MS, 100 * MS, 100 * MS, 100 * MS, 150 * MS}},
        {"0.5", 0.1, {100 * MS, 100 * MS}},
        {"4", 0.0004, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scaling ? c.scaling : "default") + " " + std::to_string(c.t));
        clock.sleeps.clear();
        app.turns = 0;
        startWithScaling(c.scaling);
        int64_t start = clock.now;
        cMessage* msg = schedule("m", c.t);
        EXPECT_EQ(scheduler.getNextEvent(), msg);
        EXPECT_EQ(clock.sleeps, c.sleeps);
        EXPECT_EQ(app.turns, (int)c.sleeps.size() - 1);
        EXPECT_EQ(clock.now - start, clock.slept());
        simulation.msgQueue.clear();
    }
}

TEST_F(cRealTimeSchedulerTest, EventAlreadyDueRunsWithoutSleeping)
{
    startWithScaling(nullptr);
    clock.now += 3 * SEC;
    cMessage* msg = schedule("late", 1);
    EXPECT_EQ(scheduler.getNextEvent(), msg);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(app.turns, 0);
}

TEST_F(cRealTimeSchedulerTest, UserInterfaceStopsTheWaitAndTheMessageStays)
{
    startWithScaling(nullptr);
    app.stopAtTurn = 2;
    cMessage* msg = schedule("m", 10);
    EXPECT_EQ(scheduler.getNextEvent(), nullptr);
    EXPECT_EQ(app.turns, 2);
    EXPECT_EQ(clock.sleeps, (std::vector<int64_t>{100 * MS, 100 * MS}));
    EXPECT_EQ(simulation.msgQueue.peekFirst(), msg);
    EXPECT_EQ(msg->owner(), &simulation.msgQueue);

    // Asked again, it waits for the rest of the time only.
    app.stopAtTurn = -1;
    clock.sleeps.clear();
    EXPECT_EQ(scheduler.getNextEvent(), msg);
    EXPECT_EQ(clock.slept(), 10 * SEC - 200 * MS);
}

// During its turn the user interface may delete the awaited message and schedule another.
TEST_F(cRealTimeSchedulerTest, EventSetChangedDuringTheWaitIsLookedAtAgain)
{
    startWithScaling(nullptr);
    cMessage* awaited = schedule("awaited", 2);
    cMessage* replacement = nullptr;
    app.onTurn = [&] {
        if (replacement)
            return;
        delete simulation.msgQueue.get(awaited);
        replacement = schedule("replacement", 3);
    };
    EXPECT_EQ(scheduler.getNextEvent(), replacement);
    EXPECT_EQ(clock.now - (5 * SEC), 3 * SEC);
}

// Stopped for ten seconds at simulation time 5: the event at 20 is not run ten seconds early.
TEST_F(cRealTimeSchedulerTest, ResumingDoesNotCatchUpTheStop)
{
    for (const char* scaling : {"1", "2"}) {
        SCOPED_TRACE(scaling);
        startWithScaling(scaling);
        double factor = std::string(scaling) == "2" ? 0.5 : 1;
        int64_t start = clock.now;
        simulation.setSimTime(5);
        clock.now += (int64_t)(5 * factor * SEC); // wall-clock time of simulation time 5
        clock.now += 10 * SEC;                    // the stop
        scheduler.executionResumed();
        int64_t resumed = clock.now;
        schedule("m", 20);
        scheduler.getNextEvent();
        EXPECT_EQ(clock.now - resumed, (int64_t)(15 * factor * SEC));
        EXPECT_EQ(clock.now - start, (int64_t)(20 * factor * SEC) + 10 * SEC);
        simulation.msgQueue.clear();
    }
}

TEST_F(cRealTimeSchedulerTest, ResumingWithoutAStopChangesNothing)
{
    startWithScaling("2");
    int64_t start = clock.now;
    scheduler.executionResumed();
    schedule("m", 1);
    scheduler.getNextEvent();
    EXPECT_EQ(clock.now - start, SEC / 2);
}

} // namespace
