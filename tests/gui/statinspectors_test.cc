// The statistic, histogram and output-vector windows without a display: the program's side
// over a plain interpreter whose canvases, labels and "winfo" are recorded or scripted, with
// fixed data, so that the exact canvas items and texts can be checked.
#include "gui/statinspectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "environment/arglist.h"
#include "gui/inspectorfactory.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/csimul.h"
#include "stats/cksplit.h"
#include "stats/coutvector.h"
#include "stats/cpsquare.h"
#include "stats/cstddev.h"
#include "tclinterp.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

using Words = std::vector<std::string>;

// Runs inspector windows against a real interpreter in which widget calls are captured, not drawn.
// Member order matters: members are destroyed in reverse, so the guard goes before the application
// it was given, and the interpreter outlives both.
class StatWindowTest : public ::testing::Test {
protected:
    TestInterp tcl;
    TestInterp::Calls canvas;
    TestInterp::Calls info;
    std::unique_ptr<TZorvaTkApp> app;
    std::optional<UserInterfaceGuard> installed;

    // Each test starts with a fresh application and the 110 x 130 canvas. A test that needs
    // another size calls setCanvasSize() again before the refresh it checks.
    void SetUp() override
    {
        const char* argv[] = {"zorvane"};
        app.reset(new TZorvaTkApp(new ArgList(1, const_cast<char**>(argv)), new TestConfig));
        app->readOptions();
        app->setInterp(tcl.get());
        installed.emplace(app.get());
        createTkCommands(tcl.get());
        // Window procedures and widgets that the test does not look at accept anything.
        eval("proc unknown args {}");
        setCanvasSize(110, 130);
    }
    void TearDown() override
    {
        // Windows are closed first, while the application is still installed and still has its
        // interpreter.
        app->closeInspectors();
        // The simulation object is shared by the whole program, so a time set in one test would
        // otherwise shift the x coordinates in the next one.
        simulation.setSimTime(0);
        installed.reset();
        app->setInterp(nullptr);
    }
    std::string eval(const std::string& script, int expectedCode = TCL_OK) { return tcl.eval(script, expectedCode); }
    // Replaces "winfo" with a procedure that ignores the widget and looks the property up in a
    // small dictionary. Just "width" and "height" are known; asking for another property raises a
    // Tcl error. A later call redefines the procedure, so the newest size counts from then on.
    void setCanvasSize(int w, int h)
    {
        eval("proc winfo {what w} {return [dict get {width " + std::to_string(w) + " height " + std::to_string(h) +
             "} $what]}");
    }
    // Opens the window of the given type and records its canvas and info line from then on.
    TInspector* open(cObject* obj, int type = INSP_DEFAULT)
    {
        // Recording starts after this call, because the widget names depend on the window name.
        // What the window draws while opening is therefore not captured, and tests look at a later
        // redraw().
        TInspector* insp = app->inspect(obj, type, "", nullptr);
        EXPECT_NE(insp, nullptr);
        // EXPECT_NE does not end the function, so the null case has to leave here before the name
        // is read.
        if (!insp)
            return nullptr;
        std::string w = insp->windowName();
        tcl.record(w + ".main.canvas", &canvas);
        tcl.record(w + ".bot.info", &info);
        return insp;
    }
    // Refreshes the window; returns the canvas calls, each without the canvas name.
    TestInterp::Calls redraw(TInspector* insp)
    {
        // The windows opened by one test share these two recordings. Clearing them just before the
        // update leaves what this one refresh produced, so a following lastInfo() belongs to the
        // same refresh.
        canvas.clear();
        info.clear();
        insp->update();
        TestInterp::Calls items;
        // The first word of a recorded call is the widget path, which contains a pointer value and
        // so cannot be written into expected data.
        for (const Words& call : canvas)
            items.push_back(Words(call.begin() + 1, call.end()));
        return items;
    }
    // The text is the last word of the last configuration call on the info label. An empty result
    // means that the label has not been written since the recording was last cleared.
    std::string lastInfo() const { return info.empty() ? "" : info.back().back(); }
    // Goes through the Tcl command, so argument counting and error codes are tested as a script
    // would meet them. Empty args leave just a trailing blank, which Tcl drops: the window then
    // gets no subcommand at all.
    std::string command(TInspector* insp, const std::string& args, int expectedCode = TCL_OK)
    {
        return eval(std::string("zrx_inspectorcommand ") + insp->windowName() + " " + args, expectedCode);
    }
};

