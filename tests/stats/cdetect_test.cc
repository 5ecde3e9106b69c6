#include "stats/cdetect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "testutil.h"

namespace {

// Counts post-detection calls and remembers the detector that made them.
struct Calls {
    int count = 0;
    void* from = nullptr;
};
void countTD(cTransientDetection* d, void* data)
{
    static_cast<Calls*>(data)->count++;
    static_cast<Calls*>(data)->from = d;
}
void countAD(cAccuracyDetection* d, void* data)
{
    static_cast<Calls*>(data)->count++;
    static_cast<Calls*>(data)->from = d;
}

// Feeds the values at times 1, 2, 3, ... and returns the detected flag after each, as 0/1.
std::string detections(cTransientDetection& d, const std::vector<double>& values, double t0 = 1)
{
    std::string flags;
    for (size_t i = 0; i < values.size(); i++) {
        simulation.setSimTime(t0 + i);
        d.collect(values[i]);
        flags += d.detected() ? '1' : '0';
    }
    return flags;
}

std::string detections(cAccuracyDetection& d, const std::vector<double>& values)
{
    std::string flags;
    for (double v : values) {
        d.collect(v);
        flags += d.detected() ? '1' : '0';
    }
    return flags;
}

} // namespace

class Detection : public ::testing::Test {
protected:
    NetworkGuard cleanup; // puts the simulation time back
};

TEST_F(Detection, ExpandingWindowsDefaultsDetectAConstantInputAtTheEleventhValue)
{
    Calls calls;
    cTDExpandingWindows td("td", 3, 4, 1.3, 0.3, countTD, &calls);
    EXPECT_FALSE(td.detected());
    EXPECT_EQ(detections(td, std::vector<double>(13, 2.0)), "0000000000111");
    EXPECT_EQ(calls.count, 3) << "called at every success from the detecting one on";
    EXPECT_EQ(calls.from, &td);
}

TEST_F(Detection, ExpandingWindowsCompareTimeWeightedLevels)
{
    // Windows of 2 and (int)(2 * 1.0 + 0.5) = 2 values; two successes in a row needed.
    Calls calls;
    cTDExpandingWindows td(nullptr, 2, 2, 1.0, 0.3);
    td.setPostDetectFunction(countTD, &calls);
    // 4th: levels 1 and 1 (success); 5th: both 0, r = 0 (detected); 6th: levels 1 and 15
    // (failure); 7th: levels 0 and 1 (failure).
    EXPECT_EQ(detections(td, {5, 6, 5, 6, 5, 20, 6}), "0000100");
    EXPECT_EQ(calls.count, 1);

    // The level is weighted by the time since the previous value: with the same values the
    // second window's gap of 3 makes its level three times the first's.
    cTDExpandingWindows weighted(nullptr, 1, 2, 1.0, 0.3);
    simulation.setSimTime(0);
    std::string flags;
    for (auto [t, v] : std::vector<std::pair<double, double>>{{1, 0}, {2, 1}, {3, 0}, {6, 1}}) {
        simulation.setSimTime(t);
        weighted.collect(v);
        flags += weighted.detected() ? '1' : '0';
    }
    EXPECT_EQ(flags, "0000");
    cTDExpandingWindows evenlySpaced(nullptr, 1, 2, 1.0, 0.3);
    EXPECT_EQ(detections(evenlySpaced, {0, 1, 0, 1}), "0001");
}

TEST_F(Detection, StoppedExpandingWindowsIgnoreValues)
{
    cTDExpandingWindows td;
    td.stop();
    EXPECT_EQ(detections(td, std::vector<double>(20, 1.0)), std::string(20, '0'));
    td.start();
    // The list did not grow while stopped: the first test comes at the ninth value after start.
    EXPECT_EQ(detections(td, std::vector<double>(11, 1.0), 100), "00000000001");
}

TEST_F(Detection, ResetEmptiesTheWindows)
{
    cTDExpandingWindows td;
    EXPECT_EQ(detections(td, std::vector<double>(11, 1.0)), "00000000001");
    td.reset();
    EXPECT_FALSE(td.detected());
    EXPECT_EQ(detections(td, std::vector<double>(11, 1.0), 50), "00000000001");
}

TEST_F(Detection, ParametersThatBreakTheTestAreRefused)
{
    struct Row {
        int repeats, minWindow;
        double factor;
        const char* error;
    };
    const Row rows[] = {
        {3, 1, 1.3, "(cTDExpandingWindows)td: setParameters(): minimum window must be at least 2, got 1"},
        {3, 0, 1.3, "(cTDExpandingWindows)td: setParameters(): minimum window must be at least 2, got 0"},
        {3, 2, 0.5,
         "(cTDExpandingWindows)td: setParameters(): window factor 0.5 gives an unusable second window (it needs at "
         "least 2 values)"},
        {3, 4, 0.2,
         "(cTDExpandingWindows)td: setParameters(): window factor 0.2 gives an unusable second window (it needs at "
         "least 2 values)"},
        {3, 4, NAN,
         "(cTDExpandingWindows)td: setParameters(): window factor nan gives an unusable second window (it needs at "
         "least 2 values)"},
        {3, 4, 1e300,
         "(cTDExpandingWindows)td: setParameters(): window factor 1e+300 gives an unusable second window (it needs at "
         "least 2 values)"},
        {0, 4, 1.3, "(cTDExpandingWindows)td: setParameters(): repeats must be at least 1, got 0"},
    };
    for (const Row& row : rows) {
        cTDExpandingWindows td("td");
        EXPECT_EQ(errorOf([&] { td.setParameters(row.repeats, row.minWindow, row.factor); }), row.error);
        // The defaults stayed: a constant input is still detected at the eleventh value.
        EXPECT_EQ(detections(td, std::vector<double>(11, 1.0)), "00000000001") << row.error;
        EXPECT_EQ(errorOf([&] { cTDExpandingWindows bad("td", row.repeats, row.minWindow, row.factor); }), row.error);
    }

    cADByStddev ad("ad");
    EXPECT_EQ(errorOf([&] { ad.setParameters(0.1, 0); }),
              "(cADByStddev)ad: setParameters(): repeats must be at least 1, got 0");
    EXPECT_EQ(errorOf([&] { cADByStddev bad("ad", 0.1, -2); }),
              "(cADByStddev)ad: setParameters(): repeats must be at least 1, got -2");

    // The smallest valid windows work.
    cTDExpandingWindows smallest(nullptr, 1, 2, 0.75); // second window (int)(1.5 + 0.5) = 2
    EXPECT_EQ(detections(smallest, {1, 1, 1, 1}), "0001");
}

