/*
 * Runs the spring-embedder layouter on small hand-built graphs and compares the outcome with fixed
 * positions, step counts and edge lengths. Most tests add nodes and edges, set a seed or an area,
 * call execute() and read positions back by key, while a few prepare the state by hand and call
 * one stage, such as relax() or fitIntoArea(), directly. Results repeat exactly because the random
 * numbers come from a state held in the layouter, which starts at 1 unless a seed is set. Nodes
 * must be added in key order, since the tests use one number both as key and as index into the
 * node list. The last group gives the layouter a Tcl canvas whose commands are recorded, and
 * checks what is drawn and how failures are reported.
 */
#include "gui/basicspringembedderlayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tclinterp.h"

namespace {

// Opens the layouter's state to the tests and counts the relaxation steps.
class Probe : public BasicSpringEmbedderLayout {
public:
    int relaxCalls = 0;

    // execute() reaches this override through the virtual call, so the count covers the steps of a
    // full run as well as direct calls from a test. The step itself is left to the base class, so
    // counting does not alter the layout.
    double relax() override
    {
        relaxCalls++;
        return BasicSpringEmbedderLayout::relax();
    }

    using BasicSpringEmbedderLayout::fitIntoArea;
    // The raw state shows more than the drawn numbers do: comparing it before and after a run
    // proves whether a single random number was taken.
    int32_t state() const { return randomState; }
    double draw() { return privRand01(); }
    Node& node(int i) { return nodes[i]; }
    const std::vector<Edge>& edgeList() const { return edges; }
    // Needed when relax() is called without execute(), which otherwise prepares the movement box.
    // The limits are the same 100000000 that the extreme-input test uses as its bound when there
    // is no area.
    void unboundedBox() { minx = miny = -100000000, maxx = maxy = 100000000; }
};

// Keys: the addresses of these cells; the layouter only compares them.
char keys[16];
// Valid for 0 to 15, the size of the array. Key 9 is left unadded in the edge test, where it
// stands for an unknown node.
const void* key(int i)
{
    return &keys[i];
}

struct Pos {
    int x, y;
    bool operator==(const Pos& o) const { return x == o.x && y == o.y; }
};

// It sits in the same namespace as Pos so that argument-dependent lookup finds it. A failed
// comparison then prints coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Pos& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

// Reads nodes 0 to count - 1, so these keys must have been added. A failed lookup is reported but
// does not stop the loop, and the result still has count entries.
std::vector<Pos> positions(GraphLayouter& l, int count)
{
    std::vector<Pos> out;
    for (int i = 0; i < count; i++) {
        Pos p{-1, -1};
        EXPECT_TRUE(l.getNodePosition(key(i), p.x, p.y));
        out.push_back(p);
    }
    return out;
}

// Chain 0-1-2, pair 3-4 with length 60, isolated 5.
void buildChains(Probe& l)
{
    for (int i = 0; i < 6; i++)
        l.addMovableNode(key(i), 40, 24);
    // A length of 0 selects the default length, while the 60 given to the pair below is used as it
    // is. For two 40 x 24 boxes the stored target is then 60 + 24 + 24 = 108, because the smaller
    // side of both boxes is added.
    l.addEdge(key(0), key(1), 0);
    l.addEdge(key(1), key(2), 0);
    l.addEdge(key(3), key(4), 60);
}

// A fixed hub, two anchored members of one row and a movable node.
void buildAnchored(Probe& l)
{
    l.addFixedNode(key(0), 200, 150, 40, 24);
    // The two members share the anchor name and differ by 40 in x, so they move as one rigid
    // group. The expected result shows it: x is 134 and 174, y is 76 for both.
    l.addAnchoredNode(key(1), "row", 0, 0, 30, 30);
    l.addAnchoredNode(key(2), "row", 40, 0, 30, 30);
    l.addMovableNode(key(3), 20, 20);
    l.addEdge(key(0), key(1), 0);
    l.addEdge(key(2), key(3), 0);
    l.addEdge(key(3), key(0), 0);
}

// A ring of five, scaled into 300 x 200 with a border of 50.
void buildRing(Probe& l)
{
    // The border is taken off on both sides, which leaves 300 - 2 * 50 = 200 by 200 - 2 * 50 = 100
    // for the boxes.
    l.setScaleToArea(300, 200, 50);
    for (int i = 0; i < 5; i++)
        l.addMovableNode(key(i), 40, 24);
    for (int i = 0; i < 5; i++)
        l.addEdge(key(i), key((i + 1) % 5), 0);
}

// Two anchored nodes and a movable one; scale mode only shifts them to the border.
void buildAnchoredScaled(Probe& l)
{
    // With a border of 50 on both sides no room is left, 100 - 2 * 50 = 0, yet the anchored pair
    // keeps its distance of 60. The left box ends at 70 - 20 = 50, exactly on the border.
    l.setScaleToArea(100, 100, 50);
    l.addAnchoredNode(key(0), "v", 0, 0, 40, 24);
    l.addAnchoredNode(key(1), "v", 60, 0, 40, 24);
    l.addMovableNode(key(2), 40, 24);
    l.addEdge(key(0), key(2), 0);
    l.addEdge(key(1), key(2), 0);
}

// The expected positions are listed in key order, and their number decides how many nodes are read
// back. The steps are the relax() calls of the whole run, so a changed stopping rule shows up even
// where the positions happen to agree.
struct GoldenCase {
    const char* name;
    void (*build)(Probe&);
    int seed;
    int steps;
    std::vector<Pos> expected;
};

TEST(BasicSpringEmbedderLayout, SeededLayoutsAreGolden)
{
    // Positions worked out independently from the algorithm's definition.
    const GoldenCase cases[] = {
        {"chains", buildChains, 7, 415, {{-22, 40}, {65, 18}, {154, 2}, {77, 118}, {101, 225}, {-86, -37}}},
        {"anchored", buildAnchored, 3, 499, {{200, 150}, {134, 76}, {174, 76}, {266, 94}}},
        {"ring", buildRing, 2, 160, {{177, 57}, {86, 64}, {70, 117}, {150, 142}, {215, 105}}},
        {"anchored scaled", buildAnchoredScaled, 5, 499, {{70, 146}, {130, 146}, {100, 61}}},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe l;
        c.build(l);
        l.setSeed(c.seed);
        l.execute();
        EXPECT_EQ(l.relaxCalls, c.steps);
        EXPECT_EQ(positions(l, (int)c.expected.size()), c.expected);
    }

    // Integer positions drop the fraction, -22.41 becoming -22 and 65.66 becoming 65, so small
    // numeric drift could hide in the table above. The same run is repeated here and compared as
    // doubles.
    Probe l;
    buildChains(l);
    l.setSeed(7);
    l.execute();
    EXPECT_DOUBLE_EQ(l.node(0).x, -22.411024720896677);
    EXPECT_DOUBLE_EQ(l.node(0).y, 40.81632581774623);
    EXPECT_DOUBLE_EQ(l.node(1).x, 65.66306051882036);
    EXPECT_DOUBLE_EQ(l.node(1).y, 18.92823043470718);
}

TEST(BasicSpringEmbedderLayout, SameSeedSameLayoutOtherSeedOtherLayout)
{
    // A new layouter for each run keeps the generator state of one run from leaking into the next,
    // so the seed is the sole difference.
    auto run = [](int seed) {
        Probe l;
        buildChains(l);
        l.setSeed(seed);
        l.execute();
        return positions(l, 6);
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

TEST(BasicSpringEmbedderLayout, MinimalStandardGenerator)
{
    Probe l;
    for (int i = 0; i < 10000; i++)
        l.draw();
    // The published check value of this generator after 10,000 draws from 1.
    EXPECT_EQ(l.state(), 1043618065);

    // Seeds that would pin the generator to one value start it like seed 1.
    for (int32_t seed : {0, 2147483647, -2147483647}) {
        SCOPED_TRACE(seed);
        Probe fresh, pinned;
        pinned.setSeed(seed);
        double a = pinned.draw(), b = pinned.draw();
        EXPECT_EQ(a, fresh.draw());
        EXPECT_EQ(b, fresh.draw());
        EXPECT_NE(a, b);
        EXPECT_LT(a, 1.0);
    }

    // A negative seed still yields numbers inside (0, 1).
    Probe negative;
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int literal. It is also the one value whose negation overflows, so it tests more than an
    // ordinary negative seed would.
    negative.setSeed(-2147483647 - 1);
    for (int i = 0; i < 1000; i++) {
        double d = negative.draw();
        ASSERT_GT(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

TEST(BasicSpringEmbedderLayout, FixedOnlyOrEmptyChangesNothing)
{
    TestInterp tcl;
    TestInterp::Calls calls;
    tcl.record(".c", &calls);

    Probe empty;
    // The canvas is set although nothing is to be drawn: an empty call record at the end then
    // proves that the run stopped before both the drawing and the final clearing.
    empty.setCanvas(tcl.get(), ".c");
    empty.execute();
    EXPECT_EQ(empty.relaxCalls, 0);
    EXPECT_EQ(empty.state(), 1);

    Probe l;
    l.setCanvas(tcl.get(), ".c");
    // The fixed nodes at (300, 400) and (-5, 7) lie outside this area, so any scaling would move
    // them. The state still being 99 shows that no random number was drawn either.
    l.setScaleToArea(100, 100, 10);
    l.setSeed(99);
    l.addFixedNode(key(0), 300, 400, 40, 24);
    l.addFixedNode(key(1), -5, 7, 10, 10);
    l.addEdge(key(0), key(1), 0);
    l.execute();
    EXPECT_EQ(l.relaxCalls, 0);
    EXPECT_EQ(l.state(), 99);
    EXPECT_EQ(positions(l, 2), (std::vector<Pos>{{300, 400}, {-5, 7}}));
    EXPECT_TRUE(calls.empty());
}

TEST(BasicSpringEmbedderLayout, CoincidentNodesSeparate)
{
    Probe l;
    l.addMovableNode(key(0), 40, 24);
    l.addMovableNode(key(1), 40, 24);
    // relax() is called directly here, so the two things it needs from execute() are done by hand
    // first: the components and the movement box.
    l.computeComponents();
    l.unboundedBox();
    // Two nodes on the very same point have no direction in which to push each other apart. One
    // step must still give them shifts that differ along both axes, and the checks require these
    // shifts to be positive.
    for (int i = 0; i < 2; i++) {
        l.node(i).x = 10;
        l.node(i).y = 10.5;
    }
    l.relax();
    for (int i = 0; i < 2; i++) {
        EXPECT_GT(l.node(i).x, 10);
        EXPECT_GT(l.node(i).y, 10.5);
    }
    EXPECT_NE(l.node(0).x, l.node(1).x);
    EXPECT_NE(l.node(0).y, l.node(1).y);
}

TEST(BasicSpringEmbedderLayout, UnconnectedNodesEndBeyondRepulsionReach)
{
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        Probe l;
        l.setSeed(seed);
        l.addMovableNode(key(0), 40, 24);
        l.addMovableNode(key(1), 40, 24);
        l.execute();
        // The unrounded coordinates are used, and the squared distance is compared with 100 * 100,
        // which saves the square root. Fewer than 499 steps means that the run ended because the
        // nodes came to rest.
        double dx = l.node(0).x - l.node(1).x, dy = l.node(0).y - l.node(1).y;
        EXPECT_GT(dx * dx + dy * dy, 100.0 * 100.0);
        EXPECT_LT(l.relaxCalls, 499);
    }
}

TEST(BasicSpringEmbedderLayout, EdgeTargetLengths)
{
    Probe l;
    l.addMovableNode(key(0), 40, 24); // half sizes 20, 12
    l.addMovableNode(key(1), 31, 51); // half sizes 15, 25
    // A stored length is the wanted length plus twice the smaller half size of both ends: 12 for
    // the first node and 15 for the second. With the default of 40 this gives 40 + 24 + 30 = 94,
    // and -5 counts as no length just like 0.
    EXPECT_TRUE(l.addEdge(key(0), key(1), 0));
    EXPECT_TRUE(l.addEdge(key(0), key(1), -5));
    EXPECT_TRUE(l.addEdge(key(1), key(0), 30));
    // The default is read when an edge is added. Edges added earlier keep their 40, and the next
    // one gets 10 + 24 + 30 = 64.
    l.setDefaultEdgeLength(10);
    EXPECT_TRUE(l.addEdge(key(0), key(1), 0));
    // An edge with an unknown end, on either side, is refused and leaves no entry. The edge to the
    // border is kept out of this list too, so four lengths remain.
    EXPECT_FALSE(l.addEdge(key(0), key(9), 0));
    EXPECT_FALSE(l.addEdge(key(9), key(0), 0));
    l.addEdgeToBorder(key(0), 10);

    std::vector<int64_t> lengths;
    for (const auto& e : l.edgeList())
        lengths.push_back(e.len);
    EXPECT_EQ(lengths, (std::vector<int64_t>{40 + 24 + 30, 40 + 24 + 30, 30 + 24 + 30, 10 + 24 + 30}));

    // The largest lengths and sizes an int holds add up beyond it.
    Probe big;
    big.setDefaultEdgeLength(INT_MAX);
    big.addMovableNode(key(0), INT_MAX, INT_MAX);
    big.addMovableNode(key(1), 40, INT_MAX);
    big.addEdge(key(0), key(1), 0);
    big.addEdge(key(0), key(1), INT_MAX);
    lengths.clear();
    for (const auto& e : big.edgeList())
        lengths.push_back(e.len);
    // One half is widened to 64 bits before it is doubled, and the sum with INT_MAX is then done
    // in 64 bits as well. The result, 2147483647 + 2147483646 + 40 = 4294967333, is beyond even an
    // unsigned int.
    const int64_t ends = 2 * int64_t(INT_MAX / 2) + 2 * 20;
    EXPECT_EQ(lengths, (std::vector<int64_t>{INT_MAX + ends, INT_MAX + ends}));

    // The starting values differ from 0 to show that a failed lookup overwrites both outputs
    // rather than leaving them alone.
    int x = 5, y = 5;
    EXPECT_FALSE(l.getNodePosition(key(9), x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(BasicSpringEmbedderLayout, ComponentsInOrderOfFirstNode)
{
    Probe l;
    for (int i = 0; i < 5; i++)
        l.addMovableNode(key(i), 10, 10);
    // Both edges run from a later node to an earlier one, so their direction must not matter.
    // Nodes 0 and 2 form component 0, nodes 1 and 4 component 1, and node 3 is alone in component
    // 2; the edge from node 2 to itself changes nothing.
    l.addEdge(key(2), key(0), 0);
    l.addEdge(key(4), key(1), 0);
    l.addEdge(key(2), key(2), 0);
    l.computeComponents();
    std::vector<int> colors;
    for (int i = 0; i < 5; i++)
        colors.push_back(l.node(i).color);
    EXPECT_EQ(colors, (std::vector<int>{0, 1, 0, 2, 1}));
}

TEST(BasicSpringEmbedderLayout, AnchoredNodesKeepTheirOffsets)
{
    Probe l;
    l.setSeed(4);
    l.addAnchoredNode(key(0), "row", 0, 0, 40, 24);
    l.addAnchoredNode(key(1), "row", 40, 0, 40, 24);
    l.addAnchoredNode(key(2), "col", 0, 0, 40, 24);
    l.addAnchoredNode(key(3), "col", 0, 24, 40, 24);
    l.addAnchoredNode(key(4), "Row", 5, 5, 40, 24); // names are case-sensitive
    l.addEdge(key(1), key(2), 0);
    l.addEdge(key(3), key(4), 0);
    l.execute();
    std::vector<Pos> p = positions(l, 5);
    EXPECT_EQ(p[1].x - p[0].x, 40);
    EXPECT_EQ(p[1].y, p[0].y);
    EXPECT_EQ(p[3].x, p[2].x);
    EXPECT_EQ(p[3].y - p[2].y, 24);
    // Had "Row" joined the group "row", its offset of 5 would have been kept against node 0.
    EXPECT_NE(p[4].x - p[0].x, 5);
}

TEST(BasicSpringEmbedderLayout, ConfinedNodesStayInTheArea)
{
    Probe l;
    // Seven edges of length 100 cannot be stretched out in so small an area, so the nodes are
    // pressed against its limits. The allowed range for a centre starts at the border, 10, and
    // ends at the size plus twice the border: 140 in x and 100 in y.
    l.setConfineToArea(120, 80, 10);
    for (int i = 0; i < 8; i++)
        l.addMovableNode(key(i), 40, 24);
    for (int i = 0; i < 7; i++)
        l.addEdge(key(i), key(i + 1), 100);
    l.execute();
    for (int i = 0; i < 8; i++) {
        EXPECT_GE(l.node(i).x, 10);
        EXPECT_LE(l.node(i).x, 120 + 20);
        EXPECT_GE(l.node(i).y, 10);
        EXPECT_LE(l.node(i).y, 80 + 20);
    }
}

// Inputs at the limits of an int: every node must come back at a position inside the bounds.
struct ExtremeCase {
    const char* name;
    void (*build)(Probe& l);
    // One pair serves both coordinates. Where lo equals hi, the position read back must be exactly
    // INT_MAX, which means that larger values stop there instead of wrapping round.
    int lo, hi; // bounds of every coordinate read back
};

TEST(BasicSpringEmbedderLayout, InputsAtTheLimitsOfAnIntGivePositionsInBounds)
{
    const int far = 100000000; // the movement box without an area
    const ExtremeCase cases[] = {
        {"confined to an area at the int limit",
         [](Probe& l) {
             l.setConfineToArea(INT_MAX, INT_MAX, INT_MAX);
             l.addMovableNode(key(0), 40, 24);
             l.addMovableNode(key(1), 40, 24);
             l.addEdge(key(0), key(1), 0);
         },
         INT_MAX, INT_MAX},
        {"anchored at an offset of INT_MAX",
         [](Probe& l) {
             l.addAnchoredNode(key(0), "a", INT_MAX, INT_MAX, 40, 24);
             l.addAnchoredNode(key(1), "a", INT_MAX, INT_MAX, 40, 24);
         },
         INT_MAX, INT_MAX},
        {"default edge length INT_MAX",
         [](Probe& l) {
             l.setDefaultEdgeLength(INT_MAX);
             l.addMovableNode(key(0), 40, 24);
             l.addMovableNode(key(1), 40, 24);
             l.addEdge(key(0), key(1), 0);
         },
         -far, far},
        {"boxes of INT_MAX scaled into an area",
         [](Probe& l) {
             // The upper bound of 450 comes from the height, 500 - 50. It is applied to x as well,
             // although the width would allow 740 - 50 = 690.
             l.setScaleToArea(740, 500, 50);
             l.addMovableNode(key(0), INT_MAX, INT_MAX);
             l.addMovableNode(key(1), INT_MAX, INT_MAX);
             l.addEdge(key(0), key(1), INT_MAX);
         },
         50, 500 - 50},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe l;
        c.build(l);
        l.execute();
        for (const Pos& p : positions(l, 2)) {
            EXPECT_TRUE(c.lo <= p.x && p.x <= c.hi) << p;
            EXPECT_TRUE(c.lo <= p.y && p.y <= c.hi) << p;
        }
    }
}

struct AreaCase {
    const char* name;
    std::vector<double> xy; // centre x, y per node (boxes 40 x 20)
    bool anchored;
    std::vector<double> expected;
};

TEST(BasicSpringEmbedderLayout, FittingIntoTheArea)
{
    // Area 300 x 200 with a border of 50: room for 200 x 100.
    const AreaCase cases[] = {
        // 400 wide with boxes: centres move closer by 200/400, the height needs no shrinking.
        {"wide", {0, 0, 360, 40}, false, {50 + 20 * 0.5, 50 + 10, 50 + 380 * 0.5, 50 + 50}},
        {"small", {100, 100, 150, 120}, false, {70, 60, 120, 80}},
        {"anchored", {-500, 0, 500, 20}, true, {70, 60, 1070, 80}},
        // Boxes of no size, all on one vertical line: nothing to shrink along x.
        {"one line", {7, 0, 7, 1000}, false, {50, 50, 50, 150}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe l;
        l.setScaleToArea(300, 200, 50);
        // The case is picked out by its name, so renaming it in the table would give its nodes 40
        // x 20 boxes and other results.
        bool noSize = std::string(c.name) == "one line";
        for (int i = 0; i < 2; i++) {
            if (c.anchored)
                l.addAnchoredNode(key(i), "a", 0, 0, 40, 20);
            else
                l.addMovableNode(key(i), noSize ? 0 : 40, noSize ? 0 : 20);
            // The positions are written straight into the nodes after adding them, because
            // fitIntoArea() works on the current coordinates and no layout run takes place here.
            l.node(i).x = c.xy[2 * i];
            l.node(i).y = c.xy[2 * i + 1];
        }
        // In the anchored case the left box edge, -520, moves to 50, so the centres go from -500
        // and 500 to 70 and 1070: shifted by 570 but not shrunk. In the one-line case y shrinks
        // from 1000 to 100 while the x extent is 0, which must not be used as a divisor.
        l.fitIntoArea();
        for (int i = 0; i < 2; i++) {
            EXPECT_DOUBLE_EQ(l.node(i).x, c.expected[2 * i]);
            EXPECT_DOUBLE_EQ(l.node(i).y, c.expected[2 * i + 1]);
        }
    }

    // A single dimensionless node lands on the border corner.
    Probe one;
    one.setScaleToArea(300, 200, 50);
    // Sizes are halved in whole numbers, so a height of 1 gives a half size of 0 and the box has
    // no extent.
    one.addMovableNode(key(0), 0, 1);
    one.execute();
    int x = 0, y = 0;
    one.getNodePosition(key(0), x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
}

class DebugDrawing : public ::testing::Test {
protected:
    // The interpreter is declared before the layouter, so it is destroyed after it and the
    // layouter's pointer stays valid for its whole life.
    TestInterp tcl;
    TestInterp::Calls calls;
    Probe l;

    void SetUp() override
    {
        tcl.record("layouter_debugDraw_finish", &calls);
        l.addMovableNode(key(0), 40, 24);
        l.addMovableNode(key(1), 40, 24);
        l.addMovableNode(key(2), 30, 30);
        l.addEdge(key(0), key(1), 0);
        l.setMaxIterations(11); // steps 1 to 10: drawings after steps 5 and 10
    }
};

using Words = std::vector<std::string>;

TEST_F(DebugDrawing, DrawsEveryFifthStepAndClearsAtTheEnd)
{
    // Words are handed over as they are: this path is never read as script.
    const std::string c = ".c [set ::hacked 1]";
    tcl.record(c, &calls);
    l.setCanvas(tcl.get(), c.c_str());
    l.execute();

    // One drawing makes seven calls: the clearing, three boxes, one line, the raise and the finish
    // procedure. The end of the run adds four more, 18 in total.
    ASSERT_EQ(calls.size(), 2 * 7 + 4u);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        const auto* r = &calls[7 * round];
        EXPECT_EQ(r[0], (Words{c, "delete", "all"}));
        // The outline colour follows the component: nodes 0 and 1 are joined by an edge and share
        // black, while node 2 is on its own and gets red.
        const char* outlines[] = {"black", "black", "red"};
        const double sizes[][2] = {{40, 24}, {40, 24}, {30, 30}};
        for (int i = 0; i < 3; i++) {
            const Words& w = r[1 + i];
            ASSERT_EQ(w.size(), 11u);
            EXPECT_EQ(Words(w.begin(), w.begin() + 3), (Words{c, "create", "rect"}));
            EXPECT_EQ(Words(w.begin() + 7, w.end()), (Words{"-outline", outlines[i], "-tag", "node"}));
            // Coordinates are printed with six significant digits.
            EXPECT_NEAR(std::stod(w[5]) - std::stod(w[3]), sizes[i][0], 1e-3);
            EXPECT_NEAR(std::stod(w[6]) - std::stod(w[4]), sizes[i][1], 1e-3);
        }
        const Words& line = r[4];
        ASSERT_EQ(line.size(), 9u);
        EXPECT_EQ(Words(line.begin(), line.begin() + 3), (Words{c, "create", "line"}));
        EXPECT_EQ(Words(line.begin() + 7, line.end()), (Words{"-fill", "black"}));
        // The line joins the box centres of the first two nodes.
        EXPECT_NEAR(std::stod(line[3]), (std::stod(r[1][3]) + std::stod(r[1][5])) / 2, 1e-3);
        EXPECT_NEAR(std::stod(line[6]), (std::stod(r[2][4]) + std::stod(r[2][6])) / 2, 1e-3);
        EXPECT_EQ(r[5], (Words{c, "raise", "node"}));
        EXPECT_EQ(r[6], (Words{"layouter_debugDraw_finish", c, round == 0 ? "after step 5" : "after step 10"}));
    }
    const auto* end = &calls[14];
    EXPECT_EQ(end[0], (Words{c, "delete", "all"}));
    EXPECT_EQ(end[1], (Words{c, "config", "-scrollregion", "0 0 1 1"}));
    EXPECT_EQ(end[2], (Words{c, "xview", "moveto", "0"}));
    EXPECT_EQ(end[3], (Words{c, "yview", "moveto", "0"}));
    // The variable would exist if the bracketed part of the canvas name had been run as a command.
    EXPECT_EQ(Tcl_GetVar(tcl.get(), "::hacked", TCL_GLOBAL_ONLY), nullptr);
}

TEST_F(DebugDrawing, DrawingDoesNotChangeTheLayout)
{
    tcl.record(".c", &calls);
    // The second layouter repeats the fixture's graph and iteration limit without a canvas. Both
    // start from the default seed, so a random number used for drawing, or a position changed by
    // it, would make the two results differ.
    Probe plain;
    plain.addMovableNode(key(0), 40, 24);
    plain.addMovableNode(key(1), 40, 24);
    plain.addMovableNode(key(2), 30, 30);
    plain.addEdge(key(0), key(1), 0);
    plain.setMaxIterations(11);
    plain.execute();
    l.setCanvas(tcl.get(), ".c");
    l.execute();
    EXPECT_EQ(positions(l, 3), positions(plain, 3));
}

TEST_F(DebugDrawing, FailedEvaluationsAreReportedAndStopTheDrawing)
{
    l.setCanvas(tcl.get(), ".nocanvas");
    testing::internal::CaptureStderr();
    l.execute();
    std::string err = testing::internal::GetCapturedStderr();

    // Each drawing stops at its failed "delete all", and so does the final clearing.
    EXPECT_TRUE(calls.empty());
    std::vector<std::string> lines;
    // Splits at newlines, and text after the last newline is not counted. Three lines are
    // expected: one for the drawing after step 5, one for step 10 and one for the final clearing.
    for (size_t start = 0, nl; (nl = err.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(err.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 3u) << err;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("basicspringembedderlayout#", 0), 0u) << line;
        size_t colon = line.find(':');
        ASSERT_NE(colon, std::string::npos);
        // The prefix up to and including "#" is 26 characters long, so the text between it and the
        // colon must be a positive number.
        EXPECT_GT(std::stoi(line.substr(26, colon - 26)), 0);
        EXPECT_EQ(line.substr(colon + 1), "invalid command name \".nocanvas\"");
    }
    // Failed drawings do not cut the layout short: all ten steps still run.
    EXPECT_EQ(l.relaxCalls, 10);
}

} // namespace
