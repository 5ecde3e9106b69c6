// What every fuzz target needs before its first input: libFuzzer owns main(), so the flag that
// lets errors be thrown (instead of ending the process) is raised here, once.
#ifndef ZRX_TESTS_FUZZ_FUZZMAIN_H
#define ZRX_TESTS_FUZZ_FUZZMAIN_H

#include <cstdio>
#include <cstdlib>

#include "kernel/cobject.h"

inline void zrx_fuzzInit()
{
    static cMainRunningFlag running;
}

// Writes an input to the file that the code under test reads; a failure ends the run, as it
// would make every later result meaningless.
inline void zrx_fuzzWriteFile(const char* name, const void* data, size_t size)
{
    FILE* f = fopen(name, "wb");
    if (!f || fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

#endif