// Checks the registration first, then the choice made among the factories. A k-split suits two of
// them: by default it gets the histogram window, and the statistic inspector when INSP_OBJECT is
// asked for.
TEST_F(StatWindowTest, FactoriesAtTheirPlacesWithTheirQualities)
{
    cArray* list = inspectorfactories.instance();
    struct Place {
        int place;
        const char* name;
    } places[] = {{INSPFACTORY_OUTVECTOR, "TOutVectorWindowFactory"},
                  {INSPFACTORY_HISTOGRAM, "THistogramWindowFactory"},
                  {INSPFACTORY_STATISTIC, "TStatisticInspectorFactory"}};
    for (const Place& p : places) {
        // A fatal check, since the next line dereferences the entry.
        ASSERT_NE(list->get(p.place), nullptr) << p.name;
        EXPECT_STREQ(list->get(p.place)->name(), p.name);
    }

    cStdDev stat("s");
    cKSplit ksplit("k");
    cPSquare psquare("p");
    cOutVector vec;
    struct Case {
        cObject* obj;
        int type;
        const char* factory;
    } cases[] = {
        {&stat, INSP_DEFAULT, "TStatisticInspectorFactory"},  {&stat, INSP_GRAPHICAL, nullptr},
        {&ksplit, INSP_DEFAULT, "THistogramWindowFactory"},   {&psquare, INSP_DEFAULT, "THistogramWindowFactory"},
        {&ksplit, INSP_OBJECT, "TStatisticInspectorFactory"}, {&vec, INSP_DEFAULT, "TOutVectorWindowFactory"},
        {&vec, INSP_GRAPHICAL, "TOutVectorWindowFactory"},
    };
    for (const Case& c : cases) {
        cInspectorFactory* f = findInspectorFactoryFor(c.obj, c.type);
        // EXPECT_STREQ takes null pointers: two nulls are equal, and null differs from any string.
        // This lets a null in the table stand for "no factory accepts this object and type".
        EXPECT_STREQ(f ? f->name() : nullptr, c.factory) << c.obj->className() << " " << c.type;
    }
}

TEST_F(StatWindowTest, StatisticInspectorWritesEachNumberInG)
{
    TestInterp::Calls labels;
    cStdDev empty("empty");
    // The samples 1, 2 and 3 have mean 2 and squared deviations 1 + 0 + 1. Divided by n - 1 = 2
    // this gives a deviation of exactly 1; dividing by n would give 0.816.
    cStdDev three("three");
    for (double v : {1.0, 2.0, 3.0})
        three.collect(v);
    cWeightedStdDev weighted("weighted");
    weighted.collect2(2, 3);
    struct Case {
        cStatistic* stat;
        std::vector<std::string> values; // count, mean, stddev, min, max
    } cases[] = {
        {&empty, {"0", "0", "0", "0", "0"}},
        {&three, {"3", "2", "1", "1", "3"}},
        // its deviation is not available: the field says so, and no error leaves the refresh
        {&weighted, {"1", "2", "n/a", "6", "6"}},
    };
    for (const Case& c : cases) {
        // The window name is worked out beforehand because the fields are written while the window
        // opens, and the recording must already be in place by then. The check on windowName()
        // below confirms the guess.
        std::string w = std::string(".") + ptrToStr(c.stat) + "-1";
        const char* fields[] = {".main.count.e", ".main.mean.e", ".main.stddev.e", ".main.min.e", ".main.max.e"};
        for (const char* field : fields)
            tcl.record(w + field, &labels);
        // The recording is shared by the three cases, so the previous one's calls have to go
        // before the count of five is checked.
        labels.clear();
        TInspector* insp = app->inspect(c.stat, INSP_DEFAULT, "", nullptr);
        ASSERT_NE(insp, nullptr);
        EXPECT_STREQ(insp->windowName(), w.c_str());
        // Fatal, because the loop below indexes five entries. It also proves that opening writes
        // each field once.
        ASSERT_EQ(labels.size(), 5u) << c.stat->name();
        for (size_t i = 0; i < 5; i++)
            EXPECT_EQ(labels[i], (Words{w + fields[i], "config", "-text", c.values[i]})) << c.stat->name();
    }
}

