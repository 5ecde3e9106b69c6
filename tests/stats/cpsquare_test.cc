/*
 * Checks the P-square quantile estimator from its filling phase through marker updates, draws,
 * text files and packed buffers. Values enter through collect(), and two helpers read the markers
 * back as vectors of heights and positions. With k cells there are k + 1 markers: the first k + 1
 * values fill them and later ones move them. Refused files and buffers must leave the target as it
 * was.
 */
#include "stats/cpsquare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "densitytesthelpers.h"
#include "kernel/ctypes.h"
#include "rngtesthelpers.h"
#include "testapp.h"
#include "testcommbuffer.h"
#include "testutil.h"

namespace {

std::vector<double> basepointsOf(const cPSquare& p)
{
    std::vector<double> v;
    for (int k = 0; k <= p.cells(); k++)
        v.push_back(p.basepoint(k));
    return v;
}

// Marker positions 1..cells+1, recovered from the cell counts (marker 1 is always at 1).
std::vector<long> positionsOf(const cPSquare& p)
{
    // The running sum turns counts into positions. The first cell also counts the value at the
    // lowest marker, so eleven values in ten cells have counts 2, 1, 1, ... and give positions 1,
    // 2, 3, ... 11.
    std::vector<long> v{1};
    long n = 0;
    for (int k = 0; k < p.cells(); k++)
        v.push_back(n += (long)p.cell(k));
    return v;
}

// The order of the values matters, because the leading cells + 1 of them become the markers.
cPSquare collected(int cells, std::vector<double> values)
{
    cPSquare p("p", cells);
    for (double x : values)
        p.collect(x);
    return p;
}

} // namespace

