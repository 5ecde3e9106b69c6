/*
 * Checks the 15-bit generator's range, mean and reseeding.
 */
#include "stats/rand15.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Rand15, FifteenBitsFromZeroToTheTop)
{
    zrx_srand15(1);
    // Starting at the opposite ends lets the first draw set both. With 2^20 draws, each of the
    // 32768 values is expected 32 times, so both ends should appear.
    int lo = ZRX_RAND15_MAX, hi = 0;
    double sum = 0;
    const int count = 1 << 20;
    for (int i = 0; i < count; i++) {
        int r = zrx_rand15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        sum += r;
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
    EXPECT_NEAR(sum / count, 32767 / 2.0, 50);
}

TEST(Rand15, SeedRestartsTheSequence)
{
    std::vector<int> first, again, other;
    zrx_srand15(42);
    for (int i = 0; i < 5; i++)
        first.push_back(zrx_rand15());
    // Another seed in between shows that reseeding discards the current state.
    zrx_srand15(43);
    for (int i = 0; i < 5; i++)
        other.push_back(zrx_rand15());
    zrx_srand15(42);
    for (int i = 0; i < 5; i++)
        again.push_back(zrx_rand15());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}
