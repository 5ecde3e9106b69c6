/*
 * Checks the geometry of connection arrows: given two boxes, their gates, a mode and anchor
 * points, where does the arrow start and end? Most tests pass words through a helper that builds
 * an argument vector and calls arrowcoords directly, then compare the status and the text left in
 * the interpreter. One test goes through a registered Tcl command instead, and the last calls the
 * line clipping function on plain numbers.
 */
#include "gui/arrowcoords.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tclinterp.h"

namespace {

struct Answer {
    int status;
    std::string result;
};

// Splits the words and calls arrowcoords with the sub-command in front.
Answer call(Tcl_Interp* interp, const std::string& args)
{
    std::vector<std::string> words{"arrowcoords"};
    std::istringstream in(args);
    // Reading with >> can't yield an empty word, so '' stands for one.
    for (std::string w; in >> w;)
        words.push_back(w == "''" ? "" : w);
    // The pointers refer to the strings in words, so they are collected only after that vector has
    // stopped growing; a later push_back could move the strings and leave them dangling.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    int status = arrowcoords(interp, (int)argv.size(), argv.data());
    // The result is copied into a string because the interpreter's own buffer changes with the
    // next command.
    return {status, Tcl_GetStringResult(interp)};
}

struct ArrowCase {
    const char* name;
    // Four coordinates per box (x1 y1 x2 y2), index and size for the source gate and then the
    // destination gate, the mode, and an x y anchor pair for each end: 17 words. Anchors are
    // percentages of the box, so 30 across a box 400 wide is 120; "-" means the default, which
    // gives the same arrow as the centre, 50.
    const char* args; // source box, destination box, gates, mode, anchor points
    const char* expected;
};

// Gate i of n sits at (i+1)/(n+1) of the side: gate 2 of 3 on a side of 40 is at 30, and a single
// gate is in the middle. An index outside the vector is clamped, so 5 of 3 on a side of 24 counts
// as gate 2 and gives 18. Boxes that overlap in neither direction are joined centre to centre and
// the line is cut at both borders: from (20,10) to (120,70) it rises 0.6 per unit, so it leaves
// the first box at y 20 with x = 20 + 10/0.6 = 36.6667.
const ArrowCase arrowCases[] = {
    // A module connected to itself.
    {"self a, wide box: vertical at the gate", "100 50 140 74 100 50 140 74 0 1 0 1 a - - - -", "120 50 120 74"},
    {"self a, square box: vertical", "100 50 140 90 100 50 140 90 0 3 0 1 a - - - -", "110 50 110 90"},
    {"self a, tall box: horizontal", "100 50 124 90 100 50 124 90 0 1 0 1 a - - - -", "100 70 124 70"},
    {"self w, gate 2 of 3", "100 0 140 40 100 0 140 40 2 3 0 1 w - - - -", "100 30 140 30"},
    {"self s, gate 0 of 3", "100 0 140 40 100 0 140 40 0 3 0 1 s - - - -", "110 0 110 40"},
    {"self m, anchors", "0 0 40 40 0 0 40 40 0 1 0 1 m 0 50 100 50", "0 20 40 20"},
    // A submodule connected to its enclosing module.
    {"in parent a, north wins a tie", "100 100 140 124 0 0 400 300 0 1 0 1 a - - - -", "120 100 120 0"},
    {"in parent a, west", "20 100 60 124 0 0 400 300 0 1 0 1 a - - - -", "20 112 0 112"},
    {"in parent a, east", "380 100 390 124 0 0 400 300 0 1 5 9 a - - - -", "390 112 400 112"},
    {"in parent a, south", "100 290 140 296 0 0 400 300 1 3 0 1 - - - - -", "120 296 120 300"},
    {"in parent e", "100 100 140 124 0 0 400 300 0 1 0 1 e - - - -", "140 112 400 112"},
    {"in parent s, gate 0 of 3", "100 100 140 124 0 0 400 300 0 3 0 1 s - - - -", "110 124 110 300"},
    {"in parent m", "100 100 140 140 0 0 400 300 0 1 0 1 m 50 0 30 0", "120 100 120 0"},
    {"in parent m, slanted", "100 100 140 140 0 0 400 300 0 1 0 1 m 50 0 50 0", "120 100 200 0"},
    // The enclosing module connected to a submodule.
    {"from parent a, east", "0 0 400 300 350 100 390 124 7 8 0 1 a - - - -", "400 112 390 112"},
    {"from parent a, north", "0 0 400 300 100 10 140 34 0 1 0 1 a - - - -", "120 0 120 10"},
    {"from parent w, dest gate 1 of 3", "0 0 400 300 100 100 140 140 0 1 1 3 w - - - -", "0 120 100 120"},
    {"from parent n, dest gate 2 of 3", "0 0 400 300 100 100 140 140 0 1 2 3 n - - - -", "130 0 130 100"},
    // Two separate boxes.
    {"side by side", "0 0 40 24 100 0 140 24 0 1 0 1 a - - - -", "40 12 100 12"},
    {"side by side, mode n", "0 0 40 24 100 0 140 24 0 1 0 1 n - - - -", "40 12 100 12"},
    {"side by side, mode w", "0 0 40 24 100 0 140 24 0 1 0 1 west - - - -", "40 12 100 12"},
    {"side by side, reversed", "100 0 140 24 0 0 40 24 0 1 0 1 e - - - -", "100 12 40 12"},
    {"side by side, gate 1 of 2", "0 0 40 24 100 0 140 24 1 2 0 1 s - - - -", "40 16 100 16"},
    {"destination taller", "0 30 40 54 100 0 140 100 0 1 0 1 a - - - -", "40 42 100 42"},
    {"source taller", "0 0 40 100 100 30 140 54 0 1 0 1 a - - - -", "40 42 100 42"},
    {"source taller, destination left", "100 0 140 100 0 30 40 54 0 1 0 1 a - - - -", "100 42 40 42"},
    {"above each other, gate 0 of 3", "0 0 40 24 0 100 40 124 0 3 0 1 a - - - -", "10 24 10 100"},
    {"source below", "0 100 40 124 0 0 40 24 0 1 0 1 a - - - -", "20 100 20 24"},
    {"source wider, destination below", "0 0 100 24 30 100 70 124 0 1 0 1 a - - - -", "50 24 50 100"},
    {"source wider, destination above", "0 100 100 124 30 0 70 24 0 1 0 1 a - - - -", "50 100 50 24"},
    {"diagonal", "0 0 40 40 100 100 140 140 0 1 0 1 a - - - -", "40 40 100 100"},
    {"diagonal, flat boxes", "0 0 40 20 100 60 140 80 0 1 0 1 e - - - -", "36.6667 20 103.333 60"},
    {"manual, default anchors", "0 0 40 20 100 60 140 80 0 1 0 1 m - - - -", "36.6667 20 103.333 60"},
    {"manual overrides side by side", "0 0 40 40 100 0 140 40 0 1 0 1 m 50 0 50 100", "40 8 100 32"},
    // Malformed vector sizes and indices never divide by zero nor leave the side.
    {"vector size 0", "0 0 40 24 100 0 140 24 0 0 0 1 a - - - -", "40 12 100 12"},
    {"vector size -1", "0 0 40 24 100 0 140 24 0 -1 0 1 a - - - -", "40 12 100 12"},
    {"index beyond the vector", "0 0 40 24 100 0 140 24 5 3 0 1 a - - - -", "40 18 100 18"},
    {"huge index", "0 0 40 24 100 0 140 24 99999999999 3 0 1 a - - - -", "40 18 100 18"},
    {"negative index", "0 0 40 24 100 0 140 24 -4 3 0 1 a - - - -", "40 6 100 6"},
    // Words are read for their leading number; the rest is ignored, garbage reads as 0.
    {"leading numbers", "0px 0 40.0e0 24 100 0 140 24 0 1x 0 1 a - - - -", "40 12 100 12"},
    {"garbage", "x 0 40 24 100 0 140 24 0 1 0 1 a - - - -", "40 12 100 12"},
};

TEST(arrowcoords, Cases)
{
    TestInterp tcl;
    for (const ArrowCase& c : arrowCases) {
        SCOPED_TRACE(c.name);
        Answer a = call(tcl.get(), c.args);
        EXPECT_EQ(a.status, TCL_OK);
        // Compared as text, so the number format matters too: 40 without decimals, 36.6667 with
        // six significant digits.
        EXPECT_EQ(a.result, c.expected);
    }
}

// The count in the message leaves out the command name, which call() adds in front. Too few, too
// many and no words at all must each be reported without reading past the end of the vector.
TEST(arrowcoords, WrongArgumentCount)
{
    TestInterp tcl;
    // The details go to standard output while the Tcl result holds only the short message. Each
    // capture has to be ended by GetCapturedStdout before the next one starts.
    testing::internal::CaptureStdout();
    Answer a = call(tcl.get(), "0 0 40 24 100 0 140 24 0 1 0 1 a - - -");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.status, TCL_ERROR);
    EXPECT_EQ(a.result, "17 args expected");
    EXPECT_EQ(out, "arrowcoords called with wrong number of args: 16\n"
                   " src: <0> <0> <40> <24> dest: <100> <0> <140> <24> srcgateindex/size: <0> <1>"
                   " destgateindex/size: <0> <1> mode: <a> anchorpoints: <-> <-> <->\n");

