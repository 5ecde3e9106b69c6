// Test binaries run their tests inside main(), like the program itself: exceptions made while
// the running flag is clear end the process, and the start-up registrations have been made.
#include <gtest/gtest.h>

#include "kernel/cobject.h"
#include "kernel/onstartup.h"

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    ExecuteOnStartup::executeAll();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
