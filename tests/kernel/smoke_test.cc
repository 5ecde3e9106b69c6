/*
 * Checks that a kernel object can be created and keeps its name.
 */
#include <gtest/gtest.h>
#include "kernel/cobject.h"
TEST(Smoke, Builds) { cObject o("x"); EXPECT_STREQ(o.name(), "x"); }