    testing::internal::CaptureStdout();
    a = call(tcl.get(), "0 0 40 24 100 0 140 24 0 1 0 1 a - - - - extra1 extra2");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.status, TCL_ERROR);
    EXPECT_EQ(a.result, "17 args expected");
    EXPECT_EQ(out, "arrowcoords called with wrong number of args: 19\n"
                   " src: <0> <0> <40> <24> dest: <100> <0> <140> <24> srcgateindex/size: <0> <1>"
                   " destgateindex/size: <0> <1> mode: <a> anchorpoints: <-> <-> <-> <-> <extra1> <extra2>\n");

    testing::internal::CaptureStdout();
    // With no words there is nothing to list, so only the count and an empty line are printed.
    a = call(tcl.get(), "");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.result, "17 args expected");
    EXPECT_EQ(out, "arrowcoords called with wrong number of args: 0\n\n");
}

TEST(arrowcoords, ModeErrors)
{
    TestInterp tcl;
    // Only lower-case letters are accepted, and the empty word is an error. The table above shows
    // two things the message doesn't tell: "-" is accepted and acts like a, and only the first
    // letter counts, so "west" works as w.
    for (const char* mode : {"x", "''", "A", "N", "1", "+"}) {
        SCOPED_TRACE(mode);
        Answer a = call(tcl.get(), std::string("0 0 40 24 100 0 140 24 0 1 0 1 ") + mode + " - - - -");
        EXPECT_EQ(a.status, TCL_ERROR);
        EXPECT_EQ(a.result, "mode must be one of (a,m,n,e,w,s)");
    }
}

