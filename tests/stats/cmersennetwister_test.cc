/*
 * Compares the Mersenne Twister with std::mt19937, with published outputs and with values worked
 * out here. The first tests drive the bare MT19937State: seeding from a number, an array, a file
 * or the clock, and bounded words. The rest use cMersenneTwister, which adds the draw count,
 * scaling to doubles and the choice of a seed from the configuration. In most of them a reference
 * engine advances beside the generator, so one word too many or too few shows up in the following
 * comparisons.
 */
#include "stats/cmersennetwister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "rngtesthelpers.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

cMersenneTwister seeded(long seed)
{
    TestConfig config;
    config.set("General", "seed-0-mt", seed);
    cMersenneTwister rng;
    rng.initialize(0, 0, 1, 0, 1, &config);
    return rng;
}

// Writes words to a temporary file; removed with the object.
class WordFile {
public:
    // Set in the constructor and needed again by the destructor to delete the file.
    std::string path;
    // Words are written in the machine's own byte order, so reading them back into uint32_t gives
    // the same values.
    explicit WordFile(const std::vector<uint32_t>& words)
    {
        // mkstemp() replaces the X characters in place, so this must be a writable array, and path
        // is copied from it only afterwards.
        char name[] = "/tmp/zrx_mtXXXXXX";
        int fd = mkstemp(name);
        path = name;
        FILE* f = fdopen(fd, "wb");
        fwrite(words.data(), sizeof(uint32_t), words.size(), f);
        // Flushes the buffered words and closes fd as well; until then a reader opening the path
        // could find too little data.
        fclose(f);
    }
    ~WordFile() { remove(path.c_str()); }
};

// Takes copies, so the caller's states do not advance. 700 words go past the 624 of one block and
// therefore also compare the states after a regeneration.
bool sameSequence(MT19937State a, MT19937State b)
{
    for (int i = 0; i < 700; i++)
        if (a.nextWord() != b.nextWord())
            return false;
    return true;
}

TEST(MT19937State, SeedMatchesTheStandardLibraryEngine)
{
    for (uint32_t seed : {1u, 5489u, 0u, 0xffffffffu, 19650218u}) {
        MT19937State s;
        s.seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; i++) // over three regenerations
            ASSERT_EQ(s.nextWord(), reference()) << "seed " << seed << " word " << i;
    }
    MT19937State s;
    s.seed(5489);
    for (int i = 0; i < 9999; i++)
        s.nextWord();
    EXPECT_EQ(s.nextWord(), 4123659995u); // the published 10000th output for the default seed
}

TEST(MT19937State, SeedFromArrayMatchesThePublishedOutput)
{
    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    MT19937State s;
    // The key and the five outputs below are those of the reference implementation's array
    // seeding.
    s.seedFromArray(key, 4);
    for (uint32_t expected : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u})
        EXPECT_EQ(s.nextWord(), expected);

    // Keys longer than the state are folded in completely.
    std::vector<uint32_t> longKey(700, 7);
    MT19937State a, b;
    a.seedFromArray(longKey.data(), 700);
    // Only the last element changes, far beyond index 623, so ignoring the tail of the key would
    // make both sequences equal.
    longKey[699] = 8;
    b.seedFromArray(longKey.data(), 700);
    EXPECT_FALSE(sameSequence(a, b));
}

TEST(MT19937State, NextWordUpToMasksAndRejects)
{
    MT19937State s, reference;
    s.seed(42);
    reference.seed(42);
    // The bound is inclusive, and both states run on from one bound to the next, so a wrong number
    // of rejections shows up later. Even max = 0 uses up a word.
    for (uint32_t max : {0u, 4u, 0x80000000u, 0xffffffffu}) {
        for (int i = 0; i < 200; i++) {
            // For max = 4 there are 29 leading zeros, so the mask is 7 and 5 to 7 are rejected.
            // For 0x80000000 the mask covers all 32 bits and nearly half of the words are
            // rejected. Zero is kept away from __builtin_clz(), which is undefined for it.
            uint32_t mask = max == 0 ? 0 : 0xffffffffu >> __builtin_clz(max);
            uint32_t expected;
            do {
                expected = reference.nextWord() & mask;
            } while (expected > max);
            ASSERT_EQ(s.nextWordUpTo(max), expected) << "max " << max;
        }
    }
}

