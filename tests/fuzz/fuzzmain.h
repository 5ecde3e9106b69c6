// What every fuzz target needs before its first input: libFuzzer owns main(), so the flag that
// lets errors be thrown (instead of ending the process) is raised here, once.
#ifndef ZRX_TESTS_FUZZ_FUZZMAIN_H
#define ZRX_TESTS_FUZZ_FUZZMAIN_H

#include "kernel/cobject.h"

inline void zrx_fuzzInit()
{
    static cMainRunningFlag running;
}

#endif
