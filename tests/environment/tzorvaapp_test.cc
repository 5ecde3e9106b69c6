/*
 * Exercises the common base of the user interfaces inside the test process: parameter lookup,
 * set-up, per-run options, time limits and result files, and also the speedometer's rates. A test
 * fills a TestConfig, hands it to an app reachable through the global ev, and then calls setup(),
 * readPerRunOptions() and, where files are wanted, startRun() and endRun(), in that order. Set-up
 * errors are collected in the app's messages, while later ones are thrown and read with errorOf.
 * The app pointer in ev, the scheduler, the simulation time and the pause flag are global, so the
 * set-up fixture puts them back after each test.
 */
#include "environment/tzorvaapp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "environment/filemgrs.h"
#include "environment/speedometer.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "tempdir.h"
#include "testutil.h"

#include "kernel/cenvir.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

// The section of the run is searched before [Parameters], and the text comes back unevaluated. Run
// 3 has no section of its own, so it gets uniform(1,2).
TEST(TZorvaAppParameters, RunSectionBeforeParametersSection)
{
    TestConfig* config = new TestConfig;
    config->set("Run 2", "net.host.p", "\"from run 2\"");
    config->set("Parameters", "net.host.p", "uniform(1,2)");
    config->set("General", "net.host.q", "1");
    TestAppGuard g(config);
    EXPECT_EQ(ev.getParameter(2, "net.host.p"), "\"from run 2\""); // quotes kept
    EXPECT_EQ(ev.getParameter(3, "net.host.p"), "uniform(1,2)");
    EXPECT_EQ(ev.getParameter(2, "net.host.q"), ""); // only the run's section and [Parameters]
    EXPECT_EQ(ev.getParameter(2, "net.host.r"), "");
}

// The flag is looked up as the parameter's path plus ".use-default". A false in the run's section
// overrides a true in [Parameters], and a missing entry counts as false.
TEST(TZorvaAppParameters, UseDefaultFlag)
{
    TestConfig* config = new TestConfig;
    config->set("Parameters", "net.p.use-default", "true");
    config->set("Run 4", "net.p.use-default", "false");
    TestAppGuard g(config);
    EXPECT_TRUE(ev.getParameterUseDefault(1, "net.p"));
    EXPECT_FALSE(ev.getParameterUseDefault(4, "net.p"));
    EXPECT_FALSE(ev.getParameterUseDefault(1, "net.q"));
}

// The first two lookups are made before this test installs an app, the last two with an app that
// has no configuration.
TEST(TZorvaAppParameters, NothingConfiguredWithoutConfigurationOrUserInterface)
{
    EXPECT_EQ(ev.getParameter(0, "net.p"), "");
    EXPECT_FALSE(ev.getParameterUseDefault(0, "net.p"));
    TestAppGuard g(nullptr);
    EXPECT_EQ(ev.getParameter(0, "net.p"), "");
    EXPECT_FALSE(ev.getParameterUseDefault(0, "net.p"));
}

} // namespace

namespace {

// Exposes the state that set-up and the per-run options fill in.
class SetupApp : public TestApp {
public:
    using TestApp::TestApp;
    cOutputVectorManager* vectors() { return outVectorManager; }
    cOutputScalarManager* scalars() { return outScalarManager; }
    cSnapshotManager* snapshots() { return snapshotManager; }
    cScheduler* ownScheduler() { return scheduler; }
    double simLimit() const { return simTimeLimit; }
    long cpuLimit() const { return cpuTimeLimit; }
    // Pretends the run has already used the given CPU seconds.
    void setElapsed(long secs)
    {
        // The reset has to come first, so that the value assigned after it is the one that stands.
        resetClock();
        elapsed = {secs, 0};
    }
};

// The test main installs a scheduler of its own; set-up installs another, so the test's is
// withdrawn for the duration.
class TZorvaAppSetupTest : public testing::Test {
protected:
    SetupApp* app = nullptr;
    cScheduler* savedScheduler = nullptr;