TEST(arrowcoords, AsTclCommand)
{
    TestInterp tcl;
    Tcl_CreateCommand(tcl.get(), "arrowcoords", arrowcoordsCmd, nullptr, nullptr);
    // In Tcl {} is an empty word, so the mode arrives as an empty string and the count is still
    // right.
    EXPECT_EQ(Tcl_Eval(tcl.get(), "arrowcoords 0 0 40 24 100 0 140 24 0 1 0 1 {} - - - -"), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(tcl.get()), "mode must be one of (a,m,n,e,w,s)");
    // Storing the result in a variable shows that a script gets the coordinates as the command's
    // value.
    ASSERT_EQ(Tcl_Eval(tcl.get(), "set r [arrowcoords 0 0 40 40 100 100 140 140 0 1 0 1 automatic - - - -]"), TCL_OK);
    EXPECT_STREQ(Tcl_GetVar(tcl.get(), "r", 0), "40 40 100 100");
}

struct ClipCase {
    const char* name;
    // (ax, ay) is the fixed end of the line and (px, py) the end that is moved; (ex, ey) is where
    // it should land.
    double ax, ay, px, py;
    double ex, ey;
};

// The moving end goes to the point where the line crosses the border. From (0,-20) to (5,5) the
// line climbs 5 per unit of x, so it meets the top edge y = 0 at x = 4. The fixed end may also lie
// inside: from (5,5) towards (20,8) the line leaves at x = 10 with y = 5 + 5 * 0.2 = 6.
TEST(clipLineToRect, Cases)
{
    // Rectangle (0, 0) - (10, 10).
    const ClipCase cases[] = {
        {"vertical, from above", 5, -10, 5, 5, 5, 0},
        {"vertical, from below", 5, 20, 5, 5, 5, 10},
        {"vertical on the edge stays", 0, -10, 0, 5, 0, 5},
        {"vertical beside the rectangle is pulled to its edge", 20, -10, 20, 5, 10, 5},
        {"horizontal, from the left", -10, 5, 5, 5, 0, 5},
        {"horizontal, from the right", 20, 5, 5, 5, 10, 5},
        {"horizontal, from inside", 5, 5, 20, 5, 10, 5},
        {"diagonal through the top", -10, -10, 5, 5, 0, 0},
        {"steep, through the top", 0, -20, 5, 5, 4, 0},
        {"flat, through the left", -20, 0, 5, 5, 0, 4},
        {"from inside, out through the right", 5, 5, 20, 8, 10, 6},
        {"from inside, out through the bottom", 5, 5, 6, 20, 5.333333333333333, 10},
        {"line missing the rectangle ends at the corner", -10, 0, 5, 30, 0, 0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The function changes these two in place, so it gets copies and the table stays const.
        double px = c.px, py = c.py;
        clipLineToRect(c.ax, c.ay, 0, 0, 10, 10, px, py);
        // A tolerance is needed because crossings such as 5 + 1/3 have no exact binary value.
        EXPECT_NEAR(px, c.ex, 1e-9);
        EXPECT_NEAR(py, c.ey, 1e-9);
    }
}

} // namespace
