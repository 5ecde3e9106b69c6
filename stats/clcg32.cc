/*
 * Advances one 31-bit state and derives integers and doubles from it. initialize() has to put the
 * state in 1..2^31-2 before the first draw, because step() turns 0 into 2^31-1 and stays there.
 * The draw functions all go through intRand(), which makes one step, counts it in numDrawn and
 * shifts the result down to start at 0.
 */
#include "stats/clcg32.h"

#include <cstdio>

#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"

Register_Class(cLCG32);

namespace {

const int32_t MODULUS = 2147483647; // 2^31-1
const int32_t MULTIPLIER = 16807;
const int32_t MAX_SEED = MODULUS - 1;
const int AUTO_SEED_COUNT = 256;

// Entry k is the state after k * 2^23 steps from state 1. Computing it needs 64-bit products,
// which is fine here: it happens once, at compile time.
struct AutoSeedTable {
    int32_t seed[AUTO_SEED_COUNT];

    constexpr AutoSeedTable() : seed()
    {
        uint64_t jump = MULTIPLIER; // 16807^(2^23) mod (2^31-1), by squaring 23 times
        for (int i = 0; i < 23; i++)
            jump = jump * jump % MODULUS;
        uint64_t s = 1;
        for (int k = 0; k < AUTO_SEED_COUNT; k++) {
            seed[k] = (int32_t)s;
            s = s * jump % MODULUS;
        }
    }
};

constexpr AutoSeedTable autoSeeds;

// Schrage's method: 16807 * s mod (2^31-1) without overflowing 32 bits.
inline int32_t step(int32_t s)
{
    // 127773 and 2836 are the quotient and remainder of MODULUS / 16807, which keeps both products
    // below 2^31. For s = 127773, hi is 1 and lo is 0, so the difference -2836 is lifted to
    // 2147480811.
    int32_t hi = s / 127773;
    int32_t lo = s % 127773;
    s = MULTIPLIER * lo - 2836 * hi;
    return s > 0 ? s : s + MODULUS;
}

} // namespace

void cLCG32::initialize(int runNumber, int generatorIndex, int generatorCount, int, int partitionCount,
                        cConfiguration* config)
{
    if (partitionCount > 1)
        throw new cRuntimeError("The cLCG32 RNG is not suitable for parallel simulation runs because of its short "
                                "cycle -- please select cMersenneTwister in the configuration instead");

    char section[32];
    char key[48];
    snprintf(section, sizeof(section), "Run %d", runNumber);
    snprintf(key, sizeof(key), "seed-%d-lcg32", generatorIndex);
    long seed = config->getAsInt2(section, "General", key, 0);

    // The default 0 cannot tell a missing entry from a configured 0, which is an error, so
    // notFound() decides.
    if (config->notFound()) {
        long long index = generatorIndex + (long long)runNumber * generatorCount;
        if (index >= AUTO_SEED_COUNT)
            ev.printf("Warning: LCG32: out of the 256 auto seed values, wrapping around -- decrease num-rngs=%d "
                      "value or run numbers, or use a different RNG class like Mersenne Twister\n",
                      generatorCount);
        // In run 3 with two generators per run, generator 1 gets entry 7. Index 256 wraps to entry
        // 0 and repeats the sequence of generator 0 in run 0.
        state = autoSeeds.seed[index & (AUTO_SEED_COUNT - 1)];
        return;
    }
    if (seed == 0)
        throw new cRuntimeError("cLCG32: zero is not allowed as seed in %s config file entry", key);
    // 2^31-1 is a fixed point of the step and anything else outside the range leaves the cycle.
    if (seed < 1 || seed > MAX_SEED)
        throw new cRuntimeError("cLCG32: seed %ld in %s config file entry is out of range 1..2^31-2", seed, key);
    state = (int32_t)seed;
}

void cLCG32::selfTest()
{
    // This overwrites the state, so seeding has to come after the self test.
    state = 1;
    for (int i = 0; i < 10000; i++)
        cLCG32::intRand();
    if (state != 1043618065)
        throw new cRuntimeError("cLCG32: selfTest() failed, please report this problem!");
}

unsigned long cLCG32::intRand(unsigned long n)
{
    if (n == 0 || n > (unsigned long)MAX_SEED)
        throw new cRuntimeError("cLCG32: intRand(%lu): argument out of range 1..2^31-2", n);
    // The mask covers every bit up to the top bit of n-1, and draws of n or more are repeated. For
    // n = 6 the mask is 7, and a 6 or 7 is drawn again.
    uint32_t mask = (uint32_t)(n - 1);
    mask |= mask >> 1;
    mask |= mask >> 2;
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    unsigned long v;
    do {
        v = cLCG32::intRand() & mask;
    } while (v >= n);
    return v;
}

unsigned long cLCG32::intRand()
{
    numDrawn++;
    state = step(state);
    return (unsigned long)(state - 1);
}

double cLCG32::doubleRand()
{
    return cLCG32::intRand() * (1.0 / 2147483646.0);
}

double cLCG32::doubleRandNonz()
{
    // Adding 1 restores the state, which is at least 1 and below the divisor, so neither 0 nor 1
    // can result.
    return (cLCG32::intRand() + 1) * (1.0 / 2147483647.0);
}

double cLCG32::doubleRandIncl1()
{
    return cLCG32::intRand() * (1.0 / 2147483645.0);
}
