// Range checks shared by the two packing encodings: long and unsigned long travel as 32-bit
// values, so a value that does not fit is refused instead of being cut.
#ifndef ZRX_PARALLEL_PACKUTIL_H
#define ZRX_PARALLEL_PACKUTIL_H

#include <cstdint>

#include "kernel/cexception.h"

inline int32_t zrx_packableLong(const char* buffer, long d)
{
    if (d < INT32_MIN || d > INT32_MAX)
        throw new cRuntimeError("%s: pack(): long value %ld does not fit in 32 bits", buffer, d);
    return (int32_t)d;
}

inline uint32_t zrx_packableULong(const char* buffer, unsigned long d)
{
    if (d > UINT32_MAX)
        throw new cRuntimeError("%s: pack(): unsigned long value %lu does not fit in 32 bits", buffer, d);
    return (uint32_t)d;
}

// Array element counts come from the caller; a negative one is a programming error.
inline void zrx_checkCount(const char* buffer, int n)
{
    if (n < 0)
        throw new cRuntimeError("%s: negative array size %d", buffer, n);
}

#endif
