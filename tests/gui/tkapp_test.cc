// The GUI application's C++ side without a display: object references, text output, dialogs,
// the "Ridud" options and the option commands, over a plain interpreter whose widget and dialog
// procedures are recorded or scripted.
#include "gui/tkapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "environment/arglist.h"
#include "gui/tkutil.h"
#include "kernel/csimul.h"
#include "kernel/defs.h"
#include "kernelfixtures.h"
#include "tclinterp.h"
#include "testapp.h"
#include "testconfig.h"
#include "testutil.h"

namespace {

// Each test calls create() when it is ready, some more than once, because the configuration and
// the arguments have to exist before the application does. The interpreter and the recorded calls
// belong to the fixture and carry over from one create() to the next, so a test that creates again
// clears calls itself if it compares them.
class TkAppTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the guard and the application are gone before the
    // interpreter is deleted.
    TestInterp tcl;
    TestInterp::Calls calls;
    TZorvaTkApp* app = nullptr;
    std::unique_ptr<TZorvaTkApp> owner;
    std::optional<UserInterfaceGuard> installed;
    // A member rather than a local of create(), so the array handed to ArgList stays valid as long
    // as the application.
    const char* argv[3] = {"zorvane", nullptr, nullptr};

    // Creates the application over the configuration (taken) and the arguments after the name.
    void create(TestConfig* config = new TestConfig, const char* arg1 = nullptr, const char* arg2 = nullptr)
    {
        argv[1] = arg1;
        argv[2] = arg2;
        // Counts up to the last argument given: "-r" with "4" makes 3, no argument makes 1. An
        // arg2 without arg1 would leave a null in the middle.
        int argc = arg2 ? 3 : arg1 ? 2 : 1;
        // On a second create() the new application is built before reset() deletes the old one, so
        // the two exist together for a moment.
        owner.reset(new TZorvaTkApp(new ArgList(argc, const_cast<char**>(argv)), config));
        app = owner.get();
        // This runs after app is set and before the guard is emplaced. If it throws, TearDown()
        // still works, since resetting an empty optional does nothing.
        app->readOptions();
        app->setInterp(tcl.get());
        installed.emplace(app);
        createTkCommands(tcl.get());
        // Creating the command again replaces the one of an earlier create(), so a call is
        // recorded once however many applications the test has made.
        tcl.record(".main.text", &calls);
    }
    // Tests also call this themselves before another create(). It may run repeatedly or before any
    // create(): the guard may be empty and app may be null. The application is only detached here
    // and stays in owner until it is replaced or the fixture ends.
    void TearDown() override
    {
        installed.reset();
        if (app)
            app->setInterp(nullptr);
    }
    std::string eval(const std::string& script, int expectedCode = TCL_OK) { return tcl.eval(script, expectedCode); }
};

TEST_F(TkAppTest, ObjectReferencesResolveOnlyForLiveObjectsHandedOut)
{
    create();
    cObject* obj = new cObject("o");
    cObject other("other");
    std::string ref = ptrToStr(obj);
    EXPECT_EQ(strToPtr(ref.c_str()), obj);
    EXPECT_EQ(std::string(ptrToStr(nullptr)), "ptr0");
    char forged[32];
    // The address is that of a live object, but ptrToStr() was never called for it. A check of the
    // format alone would let this text through.
    snprintf(forged, sizeof(forged), "ptr%p", (void*)&other);
    for (const std::string& text : {std::string("ptr0"), std::string("ptr"), std::string("pt") + ref.substr(3),
                                    ref + "x", std::string(forged), std::string("")})
        EXPECT_EQ(strToPtr(text.c_str()), nullptr) << text;
    // Deleting the object (reported through ev) makes its reference stale.
    delete obj;
    // The text has not changed since it resolved above, so the null result comes from the deletion
    // being noticed.
    EXPECT_EQ(strToPtr(ref.c_str()), nullptr);
    EXPECT_EQ(eval("zrx_getobjectfullname " + ref, TCL_ERROR), "null or malformed pointer");
}

