/*
 * Checks the cLCG32 generator number by number against a reference recurrence computed here with
 * 64-bit products, along with its count of drawn numbers. The helpers put a generator into a known
 * state: seeded() passes the seed through a configuration entry, predecessor() finds the seed that
 * leads to a wanted state, and firstAutoSeeded() leaves the choice to the generator. The expected
 * number is the state after a step minus one, so states 1..2^31-2 become numbers 0..2^31-3.
 */
#include "stats/clcg32.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "rngtesthelpers.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

// 2^31-1 is prime, which predecessor() needs for its inverse.
const uint64_t MOD = 2147483647;

// The same recurrence with a 64-bit product, as an independent reference.
uint32_t refStep(uint64_t s)
{
    // For s below 2^31 the product stays below 2^46, so nothing is lost before the remainder is
    // taken.
    return (uint32_t)(s * 16807 % MOD);
}

// Square-and-multiply: base runs through the squares while the low bit of exp selects which of
// them enter the result. Reduced factors are below 2^31, so their products fit in 64 bits. An
// exponent of 0 gives 1.
uint64_t powMod(uint64_t base, uint64_t exp)
{
    uint64_t result = 1;
    for (; exp; exp >>= 1, base = base * base % MOD)
        if (exp & 1)
            result = result * base % MOD;
    return result;
}

// The state whose successor is s.
uint32_t predecessor(uint32_t s)
{
    // By Fermat's little theorem 16807^(MOD-2) is the inverse of 16807, so this undoes one step.
    // For s = 1 it gives 1407677000, because 1407677000 * 16807 = 11017 * MOD + 1.
    return (uint32_t)(s * powMod(16807, MOD - 2) % MOD);
}

// The configuration is gone once this returns, so the generator must have taken its seed by the
// end of initialize().
cLCG32 seeded(long seed)
{
    TestConfig config;
    config.set("General", "seed-0-lcg32", seed);
    cLCG32 rng;
    rng.initialize(0, 0, 1, 0, 1, &config);
    return rng;
}

// The first number of a generator initialised without configured seeds.
unsigned long firstAutoSeeded(int run, int index, int count)
{
    TestConfig empty;
    cLCG32 rng;
    rng.initialize(run, index, count, 0, 1, &empty);
    return rng.intRand();
}

TEST(cLCG32, FollowsTheMinimalStandardRecurrence)
{
    EXPECT_EQ(seeded(1).intRand(), 16806UL);
    // Seeds around Schrage's split points and the ends of the range.
    for (uint32_t seed : {1u, 2u, 16807u, 127772u, 127773u, 127774u, 2147483645u, 2147483646u, 1043618065u}) {
        cLCG32 rng = seeded(seed);
        uint32_t s = seed;
        for (int i = 0; i < 2000; i++) {
            s = refStep(s);
            ASSERT_EQ(rng.intRand(), s - 1UL) << "seed " << seed << " step " << i;
        }
        EXPECT_EQ(rng.numbersDrawn(), 2000UL);
    }
}

TEST(cLCG32, SelfTestLeavesTheReferenceState)
{
    cLCG32 rng;
    rng.selfTest();
    EXPECT_EQ(rng.numbersDrawn(), 10000UL);
    // 1043618065 is the well-known state after 10000 steps from seed 1, so the next number comes
    // from step 10001.
    EXPECT_EQ(rng.intRand(), refStep(1043618065) - 1UL);
}

