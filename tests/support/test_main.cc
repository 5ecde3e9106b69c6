// Test binaries run their tests inside main(), like the program itself: exceptions made while
// the running flag is clear end the process.
#include <gtest/gtest.h>

#include "kernel/cobject.h"

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
