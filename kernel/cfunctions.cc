// The numeric functions that the kernel registers for expressions: min and max, the logical
// bool_* functions, the 32-bit bin_* and shift_* functions, and the standard mathematical ones.
#include <cmath>
#include <cstdint>

#include "kernel/ctypes.h"

namespace {

// The low 32 bits of the value truncated toward zero, as two's complement. Defined for every
// double: NaN and the infinities give 0, and a value beyond any integer type still gives its
// exact low 32 bits (fmod is exact).
uint32_t low32Bits(double a)
{
    if (!std::isfinite(a))
        return 0;
    double r = std::fmod(std::trunc(a), 4294967296.0);
    if (r < 0)
        r += 4294967296.0;
    return (uint32_t)r;
}

bool nonZero(double a)
{
    return a != 0;
} // NaN counts as non-zero

double min(double a, double b)
{
    return a < b ? a : b;
}

double max(double a, double b)
{
    return a < b ? b : a;
}

double bool_and(double a, double b)
{
    return nonZero(a) && nonZero(b);
}

double bool_or(double a, double b)
{
    return nonZero(a) || nonZero(b);
}

double bool_xor(double a, double b)
{
    return nonZero(a) != nonZero(b);
}

double bool_not(double a)
{
    return !nonZero(a);
}

double bin_and(double a, double b)
{
    return low32Bits(a) & low32Bits(b);
}

double bin_or(double a, double b)
{
    return low32Bits(a) | low32Bits(b);
}

double bin_xor(double a, double b)
{
    return low32Bits(a) ^ low32Bits(b);
}

double bin_compl(double a)
{
    return (uint32_t)~low32Bits(a);
}

double shift_left(double a, double b)
{
    return (uint32_t)(low32Bits(a) << (low32Bits(b) & 31));
}

double shift_right(double a, double b)
{
    return low32Bits(a) >> (low32Bits(b) & 31);
}

} // namespace

Register_Function(min, 2);
Register_Function(max, 2);
Register_Function(bool_and, 2);
Register_Function(bool_or, 2);
Register_Function(bool_xor, 2);
Register_Function(bool_not, 1);
Register_Function(bin_and, 2);
Register_Function(bin_or, 2);
Register_Function(bin_xor, 2);
Register_Function(bin_compl, 1);
Register_Function(shift_left, 2);
Register_Function(shift_right, 2);

Register_Function(acos, 1);
Register_Function(asin, 1);
Register_Function(atan, 1);
Register_Function(atan2, 2);
Register_Function(sin, 1);
Register_Function(cos, 1);
Register_Function(tan, 1);
Register_Function(ceil, 1);
Register_Function(floor, 1);
Register_Function(exp, 1);
Register_Function(pow, 2);
Register_Function(sqrt, 1);
Register_Function(fabs, 1);
Register_Function(fmod, 2);
Register_Function(hypot, 2);
Register_Function(log, 1);
Register_Function(log10, 1);
