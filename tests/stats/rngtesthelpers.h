// Shared by the generator and distribution tests: a generator that hands out a scripted list
// of uniform numbers and records what was asked of it.
#ifndef ZRX_TESTS_STATS_RNGTESTHELPERS_H
#define ZRX_TESTS_STATS_RNGTESTHELPERS_H

#include <deque>
#include <string>
#include <vector>

#include "kernel/cexception.h"
#include "kernel/crng.h"
#include "testutil.h"

// Running out of script raises an error, so that a function drawing more than expected (or
// looping forever) fails the test instead of hanging it.
class ScriptedRNG : public cRNG {
public:
    std::deque<double> script;
    std::vector<unsigned long> intRandBounds; // the n of every intRand(n)

    explicit ScriptedRNG(std::deque<double> values = {}) : script(std::move(values)) {}

    void initialize(int, int, int, int, int, cConfiguration*) override {}
    void selfTest() override {}
    // floor(u * n) of the next scripted u.
    unsigned long intRand(unsigned long n) override
    {
        intRandBounds.push_back(n);
        return (unsigned long)(next() * n);
    }
    unsigned long intRand() override { return (unsigned long)(next() * 4294967296.0); }
    unsigned long intRandMax() override { return 0xffffffffUL; }
    double doubleRand() override { return next(); }
    double doubleRandNonz() override { return next(); }
    double doubleRandIncl1() override { return next(); }

private:
    double next()
    {
        if (script.empty())
            throw new cRuntimeError("ScriptedRNG: script exhausted");
        numDrawn++;
        double u = script.front();
        script.pop_front();
        return u;
    }
};

#endif