TEST_F(TkAppTest, TextGoesToTheMainWindowAsWordsCutAt5000Characters)
{
    create();
    // One character over the limit, so exactly one is lost and the notice follows as an insertion
    // of its own.
    std::string text(5001, 'a');
    // A bracket and a dollar sign would be substituted if the text were pasted into a script. The
    // expected words show them arriving unchanged.
    text[0] = '[';
    text[1] = '$';
    app->sputn(text.data(), (int)text.size());
    TestInterp::Calls expected = {
        {".main.text", "insert", "end", text.substr(0, 5000), "log"},
        {".main.text", "see", "end"},
        {".main.text", "insert", "end", "... [line too long, truncated]\n", "log"},
        {".main.text", "see", "end"},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(TkAppTest, ModuleOutputFollowsTheMainWindowOption)
{
    for (bool useMainWindow : {true, false}) {
        // The recorded calls outlive the application, so the second round would otherwise also see
        // those of the first.
        calls.clear();
        TestConfig* config = new TestConfig;
        config->set("Ridud", "use-mainwindow", useMainWindow ? "true" : "false");
        create(config);
        TestModule mod("m", 1);
        {
            // Makes mod the context module for this block only, so the next sputn() counts as
            // output from outside any module.
            ContextGuard inModule(&mod);
            app->sputn("in {module}\n", 12);
        }
        app->sputn("outside\n", 8);
        TestInterp::Calls expected;
        // Module text has an empty tag and appears only with the option on. Text from outside
        // carries the tag "log" and appears with either setting.
        if (useMainWindow) {
            expected.push_back({".main.text", "insert", "end", "in {module}\n", ""});
            expected.push_back({".main.text", "see", "end"});
        }
        expected.push_back({".main.text", "insert", "end", "outside\n", "log"});
        expected.push_back({".main.text", "see", "end"});
        EXPECT_EQ(calls, expected) << useMainWindow;
        // Takes the guard off and detaches the interpreter while this application still exists,
        // before the next create() replaces it.
        TearDown();
    }
}

TEST_F(TkAppTest, DialogsGoThroughTheScriptProcedures)
{
    create();
    TestInterp::Calls boxes;
    tcl.record("messagebox", &boxes);
    // The unbalanced brace would make a script built by pasting fail to parse, so the text has to
    // travel as one word.
    app->messageBox("a [b] $c {d");
    EXPECT_EQ(boxes, (TestInterp::Calls{{"messagebox", "Confirm", "a [b] $c {d", "info", "ok"}}));

    // This procedure takes over the name from the recording command, which pointed to the local
    // boxes. It keeps its arguments in ::asked and returns whatever ::answer holds.
    eval("proc messagebox {title text icon type} {set ::asked [list $title $text $icon $type]; return $::answer}");
    // Just "yes" counts as agreement here; an empty answer is taken like "no".
    for (auto [answer, expected] : {std::pair{"yes", 1}, {"no", 0}, {"", 0}}) {
        eval(std::string("set ::answer {") + answer + "}");
        EXPECT_EQ(app->askYesNo("Really?"), expected) << answer;
    }
    EXPECT_EQ(eval("set ::asked"), "Warning Really? question yesno");

    // The input box edits zrx(result), which holds the default answer; "0" means cancelled.
    eval("proc inputbox {title prompt var} {upvar #0 $var v; set ::seen [list $title $prompt $v];"
         " set v \"$v+[string length $title]\"; return $::answer}");
    char buf[16] = "def";
    eval("set ::answer 1");
    // False means the answer was accepted. The title passed is empty, so the procedure appends
    // "+0" to the default "def".
    EXPECT_FALSE(app->gets("Value?", buf, sizeof(buf)));
    EXPECT_STREQ(buf, "def+0");
    EXPECT_EQ(eval("set ::seen"), "{} Value? def");
    eval("set ::answer 0");
    EXPECT_TRUE(app->gets("Value?", buf, sizeof(buf)));
    // The procedure has changed its variable to "def+0+0" by now, but a cancelled dialog leaves
    // the buffer as it was.
    EXPECT_STREQ(buf, "def+0");
    // A long answer is cut to the buffer.
    char small[4] = "xyz";
    eval("set ::answer 1");
    // The answer is "xyz+0"; three characters and the terminating zero fill the four bytes.
    EXPECT_FALSE(app->gets("Value?", small, sizeof(small)));
    EXPECT_STREQ(small, "xyz");
}

TEST_F(TkAppTest, OptionsOfSectionRidud)
{
    TestConfig* config = new TestConfig;
    config->set("Ridud", "animation-speed", "5")
        .set("Ridud", "slowexec-delay", "0.5")
        .set("Ridud", "update-freq-fast", 7)
        .set("Ridud", "default-run", 2)
        .set("Ridud", "print-banners", "false");
    // The run number on the command line wins over default-run, so 4 is expected below and not 2.
    // The speed 5 is limited to 3, and the delay of 0.5 s is held as 500 ms.
    create(config, "-r", "4");
    EXPECT_EQ(app->opt.animationSpeed, 3);
    EXPECT_EQ(app->opt.stepDelay, 500u);
    EXPECT_EQ(app->opt.updateFreqFast, 7u);
    EXPECT_EQ(app->opt.defaultRun, 4);
    EXPECT_FALSE(app->opt.printBanners);
    // This key and the extra stack are not in the configuration, so their defaults show.
    EXPECT_EQ(app->opt.updateFreqExpress, 10000u);
    EXPECT_EQ(app->extraStackForEnvir(), 48u * 1024);
    TearDown();

    config = new TestConfig;
    config->set("Ridud", "animation-speed", "-1");
    create(config);
    EXPECT_EQ(app->opt.animationSpeed, 0);
    EXPECT_EQ(app->opt.defaultRun, 0);
    EXPECT_EQ(app->opt.stepDelay, 300u);
}

// A limit or a delay below zero, or beyond what the field holding it represents, stops the set-up
// as a time that does not parse does, naming where it was written; the largest held value passes.
TEST_F(TkAppTest, TimeLimitsAndDelaysOutsideTheirRangeAreRefused)
{
    // The bounds follow from the type holding each value. The largest cpu limit is the last double
    // below 2^63. The delays are written in seconds but held in milliseconds: 2147483.647 s
    // becomes 2147483647, the largest 32-bit int, and one millisecond more no longer fits.
    struct Key {
        const char* section;
        const char* key;
        const char* largest;
        const char* beyond;
    } keys[] = {
        {"Run 1", "cpu-time-limit", "9223372036854774784", "9223372036854775808"},
        {"Ridud", "slowexec-delay", "9223372036854774", "9223372036854776"},
        {"Ridud", "methodcalls-delay", "2147483.647", "2147483.648"},
        // The latest simulation time, and the next double above it.
        {"Run 1", "sim-time-limit", "1e300", "1.0000000000000002e300"},
    };
    auto read = [&](const Key& k, const char* value) {
        TearDown();
        TestConfig* config = new TestConfig;
        config->set(k.section, k.key, value);
        return errorOf([&] {
            create(config);
            app->readPerRunOptions(1);
        });
    };
    for (const Key& k : keys) {
        for (const char* value : {"-5s", "-1s", "-5", "-1m", "-1ns", "1e301", "1e999", "inf", "nan", k.beyond}) {
            char max[64];
            // The message prints its bound with 15 significant digits, so 9223372036854774784
            // appears as 9.22337203685477e+18, while 2147483.647 appears in full.
            snprintf(max, sizeof(max), "%.15g", std::stod(k.largest));
            EXPECT_EQ(read(k, value), std::string("Invalid time in `test.ini' line 1: ") + k.key + "=" + value +
                                          " (a limit or delay is a time from 0s to " + max + "s)")
                << k.key << "=" << value;
        }
        EXPECT_EQ(read(k, "0"), "(no error)") << k.key;
        EXPECT_EQ(read(k, k.largest), "(no error)") << k.key;
    }
    // A simulation time limit of 0 is none.
    read(keys[3], "0");
    // At the latest possible time a real limit would have been reached, so no error here means
    // that none is set.
    simulation.setSimTime(MAX_SIMTIME);
    EXPECT_EQ(errorOf([&] { app->checkTimeLimits(); }), "(no error)");
    // The simulation object is shared and outlives the application, so its clock is put back.
    simulation.setSimTime(0);
    read(keys[1], keys[1].largest);
    EXPECT_NEAR((double)app->opt.stepDelay, 9223372036854774000.0, 4096); // a double's precision there
    read(keys[2], keys[2].largest);
    EXPECT_EQ(app->opt.methodCallsDelay, 2147483647);
    // The command keeps to the same range as the option: this many seconds is over 2^63 ms.
    EXPECT_EQ(eval("zrx_setsimoption stepdelay 9223372036854776", TCL_ERROR), "wrong step delay argument");
    EXPECT_EQ(eval("zrx_setsimoption stepdelay nan", TCL_ERROR), "wrong step delay argument");
}

TEST_F(TkAppTest, SimulationOptionCommands)
{
    create();
    // The rows run in order on one application, so a row reading a default has to come before one
    // that sets the same option. A delay without a unit is in seconds, and speeds are limited to 0
    // to 3. The word "no" does not switch a flag off, while "0" does.
    struct Case {
        const char* set; // a value to set first, or null
        const char* option;
        const char* expected;
    } cases[] = {
        {nullptr, "stepdelay", "300 ms"},    {"0.5", "stepdelay", "500 ms"},      {"20ms", "stepdelay", "20 ms"},
        {nullptr, "default-run", "0"},       {nullptr, "animation_speed", "1.5"}, {"7", "animation_speed", "3"},
        {"-2", "animation_speed", "0"},      {"0", "updatefreq_fast", "0"},       {"123", "updatefreq_express", "123"},
        {"250", "methodcalls_delay", "250"}, {nullptr, "bkpts_enabled", "1"},     {"0", "bkpts_enabled", "0"},
        {"no", "print_banners", "1"},        {"0", "use_mainwindow", "0"},
    };
    for (const Case& c : cases) {
        if (c.set)
            eval(std::string("zrx_setsimoption ") + c.option + " " + c.set);
        EXPECT_EQ(eval(std::string("zrx_getsimoption ") + c.option), c.expected) << c.option;
    }
    EXPECT_EQ(eval("zrx_getsimoption nosuchoption", TCL_ERROR), "");
    // default-run can be read through the commands but not set.
    EXPECT_EQ(eval("zrx_setsimoption default-run 3", TCL_ERROR), "");
    EXPECT_EQ(eval("zrx_getsimoption", TCL_ERROR), "wrong argcount");
    EXPECT_EQ(eval("zrx_getsimulationstate"), "SIM_NONET");
    EXPECT_EQ(eval("zrx_set_run_mode crawl", TCL_ERROR),
              "wrong mode argument, should be slow, normal, fast or express");
    eval("zrx_set_run_mode fast");
    EXPECT_EQ(app->getRunMode(), RUNMODE_FAST);
    eval("zrx_set_run_until 2.5s 40");
    EXPECT_EQ(app->getRunUntilTime(), 2.5);
    EXPECT_EQ(app->getRunUntilEvent(), 40);
    // Without arguments the command clears both the time and the event limit set before.
    eval("zrx_set_run_until");
    EXPECT_EQ(app->getRunUntilTime(), 0);
    EXPECT_EQ(app->getRunUntilEvent(), 0);
    eval("zrx_stopsimulation");
    EXPECT_EQ(eval("zrx_simulationisstopping"), "1");
    // idle() reports the pending stop request and clears it, so one request stops one run.
    EXPECT_TRUE(app->idle());
    EXPECT_EQ(eval("zrx_simulationisstopping"), "0");
}

TEST_F(TkAppTest, TextCommands)
{
    create();
    // In the colour rows brightness 00 gives black, saturation 00 at full brightness gives white,
    // and hue 80, about half way round, gives cyan. The malformed ones have five digits, a wrong
    // first character and a non-hex digit.
    struct Case {
        std::string command;
        int code;
        const char* result;
    } cases[] = {
        {"zrx_getstringhashcode {}", TCL_OK, "0"},
        {"zrx_getstringhashcode x", TCL_OK, "0"},
        {"zrx_getstringhashcode ab", TCL_OK, "58"},
        {"zrx_hsb_to_rgb @00ff00", TCL_OK, "#000000"},
        {"zrx_hsb_to_rgb @00ff80", TCL_OK, "#800000"},
        {"zrx_hsb_to_rgb @0000ff", TCL_OK, "#ffffff"},
        {"zrx_hsb_to_rgb @80ffff", TCL_OK, "#00ffff"},
        {"zrx_hsb_to_rgb @00ff8", TCL_ERROR, "malformed HSB color, format is @hhssbb where h,s,b are hex digits"},
        {"zrx_hsb_to_rgb #00ff80", TCL_ERROR, "malformed HSB color, format is @hhssbb where h,s,b are hex digits"},
        {"zrx_hsb_to_rgb @00fg80", TCL_ERROR, "malformed HSB color, format is @hhssbb where h,s,b are hex digits"},
        {"zrx_patmatch abc a*", TCL_OK, "1"},
        {"zrx_patmatch abc b*", TCL_OK, "0"},
        {"zrx_patmatch", TCL_ERROR, "wrong argcount"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.command, c.code), c.result) << c.command;
}

TEST_F(TkAppTest, SubObjectsDepthFirstUpToTheLimit)
{
    create();
    TestModule top("top", 1);
    cObject* a;
    cObject* b;
    {
        ContextGuard inTop(&top); // new objects go to the context module
        a = new cObject("a");
        b = new cObject("b");
    }
    std::string ref = ptrToStr(&top);
    std::string all = eval("zrx_getsubobjects " + ref + " 100");
    EXPECT_EQ(all.substr(0, ref.size() + 1), ref + " ");
    // A space follows each reference, so including it in the search keeps one reference from
    // matching the start of a longer one.
    EXPECT_NE(all.find(std::string(ptrToStr(a)) + " "), std::string::npos);
    EXPECT_NE(all.find(std::string(ptrToStr(b)) + " "), std::string::npos);
    // The object asked about comes first and counts towards the limit, so 1 leaves no room for its
    // children.
    EXPECT_EQ(eval("zrx_getsubobjects " + ref + " 1"), ref + " ");
    EXPECT_EQ(eval("zrx_getsubobjects " + ref + " 0", TCL_ERROR), "maxcount must be a nonzero integer");
    // The number of spaces is the number of references; one is taken off for top itself. The two
    // agree only while the children have none of their own.
    EXPECT_EQ(eval("zrx_getnumchildobjects " + ref), std::to_string(std::count(all.begin(), all.end(), ' ') - 1));
    delete a;
    delete b;
}

// The run loops over a network built in code; the windows are procedures that keep their text.
class RunControlTest : public TkAppTest {
protected:
    // As a member of the derived class it is destroyed after TearDown() has run but before the
    // application and the interpreter.
    NetworkGuard cleanup;
    cModule* net = nullptr;
    ScriptedModule* a = nullptr;
    ScriptedModule* b = nullptr;

    void SetUp() override
    {
        create();
        for (const char* proc : {"redraw_timeline", "updateTreeManager", "inspectorupdate_callback", "clear_windows"})
            eval(std::string("proc ") + proc + " {} {}");
        // Each label becomes a command that keeps its latest text in ::label under its own name,
        // where tests read it back.
        for (const char* label :
             {".statusbar.eventlabel", ".statusbar.timelabel", ".statusbar.nextlabel", ".statusbar2.feslength",
              ".statusbar2.totalmsgs", ".statusbar2.livemsgs", ".statusbar3.simsecpersec", ".statusbar3.eventspersec",
              ".statusbar3.eventspersimsec"})
            eval(std::string("proc ") + label + " {config opt text} {set ::label(" + label + ") $text}");
        net = addModule<cCompoundModule>(nullptr, "net");
        a = addModule<ScriptedModule>(net, "a");
        b = addModule<ScriptedModule>(net, "b");
        // a has events at 1, 2, 3 and so on, b at 2.5, 3.5 and so on. Together they run at 1, 2,
        // 2.5, 3, 3.5, and the event numbers in the tests follow from this order. Each handler
        // schedules its message again, so the run does not end for want of events.
        a->onInit = [](ScriptedModule& m) { m.scheduleAt(1, new cMessage("tick")); };
        a->onMessage = [](ScriptedModule& m, cMessage* msg) { m.scheduleAt(m.simTime() + 1, msg); };
        b->onInit = [](ScriptedModule& m) { m.scheduleAt(2.5, new cMessage("tock")); };
        b->onMessage = [](ScriptedModule& m, cMessage* msg) { m.scheduleAt(m.simTime() + 1, msg); };
        // The handlers have to be in place by now, as the tests expect the first messages to be
        // scheduled when they start.
        simulation.startRun();
    }
};

TEST_F(RunControlTest, UntilModuleStopsBeforeItsEventOrRunsExactlyOne)
{
    // Events of a at 1 and 2 run; b's event at 2.5 is next and not executed.
    app->runSimulation(RUNMODE_FAST, 0, 0, b);
    EXPECT_EQ(simulation.eventNumber(), 2);
    EXPECT_EQ(app->getSimulationState(), SIM_READY);
    EXPECT_EQ(eval("set ::label(.statusbar.nextlabel)"), "Next: net.b (id=" + std::to_string(b->id()) + ")");
    EXPECT_EQ(eval("set ::label(.statusbar.eventlabel)"), "Event #2");
    // The next event is already b's: exactly that one runs (and is animated).
    app->runSimulation(RUNMODE_FAST, 0, 0, b);
    EXPECT_EQ(simulation.eventNumber(), 3);
    EXPECT_EQ(simulation.simTime(), 2.5);
    // A compound module is reached by the events of the modules below it.
    app->runSimulation(RUNMODE_NORMAL, 0, 0, net);
    // The next event is a's at 3, and a lies below net, so one event is enough.
    EXPECT_EQ(simulation.eventNumber(), 4);
    // Express mode does not test the until module; the until event stops it.
    app->runSimulation(RUNMODE_EXPRESS, 0, 9, b);
    // b's events have the numbers 5, 7 and 9 here; a test of the until module would have stopped
    // the run before 9.
    EXPECT_EQ(simulation.eventNumber(), 9);
    EXPECT_EQ(eval("set ::label(.statusbar3.eventspersec)"), "Ev/sec: n/a");
}

TEST_F(RunControlTest, UpdateFrequencyZeroRefreshesAtEveryEvent)
{
    eval("zrx_setsimoption updatefreq_fast 0");
    eval("zrx_setsimoption updatefreq_express 0");
    eval("set ::updates 0; proc redraw_timeline {} {incr ::updates}");
    app->runSimulation(RUNMODE_FAST, 0, 5, nullptr);
    EXPECT_EQ(simulation.eventNumber(), 5);
    // Two refreshes before the run and after it, one after each event.
    EXPECT_EQ(eval("set ::updates"), "7");
    eval("set ::updates 0");
    app->runSimulation(RUNMODE_EXPRESS, 0, 8, nullptr);
    EXPECT_EQ(simulation.eventNumber(), 8);
    // Events 6 to 8 give three refreshes, and the two around the run make five.
    EXPECT_EQ(eval("set ::updates"), "5");
}

TEST_F(RunControlTest, OneStepAndFinish)
{
    app->oneStep();
    EXPECT_EQ(simulation.eventNumber(), 1);
    EXPECT_EQ(app->getSimulationState(), SIM_READY);
    app->finishSimulation();
    EXPECT_EQ(app->getSimulationState(), SIM_FINISHCALLED);
    // The last two recorded calls are one insertion and its scroll, so nothing was written after
    // the finish notice.
    EXPECT_EQ(calls.back(), (std::vector<std::string>{".main.text", "see", "end"}));
    EXPECT_EQ(calls[calls.size() - 2], (std::vector<std::string>{".main.text", "insert", "end",
                                                                 "** Calling finish() methods of modules\n", "event"}));
}

TEST_F(RunControlTest, ScheduledMessagesAndTheirTimeRange)
{
    // At its event at 1, a schedules a message due at once besides the next tick at 2.
    a->onMessage = [](ScriptedModule& m, cMessage* msg) {
        m.scheduleAt(m.simTime(), new cMessage("now"));
        m.scheduleAt(m.simTime() + 1, msg);
    };
    // The first of the range is the first message due later than now.
    EXPECT_EQ(eval("zrx_sortfesandgetrange"), "1.0 2.5");
    app->oneStep();
    // The range is relative to the current time. It is now 1, so the tick at 2 gives 1.0 and the
    // tock at 2.5 gives 1.5, while the message due at once is passed over.
    EXPECT_EQ(eval("zrx_sortfesandgetrange"), "1.0 1.5");

    // The sorted set holds now, tick and tock: n references of them, in order, up to all three.
    const std::pair<const char*, const char*> rows[] = {
        {"-1", ""}, {"0", ""}, {"1", "now"}, {"2", "now tick"}, {"3", "now tick tock"}, {"4", "now tick tock"},
    };
    for (const auto& [n, names] : rows)
        EXPECT_EQ(eval(std::string("lmap r [zrx_fesmsgs ") + n + "] {zrx_getobjectfullname $r}"), names)
            << "zrx_fesmsgs " << n;
    EXPECT_EQ(eval("zrx_fesmsgs", TCL_ERROR), "wrong argcount");

    simulation.msgQueue.clear();
    EXPECT_EQ(eval("zrx_sortfesandgetrange"), "0 0");
}

TEST(RunModes, Names)
{
    EXPECT_EQ(runModeFromName("slow"), RUNMODE_SLOW);
    EXPECT_EQ(runModeFromName("normal"), RUNMODE_NORMAL);
    EXPECT_EQ(runModeFromName("fast"), RUNMODE_FAST);
    EXPECT_EQ(runModeFromName("express"), RUNMODE_EXPRESS);
    // Names are matched by case; an unknown one gives -1.
    EXPECT_EQ(runModeFromName("Express"), -1);
    EXPECT_EQ(simulationStateName(SIM_BUSY), std::string("SIM_BUSY"));
    EXPECT_EQ(simulationStateName(8), nullptr);
}

} // namespace
