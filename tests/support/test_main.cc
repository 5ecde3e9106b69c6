// Test binaries run their tests inside main(), like the program itself: exceptions made while
// the running flag is clear end the process, the simulation is initialised, the start-up
// registrations have been made, and the default scheduler is installed.
#include <gtest/gtest.h>

#include "kernel/cobject.h"
#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "kernel/onstartup.h"

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    ExecuteOnStartup::executeAll();
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
