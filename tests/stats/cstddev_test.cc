/*
 * Checks the plain and the weighted running statistics against independently computed moments, and
 * follows their state through clearing, copying, text files and packed buffers. Values go in
 * through collect() or collect2() and come out through the getters, random(), recorded scalars and
 * attached detectors. Draws need scripted generators installed in the application object first,
 * and unpacking needs the classes in a static factory table. Refused input has to leave the
 * statistic as it was.
 */
#include "stats/cstddev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "rngtesthelpers.h"
#include "stats/cdetect.h"
#include "testapp.h"
#include "testcommbuffer.h"
#include "testutil.h"

namespace {

// Mean and sample variance by the two-pass method, independent of the running sums.
struct Reference {
    double mean = 0, variance = 0, min = 0, max = 0, sum = 0;
};
Reference reference(const std::vector<double>& xs)
{
    Reference r;
    if (xs.empty())
        return r;
    r.min = r.max = xs[0];
    for (double x : xs) {
        r.sum += x;
        r.min = std::min(r.min, x);
        r.max = std::max(r.max, x);
    }
    r.mean = r.sum / xs.size();
    // The divisor is n - 1, so a single value keeps variance 0. For 2 4 4 4 5 5 7 9 the mean is 5,
    // the squared deviations add up to 32 and the variance is 32 / 7 = 4.57.
    if (xs.size() > 1) {
        double dev = 0;
        for (double x : xs)
            dev += (x - r.mean) * (x - r.mean);
        r.variance = dev / (xs.size() - 1);
    }
    return r;
}

// The whole content of a temporary file written by save.
template <typename F> std::string savedText(F save)
{
    FILE* f = tmpfile();
    save(f);
    std::string text;
    // C requires repositioning between writing to a stream and reading from it.
    rewind(f);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = fgetc(f)) != EOF;)
        text += (char)c;
    fclose(f);
    return text;
}

// A temporary file holding text, positioned at its start; closed by the caller.
FILE* fileWith(const std::string& text)
{
    // tmpfile() opens in binary mode, so a carriage return in the text reaches the loader
    // unchanged.
    FILE* f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    return f;
}

} // namespace

TEST(StdDev, MomentsOfKnownSamples)
{
    struct Row {
        const char* what;
        std::vector<double> xs;
    };
    // The single negative value and the descending row catch extremes that start from 0 instead of
    // from the first value: the maximum must be -4.25 and the minimum 5.
    const Row rows[] = {
        {"empty", {}},
        {"one value", {-4.25}},
        {"1 2 3", {1, 2, 3}},
        {"textbook", {2, 4, 4, 4, 5, 5, 7, 9}},
        {"mixed signs, max first", {7.5, -1.5, 0.25, 2.5, -3, 7.5}},
        {"descending", {9, 8, 7, 6, 5}},
    };
    for (const Row& row : rows) {
        cStdDev s("s");
        for (double x : row.xs)
            s.collect(x);
        Reference r = reference(row.xs);
        EXPECT_EQ(s.samples(), (long)row.xs.size()) << row.what;
        EXPECT_DOUBLE_EQ(s.weights(), (double)row.xs.size()) << row.what;
        EXPECT_DOUBLE_EQ(s.sum(), r.sum) << row.what;
        EXPECT_DOUBLE_EQ(s.mean(), r.mean) << row.what;
        // Running sums and the two-pass method round differently, hence the tolerance. The
        // extremes are copies of collected values and must match exactly.
        EXPECT_NEAR(s.variance(), r.variance, 1e-12) << row.what;
        EXPECT_NEAR(s.stddev(), std::sqrt(r.variance), 1e-12) << row.what;
        EXPECT_EQ(s.min(), r.min) << row.what;
        EXPECT_EQ(s.max(), r.max) << row.what;
    }

    // From the sums the variance is (14 - 6 * 6 / 3) / (3 - 1) = 1. These small integers are exact
    // in a double, so no tolerance is needed.
    cStdDev s;
    for (double x : {1, 2, 3})
        s += x;
    EXPECT_EQ(s.mean(), 2);
    EXPECT_EQ(s.variance(), 1);
    EXPECT_EQ(s.stddev(), 1);
    EXPECT_EQ(s.sqrSum(), 14);
}

