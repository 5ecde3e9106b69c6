// Helpers that tests of every subsystem share.
#ifndef ZRX_TESTS_SUPPORT_TESTUTIL_H
#define ZRX_TESTS_SUPPORT_TESTUTIL_H

#include <string>

#include "kernel/cexception.h"

// Runs f and returns the message of the cException it raised (deleting the exception), or
// "(no error)" when it raised none.
template <typename F> std::string errorOf(F f)
{
    try {
        f();
    }
    catch (cException* e) {
        std::string m = e->message();
        delete e;
        return m;
    }
    return "(no error)";
}

// Assigns x to itself through a second name, which the tests of self-assignment need and which
// compilers would otherwise warn about as a likely typo.
template <typename T> void selfAssign(T& x)
{
    T& same = x;
    x = same;
}

#endif
