/*
 * Exercises range setup, buffering, plotting, file format and packing of the density estimator
 * base class through a small subclass, DensityProbe. While the range is still open, collected
 * values wait in firstvals; once the set number is reached, transform() fixes the range and
 * replays them into the cells, and later values go to collectTransformed() directly. Range setters
 * must therefore come before the first value. The error tests compare the exact message and then
 * check that the object kept its earlier state.
 */
#include "stats/cdensityestbase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "densitytesthelpers.h"
#include "testcommbuffer.h"
#include "testutil.h"

// A minimal estimator: ten equal cells over the range once transformed, filled from the buffered
// first values and then from collectTransformed(). It shows the base's fields to the tests.
class DensityProbe : public cDensityEstBase {
public:
    // Empty until transform() gives it ten entries. cell() indexes it without a check, so callers
    // stay below cells(), which is 0 until then.
    std::vector<double> counts;
    bool emptyCells = false;      // report every cell as empty
    bool refuseTransform = false; // a subclass that does not switch to the transformed state
    // Counts the transformations carried out, not the refused ones. A copy made by dup() goes on
    // with a count of its own, so transforming the copy leaves this one unchanged.
    int transforms = 0;

    explicit DensityProbe(const char* name = nullptr) : cDensityEstBase(name) {}
    cPolymorphic* dup() const override { return new DensityProbe(*this); }

    // setupRange() has to come first, because sorting a value into a cell needs both limits. For
    // the values 1, 3, 2 and the range 0 to 4 the cells are 0.4 wide, and the values land in cells
    // 2, 7 and 5.
    void transform() override
    {
        if (refuseTransform)
            return;
        transforms++;
        setupRange();
        counts.assign(10, 0);
        // Goes by the number of values collected, not by the size of firstvals: the buffer may
        // have unused slots holding 0, which would be counted as values.
        for (long i = 0; i < firstValueCount(); i++)
            collectTransformed(firstvals[i]);
        transfd = true;
    }
    // The range includes its lower limit but not its upper one: in 0 to 10, 3.2 goes to cell 3 and
    // 10 counts as overflow, as it would give index 10. In a range of zero width no value gets as
    // far as the division, since it is either below the lower limit or not below the upper.
    void collectTransformed(double x) override
    {
        if (x < rangemin)
            cell_under++;
        else if (x >= rangemax)
            cell_over++;
        else
            counts[(int)((x - rangemin) / (rangemax - rangemin) * 10)]++;
    }
    int cells() const override { return transfd ? 10 : 0; }
    // Cell k reaches from basepoint(k) to basepoint(k + 1), so k = 10 is valid too and gives the
    // upper limit.
    double basepoint(int k) const override { return rangemin + (rangemax - rangemin) * k / 10; }
    double cell(int k) const override { return emptyCells ? 0 : counts[k]; }
    // Constant answers that overrides need; the densities tested here come from cellPDF() of the
    // base.
    double pdf(double) const override { return 0; }
    double cdf(double) const override { return 0; }

    double lower() const { return rangemin; }
    double upper() const { return rangemax; }
    int mode() const { return range_mode; }
    long numFirstVals() const { return num_firstvals; }
    double extFactor() const { return range_ext_factor; }
    size_t bufferSize() const { return firstvals.size(); }
    // Makes plotline() of the base callable from the tests without an estimator object.
    static void plot(std::ostream& os, const char* pref, double x, double count, double scale)
    {
        plotline(os, pref, x, count, scale);
    }
};