TEST(StdDev, RoundingNeverGivesANegativeVariance)
{
    cStdDev s;
    for (int i = 0; i < 3; i++)
        s.collect(0.1); // the sums give a variance of about -1.7e-18
    // The square root of a negative variance would be NaN, so the rounding error has to be cut off
    // at 0.
    EXPECT_EQ(s.variance(), 0);
    EXPECT_EQ(s.stddev(), 0);
}

TEST(StdDev, InfoAndContents)
{
    struct Row {
        std::vector<double> xs;
        const char* info;
        const char* contents;
    };
    // An empty statistic prints its count alone and a single value is printed as itself, while
    // info() keeps the same layout in the three rows.
    const Row rows[] = {
        {{}, "n=0 mean=0 stddev=0 min=0 max=0", "  Number of values = 0\n"},
        {{2.5}, "n=1 mean=2.5 stddev=0 min=2.5 max=2.5", "  Number of values = 1\n  Value          = 2.5\n"},
        {{1, 2, 3},
         "n=3 mean=2 stddev=1 min=1 max=3",
         "  Number of values = 3\n  Mean value     = 2\n  Standard dev.  = 1\n  Minimal value  = 1\n"
         "  Maximal value  = 3\n"},
    };
    for (const Row& row : rows) {
        cStdDev s("s");
        for (double x : row.xs)
            s.collect(x);
        EXPECT_EQ(s.info(), row.info);
        std::ostringstream os;
        s.writeContents(os);
        EXPECT_EQ(os.str(), row.contents);
    }
}

// Deriving gives access to the counter, which starts at LONG_MAX so that one more value overflows
// it. The class name appears in the expected warning.
class NearlyFullStdDev : public cStdDev {
public:
    NearlyFullStdDev() : cStdDev("full") { num_samples = LONG_MAX; }
};

TEST(StdDev, CountOverflowIsReportedAndCollectingGoesOn)
{
    NearlyFullStdDev s;
    TestAppGuard guard;
    s.collect(1);
    EXPECT_EQ(guard.app->output, "\a\nWARNING: (NearlyFullStdDev).full: observation count overflow!\n\n");
    // Just the sign is checked, which leaves open what the counter holds after the overflow. The
    // sum shows that the value was still added.
    EXPECT_LE(s.samples(), 0);
    EXPECT_EQ(s.sum(), 1);
}

TEST(WeightedStdDev, CollectsProductsAndSumsTheWeights)
{
    cWeightedStdDev w("w");
    // A value is multiplied by its weight first: 2 * 3 = 6 and 4 * 1 = 4. The sum is 10, the
    // square sum 36 + 16 = 52 and the mean 10 / (3 + 1) = 2.5. The extremes are those of the
    // products.
    w.collect2(2, 3);
    w.collect2(4, 1);
    EXPECT_EQ(w.samples(), 2);
    EXPECT_EQ(w.sum(), 10);
    EXPECT_EQ(w.sqrSum(), 52);
    EXPECT_EQ(w.weights(), 4);
    EXPECT_EQ(w.mean(), 2.5);
    EXPECT_EQ(w.min(), 4);
    EXPECT_EQ(w.max(), 6);

    const std::string notImplemented = "variance()/stddev() not implemented";
    EXPECT_EQ(errorOf([&] { w.variance(); }), notImplemented);
    EXPECT_EQ(errorOf([&] { w.stddev(); }), notImplemented);
    EXPECT_EQ(errorOf([&] { w.info(); }), notImplemented);
    EXPECT_EQ(errorOf([&] { w.random(); }), notImplemented);

    cWeightedStdDev empty;
    EXPECT_EQ(empty.mean(), 0);
    empty.collect(5); // weight 1
    EXPECT_EQ(empty.weights(), 1);
    EXPECT_EQ(empty.mean(), 5);
}

TEST(StdDev, Collect2NeedsAWeightedStatistic)
{
    cStdDev s;
    // The refusal must come before anything is counted, hence the zero samples afterwards.
    EXPECT_EQ(errorOf([&] { s.collect2(1, 2); }), "collect2() not implemented");
    EXPECT_EQ(s.samples(), 0);
}