TEST_F(Detection, NewWindowSizesKeepTheLatestValues)
{
    cTDExpandingWindows shrunk;
    detections(shrunk, std::vector<double>(8, 1.0));
    shrunk.setParameters(1, 2, 1.0); // room for 4 values: the latest 4 are kept and tested next time
    EXPECT_EQ(detections(shrunk, {1}, 9), "1");

    cTDExpandingWindows grown(nullptr, 1, 2, 1.0);
    detections(grown, {1, 1, 1});
    grown.setParameters(1, 4, 1.3); // room for 9, 3 values kept: tested at the sixth next value
    EXPECT_EQ(detections(grown, std::vector<double>(6, 1.0), 4), "000001");
}

TEST_F(Detection, StddevAccuracyTestsFromTheSeventhValueOnceStarted)
{
    Calls calls;
    cADByStddev ad(nullptr, 1e9, 1, countAD, &calls);
    EXPECT_EQ(detections(ad, std::vector<double>(10, 1.0)), std::string(10, '0')) << "not started yet";
    ad.start();
    EXPECT_EQ(detections(ad, std::vector<double>(8, 1.0)), "00000011");
    EXPECT_EQ(calls.count, 2);
    EXPECT_EQ(calls.from, &ad);
    ad.stop();
    EXPECT_EQ(detections(ad, {1000}), "1");
}

TEST_F(Detection, StddevAccuracyThreshold)
{
    // Six zeros and a seven: s = sqrt(6), s / 7^2 = 0.04999.
    const std::vector<double> values = {0, 0, 0, 0, 0, 0, 7};
    for (auto [accuracy, expected] :
         std::vector<std::pair<double, const char*>>{{0.05, "0000001"}, {0.0499, "0000000"}}) {
        cADByStddev ad(nullptr, accuracy, 1);
        ad.start();
        EXPECT_EQ(detections(ad, values), expected) << accuracy;
    }

    // A failure restores the full number of repeats.
    cADByStddev ad(nullptr, 0.05, 2);
    ad.start();
    EXPECT_EQ(detections(ad, {0, 0, 0, 0, 0, 0, 7, 7, 1000, 7, 7}), "00000001000");
}

TEST_F(Detection, StddevAccuracyResetKeepsTheRemainingSuccesses)
{
    cADByStddev ad(nullptr, 1e9, 3);
    ad.start();
    EXPECT_EQ(detections(ad, std::vector<double>(8, 1.0)), "00000000"); // two of three successes
    ad.reset();
    EXPECT_FALSE(ad.detected());
    // Counting starts again from 0, but one success is enough now.
    EXPECT_EQ(detections(ad, std::vector<double>(7, 1.0)), "0000001");
}

TEST_F(Detection, CopiesCarryTheWindowsAndTheCallback)
{
    Calls calls;
    cTDExpandingWindows td("td", 3, 4, 1.3, 0.3, countTD, &calls);
    detections(td, std::vector<double>(10, 1.0));
    std::unique_ptr<cTDExpandingWindows> copy(static_cast<cTDExpandingWindows*>(td.dup()));
    EXPECT_STREQ(copy->name(), "td");
    EXPECT_EQ(detections(*copy, {1}, 11), "1");
    EXPECT_EQ(calls.from, copy.get());
    EXPECT_FALSE(td.detected());

    cTDExpandingWindows assigned;
    assigned = td;
    EXPECT_EQ(detections(assigned, {1}, 11), "1");

    cADByStddev ad(nullptr, 1e9, 1);
    ad.start();
    detections(ad, std::vector<double>(6, 1.0));
    cADByStddev adCopy(ad);
    EXPECT_EQ(detections(adCopy, {1}), "1");
}

TEST_F(Detection, TheAbstractBasesRefuseCopying)
{
    cTDExpandingWindows a("a"), b("b");
    cTransientDetection& baseA = a;
    const std::string refused = "(cTDExpandingWindows)a: Assignment, copying, dup() not supported by this class";
    EXPECT_EQ(errorOf([&] { baseA = static_cast<cTransientDetection&>(b); }), refused);

    cADByStddev c("c"), d("d");
    cAccuracyDetection& baseC = c;
    EXPECT_EQ(errorOf([&] { baseC = static_cast<cAccuracyDetection&>(d); }),
              "(cADByStddev)c: Assignment, copying, dup() not supported by this class");
}