TEST(DensityEstBase, RangeIsSetUpFromTheFirstValues)
{
    struct Row {
        const char* what;
        std::function<void(DensityProbe&)> setup;
        std::vector<double> values;
        double lower, upper;
    };
    // An automatic range is the centre plus and minus half the spread times the factor: 1, 3, 2
    // with factor 2 gives 2 - 2 to 2 + 2. With one limit fixed, only the distance to it is
    // stretched: 10 - (10 - 4) * 2 = -2, and 0 + 5 * 1.5 = 7.5. When no value lies on the open
    // side of the fixed limit, the range is one unit wide.
    const Row rows[] = {
        {"equal values: spread 0 gives width 1", [](DensityProbe& p) { p.setRangeAuto(3, 2); }, {5, 5, 5}, 4.5, 5.5},
        {"spread doubled around the centre", [](DensityProbe& p) { p.setRangeAuto(3, 2); }, {1, 3, 2}, 0, 4},
        {"lower limit below a fixed upper", [](DensityProbe& p) { p.setRangeAutoLower(10, 2, 2); }, {4, 6}, -2, 10},
        {"all values above the fixed upper", [](DensityProbe& p) { p.setRangeAutoLower(10, 2, 2); }, {12, 13}, 9, 10},
        {"smallest value at the fixed upper", [](DensityProbe& p) { p.setRangeAutoLower(10, 2, 2); }, {10, 13}, 9, 10},
        {"upper limit above a fixed lower", [](DensityProbe& p) { p.setRangeAutoUpper(0, 2, 1.5); }, {5, 3}, 0, 7.5},
        {"all values below the fixed lower", [](DensityProbe& p) { p.setRangeAutoUpper(0, 2, 1.5); }, {-1, -2}, 0, 1},
        {"largest value at the fixed lower", [](DensityProbe& p) { p.setRangeAutoUpper(0, 2, 1.5); }, {0, -2}, 0, 1},
        {"number of first values changed, mode kept",
         [](DensityProbe& p) {
             p.setRangeAuto(50, 3);
             // Replaces only the 50. The factor 3 stays, so the values 0 and 1 give 0.5 - 1.5 = -1
             // to 0.5 + 1.5 = 2.
             p.setNumFirstVals(2);
         },
         {0, 1},
         -1,
         2},
    };
    for (const Row& row : rows) {
        DensityProbe p("p");
        row.setup(p);
        // A row has as many values as its estimator buffers, so the transformation must come with
        // the last value and not before.
        for (size_t i = 0; i < row.values.size(); i++) {
            EXPECT_FALSE(p.transformed()) << row.what << " before value " << i;
            p.collect(row.values[i]);
        }
        EXPECT_TRUE(p.transformed()) << row.what;
        EXPECT_EQ(p.transforms, 1) << row.what;
        EXPECT_EQ(p.bufferSize(), 0u) << row.what << ": the buffer is freed after the transformation";
        EXPECT_DOUBLE_EQ(p.lower(), row.lower) << row.what;
        EXPECT_DOUBLE_EQ(p.upper(), row.upper) << row.what;
        // No value may be lost on the way from the buffer to the cells. With 12 and 13 in the
        // range 9 to 10, for example, the cells are empty and the overflow holds both.
        double inCells = 0;
        for (int k = 0; k < p.cells(); k++)
            inCells += p.cell(k);
        EXPECT_EQ(inCells + p.underflowCell() + p.overflowCell(), (double)row.values.size()) << row.what;
    }
}

TEST(DensityEstBase, DefaultsAndFixedRange)
{
    DensityProbe dflt;
    // One value short of the default 100, so these are still buffered; the next one completes the
    // set.
    for (int i = 0; i < 99; i++)
        dflt.collect(i);
    EXPECT_EQ(dflt.mode(), cDensityEstBase::RANGE_AUTO);
    EXPECT_EQ(dflt.numFirstVals(), 100);
    EXPECT_EQ(dflt.extFactor(), 2.0);
    EXPECT_FALSE(dflt.transformed());
    dflt.collect(99);
    EXPECT_TRUE(dflt.transformed());
    // The values 0 to 99 have centre 49.5 and spread 99; factor 2 makes the range 198 wide, 99 to
    // either side.
    EXPECT_DOUBLE_EQ(dflt.lower(), 49.5 - 99);
    EXPECT_DOUBLE_EQ(dflt.upper(), 49.5 + 99);

    // A fixed range has no buffer: the first value already goes into the cells.
    DensityProbe fixed;
    fixed.setRange(0, 10);
    fixed.collect(3);
    EXPECT_TRUE(fixed.transformed());
    EXPECT_EQ(fixed.cell(3), 1);
    fixed.collect(-1);
    // Equal to the upper limit, so it belongs to the overflow.
    fixed.collect(10);
    EXPECT_EQ(fixed.underflowCell(), 1u);
    EXPECT_EQ(fixed.overflowCell(), 1u);

    // clearResult() forgets the range: collecting starts again with 100 automatic first values.
    fixed.clearResult();
    EXPECT_FALSE(fixed.transformed());
    EXPECT_EQ(fixed.samples(), 0);
    EXPECT_EQ(fixed.underflowCell(), 0u);
    // With the fixed range still in force this value would have transformed the estimator at once.
    fixed.collect(1);
    EXPECT_FALSE(fixed.transformed());
    EXPECT_EQ(fixed.mode(), cDensityEstBase::RANGE_AUTO);
    EXPECT_EQ(fixed.numFirstVals(), 100);
}

