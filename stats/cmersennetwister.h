// cMersenneTwister: the MT19937 generator of Matsumoto and Nishimura, with a period of
// 2^19937-1 and 32-bit outputs. MT19937State holds the raw generator (624 words and a read
// position) and is a plain value: copying it yields an independent generator that continues
// with the same sequence. A default-constructed cMersenneTwister is seeded from system entropy.
#ifndef ZRX_STATS_CMERSENNETWISTER_H
#define ZRX_STATS_CMERSENNETWISTER_H

#include <cstdint>

#include "kernel/crng.h"

struct MT19937State {
    enum { N = 624 };

    uint32_t word[N] = {};
    int next = 0; // index of the next word to hand out
    int left = 0; // words left before the next regeneration

    void fillFromSeed(uint32_t s);
    void twist();
    void seed(uint32_t s);
    void seedFromArray(const uint32_t* key, int len);
    // Reads N words from source; when that fails, seeds from the time and the processor clock.
    void seedFromEntropy(const char* source = "/dev/urandom");
    static uint32_t hashTimeAndClock(int64_t t, uint32_t c);

    uint32_t nextWord()
    {
        if (left == 0)
            twist();
        uint32_t y = word[next++];
        left--;
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    // A uniform value in 0..max by masked rejection.
    uint32_t nextWordUpTo(uint32_t max)
    {
        uint32_t mask = max;
        mask |= mask >> 1;
        mask |= mask >> 2;
        mask |= mask >> 4;
        mask |= mask >> 8;
        mask |= mask >> 16;
        uint32_t v;
        do {
            v = nextWord() & mask;
        } while (v > max);
        return v;
    }
};

class cMersenneTwister : public cRNG {
    MT19937State state;

public:
    cMersenneTwister();

    void initialize(int runNumber, int generatorIndex, int generatorCount, int partitionId, int partitionCount,
                    cConfiguration* config) override;
    void selfTest() override;

    // A value in 0..n-1; n = 0 means the full 32-bit range.
    unsigned long intRand(unsigned long n) override;
    unsigned long intRand() override;
    unsigned long intRandMax() override { return 0xffffffffUL; }
    double doubleRand() override;
    double doubleRandNonz() override;
    double doubleRandIncl1() override;
};

#endif
