// Helpers shared by the parts of cPar (values, evaluator, text, packing); not for use elsewhere.
#ifndef ZRX_KERNEL_CPARIMPL_H
#define ZRX_KERNEL_CPARIMPL_H

#include <cstdint>

#include "kernel/cpar.h"

namespace cparimpl {

// Truncates toward zero; false when the result would not be a 32-bit integer (NaN included).
inline bool toInt32(double d, int32_t& result)
{
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return false;
    result = (int32_t)d;
    return true;
}

inline bool fitsInt32(long long v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Installed by the statistics subsystem at start-up; all null until then.
extern cPar::StatisticHooks statisticHooks;

} // namespace cparimpl

#endif