TEST(StdDev, ClearResultKeepsGeneratorAndDetectors)
{
    cWeightedStdDev w("w");
    // The statistic takes ownership, so the test does not delete the detector. Clearing must keep
    // it attached while the sums, weights and extremes go back to 0.
    auto* td = new cTDExpandingWindows;
    w.addTransientDetection(td);
    w.setGenK(3);
    w.collect2(2, 3);
    w.clearResult();
    EXPECT_EQ(w.samples(), 0);
    EXPECT_EQ(w.min(), 0);
    EXPECT_EQ(w.max(), 0);
    EXPECT_EQ(w.sum(), 0);
    EXPECT_EQ(w.sqrSum(), 0);
    EXPECT_EQ(w.weights(), 0);
    EXPECT_EQ(w.transientDetectionObject(), td);

    // genk survives: a draw still goes to generator 3.
    TestAppGuard guard;
    // In the Box-Muller formula sqrt(-2 ln exp(-0.5)) * cos(0) is 1, so the draw is the mean plus
    // one standard deviation. The other generators have empty scripts.
    auto* rng3 = new ScriptedRNG({exp(-0.5), 0});
    guard.app->setRNGs({new ScriptedRNG, new ScriptedRNG, new ScriptedRNG, rng3});
    cStdDev s;
    s.setGenK(3);
    s.collect(1);
    s.collect(3);
    s.clearResult();
    // Had the first two values survived the clearing, four samples would give a variance of (20 -
    // 64 / 4) / 3 = 4 / 3 instead of 2.
    s.collect(1);
    s.collect(3);
    EXPECT_NEAR(s.random(), 2 + std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(rng3->script.empty());
}

TEST(StdDev, RandomFollowsTheCollectedValues)
{
    TestAppGuard guard;
    auto* rng1 = new ScriptedRNG({exp(-0.5), 0}); // normal(mean, sd) = mean + sd with these
    guard.app->setRNGs({new ScriptedRNG, rng1});
    cStdDev s;
    s.setGenK(1);
    EXPECT_EQ(s.random(), 0);
    s.collect(7);
    EXPECT_EQ(s.random(), 7);
    s.collect(9);
    // With no value the answer is 0 and with one it is that value, both without touching the
    // generator. The two values 7 and 9, with mean 8 and variance 2, need a normal draw, which
    // takes two numbers.
    EXPECT_EQ(rng1->numbersDrawn(), 0UL);
    EXPECT_NEAR(s.random(), 8 + std::sqrt(2.0), 1e-12);
    EXPECT_EQ(rng1->numbersDrawn(), 2UL);
}

// A network net with the simple module sink in context; scalars are logged.
class StatisticScalars : public ::testing::Test {
protected:
    struct ScalarApp : TestApp {
        std::vector<std::string> scalars;
        void recordScalar(cModule* module, const char* name, double value) override
        {
            std::ostringstream os;
            os << module->fullPath() << " " << name << "=" << value;
            scalars.push_back(os.str());
        }
    };
    // Members are destroyed in reverse order, so app is gone when cleanup runs its destructor. The
    // fixture's destructor body comes before both and clears ev.app, which would otherwise point
    // to a dead object.
    NetworkGuard cleanup;
    ScalarApp app;
    cModule* sink;

    StatisticScalars()
    {
        ev.app = &app;
        cModule* net = addModule<cCompoundModule>(nullptr, "net");
        sink = addModule<ScriptedModule>(net, "sink");
        // Recording is refused outside a simple module, so the tests start with sink in context.
        simulation.setContextModule(sink);
    }
    ~StatisticScalars() override { ev.app = nullptr; }
};

TEST_F(StatisticScalars, FiveScalarsUnderTheFullNameOrTheGivenOne)
{
    cStdDev s("stats");
    for (double x : {1, 2, 3})
        s.collect(x);
    s.recordScalar();
    s.recordScalar("delay");
    // A call logs five scalars in a fixed order, under the statistic's own name unless one is
    // given. The path in front is that of the context module.
    EXPECT_EQ(app.scalars,
              (std::vector<std::string>{"net.sink stats.samples=3", "net.sink stats.mean=2", "net.sink stats.stddev=1",
                                        "net.sink stats.min=1", "net.sink stats.max=3", "net.sink delay.samples=3",
                                        "net.sink delay.mean=2", "net.sink delay.stddev=1", "net.sink delay.min=1",
                                        "net.sink delay.max=3"}));
}

TEST_F(StatisticScalars, OnlyFromWithinASimpleModule)
{
    cStdDev s("stats");
    const std::string refused = "recordScalar() may only be invoked from within a simple module";
    // First a compound module is in context and then no module at all. The refusal must come
    // before the first scalar, or part of a set would stay recorded.
    simulation.setContextModule(sink->parentModule());
    EXPECT_EQ(errorOf([&] { s.recordScalar(); }), refused);
    simulation.setGlobalContext();
    EXPECT_EQ(errorOf([&] { s.recordScalar(); }), refused);
    EXPECT_TRUE(app.scalars.empty());
}

TEST(StdDevText, SavedTextIsExact)
{
    cStdDev s("delays");
    for (double x : {1.5, 2.0, 0.25})
        s.collect(x);
    // The sum is 1.5 + 2 + 0.25 = 3.75 and the square sum 2.25 + 4 + 0.0625 = 6.3125. The weighted
    // class appends its own line after the common ones.
    EXPECT_EQ(savedText([&](FILE* f) { s.saveToFile(f); }), "\n#\n# (cStdDev) .delays\n#\n3\t #= num_samples\n0.25 2\t "
                                                            "#= min, max\n3.75\t #= sum\n6.3125\t #= square sum\n");

    cWeightedStdDev w("w");
    w.collect2(2, 3);
    w.collect2(4, 1);
    EXPECT_EQ(savedText([&](FILE* f) { w.saveToFile(f); }),
              "\n#\n# (cWeightedStdDev) .w\n#\n2\t #= num_samples\n4 6\t #= min, max\n10\t #= sum\n52\t #= square sum\n"
              "4\t #= sum_weights\n");
}

TEST(StdDevText, SaveLoadSaveGivesTheSameText)
{
    const std::vector<double> values = {3.14159265, -2.5e-7, 123456789, 0.1};
    // Taking the base class lets one check serve both types, since saving and loading go to the
    // actual class. Texts are compared instead of doubles because the decimal form may drop
    // digits; saving the loaded object must still give the same characters.
    auto check = [&](cStdDev& original, cStdDev& loaded) {
        std::string first = savedText([&](FILE* f) { original.saveToFile(f); });
        FILE* f = fileWith(first);
        loaded.loadFromFile(f);
        fclose(f);
        EXPECT_EQ(savedText([&](FILE* f) { loaded.saveToFile(f); }), first);
        EXPECT_STREQ(loaded.name(), "s") << "loading keeps the object's own name";
        EXPECT_EQ(loaded.samples(), original.samples());
    };
    cStdDev s("s"), t("s");
    cWeightedStdDev w("s"), v("s");
    for (double x : values) {
        s.collect(x);
        w.collect2(x, 0.5);
    }
    check(s, t);
    check(w, v);
    // Four weights of 0.5 add up to 2, so the weights line was read as well.
    EXPECT_EQ(v.weights(), 2);
}

TEST(StdDevText, LongHeaderLoadsBackFromItsOwnSave)
{
    std::string longName(150, 'n');
    cStdDev s(longName.c_str()), loaded("loaded");
    s.collect(1);
    s.collect(4);
    std::string text = savedText([&](FILE* f) { s.saveToFile(f); });
    ASSERT_GT(text.find('\n', 4) - 4, 100u) << "the header line must be longer than 100 characters";
    FILE* f = fileWith(text);
    loaded.loadFromFile(f);
    fclose(f);
    EXPECT_EQ(loaded.samples(), 2);
    EXPECT_EQ(loaded.max(), 4);
    EXPECT_EQ(loaded.sqrSum(), 17);
}

TEST(StdDevText, MalformedFilesAreRefusedAndLeaveTheStatisticAlone)
{
    const std::string header = "\n#\n# (cStdDev) x\n#\n";
    struct Row {
        std::string text;
        const char* error;
    };
    // In order: a label without its comma, a file that stops after the sum, a header that is too
    // short, and a plain statistic's file loaded into a weighted one, which lacks the weights. The
    // carriage return in the second row is accepted, as the error names the line after it.
    const Row rows[] = {
        {header + "3\t #= num_samples\n1 2\t #= min max\n",
         "(cStdDev)s: bad file format in loadFromFile(): expected `%g %g\t #= min, max' and got `1 2\t #= min max'"},
        {header + "3\t #= num_samples\n1 2\t #= min, max\n6\t #= sum\r\n",
         "(cStdDev)s: bad file format in loadFromFile(): expected `%g\t #= square sum' and got end of file"},
        {"\n#\n", "(cStdDev)s: bad file format in loadFromFile(): expected `' and got end of file"},
        {header + "3\t #= num_samples\n1 2\t #= min, max\n6\t #= sum\n14\t #= square sum\n",
         "(cWeightedStdDev)s: bad file format in loadFromFile(): expected `%g\t #= sum_weights' and got end of file"},
    };
    for (const Row& row : rows) {
        bool weighted = std::string(row.error).find("Weighted") != std::string::npos;
        std::unique_ptr<cStdDev> s(weighted ? new cWeightedStdDev("s") : new cStdDev("s"));
        // One known sample makes a partial load visible: the second row supplies a count of 3 and
        // a minimum of 1 before it fails, yet samples() must stay 1.
        s->collect(42);
        FILE* f = fileWith(row.text);
        EXPECT_EQ(errorOf([&] { s->loadFromFile(f); }), row.error);
        fclose(f);
        EXPECT_EQ(s->samples(), 1);
        EXPECT_EQ(s->sum(), 42);
        EXPECT_EQ(s->min(), 42);
    }
}

TEST(StdDevText, LinesWithoutTheMarkerAreParsedUnchecked)
{
    cStdDev s("s");
    s.collect(5);
    // The count and the extremes come without a label and are still taken. The sum line has the
    // right label but no number, so the 5 collected before remains.
    FILE* f = fileWith("\n#\n# header\n#\n7\n1 9\nnot a number\t #= sum\n30\t #= square sum\n");
    s.loadFromFile(f);
    fclose(f);
    EXPECT_EQ(s.samples(), 7);
    EXPECT_EQ(s.min(), 1);
    EXPECT_EQ(s.max(), 9);
    EXPECT_EQ(s.sum(), 5) << "a number that does not parse leaves the field unchanged";
    EXPECT_EQ(s.sqrSum(), 30);
}

TEST(StatisticDetectors, EachKindOnceAndOwnedByTheStatistic)
{
    cStdDev s("s");
    auto* td = new cTDExpandingWindows("td");
    auto* ra = new cADByStddev("ra");
    s.addTransientDetection(td);
    s.addAccuracyDetection(ra);
    EXPECT_EQ(td->owner(), &s);
    EXPECT_EQ(ra->owner(), &s);
    EXPECT_EQ(td->hostObject(), &s);
    EXPECT_EQ(ra->hostObject(), &s);
    EXPECT_EQ(td->fullPath(), ".s.td");

    // These live on the stack, so a refused detector must not end up owned by the statistic, which
    // would later delete it.
    cTDExpandingWindows td2;
    cADByStddev ra2;
    EXPECT_EQ(errorOf([&] { s.addTransientDetection(&td2); }),
              "(cStdDev)s: addTransientDetection(): object already has a transient detection algorithm");
    EXPECT_EQ(errorOf([&] { s.addAccuracyDetection(&ra2); }),
              "(cStdDev)s: addAccuracyDetection(): object already has an accuracy detection algorithm");
    EXPECT_EQ(s.transientDetectionObject(), td);
    EXPECT_EQ(s.accuracyDetectionObject(), ra);
}

TEST(StatisticDetectors, EveryCollectedValueReachesBothDetectors)
{
    cWeightedStdDev w("w");
    auto* td = new cTDExpandingWindows;
    auto* ra = new cADByStddev(nullptr, 1e9, 1);
    ra->start();
    w.addTransientDetection(td);
    w.addAccuracyDetection(ra);
    // The flags must turn at exactly the 11th and the 7th value. A value skipped or passed on
    // twice would shift these points.
    for (int i = 1; i <= 11; i++) {
        w.collect2(1, 2); // the detectors see the product 2
        EXPECT_EQ(td->detected(), i >= 11) << i;
        EXPECT_EQ(ra->detected(), i >= 7) << i;
    }
}

TEST(StatisticCopies, CopiesOwnTheirOwnDetectors)
{
    cStdDev s("s");
    s.setGenK(2);
    s.addTransientDetection(new cTDExpandingWindows("td"));
    for (double x : {1, 5})
        s.collect(x);

    std::unique_ptr<cStdDev> d(static_cast<cStdDev*>(s.dup()));
    cStdDev assigned("other");
    // This detector must be gone after the assignment, because s has no accuracy detector to copy.
    assigned.addAccuracyDetection(new cADByStddev("old"));
    assigned = s;
    for (cStdDev* c : {d.get(), &assigned}) {
        EXPECT_EQ(c->samples(), 2);
        EXPECT_EQ(c->sqrSum(), 26);
        EXPECT_EQ(c->max(), 5);
        ASSERT_NE(c->transientDetectionObject(), nullptr);
        EXPECT_NE(c->transientDetectionObject(), s.transientDetectionObject());
        EXPECT_EQ(c->transientDetectionObject()->owner(), c);
        EXPECT_EQ(c->transientDetectionObject()->hostObject(), c);
        EXPECT_STREQ(c->transientDetectionObject()->name(), "td");
        EXPECT_EQ(c->accuracyDetectionObject(), nullptr);
    }
    EXPECT_STREQ(d->name(), "s");
    EXPECT_STREQ(assigned.name(), "other");

    cWeightedStdDev w("w");
    w.collect2(3, 2);
    cWeightedStdDev wc(w);
    EXPECT_EQ(wc.weights(), 2);
    EXPECT_EQ(wc.mean(), 3);
}

TEST(StatisticCopies, GenkIsCopied)
{
    TestAppGuard guard;
    auto* rng2 = new ScriptedRNG({exp(-0.5), 0});
    guard.app->setRNGs({new ScriptedRNG, new ScriptedRNG, rng2});
    // The values 0 and 2 have mean 1 and variance 2. A copy that fell back to another generator
    // would meet an empty script.
    cStdDev s;
    s.setGenK(2);
    s.collect(0);
    s.collect(2);
    cStdDev c(s);
    EXPECT_NEAR(c.random(), 1 + std::sqrt(2.0), 1e-12);
}

// The test buffer creates objects by class name; the names below are what the statistics and
// detectors pack themselves as.
class StatisticPacking : public ::testing::Test {
protected:
    // The factory table is static and outlives the test, so the destructor removes the same four
    // names.
    StatisticPacking()
    {
        TestCommBuffer::registerClass<cStdDev>("cStdDev");
        TestCommBuffer::registerClass<cWeightedStdDev>("cWeightedStdDev");
        TestCommBuffer::registerClass<cTDExpandingWindows>("cTDExpandingWindows");
        TestCommBuffer::registerClass<cADByStddev>("cADByStddev");
    }
    ~StatisticPacking() override
    {
        for (const char* name : {"cStdDev", "cWeightedStdDev", "cTDExpandingWindows", "cADByStddev"})
            TestCommBuffer::factories().erase(name);
    }
};

TEST_F(StatisticPacking, RoundTripKeepsValuesGeneratorAndDetectors)
{
    cWeightedStdDev w("w");
    w.setGenK(4);
    w.addTransientDetection(new cTDExpandingWindows("td"));
    w.addAccuracyDetection(new cADByStddev("ra"));
    w.collect2(2, 3);
    w.collect2(4, 1);

    TestCommBuffer buf;
    buf.packObject(&w);
    std::unique_ptr<cObject> obj(buf.unpackObject());
    buf.assertBufferEmpty();
    auto* u = dynamic_cast<cWeightedStdDev*>(obj.get());
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->name(), "w");
    EXPECT_EQ(u->samples(), 2);
    EXPECT_EQ(u->sum(), 10);
    EXPECT_EQ(u->sqrSum(), 52);
    EXPECT_EQ(u->weights(), 4);
    EXPECT_EQ(u->min(), 4);
    EXPECT_EQ(u->max(), 6);
    ASSERT_NE(u->transientDetectionObject(), nullptr);
    ASSERT_NE(u->accuracyDetectionObject(), nullptr);
    EXPECT_EQ(u->transientDetectionObject()->owner(), u);
    EXPECT_EQ(u->accuracyDetectionObject()->hostObject(), u);
    EXPECT_STREQ(u->accuracyDetectionObject()->name(), "ra");

    // genk travels too.
    cStdDev s("s");
    s.setGenK(1);
    s.collect(0);
    s.collect(2);
    TestCommBuffer buf2;
    // Here the content is packed on its own and read into an existing object. t starts with
    // default settings, so its generator number can come from the buffer alone.
    s.netPack(&buf2);
    cStdDev t;
    t.netUnpack(&buf2);
    TestAppGuard guard;
    auto* rng1 = new ScriptedRNG({exp(-0.5), 0});
    guard.app->setRNGs({new ScriptedRNG, rng1});
    EXPECT_NEAR(t.random(), 1 + std::sqrt(2.0), 1e-12);
    EXPECT_EQ(t.transientDetectionObject(), nullptr);
}

