// cRNG: the interface of the uniform pseudo-random number generators. It has no name and no
// owner; the environment owns the generators and modules reach them through their generator
// map and ev.rng().
#ifndef ZRX_KERNEL_CRNG_H
#define ZRX_KERNEL_CRNG_H

#include "kernel/cpolymorphic.h"

class cConfiguration;

class cRNG : public cPolymorphic {
protected:
    unsigned long numDrawn = 0;

public:
    cRNG() = default;
    cRNG(const cRNG& other) = default;
    cRNG& operator=(const cRNG& other) = default;

    virtual void initialize(int runNumber, int generatorIndex, int generatorCount, int partitionId, int partitionCount,
                            cConfiguration* config) = 0;
    virtual void selfTest() = 0;
    virtual unsigned long numbersDrawn() const { return numDrawn; }
    virtual unsigned long intRand(unsigned long n) = 0;
    virtual unsigned long intRand() = 0;
    virtual unsigned long intRandMax() = 0;
    virtual double doubleRand() = 0;
    virtual double doubleRandNonz() = 0;
    virtual double doubleRandIncl1() = 0;
    double doubleRandNonzIncl1() { return 1 - doubleRand(); }
};

#endif