// Four values in a k-split over [0, 64): its two root cells hold 3 and 1 values.
TEST_F(StatWindowTest, HistogramDrawsEachCellAsABarScaledToTheHighestDensity)
{
    cKSplit hist("hist");
    hist.setRange(0, 64);
    for (double v : {1.0, 2.0, 3.0, 40.0})
        hist.collect(v);
    TInspector* insp = open(&hist);
    // Set after opening, so the expected coordinates hold only if the window reads the canvas size
    // on each refresh and does not keep the one from its creation.
    setCanvasSize(300, 200);
    // With a margin of 10 the drawing area is 280 x 180. The cell border at 32 falls on x = 10 +
    // 280 * 32 / 64 = 150. Cell 0 has the highest density and takes the full height, from 190 up
    // to 10; cell 1 has a third of it, 60 pixels, so its top is at 130.
    TestInterp::Calls expected = {
        {"delete", "all"},
        {"create", "rect", "10", "190", "150", "10", "-tag", "cell0", "-fill", "black", "-outline", "black"},
        {"create", "rect", "150", "190", "290", "130", "-tag", "cell1", "-fill", "black", "-outline", "black"},
    };
    EXPECT_EQ(redraw(insp), expected);
    EXPECT_EQ(lastInfo(), "Histogram: (0...64)  N=4  #cells=2");

    // Without an index "cell" answers the same text as the info line. PDF is n / (N * width): 3 /
    // (4 * 32) = 0.0234375 and 1 / (4 * 32) = 0.0078125. An index outside 0..1 is refused with a
    // message, and an unknown subcommand fails with an empty result.
    struct Case {
        const char* args;
        int code;
        const char* result;
    } cases[] = {
        {"cell", TCL_OK, "Histogram: (0...64)  N=4  #cells=2"},
        {"cell 0", TCL_OK, "Cell #0:  (0...32)  n=3  PDF=0.0234375"},
        {"cell 1", TCL_OK, "Cell #1:  (32...64)  n=1  PDF=0.0078125"},
        {"cell 2", TCL_ERROR, "no cell 2: the histogram has 2 cells"},
        {"cell -1", TCL_ERROR, "no cell -1: the histogram has 2 cells"},
        {"cell 1 2", TCL_ERROR, "wrong argcount"},
        {"", TCL_ERROR, "wrong argcount"},
        {"bars", TCL_ERROR, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command(insp, c.args, c.code), c.result) << c.args;
}

TEST_F(StatWindowTest, HistogramEdgeCasesNeverDivideByZero)
{
    setCanvasSize(300, 200);
    // Builds the expected call for bar k. The coordinates are strings because the recorded words
    // are compared literally; y1 is the base line and y2 the top, so equal values mean a flat bar.
    auto bar = [](int k, const char* x1, const char* y1, const char* x2, const char* y2) {
        return Words{"create", "rect",  x1,         y1,     x2, y2, "-tag", "cell" + std::to_string(k),
                     "-fill",  "black", "-outline", "black"};
    };
    // One value: the cell that holds it is the highest bar.
    cKSplit single("single");
    single.setRange(0, 64);
    single.collect(10);
    TInspector* insp = open(&single);
    EXPECT_EQ(
        redraw(insp),
        (TestInterp::Calls{{"delete", "all"}, bar(0, "10", "190", "150", "10"), bar(1, "150", "190", "290", "190")}));

    // All values beyond the range: no cell holds anything, every bar lies flat.
    cKSplit overflow("overflow");
    overflow.setRange(0, 64);
    // Without range extension the value 100 cannot enlarge the range to take itself in. It counts
    // in N but in neither cell, so the highest density, by which bars are scaled, is zero.
    overflow.rangeExtension(false);
    overflow.collect(100);
    insp = open(&overflow);
    EXPECT_EQ(
        redraw(insp),
        (TestInterp::Calls{{"delete", "all"}, bar(0, "10", "190", "150", "190"), bar(1, "150", "190", "290", "190")}));
    EXPECT_EQ(command(insp, "cell 0"), "Cell #0:  (0...32)  n=0  PDF=0");

    // All values equal: the P-squared markers coincide, every cell has no width.
    cPSquare equal("equal");
    for (int i = 0; i < 5; i++)
        equal.collect(5);
    insp = open(&equal);
    TestInterp::Calls expected = {{"delete", "all"}};
    // The range 5...5 has no extent to spread over the canvas, so the four bars collapse onto the
    // left margin at x = 10 with no height.
    for (int k = 0; k < 4; k++)
        expected.push_back(bar(k, "10", "190", "10", "190"));
    EXPECT_EQ(redraw(insp), expected);
    EXPECT_EQ(lastInfo(), "Histogram: (5...5)  N=5  #cells=4");
    // Two values in a cell of width zero would give an infinite density; the expected answer is 0.
    EXPECT_EQ(command(insp, "cell 0"), "Cell #0:  (5...5)  n=2  PDF=0");

    // Empty collectors: the text only, nothing drawn, no cell to ask for.
    cKSplit collecting("collecting");
    // No range has been set and two values are too few to derive one, so this k-split has no cells
    // yet.
    for (double v : {1.0, 2.0})
        collecting.collect(v);
    cPSquare empty("empty");
    struct Case {
        cDensityEstBase* hist;
        const char* text;
    } cases[] = {
        {&collecting, "(collecting initial values, N=2)"},
        {&empty, "Histogram: (-1e+50...-1e+50)  N=0  #cells=0"},
    };
    for (const Case& c : cases) {
        insp = open(c.hist);
        // Not even the "delete all" that starts the other drawings is expected here.
        EXPECT_TRUE(redraw(insp).empty()) << c.text;
        EXPECT_EQ(lastInfo(), c.text);
        EXPECT_EQ(command(insp, "cell"), c.text);
        EXPECT_EQ(command(insp, "cell 0", TCL_ERROR), "no cell 0: the histogram has 0 cells");
    }
}

class OutVectorWindowTest : public StatWindowTest {
protected:
    // The cast yields null both when no window opened and when the vector got a window of another
    // type.
    TOutVectorWindow* window(cOutVector* vec)
    {
        TInspector* insp = open(vec);
        return dynamic_cast<TOutVectorWindow*>(insp);
    }
    // The calls that draw samples (those tagged "value<i>").
    static TestInterp::Calls pieces(const TestInterp::Calls& items)
    {
        // In a sample's call, two words and four coordinates are followed by "-tag", which puts
        // the tag at index 7. Axis lines have a colour there and texts an anchor, so the prefix
        // test drops them; "delete all" is too short to be looked at.
        TestInterp::Calls result;
        for (const Words& item : items)
            if (item.size() > 7 && item[7].rfind("value", 0) == 0)
                result.push_back(item);
        return result;
    }
};

TEST_F(OutVectorWindowTest, RingKeepsTheLast100SamplesFromIndex1)
{
    cOutVector vec("v");
    vec.recordWithTimestamp(0.5, -1); // before the window: not shown
    TOutVectorWindow* win = window(&vec);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->ringSize(), 100);
    EXPECT_EQ(command(win, "value"), "(no write since opening window)");
    // Index 0 is a valid place in the ring, but it holds nothing until the ring has filled up to
    // it.
    EXPECT_EQ(command(win, "value 0", TCL_ERROR), "no sample at ring index 0");

    for (int i = 1; i <= 3; i++)
        vec.recordWithTimestamp(i, i * 10);
    EXPECT_EQ(win->samplesHeld(), 3);
    EXPECT_EQ(command(win, "value 1"), "t=       1  ( 1.00s)  value=10");
    EXPECT_EQ(command(win, "value"), "Last value: t=       3  ( 3.00s)  value=30");
    // Two kinds of refusal share one message: 0, 4 and 99 are places not yet written, while 100
    // and -1 lie outside the ring.
    for (const char* index : {"0", "4", "99", "100", "-1"})
        EXPECT_EQ(command(win, std::string("value ") + index, TCL_ERROR),
                  std::string("no sample at ring index ") + index);

    // Sample i goes to index i mod 100. Sample 100 therefore lands at index 0 and sample 101 at
    // index 1, over the first one, which leaves samples 2 to 101.
    for (int i = 4; i <= 101; i++)
        vec.recordWithTimestamp(i, i * 10);
    EXPECT_EQ(win->samplesHeld(), 100);
    EXPECT_EQ(win->newestIndex(), 1);
    // the 101st sample took the place of the first; every index holds a sample now
    EXPECT_EQ(command(win, "value 1"), "t=     101 ( 1m 41s)  value=1010");
    EXPECT_EQ(command(win, "value 2"), "t=       2  ( 2.00s)  value=20");
    EXPECT_EQ(command(win, "value 0"), "t=     100 ( 1m 40s)  value=1000");
    EXPECT_EQ(command(win, "value 100", TCL_ERROR), "no sample at ring index 100");
    EXPECT_EQ(command(win, "value 1 2", TCL_ERROR), "wrong argcount");
    // The fields are count, mean, deviation, minimum and maximum of the samples held, not of all
    // those received. The values 20, 30 ... 1010 have mean (20 + 1010) / 2 = 515 and deviation 10
    // * sqrt(100 * 101 / 12) = 290.115.
    EXPECT_EQ(command(win, "stats"), "100 515 290.115 20 1010");
}