TEST(MT19937State, EntropyFromAFileOrTheClock)
{
    std::vector<uint32_t> words(624);
    // The multiplier is odd, so the products stay distinct modulo 2^32.
    for (int i = 0; i < 624; i++)
        words[i] = 0x9e3779b9u * (i + 1);
    WordFile full(words);
    MT19937State fromFile, fromArray;
    fromFile.seedFromEntropy(full.path.c_str());
    fromArray.seedFromArray(words.data(), 624);
    EXPECT_TRUE(sameSequence(fromFile, fromArray));

    // A short read falls back to the clock; the process-wide counter keeps two such seeds apart.
    words.pop_back();
    WordFile shortFile(words);
    MT19937State first, second, partial;
    first.seedFromEntropy(shortFile.path.c_str());
    second.seedFromEntropy("/nonexistent/zrx-entropy");
    // What the state would be if the 623 words that could be read were used as a key after all.
    partial.seedFromArray(words.data(), 623);
    EXPECT_FALSE(sameSequence(first, partial));
    EXPECT_FALSE(sameSequence(first, second));
}

TEST(MT19937State, HashOfTimeAndClock)
{
    // With both arguments zero only the counter is left. It rises by one per call, so the numbers
    // 1 to 5 added to base below follow the order of the calls; another call in between would
    // shift them.
    uint32_t base = MT19937State::hashTimeAndClock(0, 0); // the counter alone
    EXPECT_EQ(MT19937State::hashTimeAndClock(0, 0), base + 1);
    // Bytes are taken least significant first: 257^7 for t=1, 257^6 for t=256, (2*257+1)*257^6 for t=0x102.
    EXPECT_EQ(MT19937State::hashTimeAndClock(1, 0), base + 2 + 588580609u);
    EXPECT_EQ(MT19937State::hashTimeAndClock(256, 0), base + 3 + 336528897u);
    EXPECT_EQ(MT19937State::hashTimeAndClock(0x102, 0), base + 4 + 1513690115u);
    // The clock's part is combined by exclusive or, not added: 16974593 is 257^3.
    EXPECT_EQ(MT19937State::hashTimeAndClock(0, 1), (base + 5) ^ 16974593u);
}

TEST(cMersenneTwister, SelfTestAndCount)
{
    cMersenneTwister rng;
    // Seeding in the constructor does not count as drawing.
    EXPECT_EQ(rng.numbersDrawn(), 0UL);
    rng.selfTest();
    EXPECT_EQ(rng.numbersDrawn(), 10001UL);
    EXPECT_EQ(rng.intRandMax(), 4294967295UL);
}

TEST(cMersenneTwister, DefaultConstructedGeneratorsDiffer)
{
    // Neither is given a seed, so they must differ by themselves. Four numbers are compared
    // because a single pair could be equal by chance.
    cMersenneTwister a, b;
    bool differ = false;
    for (int i = 0; i < 4; i++)
        differ = differ || a.intRand() != b.intRand();
    EXPECT_TRUE(differ);
}

TEST(cMersenneTwister, OutputsAndScalings)
{
    cMersenneTwister rng = seeded(2024);
    std::mt19937 reference(2024);
    for (int i = 0; i < 400; i++) {
        // A double holds any 32-bit word exactly, so the results can be compared for equality.
        double w = reference();
        // Dividing by 2^32 gives [0,1), adding 0.5 first moves the values off zero while staying
        // below 1, and the last factor is 1/(2^32-1), which includes 1.
        switch (i % 4) {
        case 0:
            ASSERT_EQ(rng.intRand(), (unsigned long)w);
            break;
        case 1:
            ASSERT_EQ(rng.doubleRand(), w / 4294967296.0);
            break;
        case 2:
            ASSERT_EQ(rng.doubleRandNonz(), (w + 0.5) / 4294967296.0);
            break;
        case 3:
            ASSERT_EQ(rng.doubleRandIncl1(), w * 2.3283064370807974e-10);
            break;
        }
    }
    EXPECT_EQ(rng.numbersDrawn(), 400UL);
    EXPECT_EQ(4294967295.0 * 2.3283064370807974e-10, 1.0); // the largest word reaches 1
}