TEST(DensityEstBase, SettersOnlyBeforeCollectingAndWithRoomForValues)
{
    struct Row {
        const char* what;
        std::function<void(DensityProbe&)> prepare;
        std::function<void(DensityProbe&)> call;
        const char* error;
    };
    auto collected = [](DensityProbe& p) { p.collect(1); };
    // Transforms without any value, so the setter has to refuse because of the state, not because
    // of the sample count.
    auto transformedEmpty = [](DensityProbe& p) { p.transform(); };
    auto nothing = [](DensityProbe&) {};
    const Row rows[] = {
        {"setRange after a value", collected, [](DensityProbe& p) { p.setRange(0, 1); },
         "(DensityProbe)p: setRange() can only be called before collecting any values"},
        {"setRangeAuto after transform", transformedEmpty, [](DensityProbe& p) { p.setRangeAuto(10, 2); },
         "(DensityProbe)p: setRange...() can only be called before collecting any values"},
        {"setRangeAutoLower after a value", collected, [](DensityProbe& p) { p.setRangeAutoLower(1, 10, 2); },
         "(DensityProbe)p: setRange...() can only be called before collecting any values"},
        {"setRangeAutoUpper after a value", collected, [](DensityProbe& p) { p.setRangeAutoUpper(1, 10, 2); },
         "(DensityProbe)p: setRange...() can only be called before collecting any values"},
        {"setNumFirstVals after a value", collected, [](DensityProbe& p) { p.setNumFirstVals(5); },
         "(DensityProbe)p: setNumFirstVals() can only be called before collecting any values"},
        {"no first values", nothing, [](DensityProbe& p) { p.setNumFirstVals(0); },
         "(DensityProbe)p: setNumFirstVals(): the number of first values must be positive, not 0"},
        {"negative number of first values", nothing, [](DensityProbe& p) { p.setRangeAuto(-3, 2); },
         "(DensityProbe)p: setRange...(): the number of first values must be positive, not -3"},
        {"no first values for a lower limit", nothing, [](DensityProbe& p) { p.setRangeAutoLower(1, 0, 2); },
         "(DensityProbe)p: setRange...(): the number of first values must be positive, not 0"},
        {"no first values for an upper limit", nothing, [](DensityProbe& p) { p.setRangeAutoUpper(1, 0, 2); },
         "(DensityProbe)p: setRange...(): the number of first values must be positive, not 0"},
    };
    for (const Row& row : rows) {
        DensityProbe p("p");
        row.prepare(p);
        // Taken after prepare(), to show that the refused call changed neither the mode nor the
        // number of first values.
        int mode = p.mode();
        long n = p.numFirstVals();
        EXPECT_EQ(errorOf([&] { row.call(p); }), row.error) << row.what;
        EXPECT_EQ(p.mode(), mode) << row.what;
        EXPECT_EQ(p.numFirstVals(), n) << row.what;
    }
    // A refused size leaves an estimator that still collects.
    DensityProbe p("p");
    // Only the state left behind matters here, so the message is dropped. The default of 100 first
    // values must still hold, which the loop below fills exactly.
    errorOf([&] { p.setNumFirstVals(0); });
    for (int i = 0; i < 100; i++)
        p.collect(i);
    EXPECT_TRUE(p.transformed());
}