TEST_F(OutVectorWindowTest, PairsAndStatsTexts)
{
    cOutVector pair("pair", 2);
    TOutVectorWindow* win = window(&pair);
    EXPECT_EQ(command(win, "stats"), "0 0 0 0 0");
    pair.recordWithTimestamp(2, 1.5, -2);
    EXPECT_EQ(command(win, "value"), "Last value: t=       2  ( 2.00s)  val1=1.5  val2=-2");
    EXPECT_EQ(command(win, "value 1"), "t=       2  ( 2.00s)  val1=1.5  val2=-2");
    // For pairs the statistics cover the first value alone: -2 does not show up as the minimum. A
    // single sample has deviation 0.
    EXPECT_EQ(command(win, "stats"), "1 1.5 0 1.5 1.5");
    EXPECT_EQ(command(win, "stats x", TCL_ERROR), "wrong argcount");
    EXPECT_EQ(command(win, "", TCL_ERROR), "wrong argcount");
    EXPECT_EQ(command(win, "cell", TCL_ERROR), "");
}

TEST_F(OutVectorWindowTest, ConfigSetsAndWidensTheRange)
{
    cOutVector vec("v");
    TOutVectorWindow* win = window(&vec);
    // The words are the autoscale flag, seconds per pixel, minimum, maximum and drawing mode. The
    // cases run in order on one window, so a refused line must read back what the line before it
    // left.
    struct Case {
        const char* args; // null: only read back
        int code;
        // An empty value range is widened by a third of its size on both sides, 5 to
        // 3.33333...6.66667, or by 0.5 when it lies at zero. For "9 1" the maximum first becomes
        // 9, then 9 - 3 and 9 + 3 result. An unknown mode name such as "Lines" is no error: the
        // numbers are taken and the mode stays.
        const char* config;
    } cases[] = {
        {nullptr, TCL_OK, "1 1 0 10 lines"},
        {"0 0.5 5 5 dots", TCL_OK, "0 0.5 3.33333 6.66667 dots"},
        {"1 2 0 0 bars", TCL_OK, "1 2 -0.5 0.5 bars"},
        {"0 2 -3 -3 pins", TCL_OK, "0 2 -4 -2 pins"},
        // the larger minimum moves the maximum up to it, then both move apart
        {"0 2 9 1 sample-hold", TCL_OK, "0 2 6 12 sample-hold"},
        {"0 2 1 4 Lines", TCL_OK, "0 2 1 4 sample-hold"},
        // a time scale divides every time distance: none that is not positive is taken
        {"1 0 1 2 lines", TCL_ERROR, "0 2 1 4 sample-hold"},
        {"1 -1 1 2 lines", TCL_ERROR, "0 2 1 4 sample-hold"},
        {"1 abc 1 2 lines", TCL_ERROR, "0 2 1 4 sample-hold"},
        {"1 2 3", TCL_ERROR, "0 2 1 4 sample-hold"},
    };
    for (const Case& c : cases) {
        if (c.args)
            command(win, std::string("config ") + c.args, c.code);
        EXPECT_EQ(command(win, "config"), c.config) << (c.args ? c.args : "");
    }
    EXPECT_EQ(command(win, "config 1 0 1 2 lines", TCL_ERROR), "time scale must be a positive number");
    EXPECT_EQ(command(win, "config 1 2 3", TCL_ERROR), "wrong argcount");
}

