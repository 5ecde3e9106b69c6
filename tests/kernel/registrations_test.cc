// The kernel's start-up registrations are made by static objects that nothing else refers to:
// a link that drops their object files (a static archive instead of object libraries) leaves
// these lookups empty. This binary is linked the way the executable is.
#include <gtest/gtest.h>

#include <string>

#include "kernel/ctypes.h"

namespace {

TEST(KernelRegistrations, ClassesAreCreatableByName)
{
    for (const char* name : {"cObject", "cDefaultList", "cPar", "cArray", "cBag", "cQueue"}) {
        SCOPED_TRACE(name);
        cPolymorphic* obj = createOneIfClassIsKnown(name);
        ASSERT_NE(obj, nullptr);
        EXPECT_STREQ(obj->className(), name);
        delete obj;
    }
}

TEST(KernelRegistrations, ExpressionFunctionsWithTheirArgumentCounts)
{
    struct Case {
        const char* name;
        int argc;
    } cases[] = {
        {"min", 2},     {"max", 2},    {"bool_and", 2}, {"bool_or", 2},   {"bool_xor", 2},   {"bool_not", 1},
        {"bin_and", 2}, {"bin_or", 2}, {"bin_xor", 2},  {"bin_compl", 1}, {"shift_left", 2}, {"shift_right", 2},
        {"acos", 1},    {"asin", 1},   {"atan", 1},     {"atan2", 2},     {"sin", 1},        {"cos", 1},
        {"tan", 1},     {"ceil", 1},   {"floor", 1},    {"exp", 1},       {"pow", 2},        {"sqrt", 1},
        {"fabs", 1},    {"fmod", 2},   {"hypot", 2},    {"log", 1},       {"log10", 1},
    };
    for (const Case& c : cases) {
        cFunctionType* fn = findFunction(c.name, c.argc);
        ASSERT_NE(fn, nullptr) << c.name << "/" << c.argc;
        EXPECT_EQ(findFunction(fn->mathFunc()), fn) << c.name;
    }
}

} // namespace
