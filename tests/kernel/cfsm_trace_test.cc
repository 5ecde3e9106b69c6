// State machines built with the trace.
#define FSM_DEBUG
#include "kernel/cfsm.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/cenvir.h"
#include "testapp.h"

namespace {

// SEND has exit code but no entry label, so the test can tell lines written for each pass from
// output of the state's own code.
struct TracedMachine {
    enum { INIT = 0, ACTIVE = FSM_Steady(2), SEND = FSM_Transient(1) };
    cFSM fsm{"burst"};

    void handle()
    {
        FSM_Switch(fsm)
        {
            FSM_Exit(INIT) : FSM_Goto(fsm, ACTIVE);
            break;
            FSM_Enter(ACTIVE) : ev << "active\n";
            break;
            FSM_Exit(ACTIVE) : FSM_Goto(fsm, SEND);
            break;
            FSM_Exit(SEND) : FSM_Goto(fsm, ACTIVE);
            break;
        }
    }
};

TEST(cFSMTrace, EveryPassWritesItsLineFirst)
{
    TestAppGuard guard;
    TracedMachine m;
    m.handle();
    // The line for a pass comes before the code it announces, so \"active\" follows the entry to
    // ACTIVE.
    EXPECT_EQ(guard.app->output, "FSM burst: leaving state  INIT\n"
                                 "FSM burst: entering state ACTIVE\n"
                                 "active\n");
    guard.app->output.clear();
    m.handle();
    // The entry to SEND is traced although no code runs for it.
    EXPECT_EQ(guard.app->output, "FSM burst: leaving state  ACTIVE\n"
                                 "FSM burst: entering state SEND\n"
                                 "FSM burst: leaving state  SEND\n"
                                 "FSM burst: entering state ACTIVE\n"
                                 "active\n");
}

TEST(cFSMTrace, DisabledOutputDropsTheLines)
{
    TestAppGuard guard;
    // The flag belongs to the shared ev object, so it is reset right after the run to keep later
    // tests from losing their output. The machine itself must still reach ACTIVE.
    ev.disable_tracing = true;
    TracedMachine m;
    m.handle();
    ev.disable_tracing = false;
    EXPECT_EQ(guard.app->output, "");
    EXPECT_EQ(m.fsm.state(), TracedMachine::ACTIVE);
}

} // namespace