TEST(DensityEstBase, StoreIntoTheBufferIsBoundsChecked)
{
    DensityProbe p("p");
    // The second value fills the buffer, which is freed although the state never becomes
    // transformed. The third value is then headed for a buffer of 0 slots and must be refused
    // before it is stored.
    p.refuseTransform = true;
    p.setRangeAuto(2, 2);
    p.collect(1);
    p.collect(2);
    EXPECT_EQ(errorOf([&] { p.collect(3); }),
              "(DensityProbe)p: collect(): no room for value 3 in the first-values buffer of 0 values");
    // The refused value must not reach the statistics either: 3 would have raised both the count
    // and the maximum.
    EXPECT_EQ(p.samples(), 2);
    EXPECT_EQ(p.max(), 2);
}

TEST(DensityEstBase, CellPDF)
{
    DensityProbe p;
    EXPECT_EQ(p.cellPDF(0), 0) << "no value collected";
    p.setRange(0, 10);
    for (double x : {0.5, 0.7, 3.2, 9.9})
        p.collect(x);
    // Count divided by cell width and by the number of values: 0.5 and 0.7 share cell 0, giving 2
    // / 1 / 4 = 0.5, and 3.2 alone gives 0.25 in cell 3.
    EXPECT_DOUBLE_EQ(p.cellPDF(0), 2 / 1.0 / 4);
    EXPECT_DOUBLE_EQ(p.cellPDF(3), 1 / 1.0 / 4);
    EXPECT_EQ(p.cellPDF(5), 0);

    DensityProbe flat;
    // The density would divide by a width of 0; the answer must be 0, not infinity or NaN.
    flat.setRange(2, 2); // zero-width cells
    flat.collect(2);
    EXPECT_EQ(flat.cellPDF(0), 0);
}

TEST(DensityEstBase, PlotLines)
{
    struct Row {
        double count, scale;
        const char* line;
    };
    // The bar is count times scale: 3 * 2 gives 6 dashes and a star, and 1 * 0.4 gives none. 54 is
    // the longest bar: 5.4 * 10 just fits and still ends in a star, while 6 * 10 = 60 is cut there
    // and ends in ">".
    const Row rows[] = {
        {3, 2, "   <     1.500000     3 :------*\n"},
        {0, 2, "   <     1.500000     0 :*\n"},
        {6, 10, "   <     1.500000     6 :------------------------------------------------------>\n"},
        {5.4, 10, "   <     1.500000   5.4 :------------------------------------------------------*\n"},
        {1, 0.4, "   <     1.500000     1 :*\n"},
    };
    for (const Row& row : rows) {
        std::ostringstream os;
        DensityProbe::plot(os, "< ", 1.5, row.count, row.scale);
        EXPECT_EQ(os.str(), row.line) << row.count << " x " << row.scale;
    }
}

