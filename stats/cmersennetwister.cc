/*
 * Fills a block of 624 words from a seed, a key array or system entropy, and regenerates the whole
 * block whenever its words have been handed out. Seeding must precede drawing, since a block of
 * zeros regenerates to zeros; the constructor therefore seeds from entropy, and initialize()
 * replaces that with a reproducible seed. The draw functions of cMersenneTwister scale or bound
 * the words and count calls in numDrawn.
 */
#include "stats/cmersennetwister.h"

#include <cstdio>
#include <ctime>

#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"

Register_Class(cMersenneTwister);

namespace {

const int M = 397;
const uint32_t UPPER_MASK = 0x80000000u;
const uint32_t LOWER_MASK = 0x7fffffffu;
const uint32_t MATRIX_A = 0x9908b0dfu;

uint32_t twistWord(uint32_t cur, uint32_t following, uint32_t far)
{
    uint32_t y = (cur & UPPER_MASK) | (following & LOWER_MASK);
    // The low bit of y is that of the following word. Negating it gives all ones or zero, which
    // selects MATRIX_A without a branch.
    return far ^ (y >> 1) ^ (-(following & 1u) & MATRIX_A);
}

// One step of the array-seeding scramble: i wraps from N-1 back to 1, carrying the last word to word 0.
void advance(MT19937State& s, int& i)
{
    if (++i < MT19937State::N)
        return;
    // The step at i = 1 reads word 0 as its predecessor, so the last updated word has to be there.
    s.word[0] = s.word[MT19937State::N - 1];
    i = 1;
}

} // namespace

//--- MT19937State ---

void MT19937State::fillFromSeed(uint32_t s)
{
    // The recurrence wraps modulo 2^32. Adding i keeps seed 0 usable, as word 1 then becomes 1
    // instead of 0.
    word[0] = s;
    for (int i = 1; i < N; i++)
        word[i] = 1812433253u * (word[i - 1] ^ (word[i - 1] >> 30)) + (uint32_t)i;
}

void MT19937State::twist()
{
    // The block is updated in place, so the order matters. Words 0..226 use old words 397 places
    // ahead; from 227 on that position wraps to words already renewed in this pass, starting with
    // word 0. The last word also takes the new word 0 as its successor.
    int k = 0;
    for (; k < N - M; k++)
        word[k] = twistWord(word[k], word[k + 1], word[k + M]);
    for (; k < N - 1; k++)
        word[k] = twistWord(word[k], word[k + 1], word[k + M - N]);
    word[N - 1] = twistWord(word[N - 1], word[0], word[M - 1]);
    next = 0;
    left = N;
}

void MT19937State::seed(uint32_t s)
{
    fillFromSeed(s);
    twist();
}

void MT19937State::seedFromArray(const uint32_t* key, int len)
{
    fillFromSeed(19650218u);
    int i = 1;
    int j = 0;
    // The longer of the two lengths is used so that every key word takes part; a shorter key is
    // repeated.
    for (int k = N > len ? N : len; k > 0; k--) {
        // An empty key scrambles as a single zero word instead of reading past it.
        uint32_t keyWord = len > 0 ? key[j] : 0;
        word[i] = (word[i] ^ ((word[i - 1] ^ (word[i - 1] >> 30)) * 1664525u)) + keyWord + (uint32_t)j;
        advance(*this, i);
        if (++j >= len)
            j = 0;
    }
    // With a key of up to 624 words, i is 2 here, and 623 steps visit each of the words 1..623
    // once.
    for (int k = N - 1; k > 0; k--) {
        word[i] = (word[i] ^ ((word[i - 1] ^ (word[i - 1] >> 30)) * 1566083941u)) - (uint32_t)i;
        advance(*this, i);
    }
    // A set top bit guarantees that the state is not all zero, whatever the key.
    word[0] = 0x80000000u;
    twist();
}

void MT19937State::seedFromEntropy(const char* source)
{
    uint32_t key[N];
    int count = 0;
    if (FILE* f = fopen(source, "rb")) {
        while (count < N && fread(&key[count], sizeof(uint32_t), 1, f) == 1)
            count++;
        fclose(f);
    }
    // A short read is discarded as a whole, and the clock seed is used instead.
    if (count == N) {
        seedFromArray(key, N);
        return;
    }
    seed(hashTimeAndClock((int64_t)time(nullptr), (uint32_t)clock()));
}