// Three samples at 7, 8 and 9.5 s, drawn at 10 s on a 110 x 130 canvas with the value range
// 0..10 and 0.25 s per pixel: x = 100 - 4 (10 - t), y = 110 - 10 v.
TEST_F(OutVectorWindowTest, DrawsEachModeFromTheOldestSampleToThePresent)
{
    cOutVector vec("v");
    TOutVectorWindow* win = window(&vec);
    vec.recordWithTimestamp(7, 2);
    vec.recordWithTimestamp(8, 5);
    vec.recordWithTimestamp(9.5, 3);
    simulation.setSimTime(10);
    // Autoscaling is off, or the refresh would replace the scale and range on which the expected
    // coordinates rest.
    command(win, "config 0 0.25 0 10 lines");
    // The sample at 7 s with value 2 gives x = 100 - 12 = 88 and y = 110 - 20 = 90. The newest
    // line runs level to the present at x = 100. The left edge, 90 pixels back, is 10 - 90 * 0.25
    // = -12.5 s. No sample has been asked for yet, so the marker stands at time 0, x = 60.
    TestInterp::Calls expected = {
        {"delete", "all"},
        {"create", "line", "88", "90", "92", "60", "-tag", "value1", "-fill", "red"},
        {"create", "line", "92", "60", "98", "80", "-tag", "value2", "-fill", "red"},
        {"create", "line", "98", "80", "100", "80", "-tag", "value3", "-fill", "red"},
        {"create", "line", "8", "110", "102", "110", "-fill", "black"},
        {"create", "line", "8", "10", "102", "10", "-fill", "black"},
        {"create", "line", "98", "60", "102", "60", "-fill", "black"},
        {"create", "line", "100", "8", "100", "112", "-fill", "black"},
        {"create", "line", "10", "8", "10", "112", "-fill", "black"},
        {"create", "line", "60", "8", "60", "112", "-fill", "black"},
        {"create", "text", "97", "110", "-text", "0", "-anchor", "se"},
        {"create", "text", "97", "10", "-text", "10", "-anchor", "ne"},
        {"create", "text", "97", "60", "-text", "5", "-anchor", "e"},
        {"create", "text", "103", "110", "-text", "10", "-anchor", "ne"},
        {"create", "text", "7", "110", "-text", "-12.5", "-anchor", "nw"},
        {"create", "text", "57", "110", "-text", "0", "-anchor", "n"},
    };
    EXPECT_EQ(redraw(win), expected);
    EXPECT_EQ(lastInfo(), "Last value: t=     9.5  ( 9.50s)  value=3");

    // Only the sample pieces are compared. Dots are squares reaching 2 pixels from the point to
    // each side; bars and sample-hold pieces extend to the next sample or, for the newest, to the
    // present; pins have no width.
    struct Mode {
        const char* name;
        TestInterp::Calls pieces;
    } modes[] = {
        {"dots",
         {{"create", "rect", "86", "88", "90", "92", "-tag", "value1", "-outline", "red", "-fill", "red"},
          {"create", "rect", "90", "58", "94", "62", "-tag", "value2", "-outline", "red", "-fill", "red"},
          {"create", "rect", "96", "78", "100", "82", "-tag", "value3", "-outline", "red", "-fill", "red"}}},
        {"bars",
         {{"create", "rect", "88", "110", "92", "90", "-tag", "value1", "-outline", "red", "-fill", "red"},
          {"create", "rect", "92", "110", "98", "60", "-tag", "value2", "-outline", "red", "-fill", "red"},
          {"create", "rect", "98", "110", "100", "80", "-tag", "value3", "-outline", "red", "-fill", "red"}}},
        {"pins",
         {{"create", "line", "88", "110", "88", "90", "-tag", "value1", "-fill", "red"},
          {"create", "line", "92", "110", "92", "60", "-tag", "value2", "-fill", "red"},
          {"create", "line", "98", "110", "98", "80", "-tag", "value3", "-fill", "red"}}},
        {"sample-hold",
         {{"create", "line", "88", "90", "92", "90", "-tag", "value1", "-fill", "red"},
          {"create", "line", "92", "60", "98", "60", "-tag", "value2", "-fill", "red"},
          {"create", "line", "98", "80", "100", "80", "-tag", "value3", "-fill", "red"}}},
    };
    for (const Mode& m : modes) {
        command(win, std::string("config 0 0.25 0 10 ") + m.name);
        EXPECT_EQ(pieces(redraw(win)), m.pieces) << m.name;
    }

    // A sample asked for becomes the marker; once it scrolls out on the left the marker is now.
    EXPECT_EQ(command(win, "value 2"), "t=       8  ( 8.00s)  value=5");
    // The marker's label is drawn last, 3 pixels left of its line: 8 s is at x = 92, so the text
    // is at 89.
    TestInterp::Calls items = redraw(win);
    EXPECT_EQ(items[items.size() - 1], (Words{"create", "text", "89", "110", "-text", "8", "-anchor", "n"}));
    // At 40 s the marker's sample would be at x = 100 - 4 * 32 = -28, so the marker falls back to
    // the present.
    simulation.setSimTime(40);
    items = redraw(win);
    // everything lies left of the canvas: no sample piece, only the axes
    EXPECT_TRUE(pieces(items).empty());
    EXPECT_EQ(items[items.size() - 1], (Words{"create", "text", "97", "110", "-text", "40", "-anchor", "n"}));
}

