// The expression functions are reached only through the function registry, as expressions reach
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/ctypes.h"

namespace {

// NaN is also what the helpers below return for an unregistered function; since it equals nothing,
// equality checks on it fail too.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Looks the function up by name and argument count, then calls it through its plain pointer. A
// missing function is recorded as a failure without a null pointer being followed, so the
// remaining cases still run.
double call1(const char* name, double a)
{
    cFunctionType* fn = findFunction(name, 1);
    if (!fn)
        ADD_FAILURE() << name << "/1 is not registered";
    return fn ? fn->mathFunc1Arg()(a) : NaN;
}

double call2(const char* name, double a, double b)
{
    cFunctionType* fn = findFunction(name, 2);
    if (!fn)
        ADD_FAILURE() << name << "/2 is not registered";
    return fn ? fn->mathFunc2Args()(a, b) : NaN;
}

struct Case2 {
    const char* name;
    double a, b;
    double expected;
};

TEST(ExpressionFunctions, MinMaxAndLogical)
{
    // The logical functions ask whether an argument is nonzero and do not combine bits: bool_xor
    // of 2 and 3 is 0, where a bitwise one would give 1. NaN is not equal to zero and so counts as
    // true.
    const Case2 cases[] = {
        {"min", 1, 2, 1},      {"min", 2, 1, 1},        {"min", 1, 1, 1},       {"max", 1, 2, 2},
        {"max", 2, 1, 2},      {"max", 1, 1, 1},        {"bool_and", 2, 3, 1},  {"bool_and", 2, 0, 0},
        {"bool_or", 0, 0, 0},  {"bool_or", 0, -1, 1},   {"bool_xor", 2, 0, 1},  {"bool_xor", 2, 3, 0},
        {"bool_xor", 0, 0, 0}, {"bool_and", NaN, 1, 1}, {"bool_or", NaN, 0, 1}, {"bool_xor", NaN, 1, 0},
    };
    for (const Case2& c : cases)
        EXPECT_EQ(call2(c.name, c.a, c.b), c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
    EXPECT_EQ(call1("bool_not", 0), 1);
    EXPECT_EQ(call1("bool_not", -0.5), 0);
    EXPECT_EQ(call1("bool_not", NaN), 0);
}

// Unordered arguments: min gives b, max gives a.
TEST(ExpressionFunctions, MinMaxWithNaN)
{
    // The result depends on the argument order because comparisons with NaN are false. Swapping
    // the operands in an implementation would change these results without affecting ordinary
    // numbers.
    EXPECT_TRUE(std::isnan(call2("min", 1, NaN)));
    EXPECT_EQ(call2("min", NaN, 1), 1);
    EXPECT_TRUE(std::isnan(call2("max", NaN, 1)));
    EXPECT_EQ(call2("max", 1, NaN), 1);
}

TEST(ExpressionFunctions, BitOperationsOnLow32Bits)
{
    // Arguments pass through an unsigned 32-bit value and come back as double, which holds every
    // such value exactly, so the comparisons need no tolerance. Negative inputs give large
    // positive results: -1 becomes 4294967295.
    const Case2 cases[] = {
        {"bin_and", 12, 10, 8},
        {"bin_or", 12, 10, 14},
        {"bin_xor", 12, 10, 6},
        {"bin_and", 12.9, 10.7, 8},          // truncated toward zero
        {"bin_or", -1, 0, 4294967295.0},     // two's complement
        {"bin_and", 4294967296.0 + 5, 7, 5}, // bits above 32 dropped
        {"bin_xor", -1.9, 0, 4294967295.0},  // -1.9 truncates to -1
        {"shift_left", 1, 33, 2},            // shift count modulo 32
        {"shift_left", 3, 31, 2147483648.0}, // bits shifted out are lost
        {"shift_right", -1, 28, 15},         // logical shift
        {"shift_right", 256, -28, 16},       // -28 has low 5 bits 4
        {"shift_left", 1, 0.99, 1},
    };
    for (const Case2& c : cases)
        EXPECT_EQ(call2(c.name, c.a, c.b), c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
    EXPECT_EQ(call1("bin_compl", 0), 4294967295.0);
    EXPECT_EQ(call1("bin_compl", 4294967295.0), 0);
    // -2 has all bits set but the lowest, so its complement is 1.
    EXPECT_EQ(call1("bin_compl", -2), 1);
}

// Every double converts to a defined 32-bit value: no undefined conversion, whatever the input.
TEST(ExpressionFunctions, BitOperationsOnNonFiniteAndHugeValues)
{
    // Casting a double that does not fit the target integer type is undefined in C++, so range has
    // to be handled first. NaN and the infinities count as 0, while finite values keep their low
    // 32 bits: 4294967296 * 1000 + 77 gives 77. The rows near 2^63 and at 3 * 2^64 lie beyond the
    // signed and unsigned 64-bit ranges, where going through a wider integer would not help.
    const Case2 cases[] = {
        {"bin_or", NaN, 0, 0},
        {"bin_or", Inf, 0, 0},
        {"bin_or", -Inf, 0, 0},
        {"bin_or", 1e300, 0, 0}, // a multiple of 2^32
        {"bin_or", 9223372036854775808.0 + 4096.0 * 1024 * 1024, 0, 0},
        {"bin_or", 18446744073709551616.0 * 3, 0, 0},
        {"bin_or", 4294967296.0 * 1000 + 77, 0, 77}, // beyond 32 bits, within 64
        {"bin_or", -4294967296.0 * 1000 - 1, 0, 4294967295.0},
        {"shift_left", 1, NaN, 1},
        {"shift_left", 1, Inf, 1},
        {"shift_right", NaN, 3, 0},
    };
    for (const Case2& c : cases)
        EXPECT_EQ(call2(c.name, c.a, c.b), c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
    // NaN becomes 0 first, and the complement of 0 has all 32 bits set.
    EXPECT_EQ(call1("bin_compl", NaN), 4294967295.0);
    EXPECT_EQ(call1("bin_compl", -1e300), 4294967295.0);
}

TEST(ExpressionFunctions, MathematicalFunctionsAreTheStandardOnes)
{
    // The pointer type of the member picks the double overload of each standard function.
    struct Case1 {
        const char* name;
        double (*fn)(double);
    } ones[] = {
        {"acos", std::acos}, {"asin", std::asin}, {"atan", std::atan},   {"sin", std::sin}, {"cos", std::cos},
        {"tan", std::tan},   {"ceil", std::ceil}, {"floor", std::floor}, {"exp", std::exp}, {"sqrt", std::sqrt},
        {"fabs", std::fabs}, {"log", std::log},   {"log10", std::log10},
    };
    // 0.375 lies in the domain of all these functions, including acos, asin, log and sqrt, so no
    // NaN spoils the exact comparison.
    for (const Case1& c : ones)
        EXPECT_EQ(call1(c.name, 0.375), c.fn(0.375)) << c.name;
    struct Case2Fn {
        const char* name;
        double (*fn)(double, double);
    } twos[] = {{"atan2", std::atan2}, {"pow", std::pow}, {"fmod", std::fmod}, {"hypot", std::hypot}};
    // The two arguments differ so that swapped ones show up: fmod(2.5, 0.75) is 0.25, while the
    // reverse gives 0.75. hypot is symmetric and cannot reveal this.
    for (const Case2Fn& c : twos)
        EXPECT_EQ(call2(c.name, 2.5, 0.75), c.fn(2.5, 0.75)) << c.name;
}

} // namespace
