// A small process-wide generator of 15-bit integers (0..32767). Formulas that scale such a
// draw by 32767 need exactly this width, which the C library's rand() does not promise.
#ifndef ZRX_STATS_RAND15_H
#define ZRX_STATS_RAND15_H

#include <cstdint>

constexpr int ZRX_RAND15_MAX = 32767;

// The next integer in 0..ZRX_RAND15_MAX.
int zrx_rand15();
// Restarts the sequence; the sequence starts as if seeded with 1.
void zrx_srand15(uint32_t seed);

#endif