TEST_F(OutVectorWindowTest, PairsDrawTheSecondValueInBlue)
{
    cOutVector pair("pair", 2);
    TOutVectorWindow* win = window(&pair);
    pair.recordWithTimestamp(9, 2, 4);
    simulation.setSimTime(10);
    command(win, "config 0 0.25 0 10 dots");
    // Both parts of a pair carry the same tag, since it names the ring index and not the value. At
    // x = 96 the first value is at y = 110 - 20 = 90 and the second at 110 - 40 = 70.
    EXPECT_EQ(pieces(redraw(win)),
              (TestInterp::Calls{
                  {"create", "rect", "94", "88", "98", "92", "-tag", "value1", "-outline", "red", "-fill", "red"},
                  {"create", "rect", "94", "68", "98", "72", "-tag", "value1", "-outline", "blue", "-fill", "blue"}}));
    command(win, "config 0 0.25 0 10 lines");
    EXPECT_EQ(pieces(redraw(win)),
              (TestInterp::Calls{{"create", "line", "96", "90", "100", "90", "-tag", "value1", "-fill", "red"},
                                 {"create", "line", "96", "70", "100", "70", "-tag", "value1", "-fill", "blue"}}));
}

TEST_F(OutVectorWindowTest, AutoscaleFitsValuesAndKeepsANearTimeScale)
{
    cOutVector vec("v");
    TOutVectorWindow* win = window(&vec);
    // no sample: nothing drawn, nothing rescaled
    EXPECT_TRUE(redraw(win).empty());
    // The info line is still written although the canvas is left alone.
    EXPECT_EQ(lastInfo(), "(no write since opening window)");
    EXPECT_EQ(command(win, "config"), "1 1 0 10 lines");

    // One sample at the present: no time span to fit, the scale stays; the value range is
    // widened around the single value.
    simulation.setSimTime(0);
    vec.recordWithTimestamp(0, 4);
    // Rescaling happens during the refresh, so config has to be read after redraw() to see it. The
    // value 4 is widened by a third of itself to 2.66667...5.33333.
    redraw(win);
    EXPECT_EQ(command(win, "config"), "1 1 2.66667 5.33333 lines");

    // 10 s over 110 pixels: 0.0909 s per pixel, taken as 0.09.
    vec.recordWithTimestamp(10, 4);
    simulation.setSimTime(10);
    redraw(win);
    EXPECT_EQ(command(win, "config"), "1 0.09 2.66667 5.33333 lines");
    // 10.5 s would round to 0.1, within a fifth of 0.09: the scale stays.
    simulation.setSimTime(10.5);
    redraw(win);
    EXPECT_EQ(command(win, "config"), "1 0.09 2.66667 5.33333 lines");
    // 30 s round to 0.3: taken.
    simulation.setSimTime(30);
    // The span runs from the oldest sample held to the present: 30 / 110 = 0.27 rounds to one
    // digit as 0.3, too far from 0.09 to be ignored.
    redraw(win);
    EXPECT_EQ(command(win, "config"), "1 0.3 2.66667 5.33333 lines");

    cOutVector zeros("zeros");
    TOutVectorWindow* zwin = window(&zeros);
    // The sample is at the present time, so there is no span and this window keeps its own initial
    // scale of 1, whatever the other window has arrived at.
    zeros.recordWithTimestamp(30, 0);
    redraw(zwin);
    EXPECT_EQ(command(zwin, "config"), "1 1 -0.5 0.5 lines");
}