TEST(cLCG32, DoubleScalings)
{
    // Two generators with the same seed stay in step only if each double uses up exactly one
    // number.
    cLCG32 ints = seeded(4711);
    cLCG32 doubles = seeded(4711);
    for (int i = 0; i < 300; i++) {
        double w = (double)ints.intRand();
        // The factors are 1/(2^31-2), 1/(2^31-1) and 1/(2^31-3). With w in 0..2^31-3 they give
        // [0,1), (0,1) after adding 1 to w, and [0,1].
        switch (i % 3) {
        case 0:
            ASSERT_EQ(doubles.doubleRand(), w * 4.656612877414201e-10);
            break;
        case 1:
            ASSERT_EQ(doubles.doubleRandNonz(), (w + 1) * 4.656612875245797e-10);
            break;
        case 2:
            ASSERT_EQ(doubles.doubleRandIncl1(), w * 4.656612879582606e-10);
            break;
        }
    }
    EXPECT_EQ(doubles.numbersDrawn(), 300UL);
    EXPECT_EQ(seeded(1).intRandMax(), 2147483645UL);

    // The largest number, 2^31-3, and the smallest, 0.
    EXPECT_EQ(seeded(predecessor(2147483646)).doubleRandIncl1(), 1.0);
    EXPECT_LT(seeded(predecessor(2147483646)).doubleRand(), 1.0);
    EXPECT_LT(seeded(predecessor(2147483646)).doubleRandNonz(), 1.0);
    EXPECT_EQ(seeded(predecessor(1)).doubleRand(), 0.0);
    EXPECT_GT(seeded(predecessor(1)).doubleRandNonz(), 0.0);
    // Here the smallest number lands on the closed upper end instead of near zero.
    EXPECT_EQ(seeded(predecessor(1)).doubleRandNonzIncl1(), 1.0);
}

TEST(cLCG32, IntRandBelowBoundCountsEveryTry)
{
    for (unsigned long n : {1UL, 5UL, 1000UL, 2147483646UL}) {
        cLCG32 rng = seeded(99);
        uint32_t s = 99;
        unsigned long tries = 0;
        for (int i = 0; i < 500; i++) {
            // The smallest all-ones mask that covers n-1: for n = 5, n-1 = 4 has 61 leading zeros,
            // so the mask is 2^3-1 = 7 and results 5 to 7 are drawn again. n = 1 is handled apart
            // because __builtin_clzl(0) is undefined.
            unsigned long mask = n == 1 ? 0 : (1UL << (64 - __builtin_clzl(n - 1))) - 1;
            unsigned long expected;
            do {
                s = refStep(s);
                tries++;
                expected = (s - 1UL) & mask;
            } while (expected >= n);
            ASSERT_EQ(rng.intRand(n), expected) << "n=" << n;
        }
        // Rejected tries count too, so the total can exceed the 500 calls.
        EXPECT_EQ(rng.numbersDrawn(), tries) << "n=" << n;
    }
    // A number is drawn even though 0 is the only possible answer.
    cLCG32 one = seeded(5);
    EXPECT_EQ(one.intRand(1), 0UL);
    EXPECT_EQ(one.numbersDrawn(), 1UL);
}

TEST(cLCG32, IntRandRejectsBoundsOutsideItsRange)
{
    cLCG32 rng = seeded(5);
    EXPECT_EQ(errorOf([&] { rng.intRand(0); }), "cLCG32: intRand(0): argument out of range 1..2^31-2");
    EXPECT_EQ(errorOf([&] { rng.intRand(2147483647UL); }),
              "cLCG32: intRand(2147483647): argument out of range 1..2^31-2");
    // Would be 5 if the bound were cut to 32 bits.
    EXPECT_EQ(errorOf([&] { rng.intRand(0x100000005UL); }),
              "cLCG32: intRand(4294967301): argument out of range 1..2^31-2");
    // A refused bound must leave the generator untouched.
    EXPECT_EQ(rng.numbersDrawn(), 0UL);
}

TEST(cLCG32, SeedFromConfiguration)
{
    TestConfig config;
    config.set("Run 2", "seed-0-lcg32", 100).set("General", "seed-0-lcg32", 200).set("General", "seed-3-lcg32", 300);
    // The run's own section wins over General. Run 3 has no section, and "Run 2" has no entry for
    // index 3, so both of these fall back to General.
    struct Case {
        int run, index;
        uint32_t seed;
    } cases[] = {{2, 0, 100}, {3, 0, 200}, {2, 3, 300}};
    for (const Case& c : cases) {
        cLCG32 rng;
        rng.initialize(c.run, c.index, 4, 0, 1, &config);
        EXPECT_EQ(rng.intRand(), refStep(c.seed) - 1UL) << "run " << c.run << " index " << c.index;
    }
}

