#include "stats/cksplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "densitytesthelpers.h"
#include "kernel/cenvir.h"
#include "kernel/ctypes.h"
#include "rngtesthelpers.h"
#include "stats/rand15.h"
#include "testapp.h"
#include "testutil.h"

namespace {

std::string gridsOf(const cKSplit& ks)
{
    TestAppGuard guard;
    ks.printGrids();
    return guard.app->output;
}

struct GridFields {
    int parent, reldepth;
    long total;
    int mother, cell0, cell1;
};

void expectGrid(const cKSplit& ks, int i, const GridFields& want)
{
    const cKSplit::Grid& g = ks.grid(i);
    EXPECT_EQ(g.parent, want.parent) << "grid " << i;
    EXPECT_EQ(g.reldepth, want.reldepth) << "grid " << i;
    EXPECT_EQ(g.total, want.total) << "grid " << i;
    EXPECT_EQ(g.mother, want.mother) << "grid " << i;
    EXPECT_EQ(g.cells[0], want.cell0) << "grid " << i;
    EXPECT_EQ(g.cells[1], want.cell1) << "grid " << i;
}

// Leaf values and lower edges read from the left, the upper limit last.
std::vector<double> cellsOf(const cKSplit& ks)
{
    std::vector<double> v;
    for (int k = 0; k < ks.cells(); k++)
        v.push_back(ks.cell(k));
    return v;
}
std::vector<double> basepointsOf(const cKSplit& ks)
{
    std::vector<double> v;
    for (int k = 0; k <= ks.cells(); k++)
        v.push_back(ks.basepoint(k));
    return v;
}

// [0, 100): five values at 10 split the root's left cell, then one at 30 and one at 70.
void fillSmall(cKSplit& ks)
{
    ks.setRange(0, 100);
    for (double x : {10, 10, 10, 10, 10, 30, 70})
        ks.collect(x);
}

} // namespace

TEST(KSplit, CellsSplitAtTheDepthThreshold)
{
    cKSplit ks("k");
    ks.setRange(0, 100);
    for (int i = 0; i < 4; i++)
        ks.collect(10);
    EXPECT_EQ(ks.cells(), 2);
    expectGrid(ks, 1, {0, 0, 4, 0, 4, 0});
    ks.collect(10); // the cell already holds 4: threshold 4 * 2^0
    EXPECT_EQ(ks.cells(), 3);
    EXPECT_EQ(gridsOf(ks), "Range: 0...100\nRoot grid: #1\n"
                           "grid #1: parent=#0  total=5  mother=0  ( -2 0 )\n"
                           "grid #2: parent=#1  total=5  mother=4  ( 1 0 )\n");

    // One level down the threshold is 8.
    for (int i = 0; i < 7; i++)
        ks.collect(10);
    EXPECT_EQ(ks.cells(), 3);
    expectGrid(ks, 2, {1, 1, 12, 4, 8, 0});
    ks.collect(10);
    EXPECT_EQ(ks.cells(), 4);
    expectGrid(ks, 3, {2, 2, 9, 8, 1, 0});
    expectGrid(ks, 2, {1, 1, 13, 4, -3, 0});
    EXPECT_EQ(basepointsOf(ks), (std::vector<double>{0, 12.5, 25, 50, 100}));
}