TEST(DensityEstBase, ContentsWithThePlot)
{
    DensityProbe p("p");
    p.setRange(0, 10);
    for (double x : {0.5, 0.7, 3.2})
        p.collect(x);
    // The mean is 4.4 / 3. The deviation divides by one less than the count: (10.98 - 4.4 * 4.4 /
    // 3) / 2 = 2.26333, whose root is 1.50444.
    const std::string head = "  Number of values = 3\n  Mean value     = 1.46667\n  Standard dev.  = 1.50444\n"
                             "  Minimal value  = 0.5\n  Maximal value  = 3.2\n\n  Distribution density function:\n";
    // Scale 55 / 2: the fullest cell is cut at 54 dashes, the cell with 1 gets 28.
    std::string bars = "   <     0.000000     2 :" + std::string(54, '-') + ">\n";
    // Cells are one unit wide from 0, so the number of a cell is also its lower limit. Of these
    // nine only cell 3 holds a value.
    for (int k = 1; k < 10; k++) {
        char line[100];
        snprintf(line, sizeof line, "   <     %d.000000     %d :%s*\n", k, k == 3 ? 1 : 0,
                 k == 3 ? std::string(28, '-').c_str() : "");
        bars += line;
    }
    EXPECT_EQ(contentsOf(p), head + bars + "   >=   10.000000     0 :*\n\n");

    // With every cell empty there is nothing to scale by: bars of length zero, no division.
    p.emptyCells = true;
    std::string text = contentsOf(p);
    EXPECT_NE(text.find("   <     0.000000     0 :*\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('-', head.size()), std::string::npos) << text;

    // Before the transformation a transformed copy is shown; the estimator itself stays as it was.
    DensityProbe buffering("b");
    buffering.setRangeAuto(10, 2);
    buffering.collect(1);
    buffering.collect(3);
    text = contentsOf(buffering);
    EXPECT_NE(text.find("Distribution density function"), std::string::npos) << text;
    // Printing must not end the buffering, or the range would be fixed by 2 values instead of the
    // 10 asked for.
    EXPECT_FALSE(buffering.transformed());
    EXPECT_EQ(buffering.transforms, 0);
}

TEST(DensityEstBaseText, SavedTextAndRoundTrip)
{
    DensityProbe p("p");
    p.setRangeAutoLower(8, 4, 1.5);
    p.collect(2.5);
    p.collect(-1);
    const std::string text = savedText([&](FILE* f) { p.saveToFile(f); });
    // Sum and square sum are 2.5 - 1 = 1.5 and 6.25 + 1 = 7.25. The lower limit is still 0, as it
    // is worked out only at the transformation. The whole buffer is written: two values and two
    // unused slots.
    EXPECT_EQ(text, "\n#\n# (DensityProbe) .p\n#\n2\t #= num_samples\n-1 2.5\t #= min, max\n1.5\t #= sum\n"
                    "7.25\t #= square sum\n0\t #= transformed\n3\t #= range_mode\n1.5\t #= range_ext_factor\n"
                    "0 8\t #= range\n0 0\t #= cell_under, cell_over\n4\t #= num_firstvals\n"
                    "1\t #= firstvals[] exists\n 2.5\n -1\n 0\n 0\n");

    DensityProbe loaded("p");
    loadText(loaded, text);
    // Saving the loaded object again compares all the saved fields at once, including those
    // without an accessor.
    EXPECT_EQ(savedText([&](FILE* f) { loaded.saveToFile(f); }), text);
    // The loaded one goes on where the saved one was.
    for (DensityProbe* e : {&p, &loaded}) {
        // The buffer holds 4, so these two values complete it in both objects. The lower limit
        // becomes 8 - (8 + 1) * 1.5 = -5.5, which needs the minimum, factor and mode to have been
        // loaded correctly.
        e->collect(4);
        e->collect(6);
        EXPECT_TRUE(e->transformed());
    }
    EXPECT_EQ(loaded.lower(), p.lower());
    EXPECT_EQ(loaded.counts, p.counts);
}

TEST(DensityEstBaseText, BadFilesAreRefusedAndChangeNothing)
{
    DensityProbe src("p");
    src.setRangeAuto(4, 2);
    src.collect(1);
    const std::string good = savedText([&](FILE* f) { src.saveToFile(f); });
    struct Row {
        const char* from;
        const char* to;
        const char* error;
    };
    // Each row spoils a single field of a good file with one value in four slots. Four values in
    // four slots are refused too, because a full buffer would already have been transformed.
    const Row rows[] = {
        {"2\t #= range_mode", "7\t #= range_mode", "unknown range_mode"},
        {"4\t #= num_firstvals", "0\t #= num_firstvals", "first values without num_firstvals"},
        {"4\t #= num_firstvals", "-4\t #= num_firstvals", "first values without num_firstvals"},
        {"1\t #= num_samples", "4\t #= num_samples", "more values than the first-values buffer holds"},
        {"1\t #= num_samples", "-1\t #= num_samples", "negative num_samples"},
    };
    for (const Row& row : rows) {
        std::string text = replaced(good, row.from, row.to);
        // If the text to replace were not found, the row would load a good file and test nothing.
        ASSERT_NE(text, good) << row.from;
        DensityProbe p("p");
        // Gives the target a state unlike the file's, 100 first values against 4, so that a
        // partial load would show.
        p.collect(5);
        EXPECT_EQ(errorOf([&] { loadText(p, text); }),
                  std::string("(DensityProbe)p: bad file format in loadFromFile(): ") + row.error)
            << row.from;
        EXPECT_EQ(p.samples(), 1);
        EXPECT_EQ(p.numFirstVals(), 100);
    }
    // A buffer cut short fails at the end of the file.
    DensityProbe p("p");
    // Drops the last of the four slots, so the reader still wants a number when the text ends.
    EXPECT_EQ(errorOf([&] { loadText(p, good.substr(0, good.rfind(" 0\n"))); }),
              "(DensityProbe)p: bad file format in loadFromFile(): expected ` %g' and got end of file");
}

TEST(DensityEstBasePacking, RoundTripAndBadData)
{
    DensityProbe p("p");
    p.setRangeAutoUpper(-1, 3, 2.5);
    p.setGenK(3);
    p.collect(4);
    TestCommBuffer buf;
    p.netPack(&buf);
    DensityProbe u;
    u.netUnpack(&buf);
    // Unpacking must take exactly what was packed; anything left over would be read as the start
    // of the next object.
    buf.assertBufferEmpty();
    EXPECT_STREQ(u.name(), "p");
    // The saved texts stand in for a comparison field by field.
    EXPECT_EQ(savedText([&](FILE* f) { u.saveToFile(f); }), savedText([&](FILE* f) { p.saveToFile(f); }));

    // A buffer claiming more first values than the count allows, or a buffer without room.
    auto packed = [](long num_firstvals, bool withBuffer, long count, long valuesPacked) {
        // Packs by hand in the order netUnpack() reads, so a change to the packed layout has to be
        // repeated here. The number of slots claimed and the number of values supplied are
        // separate arguments, which lets a row claim more than it delivers.
        auto buf = std::make_unique<TestCommBuffer>();
        buf->pack("x");
        buf->pack(0);
        buf->pack(false);
        buf->pack(false);
        buf->pack(count);
        for (int i = 0; i < 4; i++)
            buf->pack(1.0);
        buf->pack(0.0);
        buf->pack(1.0);
        buf->pack(num_firstvals);
        buf->pack(0UL);
        buf->pack(0UL);
        buf->pack(2.0);
        buf->pack((int)cDensityEstBase::RANGE_AUTO);
        buf->pack(false);
        buf->pack(withBuffer);
        for (long i = 0; i < valuesPacked; i++)
            buf->pack(1.0);
        return buf;
    };
    DensityProbe ok;
    // Two values in three slots is consistent and must be accepted. This also shows that the
    // layout above is right, so the refusals below come from the spoilt numbers.
    ok.netUnpack(packed(3, true, 2, 3).get());
    EXPECT_EQ(ok.bufferSize(), 3u);
    struct Row {
        const char* what;
        std::unique_ptr<TestCommBuffer> buf;
        const char* error;
    };
    Row rows[] = {
        {"count fills the buffer", packed(3, true, 3, 3), "(DensityProbe)t: netUnpack(): inconsistent data in buffer"},
        {"buffer of no values", packed(0, true, 0, 0), "(DensityProbe)t: netUnpack(): inconsistent data in buffer"},
        {"negative size", packed(-5, true, 0, 0), "(DensityProbe)t: netUnpack(): inconsistent data in buffer"},
        // A size far beyond the data runs out of buffer instead of allocating it all.
        {"forged size", packed(2000000000L, true, 0, 1), "TestCommBuffer: read past end of buffer"},
    };
    for (Row& row : rows) {
        DensityProbe target("t");
        // Name, count and buffer size must all outlast the failure. With the forged size it comes
        // in the middle of reading the values, so nothing may be stored in the object before the
        // reading has succeeded.
        target.collect(7);
        EXPECT_EQ(errorOf([&] { target.netUnpack(row.buf.get()); }), row.error) << row.what;
        EXPECT_STREQ(target.name(), "t");
        EXPECT_EQ(target.samples(), 1);
        EXPECT_EQ(target.numFirstVals(), 100);
    }
}