TEST_F(OutVectorWindowTest, HugeAndInfiniteValuesStayOnFiniteCoordinates)
{
    // Tells an option such as "-tag" from a negative coordinate such as "-12.5": both start with a
    // minus, but a letter follows only in the option.
    auto isOption = [](const std::string& word) { return word.size() > 1 && word[0] == '-' && isalpha(word[1]); };
    cOutVector vec("v");
    TOutVectorWindow* win = window(&vec);
    vec.recordWithTimestamp(1, 1e300);
    vec.recordWithTimestamp(2, -std::numeric_limits<double>::infinity());
    vec.recordWithTimestamp(3, std::nan(""));
    simulation.setSimTime(3);
    // The first configuration lets autoscaling meet the extreme values. The second fixes scales so
    // small that 1e300 / 1e-300 exceeds the range of a double.
    for (const char* config : {"1 1 0 10 lines", "0 1e-300 0 1e-300 bars"}) {
        command(win, std::string("config ") + config);
        TestInterp::Calls items = redraw(win);
        // Without this check an empty drawing would pass, as the loop would have nothing to test.
        ASSERT_FALSE(items.empty());
        for (const Words& item : items)
            for (size_t i = 2; i < item.size() && !isOption(item[i]); i++)
                EXPECT_LE(std::abs(std::stod(item[i])), 1e6) << config << ": " << item[i];
    }
}