TEST(PSquare, FillingKeepsTheFirstValuesSorted)
{
    cPSquare p("p");
    EXPECT_TRUE(p.transformed());
    std::vector<double> values = {7, 3, 11, 1, 9, 5, 2, 10, 4, 8, 6};
    const int cellsAfter[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 10};
    for (size_t i = 0; i < values.size(); i++) {
        p.collect(values[i]);
        EXPECT_EQ(p.cells(), cellsAfter[i]) << "after " << i + 1 << " values";
    }
    EXPECT_EQ(basepointsOf(p), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(positionsOf(p), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(p.cell(0), 2);
    EXPECT_EQ(p.cell(1), 1);

    // The twelfth value starts the marker updates: above the top marker, it becomes the maximum.
    p.collect(12);
    EXPECT_EQ(p.basepoint(10), 12);
    EXPECT_EQ(positionsOf(p).back(), 12);
    p.collect(-5);
    EXPECT_EQ(p.basepoint(0), -5) << "a value below the lowest marker becomes the lowest";
    EXPECT_EQ(p.samples(), 13);
}

// Three cells have four markers, so four values just fill them, and equal values keep separate
// markers instead of being merged.
TEST(PSquare, EqualValuesAreInsertedBelowTheStoredOnes)
{
    cPSquare p = collected(3, {2, 2, 1, 2});
    EXPECT_EQ(basepointsOf(p), (std::vector<double>{1, 2, 2, 2}));
}

// After the filling phase a value goes to the first cell whose upper marker is not below it;
// only the positions above that cell move. Three cells over the heights 1 2 3 4.
TEST(PSquare, ValuesAfterFillingGoToTheFirstCellNotBelowThem)
{
    struct Row {
        const char* what;
        double x;
        std::vector<double> heights;
        std::vector<long> positions;
    };
    // For x = 2.5 the first upper marker not below it is 3, so the markers at 3 and 4 move to
    // positions 4 and 5. With five values the inner markers ideally sit at 1 + 4/3 = 2.33 and 1 +
    // 8/3 = 3.67. No row takes them a full position away, so their heights stay.
    const Row rows[] = {
        {"below the lowest marker", 0, {0, 2, 3, 4}, {1, 3, 4, 5}},
        {"at the lowest marker", 1, {1, 2, 3, 4}, {1, 3, 4, 5}},
        {"between two markers", 2.5, {1, 2, 3, 4}, {1, 2, 4, 5}},
        {"at the second marker", 2, {1, 2, 3, 4}, {1, 3, 4, 5}},
        {"at the third marker", 3, {1, 2, 3, 4}, {1, 2, 4, 5}},
        {"at the top marker", 4, {1, 2, 3, 4}, {1, 2, 3, 5}},
        {"above the top marker", 6, {1, 2, 3, 6}, {1, 2, 3, 5}},
    };
    for (const Row& row : rows) {
        cPSquare p = collected(3, {4, 2, 3, 1, row.x});
        EXPECT_EQ(basepointsOf(p), row.heights) << row.what;
        EXPECT_EQ(positionsOf(p), row.positions) << row.what;
    }
}

TEST(PSquare, MarkersTrackTheQuantilesOfTheSample)
{
    struct Row {
        const char* what;
        std::function<double(std::mt19937&)> draw;
        int cells;
        double tolerance; // in units of the sample's spread between 1% and 99%
    };
    const Row rows[] = {
        {"uniform", [](std::mt19937& e) { return std::uniform_real_distribution<double>(0, 1)(e); }, 10, 0.01},
        {"normal", [](std::mt19937& e) { return std::normal_distribution<double>(5, 2)(e); }, 10, 0.01},
        {"exponential", [](std::mt19937& e) { return std::exponential_distribution<double>(1)(e); }, 20, 0.02},
    };
    for (const Row& row : rows) {
        std::mt19937 engine(11);
        cPSquare p("p", row.cells);
        std::vector<double> sample;
        const int count = 50000;
        for (int i = 0; i < count; i++) {
            sample.push_back(row.draw(engine));
            p.collect(sample.back());
        }
        std::sort(sample.begin(), sample.end());
        // Leaving out one percent at both ends keeps a few extreme values from widening the
        // tolerance.
        double spread = sample[count * 99 / 100] - sample[count / 100];
        std::vector<long> positions = positionsOf(p);
        EXPECT_EQ(p.basepoint(0), sample.front()) << row.what;
        EXPECT_EQ(p.basepoint(row.cells), sample.back()) << row.what;
        for (int k = 1; k < row.cells; k++) {
            // Each inner marker sits near its share of the count, at the height of the sample there.
            double want = (double)k / row.cells * (count - 1) + 1;
            EXPECT_NEAR(positions[k], want, 2) << row.what << " marker " << k;
            // Positions count from 1 and the sorted vector from 0, hence the - 1. With ten cells
            // marker 1 should be near 0.1 * 49999 + 1 = 5000.9; its height is compared at the
            // position it really reached.
            EXPECT_NEAR(p.basepoint(k), sample[positions[k] - 1], row.tolerance * spread)
                << row.what << " marker " << k;
            EXPECT_NEAR(p.cdf(sample[positions[k] - 1]), (double)k / row.cells, 0.005) << row.what << " marker " << k;
        }
    }
}

// At 5.5 the count is 5 plus half of the next cell, so cdf() is 5.5 / 11 = 0.5, and the density is
// one value over width 1 over 11 samples. The lowest marker counts itself, which gives 1 / 11.
TEST(PSquare, PdfAndCdf)
{
    cPSquare p = collected(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_DOUBLE_EQ(p.pdf(5.5), 1.0 / 11);
    EXPECT_DOUBLE_EQ(p.cdf(5.5), 0.5);
    EXPECT_DOUBLE_EQ(p.cdf(1), 1.0 / 11);
    EXPECT_EQ(p.pdf(11), 0);
    EXPECT_EQ(p.cdf(11), 1);
    EXPECT_DOUBLE_EQ(p.cellPDF(3), 1.0 / 1 / 11);
}

TEST(PSquare, RandomNeedsAllMarkersPlaced)
{
    TestAppGuard guard;
    // A draw takes u from generator genk, here 1, to choose the cell, and a number from generator
    // 0 to place the result in it: 5 + 0.25 * (6 - 5) = 5.25. The second u gives 0.05 * 11 = 0.55,
    // before the first marker, so 0.7 is used up without effect.
    auto* rng0 = new ScriptedRNG({0.25, 0.7});
    auto* rng1 = new ScriptedRNG({0.5, 0.05});
    guard.app->setRNGs({rng0, rng1});
    cPSquare p("p");
    p.setGenK(1);
    // Ten cells have eleven markers, so ten values leave one unplaced. The refused draw must not
    // use up a scripted number.
    for (int i = 1; i <= 10; i++)
        p.collect(i);
    EXPECT_EQ(errorOf([&] { p.random(); }),
              "(cPSquare)p: must collect at least num_cells values before random() can be used");
    p.collect(11);
    // u = 0.5 of 11 values: the first marker past 5.5 is the sixth, so between heights 5 and 6.
    EXPECT_DOUBLE_EQ(p.random(), 5.25);
    // Below the first marker both ends are the first marker.
    EXPECT_DOUBLE_EQ(p.random(), 1);
    EXPECT_TRUE(rng0->script.empty());
    EXPECT_TRUE(rng1->script.empty());
}

TEST(PSquare, RangeSettersAreRefused)
{
    const std::function<void(cPSquare&)> calls[] = {
        [](cPSquare& p) { p.setRange(0, 1); },
        [](cPSquare& p) { p.setRangeAuto(10, 2); },
        [](cPSquare& p) { p.setRangeAutoLower(1, 10, 2); },
        [](cPSquare& p) { p.setRangeAutoUpper(1, 10, 2); },
        [](cPSquare& p) { p.setNumFirstVals(10); },
    };
    // Each setter is tried before and after a first value, so the refusal cannot depend on whether
    // collecting has begun.
    for (auto& call : calls) {
        cPSquare fresh("p"), used("p");
        used.collect(1);
        for (cPSquare* p : {&fresh, &used})
            EXPECT_EQ(errorOf([&] { call(*p); }),
                      "(cPSquare)p: setRange..() and setNumFirstVals() makes no sense with cPSquare");
    }
}

TEST(PSquare, AtLeastOneCell)
{
    EXPECT_EQ(errorOf([] { cPSquare p("p", 0); }), "(cPSquare)p: cPSquare needs at least one cell, not 0");
    EXPECT_EQ(errorOf([] { cPSquare p("p", -4); }), "(cPSquare)p: cPSquare needs at least one cell, not -4");
    // One cell leaves just two markers, the minimum and the maximum: 3 and 1 fill them, 2 changes
    // neither, and 5 replaces the top.
    cPSquare one = collected(1, {3, 1, 2, 5});
    EXPECT_EQ(one.cells(), 1);
    EXPECT_EQ(basepointsOf(one), (std::vector<double>{1, 5}));
}

TEST(PSquare, ClearResultStartsAfresh)
{
    // Seven values take the five markers past the filling phase. After clearing, three values must
    // again be stored sorted as they come.
    cPSquare p = collected(4, {5, 1, 4, 2, 3, 9, 0});
    p.clearResult();
    EXPECT_TRUE(p.transformed());
    EXPECT_EQ(p.cells(), 0);
    for (double x : {3, 1, 2})
        p.collect(x);
    EXPECT_EQ(p.samples(), 3);
    EXPECT_EQ(basepointsOf(p), (std::vector<double>{1, 2, 3}));
}

TEST(PSquare, CopiesAreIndependent)
{
    cPSquare p = collected(3, {4, 2, 8, 6, 1});
    std::unique_ptr<cPSquare> d(static_cast<cPSquare*>(p.dup()));
    EXPECT_EQ(basepointsOf(*d), basepointsOf(p));
    // 100 becomes the top marker of the copy; with shared marker arrays the original would show it
    // too.
    d->collect(100);
    EXPECT_EQ(p.basepoint(3), 8);
    EXPECT_EQ(d->basepoint(3), 100);
}

TEST(PSquare, ContentsShowTheQuantiles)
{
    // The first cell's 2 includes the value at the lowest marker. The quantile table pairs each
    // marker's position with its height.
    cPSquare p = collected(2, {1, 2, 3});
    EXPECT_EQ(contentsOf(p), "  Number of values = 3\n  Mean value     = 2\n  Standard dev.  = 1\n"
                             "  Minimal value  = 1\n  Maximal value  = 3\n\n  Distribution density function:\n"
                             "   <     1.000000     2 :" +
                                 std::string(54, '-') + ">\n   <     2.000000     1 :" + std::string(28, '-') +
                                 "*\n   >=    3.000000     0 :*\n\n"
                                 "\n  The quantiles (#(sample: sample<=marker)):\n      #samples\t<=marker\n"
                                 "       1\t 1\n       2\t 2\n       3\t 3\n");
}

TEST(PSquareText, SavedTextAndRoundTrip)
{
    // The square sum is 1 + 4 + 9 = 14. Both arrays are saved with cells + 2 entries, because
    // markers count from 1 and entry 0 is a placeholder below the first one.
    cPSquare p = collected(2, {1, 2, 3});
    const std::string text = savedText([&](FILE* f) { p.saveToFile(f); });
    EXPECT_EQ(text, "\n#\n# (cPSquare) .p\n#\n3\t #= num_samples\n1 3\t #= min, max\n6\t #= sum\n14\t #= square sum\n"
                    "1\t #= transformed\n0\t #= range_mode\n0\t #= range_ext_factor\n0 0\t #= range\n"
                    "0 0\t #= cell_under, cell_over\n0\t #= num_firstvals\n0\t #= firstvals[] exists\n"
                    "2\t #= numcells\n3\t #= numobs\n#= n[]\n 0\n 1\n 2\n 3\n#= q[]\n -1e+50\n 1\n 2\n 3\n");

    std::mt19937 engine(5);
    std::normal_distribution<double> normal(0, 1);
    cPSquare big("p", 7);
    for (int i = 0; i < 3000; i++)
        big.collect(normal(engine));
    // The sources have 2 and 7 cells and the target 3, so loading has to replace its marker arrays
    // by both smaller and larger ones.
    for (cPSquare* src : {&p, &big}) {
        std::string saved = savedText([&](FILE* f) { src->saveToFile(f); });
        cPSquare loaded("p", 3); // the loaded number of cells replaces its own
        loadText(loaded, saved);
        EXPECT_EQ(savedText([&](FILE* f) { loaded.saveToFile(f); }), saved);
        EXPECT_EQ(loaded.cells(), src->cells());
        EXPECT_EQ(positionsOf(loaded), positionsOf(*src));
    }
}

TEST(PSquareText, BadFilesAreRefusedAndChangeNothing)
{
    cPSquare src = collected(2, {1, 2, 3});
    const std::string good = savedText([&](FILE* f) { src.saveToFile(f); });
    struct Row {
        const char* from;
        const char* to;
        const char* problem;
    };
    // Each row spoils one field of a good file. The fourth, for example, puts the last marker at
    // position 9 although numobs is 3.
    const Row rows[] = {
        {"2\t #= numcells", "0\t #= numcells", "cPSquare needs at least one cell"},
        {"1\t #= transformed", "0\t #= transformed", "cPSquare is always transformed"},
        {"3\t #= numobs", "-3\t #= numobs", "negative numobs"},
        {" 3\n#= q[]", " 9\n#= q[]", "marker position out of range"},
        {" 0\n 1\n", " -1\n 1\n", "marker position out of range"},
    };
    for (const Row& row : rows) {
        std::string text = replaced(good, row.from, row.to);
        // A pattern that matches nothing would leave the file good, and the row would test
        // nothing.
        ASSERT_NE(text, good) << row.from;
        cPSquare p = collected(3, {4, 5});
        std::string before = savedText([&](FILE* f) { p.saveToFile(f); });
        EXPECT_EQ(errorOf([&] { loadText(p, text); }),
                  std::string("(cPSquare)p: bad file format in loadFromFile(): ") + row.problem)
            << row.from;
        EXPECT_EQ(savedText([&](FILE* f) { p.saveToFile(f); }), before) << row.from;
    }
    cPSquare p("p");
    EXPECT_EQ(errorOf([&] { loadText(p, replaced(good, "2\t #= numcells", "3\t #= numcells")); }),
              "(cPSquare)p: bad file format in loadFromFile(): expected ` %g' and got end of file");
}

// Unpacking creates the object by class name, so the class must be in the static table first. The
// destructor takes it out again, so that later tests do not find it there.
class PSquarePacking : public ::testing::Test {
protected:
    PSquarePacking() { TestCommBuffer::registerClass<cPSquare>("cPSquare"); }
    ~PSquarePacking() override { TestCommBuffer::factories().erase("cPSquare"); }
};

TEST_F(PSquarePacking, RoundTripGoesOnCollectingTheSame)
{
    std::mt19937 engine(9);
    std::uniform_real_distribution<double> u(-3, 3);
    cPSquare p("p", 6);
    p.setGenK(2);
    for (int i = 0; i < 500; i++)
        p.collect(u(engine));
    TestCommBuffer buf;
    buf.packObject(&p);
    std::unique_ptr<cObject> obj(buf.unpackObject());
    buf.assertBufferEmpty();
    auto* q = dynamic_cast<cPSquare*>(obj.get());
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->name(), "p");
    // Both go on with the same values and are compared exactly. A position, height or count lost
    // on the way would steer the later marker updates differently.
    for (int i = 0; i < 500; i++) {
        double x = u(engine);
        p.collect(x);
        q->collect(x);
    }
    EXPECT_EQ(basepointsOf(*q), basepointsOf(p));
    EXPECT_EQ(positionsOf(*q), positionsOf(p));
    EXPECT_EQ(q->sqrSum(), p.sqrSum());
}

TEST_F(PSquarePacking, BadDataIsRefused)
{
    struct Row {
        const char* what;
        int cells;
        bool nFlag, qFlag;
    };
    const Row rows[] = {
        {"no cells", 0, true, true},
        {"no positions", 2, false, true},
        {"no heights", 2, true, false},
    };
    for (const Row& row : rows) {
        cPSquare src("src", 2);
        TestCommBuffer buf;
        // The qualified call writes the base class part alone. The rest follows by hand in the
        // order it is read: cells, number of observations, then a flag before each array, with
        // nothing after a false flag.
        src.cDensityEstBase::netPack(&buf);
        buf.pack(row.cells);
        buf.pack(0L);
        const int n[] = {0, 1, 2, 3};
        const double q[] = {-1e50, -1e50, -1e50, -1e50};
        buf.pack(row.nFlag);
        if (row.nFlag)
            buf.pack(n, row.cells + 2);
        buf.pack(row.qFlag);
        if (row.qFlag)
            buf.pack(q, row.cells + 2);
        cPSquare target("t", 5);
        target.collect(1);
        EXPECT_EQ(errorOf([&] { target.netUnpack(&buf); }), "(cPSquare)t: netUnpack(): inconsistent data in buffer")
            << row.what;
        // The buffer begins with valid data, so the kept name and sample show that nothing is
        // taken over before the rest has been checked.
        EXPECT_STREQ(target.name(), "t");
        EXPECT_EQ(target.samples(), 1);
    }
}

TEST(PSquare, RegisteredByNameWithTenCells)
{
    std::unique_ptr<cPolymorphic> obj(createOne("cPSquare"));
    auto* p = dynamic_cast<cPSquare*>(obj.get());
    ASSERT_NE(p, nullptr);
    // Twenty values are more than the eleven markers need, so cells() has reached its final value.
    for (int i = 0; i < 20; i++)
        p->collect(i);
    EXPECT_EQ(p->cells(), 10);
}
