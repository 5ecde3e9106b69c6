#include "stats/rand15.h"

namespace {
uint32_t state15 = 1;
}

// Linear congruential step on 32 bits; the upper bits are the well-mixed ones.
int zrx_rand15()
{
    state15 = state15 * 1103515245u + 12345u;
    return (int)((state15 >> 16) & ZRX_RAND15_MAX);
}

void zrx_srand15(uint32_t seed)
{
    state15 = seed;
}