    void SetUp() override
    {
        savedScheduler = simulation.scheduler();
        simulation.setScheduler(nullptr);
    }
    // ev lets go of the app before it is deleted, so it does not keep a dangling pointer. Deleting
    // the app must also withdraw the scheduler that set-up installed; this is checked before the
    // saved one is put back, since afterwards it could not be seen.
    void TearDown() override
    {
        ev.app = nullptr;
        delete app;
        EXPECT_EQ(simulation.scheduler(), nullptr);
        simulation.setScheduler(savedScheduler);
        simulation.setSimTime(0);
        cModule::pause_in_sendmsg = false;
    }
    // Returns the configuration already held by the app, so entries can still be added, but they
    // must be there before setup() reads them. A second call in the same test overwrites app, so
    // the earlier one has to be deleted first.
    TestConfig& configure()
    {
        TestConfig* config = new TestConfig;
        app = new SetupApp(config);
        ev.app = app;
        return *config;
    }
};

TEST_F(TZorvaAppSetupTest, DefaultsCreateFileManagersAndSequentialScheduler)
{
    configure();
    app->setup();
    // The condition is needed because back() must not be called on an empty vector.
    ASSERT_TRUE(app->isInitialized()) << (app->messages.empty() ? "" : app->messages.back());
    EXPECT_TRUE(app->messages.empty());
    EXPECT_NE(dynamic_cast<cFileOutputVectorManager*>(app->vectors()), nullptr);
    EXPECT_NE(dynamic_cast<cFileOutputScalarManager*>(app->scalars()), nullptr);
    EXPECT_NE(dynamic_cast<cFileSnapshotManager*>(app->snapshots()), nullptr);
    EXPECT_NE(dynamic_cast<cSequentialScheduler*>(app->ownScheduler()), nullptr);
    EXPECT_EQ(simulation.scheduler(), app->ownScheduler());
}

TEST_F(TZorvaAppSetupTest, StartUpErrorsAreShownAndLeaveTheObjectUninitialised)
{
    struct Case {
        const char* key;
        // Used only when value is null, as in the num-rngs row. The other rows name classes that
        // exist but have the wrong base, so the type check fails and not the lookup.
        long intValue;
        const char* value;
        const char* message;
    } cases[] = {
        {"outputvectormanager-class", 0, "cMersenneTwister",
         "Error: Class \"cMersenneTwister\" is not subclassed from cOutputVectorManager."},
        {"outputscalarmanager-class", 0, "cFileOutputVectorManager",
         "Error: Class \"cFileOutputVectorManager\" is not subclassed from cOutputScalarManager."},
        {"snapshotmanager-class", 0, "cSequentialScheduler",
         "Error: Class \"cSequentialScheduler\" is not subclassed from cSnapshotManager."},
        {"scheduler-class", 0, "cFileSnapshotManager",
         "Error: Class \"cFileSnapshotManager\" is not subclassed from cScheduler."},
        {"num-rngs", -1, nullptr, "Error: Invalid value num-rngs=-1 in [General]."},
    };
    for (const Case& c : cases) {
        TestConfig& config = configure();
        if (c.value)
            config.set("General", c.key, c.value);
        else
            config.set("General", c.key, c.intValue);
        app->setup();
        EXPECT_FALSE(app->isInitialized()) << c.key;
        ASSERT_EQ(app->messages.size(), 1u) << c.key;
        EXPECT_EQ(app->messages[0], c.message);
        // TearDown deletes only the app that is current at the end, so each row disposes of its
        // own before configure() makes the next.
        ev.app = nullptr;
        delete app;
        app = nullptr;
    }
    configure().set("General", "scheduler-class", "cNoSuchScheduler");
    app->setup();
    EXPECT_FALSE(app->isInitialized());
    ASSERT_EQ(app->messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(app->messages[0].rfind("Error: Class \"cNoSuchScheduler\" not found", 0), 0u) << app->messages[0];
}

// Set-up that fails with an exception that is not a cException.
class FailingOptionsApp : public TestApp {
public:
    using TestApp::TestApp;
    // Must be set before setup(): calling an empty std::function throws std::bad_function_call,
    // which would replace the exception under test.
    std::function<void()> fail;
    void readOptions() override { fail(); }
};

TEST(TZorvaAppSetup, OtherExceptionsAreShownAsStartUpErrors)
{
    struct Case {
        std::function<void()> fail;
        const char* message;
    } cases[] = {
        {[] { throw std::out_of_range("index 7"); }, "Error: standard C++ exception std::out_of_range: index 7."},
        {[] { throw 3; }, "Error: unknown exception during start-up."},
    };
    for (const Case& c : cases) {
        FailingOptionsApp app;
        // Declared after app and therefore destroyed before it, so the guard ends while the app
        // still exists.
        UserInterfaceGuard installed(&app);
        app.fail = c.fail;
        app.setup();
        EXPECT_FALSE(app.isInitialized()) << c.message;
        EXPECT_EQ(app.messages, std::vector<std::string>{c.message});
    }
}

// Obsolete entries do not stop set-up. The seed is noticed although it stands in a run's section
// and no run has been selected yet.
TEST_F(TZorvaAppSetupTest, ObsoleteEntriesWarn)
{
    configure().set("General", "distributed", "true").set("Run 3", "gen1-seed", 5);
    app->setup();
    EXPECT_TRUE(app->isInitialized());
    EXPECT_EQ(app->messages,
              (std::vector<std::string>{"Warning: config entry distributed= is obsolete (parallel simulation support "
                                        "was reimplemented for version 3.0)",
                                        "Warning: config entries random-seed= and genX-seed= are obsolete!\n"
                                        "THE SEEDS YOU SPECIFIED ARE NOT USED. Please update your ini file to the "
                                        "Zorvane 3.0 Random Number Architecture."}));
}

TEST_F(TZorvaAppSetupTest, PerRunOptionsAndGenerators)
{
    configure()
        .set("General", "num-rngs", 3)
        .set("General", "sim-time-limit", "10s")
        .set("Run 2", "network", "Ring")
        .set("Run 2", "cpu-time-limit", "1.9s")
        .set("Run 2", "pause-in-sendmsg", "true");
    app->setup();
    // There is no [Run 1], so the values come from [General] or the defaults. The call for run 2
    // further down must replace what this one stored.
    app->readPerRunOptions(1);
    EXPECT_STREQ(app->getNetworkName(), "default");
    EXPECT_EQ(app->simLimit(), 10);
    EXPECT_EQ(app->cpuLimit(), 0);
    EXPECT_FALSE(cModule::pause_in_sendmsg);
    app->readPerRunOptions(2);
    EXPECT_STREQ(app->getNetworkName(), "Ring");
    EXPECT_EQ(app->cpuLimit(), 1); // whole seconds
    EXPECT_TRUE(cModule::pause_in_sendmsg);
    ASSERT_EQ(app->numRNGs(), 3);
    EXPECT_NE(app->rng(2), nullptr);
    EXPECT_EQ(errorOf([&] { app->rng(3); }), "RNG index 3 is out of range (num-rngs=3, check the configuration)");
    EXPECT_EQ(errorOf([&] { app->rng(-1); }), "RNG index -1 is out of range (num-rngs=3, check the configuration)");
}

// The wrong class surfaces when the options of a run are read, as an exception thrown to the
// caller instead of a collected message.
TEST_F(TZorvaAppSetupTest, WrongGeneratorClass)
{
    configure().set("General", "rng-class", "cSequentialScheduler");
    app->setup();
    EXPECT_EQ(errorOf([&] { app->readPerRunOptions(0); }),
              "Class \"cSequentialScheduler\" is not subclassed from cRNG");
}

TEST_F(TZorvaAppSetupTest, TimeLimits)
{
    configure().set("General", "sim-time-limit", 5).set("Run 1", "cpu-time-limit", "1.9");
    app->setup();
    app->readPerRunOptions(0);
    // The limit counts as reached when the time equals it: 4.99 passes and 5 stops.
    simulation.setSimTime(4.99);
    EXPECT_EQ(errorOf([&] { app->checkTimeLimits(); }), "(no error)");
    simulation.setSimTime(5);
    EXPECT_EQ(errorOf([&] { app->checkTimeLimits(); }), "Simulation time limit reached -- simulation stopped");
    // errorOf yields only the text, so a second call is needed to see the type. Exceptions are
    // thrown as pointers, and whoever catches one deletes it.
    try {
        app->checkTimeLimits();
        ADD_FAILURE() << "no termination";
    }
    catch (cException* e) {
        EXPECT_NE(dynamic_cast<cTerminationException*>(e), nullptr);
        delete e;
    }

    // 1.9 s of CPU time counts as 1 s.
    app->readPerRunOptions(1);
    // The limit of 5 from [General] holds for run 1 too; with the time left at 5, the simulation
    // time limit would be reported instead of the CPU limit.
    simulation.setSimTime(0);
    app->setElapsed(0);
    EXPECT_EQ(errorOf([&] { app->checkTimeLimits(); }), "(no error)");
    app->setElapsed(1);
    EXPECT_EQ(errorOf([&] { app->checkTimeLimits(); }), "CPU time limit reached -- simulation stopped");
}

// Limits that are not configured are 0, which has to mean no limit and not one reached at once.
TEST_F(TZorvaAppSetupTest, NoLimitsWhenZero)
{
    configure();
    app->setup();
    app->readPerRunOptions(0);
    simulation.setSimTime(1e12);
    app->setElapsed(100000);
    EXPECT_EQ(errorOf([&] { app->checkTimeLimits(); }), "(no error)");
}

TEST_F(TZorvaAppSetupTest, RunsStartAndEndTheResultManagers)
{
    TempDir tmp;
    std::string sca = tmp / "r.sca", vec = tmp / "r.vec";
    // Left there to show that startRun() removes an old vector file; the comparison at the end
    // would also reveal this line.
    tmp.write("r.vec", "from an earlier run\n");
    configure()
        .set("General", "output-scalar-file", sca.c_str())
        .set("General", "output-vector-file", vec.c_str())
        .set("General", "snapshot-file", (tmp / "r.sna").c_str());
    app->setup();
    ASSERT_TRUE(app->isInitialized());
    app->readPerRunOptions(0);
    app->startRun();
    EXPECT_FALSE(std::ifstream(vec).good()); // the old vector file is gone
    void* h = ev.registerOutputVector("net.m", "v", 1);
    EXPECT_TRUE(ev.recordInOutputVector(h, 0.5, 3));
    // A null module is written as an empty name, which is the first "" in the expected scalar
    // line.
    ev.recordScalar(nullptr, "x", 1.5);
    app->endRun();
    app->endRun(); // harmless
    // The handle is given back only after both endRun() calls, so ending a run must leave it
    // valid.
    ev.deregisterOutputVector(h);
    std::stringstream s, v;
    s << std::ifstream(sca).rdbuf();
    v << std::ifstream(vec).rdbuf();
    EXPECT_EQ(s.str(), "run " + std::to_string(simulation.runNumber()) + " \"\"\nscalar \"\" \t\"x\" \t1.5\n");
    EXPECT_EQ(v.str(), "vector 0  \"net.m\"  \"v\"  1\n0\t0.5\t3\n");
}

TEST(SpeedometerRates, ZeroBeforeStartAndForShortIntervals)
{
    Speedometer s;
    EXPECT_EQ(s.eventsPerSec(), 0);
    s.start(1.0);
    // The events fall at 1.5, 2, 2.5, 3 and 3.5, so the interval that began at 1.0 spans 2.5.
    for (int i = 1; i <= 5; i++)
        s.addEvent(1.0 + 0.5 * i);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.beginNewInterval();
    EXPECT_DOUBLE_EQ(s.eventsPerSimSec(), 2.0); // 5 events in 2.5 simulated seconds
    EXPECT_GT(s.eventsPerSec(), 0);
    EXPECT_GT(s.simSecPerSec(), 0);
    // The elapsed real time cancels out in this quotient, so it is 2.0 however long the sleep
    // really took.
    EXPECT_NEAR(s.eventsPerSec() / s.simSecPerSec(), 2.0, 1e-9);
    s.addEvent(4.0);
    s.beginNewInterval(); // well under 10 ms
    // In so short an interval all three rates are 0, even the one per simulated second, although
    // simulated time moved on from 3.5 to 4.0.
    EXPECT_EQ(s.eventsPerSec(), 0);
    EXPECT_EQ(s.eventsPerSimSec(), 0);
    EXPECT_EQ(s.simSecPerSec(), 0);
}

} // namespace
