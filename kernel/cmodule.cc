#include "kernel/cmodule.h"

#include "kernel/cenvir.h"

cModule::~cModule() noexcept(false) { delete[] rngmap; }

void cModule::setRNGMap(short size, int* map)
{
    delete[] rngmap;
    rngmap = map;
    rngmapsize = size;
}

cRNG* cModule::rng(int k) const { return ev.rng(mapRNG(k)); }