TEST(KSplit, RangeGrowsByNewRootGrids)
{
    struct Row {
        double x;
        double lower, upper;
        int newRoots;
        int cellOfValue; // the root cell the value lands in
    };
    const Row rows[] = {
        {150, 0, 200, 1, 1},     {-50, -100, 100, 1, 0}, {1000, 0, 1600, 4, 1},
        {-0.5, -100, 100, 1, 0}, {1e300, 0, 0, -1, 1}, // many roots; only termination and placement are checked
    };
    for (const Row& row : rows) {
        cKSplit ks("k");
        ks.setRange(0, 100);
        ks.collect(10);
        ks.collect(row.x);
        const cKSplit::Grid& root = ks.rootGrid();
        EXPECT_EQ(root.parent, 0) << row.x;
        EXPECT_EQ(root.total, 2) << row.x;
        EXPECT_EQ(root.cells[row.cellOfValue], 1) << row.x;
        EXPECT_LT(root.cells[1 - row.cellOfValue], 0) << row.x;
        EXPECT_LE(ks.basepoint(0), row.x) << row.x;
        EXPECT_GT(ks.basepoint(ks.cells()), row.x) << row.x;
        if (row.newRoots < 0)
            continue;
        EXPECT_EQ(ks.cells(), 2 + row.newRoots) << row.x;
        EXPECT_EQ(ks.basepoint(0), row.lower) << row.x;
        EXPECT_EQ(ks.basepoint(ks.cells()), row.upper) << row.x;
        EXPECT_EQ(root.reldepth, -row.newRoots) << row.x;
        EXPECT_EQ(ks.grid(1).parent, 2) << row.x;
    }

    cKSplit ks("k");
    ks.setRange(0, 100);
    ks.collect(10);
    ks.collect(150);
    EXPECT_EQ(gridsOf(ks), "Range: 0...200\nRoot grid: #2\n"
                           "grid #1: parent=#2  total=1  mother=0  ( 1 0 )\n"
                           "grid #2: parent=#0  total=2  mother=0  ( -1 1 )\n");
    EXPECT_EQ(cellsOf(ks), (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(basepointsOf(ks), (std::vector<double>{0, 50, 100, 200}));
}

TEST(KSplit, WithoutRangeExtension)
{
    cKSplit fixed("k");
    fixed.rangeExtension(false);
    fixed.setRange(0, 100);
    for (double x : {150.0, -3.0, 20.0, 100.0})
        fixed.collect(x);
    EXPECT_EQ(fixed.underflowCell(), 1u);
    EXPECT_EQ(fixed.overflowCell(), 2u);
    EXPECT_EQ(cellsOf(fixed), (std::vector<double>{1, 0}));

    // First values outside the range: counted as overflow by the first pass and in the nearest
    // edge cell by the second.
    cKSplit autoLower("k");
    autoLower.rangeExtension(false);
    autoLower.setRangeAutoLower(10, 3, 2);
    for (double x : {12.0, 13.0, 5.0})
        autoLower.collect(x);
    EXPECT_EQ(basepointsOf(autoLower), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(cellsOf(autoLower), (std::vector<double>{0, 3}));
    EXPECT_EQ(autoLower.overflowCell(), 2u);
}

TEST(KSplit, TransformBuildsTheTreeThenCountsAgain)
{
    cKSplit ks("k");
    ks.setRangeAuto(6, 2);
    for (double x : {0, 1, 1, 1, 1})
        ks.collect(x);
    EXPECT_EQ(gridsOf(ks), "collecting initial observations; no grids yet.\n");
    EXPECT_EQ(ks.cells(), 0);
    ks.collect(1);
    ASSERT_TRUE(ks.transformed());
    EXPECT_EQ(gridsOf(ks), "Range: -0.5...1.5\nRoot grid: #1\n"
                           "grid #1: parent=#0  total=6  mother=0  ( 1 -2 )\n"
                           "grid #2: parent=#1  total=5  mother=0  ( 0 5 )\n");
    EXPECT_EQ(cellsOf(ks), (std::vector<double>{1, 0, 5}));
    EXPECT_EQ(basepointsOf(ks), (std::vector<double>{-0.5, 0.5, 1, 1.5}));
}

TEST(KSplit, CellValuesShareTheMotherCount)
{
    cKSplit ks("k");
    fillSmall(ks);
    // Root: left cell split (mother 4), right cell 1. The left grid's own 2 values and half of
    // the mother count go by its cells' counts, the other half evenly: 1 + 1 + 1 each.
    EXPECT_EQ(cellsOf(ks), (std::vector<double>{3, 3, 1}));
    EXPECT_EQ(basepointsOf(ks), (std::vector<double>{0, 25, 50, 100}));
    EXPECT_DOUBLE_EQ(ks.realCellValue(ks.rootGrid(), 0), 4);
    EXPECT_DOUBLE_EQ(ks.realCellValue(ks.grid(2), 1), 3);
    EXPECT_DOUBLE_EQ(ks.cellPDF(0), 3.0 / 25 / 7);
    EXPECT_DOUBLE_EQ(ks.cellPDF(2), 1.0 / 50 / 7);
    EXPECT_EQ(ks.cell(3), 0);
    EXPECT_EQ(ks.basepoint(3), 100);
    EXPECT_EQ(ks.cell(-1), 0);
    EXPECT_EQ(ks.basepoint(-1), 0);
    EXPECT_EQ(ks.treeDepth(), 2);

    // pdf: the leaf value over 2^(tree depth - leaf level); 0 outside the range.
    EXPECT_DOUBLE_EQ(ks.pdf(10), 3);
    EXPECT_DOUBLE_EQ(ks.pdf(30), 3);
    EXPECT_DOUBLE_EQ(ks.pdf(60), 0.5);
    EXPECT_EQ(ks.pdf(-1), 0);
    EXPECT_EQ(ks.pdf(100), 0);

    // The other division rule: lambda = min(own / (data[1] * mother), 1) = min(2 / (1 * 4), 1).
    double data[] = {0, 1};
    ks.setDivFunc(zrx_ksplitDivByTotals, data);
    EXPECT_EQ(cellsOf(ks), (std::vector<double>{3, 3, 1}));
    ks.collect(40);
    // Left grid: own 3, lambda 0.75: 0.75*1*4/3 + 0.25*4/2 + 1 = 2.5 and 0.75*2*4/3 + 0.5 + 2 = 4.5.
    EXPECT_EQ(cellsOf(ks), (std::vector<double>{2.5, 4.5, 1}));
}

TEST(KSplit, ReplaceableSplitCriterion)
{
    double data[] = {2};
    cKSplit ks("k");
    ks.setCritFunc(zrx_ksplitCritConst, data);
    ks.setRange(0, 100);
    for (double x : {10, 10, 10})
        ks.collect(x);
    EXPECT_EQ(ks.cells(), 3) << "split when the cell held 2";
    std::unique_ptr<cKSplit> copy(static_cast<cKSplit*>(ks.dup()));
    for (double x : {10, 10, 10, 10}) {
        ks.collect(x);
        copy->collect(x);
    }
    EXPECT_GT(ks.cells(), 4);
    EXPECT_EQ(cellsOf(*copy), cellsOf(ks)) << "the copy splits by the same function";
    copy->collect(90);
    EXPECT_NE(cellsOf(*copy), cellsOf(ks)) << "the copy has grids of its own";
}

TEST(KSplit, ReadingAllCellsFromTheLeftMatchesEveryOtherWay)
{
    std::mt19937 engine(7);
    std::normal_distribution<double> normal(50, 10);
    cKSplit ks("k");
    double splitAt[] = {5}; // many small cells
    ks.setCritFunc(zrx_ksplitCritConst, splitAt);
    const int count = 20000;
    for (int i = 0; i < count; i++)
        ks.collect(normal(engine));
    ks.collect(500); // and a range growth
    int n = ks.cells();
    ASSERT_GT(n, 1000);
    std::vector<double> values = cellsOf(ks), edges = basepointsOf(ks);
    double sum = 0;
    for (double v : values)
        sum += v;
    EXPECT_NEAR(sum, count + 1, 1e-6) << "every value is in some cell";
    for (int k = 0; k < n; k++)
        ASSERT_LT(edges[k], edges[k + 1]) << k;

    // Backwards and in strides, each look-up must give what the walk from the left gave.
    for (int k = n - 1; k >= 0; k -= 37) {
        ASSERT_EQ(ks.cell(k), values[k]) << k;
        ASSERT_EQ(ks.basepoint(k), edges[k]) << k;
    }

    // The leaves' values through realCellValue, grid by grid, add up the same.
    double viaGrids = 0;
    int leaves = 0;
    for (int i = 1; i <= n - 1; i++) {
        const cKSplit::Grid& g = ks.grid(i);
        for (int c = 0; c < 2; c++)
            if (g.cells[c] >= 0) {
                viaGrids += ks.realCellValue(g, c);
                leaves++;
            }
    }
    EXPECT_EQ(leaves, n);
    EXPECT_NEAR(viaGrids, sum, 1e-6);
}

TEST(KSplit, RandomDrawsFromTheChosenCell)
{
    struct Row {
        const char* what;
        bool extension;
        std::vector<double> values;
        double u; // scripted draw of intRand(samples)
        double lo, hi;
    };
    const Row rows[] = {
        // m = 4: root left cell (weight 6 + 4), then the left grid's right cell (weights 3, 3).
        {"descends into the split cell", true, {10, 10, 10, 10, 10, 30, 70}, 4.5 / 7, 25, 50},
        {"first cell", true, {10, 10, 10, 10, 10, 30, 70}, 0.5 / 7, 0, 25},
        // Values outside the range count in no cell: past both weights the last cell is taken.
        {"past both weights", false, {10, 200, 300}, 2.5 / 3, 50, 100},
    };
    for (const Row& row : rows) {
        TestAppGuard guard;
        auto* rng = new ScriptedRNG({row.u});
        guard.app->setRNGs({new ScriptedRNG, rng});
        cKSplit ks("k");
        ks.setGenK(1);
        ks.rangeExtension(row.extension);
        ks.setRange(0, 100);
        for (double x : row.values)
            ks.collect(x);
        zrx_srand15(99);
        double r = zrx_rand15();
        zrx_srand15(99);
        EXPECT_DOUBLE_EQ(ks.random(), row.lo + r / 32767 * (row.hi - row.lo)) << row.what;
        EXPECT_EQ(rng->intRandBounds, (std::vector<unsigned long>{row.values.size()})) << row.what;
    }
    cKSplit collecting;
    collecting.collect(1);
    EXPECT_EQ(collecting.random(), 0) << "no grids yet";
    EXPECT_EQ(collecting.pdf(1), 0);
}

TEST(KSplit, ContentsListTheCells)
{
    cKSplit ks("k");
    fillSmall(ks);
    std::ostringstream moments;
    moments << "  Number of values = 7\n  Mean value     = " << ks.mean() << "\n  Standard dev.  = " << ks.stddev()
            << "\n  Minimal value  = 10\n  Maximal value  = 70\n";
    EXPECT_EQ(contentsOf(ks), moments.str() + "\n  Distribution density function:\n" + "   <     0.000000     3 :" +
                                  std::string(54, '-') + ">\n" + "   <    25.000000     3 :" + std::string(54, '-') +
                                  ">\n" + "   <    50.000000     1 :" + std::string(18, '-') + "*\n" +
                                  "   >=  100.000000     0 :*\n\n" + "\n  cells:\n       >=0: 3\n       >=25: 3\n" +
                                  "       >=50: 1\n       >=100: 0\n");

    // Before the transformation the contents are a transformed copy's.
    cKSplit collecting("c");
    collecting.setRangeAuto(10, 2);
    collecting.collect(1);
    EXPECT_EQ(contentsOf(collecting), "  Number of values = 1\n  Value          = 1\n\n  cells:\n       >=0.5: 0\n");
    EXPECT_FALSE(collecting.transformed());
}

TEST(KSplit, RefusedOperationsAndOddValues)
{
    cKSplit ks("k");
    fillSmall(ks);
    EXPECT_EQ(errorOf([&] { ks.cdf(1); }), "(cKSplit)k: cdf() not implemented");
    EXPECT_EQ(errorOf([&] { ks.netPack(nullptr); }), "(cKSplit)k: netPack() not implemented");
    EXPECT_EQ(errorOf([&] { ks.netUnpack(nullptr); }), "(cKSplit)k: netUnpack() not implemented");
    EXPECT_EQ(errorOf([&] { ks.grid(3); }), "(cKSplit)k: grid(): no grid #3");
    cKSplit other;
    fillSmall(other);
    EXPECT_EQ(errorOf([&] { ks.realCellValue(other.rootGrid(), 0); }),
              "(cKSplit)k: the grid given is not one of this estimator's grids");
    EXPECT_EQ(errorOf([&] { ks.realCellValue(ks.rootGrid(), 2); }), "(cKSplit)k: realCellValue(): no cell 2 in a grid");

    // Values that no doubling reaches are counted outside the range.
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        ks.collect(x);
    EXPECT_EQ(ks.underflowCell(), 1u);
    EXPECT_EQ(ks.overflowCell(), 2u);
    EXPECT_EQ(ks.basepoint(ks.cells()), 100);

    // An empty fixed range cannot grow: an error instead of doubling forever.
    cKSplit empty("e");
    empty.setRange(5, 5);
    EXPECT_EQ(errorOf([&] { empty.collect(6); }), "(cKSplit)e: collect(): cannot extend the empty range [5, 5) to 6");
}

TEST(KSplitText, SavedTextIsExact)
{
    cKSplit ks("k");
    ks.setRange(0, 100);
    for (int i = 0; i < 5; i++)
        ks.collect(10);
    EXPECT_EQ(savedText([&](FILE* f) { ks.saveToFile(f); }),
              "\n#\n# (cKSplit) .k\n#\n5\t #= num_samples\n10 10\t #= min, max\n50\t #= sum\n500\t #= square sum\n"
              "1\t #= transformed\n1\t #= range_mode\n0\t #= range_ext_factor\n0 100\t #= range\n"
              "0 0\t #= cell_under, cell_over\n0\t #= num_firstvals\n0\t #= firstvals[] exists\n"
              "3\t #= num_cells\n8\t #= gridv_size\n1\t #= rootgrid\n2\t #= lastgrid\n1\t #= gridv_exists\n"
              "# grid 1\n0\t #= parent\n0\t #= reldepth\n5\t #= total\n0\t #= mother\n-2 0\t #= cells[0], cells[1]\n"
              "# grid 2\n1\t #= parent\n1\t #= reldepth\n5\t #= total\n4\t #= mother\n1 0\t #= cells[0], cells[1]\n");
}

TEST(KSplitText, SaveLoadSaveGivesTheSameEstimator)
{
    std::mt19937 engine(3);
    std::exponential_distribution<double> exp(0.1);
    cKSplit big("k"), collecting("k"), fresh("k");
    big.setRange(0, 64);
    for (int i = 0; i < 5000; i++)
        big.collect(exp(engine)); // grows the range past 64 too
    collecting.setRangeAuto(10, 1.5);
    for (int i = 0; i < 4; i++)
        collecting.collect(i * 0.25);
    for (cKSplit* ks : {&big, &collecting, &fresh}) {
        std::string text = savedText([&](FILE* f) { ks->saveToFile(f); });
        cKSplit loaded("k");
        loadText(loaded, text);
        EXPECT_EQ(savedText([&](FILE* f) { loaded.saveToFile(f); }), text);
        EXPECT_EQ(loaded.transformed(), ks->transformed());
        EXPECT_EQ(cellsOf(loaded), cellsOf(*ks));
    }
    EXPECT_GT(big.cells(), 30);

    // A loaded estimator goes on collecting like the saved one.
    cKSplit loaded("k");
    loadText(loaded, savedText([&](FILE* f) { collecting.saveToFile(f); }));
    for (int i = 0; i < 30; i++) {
        collecting.collect(i % 7);
        loaded.collect(i % 7);
    }
    EXPECT_EQ(savedText([&](FILE* f) { loaded.saveToFile(f); }), savedText([&](FILE* f) { collecting.saveToFile(f); }));
}

TEST(KSplitText, BadFilesAreRefusedAndChangeNothing)
{
    cKSplit src("k");
    src.setRange(0, 100);
    for (int i = 0; i < 5; i++)
        src.collect(10);
    const std::string good = savedText([&](FILE* f) { src.saveToFile(f); });
    struct Row {
        const char* from;
        const char* to;
        const char* problem;
    };
    const Row rows[] = {
        {"-2 0\t #= cells", "-3 0\t #= cells", "bad cell in grid"},
        {"-2 0\t #= cells", "-2 -2\t #= cells", "bad cell in grid"},
        {"1 0\t #= cells", "-1 0\t #= cells", "bad cell in grid"},
        {"-2 0\t #= cells", "0 0\t #= cells", "grids not in the tree"},
        {"3\t #= num_cells", "4\t #= num_cells", "num_cells does not match the grids"},
        {"1\t #= rootgrid", "0\t #= rootgrid", "bad root grid"},
        {"1\t #= rootgrid", "2\t #= rootgrid", "root grid has a parent"},
        {"8\t #= gridv_size", "1\t #= gridv_size", "bad grid vector size"},
        {"8\t #= gridv_size", "2000000000\t #= gridv_size", "bad grid vector size"},
        {"2\t #= lastgrid", "0\t #= lastgrid", "bad grid vector size"},
        {"1\t #= reldepth", "5\t #= reldepth", "bad parent or depth in grid"},
        {"1\t #= gridv_exists", "0\t #= gridv_exists", "transformed without grids"},
        {"0 100\t #= range", "100 100\t #= range", "empty range"},
        {"5\t #= total", "-5\t #= total", "negative count in grid"},
    };
    for (const Row& row : rows) {
        std::string text = replaced(good, row.from, row.to);
        ASSERT_NE(text, good) << row.from;
        cKSplit ks("k");
        fillSmall(ks);
        std::string before = savedText([&](FILE* f) { ks.saveToFile(f); });
        EXPECT_EQ(errorOf([&] { loadText(ks, text); }),
                  std::string("(cKSplit)k: bad file format in loadFromFile(): ") + row.problem)
            << row.from << " -> " << row.to;
        EXPECT_EQ(savedText([&](FILE* f) { ks.saveToFile(f); }), before) << row.from;
        EXPECT_EQ(cellsOf(ks), (std::vector<double>{3, 3, 1})) << row.from;
    }
    cKSplit ks("k");
    EXPECT_EQ(errorOf([&] { loadText(ks, good.substr(0, good.size() - 10)); }),
              "(cKSplit)k: bad file format in loadFromFile(): expected `%d %d\t #= cells[0], cells[1]' and got "
              "`1 0\t #= cells[0],'");
}

TEST(KSplit, RegisteredByName)
{
    std::unique_ptr<cPolymorphic> obj(createOne("cKSplit"));
    auto* ks = dynamic_cast<cKSplit*>(obj.get());
    ASSERT_NE(ks, nullptr);
    EXPECT_STREQ(ks->className(), "cKSplit");
}