TEST_F(StatisticPacking, DetectorsOfTheWrongClassAreRefused)
{
    struct Row {
        const char* packedAs; // the class name under which a cStdDev is packed
        bool asTransient;
        const char* error;
    };
    const Row rows[] = {
        {"cTDExpandingWindows", false,
         "(cStdDev)target: netUnpack(): accuracy detection object in buffer is of type cTDExpandingWindows, not "
         "cAccuracyDetection"},
        {"cStdDev", true,
         "(cStdDev)target: netUnpack(): transient detection object in buffer is of type cStdDev, not "
         "cTransientDetection"},
    };
    for (const Row& row : rows) {
        // Pack by hand: the statistic part with one detector slot filled by the given object.
        TestCommBuffer buf;
        // The order is that of the packed statistic: name, generator number, a flag and an object
        // for the transient slot, the same for the accuracy slot, then the count and four doubles.
        // An object follows a true flag and nothing follows a false one.
        buf.pack("source");
        buf.pack(0);
        std::unique_ptr<cObject> wrong(TestCommBuffer::factories()[row.packedAs]());
        buf.pack(row.asTransient);
        if (row.asTransient)
            buf.packObject(wrong.get());
        buf.pack(!row.asTransient);
        if (!row.asTransient)
            buf.packObject(wrong.get());
        // The numbers are complete, so the class of the detector is what remains to be refused.
        buf.pack(1L);
        for (int i = 0; i < 4; i++)
            buf.pack(3.0);

        cStdDev target("target");
        target.collect(7);
        EXPECT_EQ(errorOf([&] { target.netUnpack(&buf); }), row.error);
        EXPECT_STREQ(target.name(), "target");
        EXPECT_EQ(target.sum(), 7);
        EXPECT_EQ(target.transientDetectionObject(), nullptr);
        EXPECT_EQ(target.accuracyDetectionObject(), nullptr);
    }
}

TEST_F(StatisticPacking, ShortBufferLeavesTheStatisticAlone)
{
    cStdDev target("target");
    target.collect(9);
    TestCommBuffer cut;
    cut.pack("source");
    cut.pack(0);
    cut.pack(false);
    cut.pack(false);
    cut.pack(1L); // the moments end here
    // The name comes first in the buffer and could be read, so its staying unchanged shows that
    // fields are stored after the last read has succeeded.
    EXPECT_EQ(errorOf([&] { target.netUnpack(&cut); }), "TestCommBuffer: read past end of buffer");
    EXPECT_STREQ(target.name(), "target");
    EXPECT_EQ(target.sum(), 9);
}

TEST(StatisticRegistration, ClassesAreCreatableByName)
{
    for (const char* name : {"cStdDev", "cWeightedStdDev"}) {
        std::unique_ptr<cPolymorphic> obj(createOne(name));
        auto* s = dynamic_cast<cStdDev*>(obj.get());
        ASSERT_NE(s, nullptr) << name;
        EXPECT_STREQ(s->className(), name);
        // An object created without a name must give an empty string; a null pointer would fail
        // this comparison.
        EXPECT_STREQ(s->name(), "");
        EXPECT_EQ(s->samples(), 0);
    }
}