TEST_F(OutVectorWindowTest, ClosingOrDeletingLeavesTheVectorRecording)
{
    // On the heap, so that the vector can be deleted while its window is open.
    cOutVector* vec = new cOutVector("v");
    TOutVectorWindow* win = window(vec);
    vec->recordWithTimestamp(1, 1);
    // The window is destroyed here, so win must not be used until it is assigned again below.
    app->deleteInspector(win);
    // the callback is gone with the window
    EXPECT_EQ(app->getInspectors().size(), 0u);
    // With the window gone nobody takes the value, hence false, yet the vector still counts it as
    // received.
    EXPECT_FALSE(vec->recordWithTimestamp(2, 2));
    EXPECT_EQ(vec->valuesReceived(), 2);
    // a new window shows only what comes after its opening
    win = window(vec);
    EXPECT_EQ(command(win, "value"), "(no write since opening window)");
    vec->recordWithTimestamp(3, 3);
    EXPECT_EQ(command(win, "value"), "Last value: t=       3  ( 3.00s)  value=3");
    // deleting the vector closes its window, which then leaves the vector alone
    delete vec;
    EXPECT_EQ(app->getInspectors().size(), 0u);
}

TEST(DrawingModes, NamesInCodeOrder)
{
    const char* names[] = {"dots", "bars", "pins", "sample-hold", "lines"};
    // The position of a name is its code, so adding or reordering modes means changing this array
    // as well; it needs at least NUM_DRAWINGMODES entries.
    for (int i = 0; i < NUM_DRAWINGMODES; i++) {
        EXPECT_STREQ(drawingModeName(i), names[i]);
        EXPECT_EQ(drawingModeFromName(names[i]), i);
    }
    EXPECT_EQ(drawingModeName(NUM_DRAWINGMODES), nullptr);
    EXPECT_EQ(drawingModeName(-1), nullptr);
    // Names are matched with regard to case. The -1 for an unknown or null name is not a valid
    // code, and drawingModeName() answers it with null.
    EXPECT_EQ(drawingModeFromName("Dots"), -1);
    EXPECT_EQ(drawingModeFromName(nullptr), -1);
}

} // namespace
