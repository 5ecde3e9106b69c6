// Helpers shared by the NED library tests.
#ifndef ZRX_TESTS_NED_NEDTESTHELPERS_H
#define ZRX_TESTS_NED_NEDTESTHELPERS_H

#include <string>

#include "ned/nederror.h"

// Runs f and returns the message of the NEDException* it throws (deleting it), or a marker text
// when it throws nothing.
template <class F> std::string nedExceptionText(F f)
{
    try {
        f();
    }
    catch (NEDException* e) {
        std::string msg = e->errorMessage();
        delete e;
        return msg;
    }
    return "<nothing thrown>";
}

#endif