TEST(cLCG32, AutoSeedsAreSpacedStreams)
{
    // The table entry is run * count + index: run 63 with index 3 of 4 gives 63 * 4 + 3 = 255, the
    // last one, which must still pass without a warning.
    struct Case {
        int run, index, count;
        uint32_t seed;
    } cases[] = {{0, 0, 1, 1},         {0, 1, 8, 1331238991}, {1, 0, 2, 1550655590},
                 {1, 2, 1, 930627303}, {2, 0, 2, 766698560},  {63, 3, 4, 2035865982}};
    TestAppGuard guard;
    for (const Case& c : cases)
        EXPECT_EQ(firstAutoSeeded(c.run, c.index, c.count), refStep(c.seed) - 1UL) << "seed " << c.seed;
    EXPECT_EQ(guard.app->output, "");

    // Entry 1 continues where 2^23 numbers of entry 0 end.
    TestConfig empty;
    cLCG32 first;
    first.initialize(0, 0, 2, 0, 1, &empty);
    for (int i = 0; i < (1 << 23); i++)
        first.intRand();
    EXPECT_EQ(first.intRand(), firstAutoSeeded(0, 1, 2));
}

TEST(cLCG32, AutoSeedsWrapWithAWarning)
{
    TestAppGuard guard;
    EXPECT_EQ(firstAutoSeeded(64, 0, 4), 16806UL); // index 256 wraps to entry 0
    // Compared before the next initialisation, so the output holds only what index 256 caused.
    EXPECT_EQ(guard.app->output, "Warning: LCG32: out of the 256 auto seed values, wrapping around -- decrease "
                                 "num-rngs=4 value or run numbers, or use a different RNG class like Mersenne "
                                 "Twister\n");
    EXPECT_EQ(firstAutoSeeded(0, 257, 1), firstAutoSeeded(0, 1, 1));
}

TEST(cLCG32, RejectsUnusableSeedsAndParallelRuns)
{
    // Zero would stay zero under multiplication and has a message of its own. 4294967298 is 2^32+2
    // and would pass as 2 if it were cut to 32 bits before the check.
    struct Case {
        long seed;
        const char* error;
    } cases[] = {
        {0, "cLCG32: zero is not allowed as seed in seed-0-lcg32 config file entry"},
        // 2^31-1 would repeat itself forever.
        {2147483647, "cLCG32: seed 2147483647 in seed-0-lcg32 config file entry is out of range 1..2^31-2"},
        {-5, "cLCG32: seed -5 in seed-0-lcg32 config file entry is out of range 1..2^31-2"},
        {4294967298, "cLCG32: seed 4294967298 in seed-0-lcg32 config file entry is out of range 1..2^31-2"},
    };
    for (const Case& c : cases) {
        TestConfig config;
        config.set("General", "seed-0-lcg32", c.seed);
        cLCG32 rng;
        EXPECT_EQ(errorOf([&] { rng.initialize(0, 0, 1, 0, 1, &config); }), c.error);
    }
    // One partition more than elsewhere is enough for a refusal, even with no seed configured.
    TestConfig empty;
    cLCG32 rng;
    EXPECT_EQ(errorOf([&] { rng.initialize(0, 0, 1, 0, 2, &empty); }),
              "The cLCG32 RNG is not suitable for parallel simulation runs because of its short cycle -- please "
              "select cMersenneTwister in the configuration instead");
}

TEST(cLCG32, CopiesContinueIndependentlyAndKeepTheCount)
{
    cLCG32 a = seeded(12345);
    a.intRand();
    a.intRand();
    cLCG32 b(a);
    EXPECT_EQ(b.numbersDrawn(), 2UL);
    unsigned long fromA = a.intRand();
    EXPECT_EQ(b.intRand(), fromA);
    // Both have now drawn once more since the copy, so shared state would make the numbers differ.
    EXPECT_EQ(b.intRand(), a.intRand());

    TestConfig empty;
    a.initialize(0, 0, 1, 0, 1, &empty);
    EXPECT_EQ(a.numbersDrawn(), 4UL); // reseeding keeps the count
}

} // namespace