TEST(cMersenneTwister, IntRandBelowBoundCountsOneNumberPerCall)
{
    cMersenneTwister rng = seeded(7);
    std::mt19937 reference(7);
    // 0 and 2^32 both mean the full range; 2^31+1 rejects about half of the words.
    for (unsigned long n : {0UL, 0x100000000UL, 0x80000001UL, 1UL}) {
        for (int i = 0; i < 100; i++) {
            unsigned long v = rng.intRand(n);
            if (n == 0 || n == 0x100000000UL)
                ASSERT_EQ(v, (unsigned long)reference());
            else
                ASSERT_LT(v, n);
        }
    }
    // Four bounds times 100 calls: rejected words are not counted, unlike in cLCG32.
    EXPECT_EQ(rng.numbersDrawn(), 400UL);
    // Would be the bound 1 if it were cut to 32 bits.
    EXPECT_EQ(errorOf([&] { rng.intRand(0x100000001UL); }),
              "cMersenneTwister: intRand(4294967297): argument out of range 0..2^32");
    EXPECT_EQ(rng.numbersDrawn(), 400UL);
}

TEST(cMersenneTwister, SeedFromConfiguration)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> entries; // (section, key) set to 77
        int run, index, count, partition, partitions;
        uint32_t seed;
        const char* warning;
    } cases[] = {
        {"run section first", {{"Run 1", "seed-0-mt"}, {"General", "seed-0-mt"}}, 1, 0, 1, 0, 1, 77, ""},
        {"general key", {{"General", "seed-2-mt"}}, 5, 2, 3, 0, 1, 77, ""},
        {"other generator's key", {{"General", "seed-1-mt"}}, 5, 2, 3, 0, 1, 17, ""},
        {"auto seed", {}, 3, 2, 4, 0, 1, 14, ""},
        {"partition auto seed", {}, 1, 0, 1, 1, 2, 256, ""},
        {"partition key", {{"Run 1", "seed-0-mt-p1"}}, 1, 0, 1, 1, 2, 77, ""},
        {"other partition's key", {{"General", "seed-0-mt-p0"}}, 1, 0, 1, 1, 2, 256, ""},
        {"plain key in parallel run",
         {{"General", "seed-1-mt"}},
         0,
         1,
         3,
         0,
         4,
         255,
         "Warning: cMersenneTwister: ignoring config entry seed-1-mt=<seed> for parallel simulation -- please use "
         "partition-specific variant seed-1-mt-p0=<seed>\n"},
    };
    for (const Case& c : cases) {
        TestConfig config;
        for (const auto& e : c.entries)
            config.set(e.first, e.second, 77);
        // A new guard for each case, so that an empty expected warning proves this case printed
        // nothing.
        TestAppGuard guard;
        cMersenneTwister rng;
        rng.initialize(c.run, c.index, c.count, c.partition, c.partitions, &config);
        std::mt19937 reference(c.seed);
        EXPECT_EQ(rng.intRand(), (unsigned long)reference()) << c.what;
        EXPECT_EQ(guard.app->output, c.warning) << c.what;
    }
    // Seeds are taken modulo 2^32.
    cMersenneTwister negative = seeded(-1);
    EXPECT_EQ(negative.intRand(), (unsigned long)std::mt19937(0xffffffffu)());
}

TEST(cMersenneTwister, CopiesContinueIndependentlyAndKeepTheCount)
{
    cMersenneTwister a = seeded(99);
    // Word 624 is the last of a block, so the ten draws after the copy make each generator
    // regenerate its own words.
    for (int i = 0; i < 620; i++) // close to a regeneration
        a.intRand();
    cMersenneTwister b(a);
    EXPECT_EQ(b.numbersDrawn(), 620UL);
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(b.intRand(), a.intRand());
    cMersenneTwister c = seeded(1);
    c = a;
    EXPECT_EQ(c.intRand(), a.intRand());

    TestConfig empty;
    a.initialize(0, 0, 1, 0, 1, &empty);
    // 620 draws, ten beside b and one beside c.
    EXPECT_EQ(a.numbersDrawn(), 631UL); // reseeding keeps the count
}

} // namespace