uint32_t MT19937State::hashTimeAndClock(int64_t t, uint32_t c)
{
    // Process-wide, so that seeds taken within the same clock tick still differ.
    static uint32_t counter = 0;
    uint64_t tbits = (uint64_t)t;
    uint32_t h1 = 0;
    for (int i = 0; i < 8; i++)
        h1 = h1 * 257u + (uint8_t)(tbits >> (8 * i));
    uint32_t h2 = 0;
    for (int i = 0; i < 4; i++)
        h2 = h2 * 257u + (uint8_t)(c >> (8 * i));
    // For equal t and c the left operand grows by one per call, and XOR with the same h2 keeps the
    // results different.
    return (h1 + counter++) ^ h2;
}

//--- cMersenneTwister ---

cMersenneTwister::cMersenneTwister()
{
    state.seedFromEntropy();
}

void cMersenneTwister::initialize(int runNumber, int generatorIndex, int generatorCount, int partitionId,
                                  int partitionCount, cConfiguration* config)
{
    char section[32];
    char key[48];
    snprintf(section, sizeof(section), "Run %d", runNumber);
    snprintf(key, sizeof(key), "seed-%d-mt", generatorIndex);
    // Run 2 with three generators per run gives generator 1 the seed 7.
    uint32_t autoSeed = (uint32_t)generatorIndex + (uint32_t)runNumber * (uint32_t)generatorCount;

    if (partitionCount <= 1) {
        long seed = config->getAsInt2(section, "General", key, 0);
        state.seed(config->notFound() ? autoSeed : (uint32_t)seed);
        return;
    }

    // The sequential entry is not used here, because one seed for all partitions would give them
    // the same sequence. With autoSeed 7 and no entry, partition 2 gets 7 * 255 + 2 = 1787; the
    // next autoSeed starts at 2040.
    char partitionKey[64];
    snprintf(partitionKey, sizeof(partitionKey), "seed-%d-mt-p%d", generatorIndex, partitionId);
    long seed = config->getAsInt2(section, "General", partitionKey, 0);
    if (!config->notFound()) {
        state.seed((uint32_t)seed);
        return;
    }
    if (config->exists2(section, "General", key))
        ev.printf("Warning: cMersenneTwister: ignoring config entry %s=<seed> for parallel simulation -- "
                  "please use partition-specific variant %s=<seed>\n",
                  key, partitionKey);
    // Partitions of one run get distinct seeds, apart from the seeds of other runs and generators.
    state.seed(autoSeed * 255u + (uint32_t)partitionId);
}

void cMersenneTwister::selfTest()
{
    // This discards the current sequence, so initialize() has to run afterwards.
    state.seed(1);
    for (int i = 0; i < 10000; i++)
        cMersenneTwister::intRand();
    if (cMersenneTwister::intRand() != 0xadc2eb66UL)
        throw new cRuntimeError("cMersenneTwister: selfTest() failed, please report this problem!");
}

unsigned long cMersenneTwister::intRand(unsigned long n)
{
    // Above 2^32 the bound would be cut to 32 bits and give values outside 0..n-1 unnoticed.
    if (n > 0x100000000UL)
        throw new cRuntimeError("cMersenneTwister: intRand(%lu): argument out of range 0..2^32", n);
    numDrawn++;
    // For n = 0 the subtraction wraps and the cast leaves 0xffffffff, the full range, as for n =
    // 2^32. The call counts as one draw however many words are rejected.
    return state.nextWordUpTo((uint32_t)(n - 1));
}

unsigned long cMersenneTwister::intRand()
{
    numDrawn++;
    return state.nextWord();
}

double cMersenneTwister::doubleRand()
{
    numDrawn++;
    return state.nextWord() * (1.0 / 4294967296.0);
}

double cMersenneTwister::doubleRandNonz()
{
    numDrawn++;
    // The half-step offset keeps the result strictly between 0 and 1, even for word 0 or the
    // largest word.
    return (state.nextWord() + 0.5) * (1.0 / 4294967296.0);
}

double cMersenneTwister::doubleRandIncl1()
{
    numDrawn++;
    return state.nextWord() * (1.0 / 4294967295.0);
}
