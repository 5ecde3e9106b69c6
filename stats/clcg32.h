// cLCG32: the "minimal standard" multiplicative congruential generator, state = 16807 * state
// mod (2^31-1), computed in 32 bits. Its period is 2^31-2, too short for long or parallel runs;
// without a configured seed each generator of each run starts from its own entry of a table of
// 256 seeds spaced 2^23 steps apart.
#ifndef ZRX_STATS_CLCG32_H
#define ZRX_STATS_CLCG32_H

#include <cstdint>

#include "kernel/crng.h"

class cLCG32 : public cRNG {
    int32_t state = 0;

public:
    void initialize(int runNumber, int generatorIndex, int generatorCount, int partitionId, int partitionCount,
                    cConfiguration* config) override;
    void selfTest() override;

    // A value in 0..n-1, n in 1..2^31-2.
    unsigned long intRand(unsigned long n) override;
    unsigned long intRand() override;
    unsigned long intRandMax() override { return 2147483645UL; }
    double doubleRand() override;
    double doubleRandNonz() override;
    double doubleRandIncl1() override;
};

#endif
