/*
 * Checks state machines driven by the FSM macros. One run of FSM_Switch repeats its body,
 * alternating between the exit code of the current state and the entry code of the state chosen by
 * FSM_Goto, until a steady state has been entered; transient states are passed through in the same
 * run. The state number and its name are kept in the cFSM object between runs, so each event
 * continues where the last one stopped. Errors cover endless transient loops and state changes
 * made in entry code.
 */
#include "kernel/cfsm.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/ctypes.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// The code and message of the error f raises.
template <typename F> std::pair<int, std::string> errorWithCode(F f)
{
    // The exception arrives as a pointer, so its text is copied into the result before it is
    // deleted. Catching the base class also covers terminations, and -1 stands for no error.
    try {
        f();
    }
    catch (cException* e) {
        std::pair<int, std::string> result(e->errorCode(), e->message());
        delete e;
        return result;
    }
    return {-1, "(no error)"};
}

enum Event { START_STOP, SEND_NEXT, OTHER };

// A burst source in miniature: two steady states and a transient one. Each pass that runs code
// leaves a line in the log.
struct BurstMachine {
    // Steady states have positive numbers and transient ones negative; 0 is the state a new
    // machine starts in.
    enum { INIT = 0, SLEEP = FSM_Steady(1), ACTIVE = FSM_Steady(2), SEND = FSM_Transient(1) };
    cFSM fsm{"fsm"};
    std::vector<std::string> log;
    int sent = 0;

    void handle(Event event)
    {
        FSM_Switch(fsm)
        {
            // The macros expand to case labels, which is why a colon follows them. Each break ends
            // one pass, not the run.
            FSM_Exit(INIT) : log.push_back("exit INIT");
            FSM_Goto(fsm, SLEEP);
            break;
            FSM_Enter(SLEEP) : log.push_back("enter SLEEP");
            break;
            FSM_Exit(SLEEP) : log.push_back("exit SLEEP");
            FSM_Goto(fsm, ACTIVE);
            break;
            FSM_Enter(ACTIVE) : log.push_back("enter ACTIVE");
            break;
            FSM_Exit(ACTIVE) : log.push_back("exit ACTIVE");
            // The event does not change during the run, but this code is not reached again after
            // SEND leads back, because entering the steady ACTIVE ends the run.
            if (event == SEND_NEXT)
                FSM_Goto(fsm, SEND);
            else
                FSM_Goto(fsm, SLEEP);
            break;
            FSM_Exit(SEND) : log.push_back("exit SEND");
            sent++;
            FSM_Goto(fsm, ACTIVE);
            break;
        }
    }
};

TEST(cFSM, NewMachineAndItsTexts)
{
    cFSM fsm("fsm");
    EXPECT_EQ(fsm.state(), 0);
    EXPECT_STREQ(fsm.stateName(), "INIT");
    EXPECT_FALSE(fsm.inTransientState());
    EXPECT_EQ(fsm.info(), "state: INIT (0)");

    fsm.setState(-3, "SEND");
    EXPECT_TRUE(fsm.inTransientState());
    EXPECT_EQ(fsm.info(), "state: SEND (-3)");
    // Setting a state without a name drops the old name, so SEND cannot linger beside the number
    // 4.
    fsm.setState(4);
    EXPECT_STREQ(fsm.stateName(), "");
    EXPECT_EQ(fsm.info(), "state: 4");

    std::ostringstream os;
    fsm.writeContents(os);
    // The object's own contents (an empty detailed description) come first.
    EXPECT_EQ(os.str(), "\n\n  State: 4\n");
    fsm.setState(2, "ACTIVE");
    std::ostringstream named;
    fsm.writeContents(named);
    EXPECT_EQ(named.str(), "\n\n  State: ACTIVE (2)\n");
}

TEST(cFSM, CopiesCarryStateAndName)
{
    cFSM a("machine");
    a.setState(2, "ACTIVE");
    cFSM b(a);
    EXPECT_STREQ(b.name(), "machine");
    EXPECT_EQ(b.info(), "state: ACTIVE (2)");

    cFSM c("other");
    // Assignment takes over the object's name as well as its state, so \"other\" becomes
    // \"machine\".
    c = a;
    EXPECT_STREQ(c.name(), "machine");
    EXPECT_EQ(c.state(), 2);
    EXPECT_STREQ(c.stateName(), "ACTIVE");

    cPolymorphic* d = a.dup();
    cFSM* copy = dynamic_cast<cFSM*>(d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->info(), "state: ACTIVE (2)");
    delete d;

    cPolymorphic* created = createOne("cFSM");
    EXPECT_NE(dynamic_cast<cFSM*>(created), nullptr);
    delete created;
}

TEST(cFSM, RefusesPacking)
{
    cFSM fsm("fsm");
    EXPECT_EQ(errorOf([&] { fsm.netPack(nullptr); }), "(cFSM)fsm: netPack() not implemented");
    EXPECT_EQ(errorOf([&] { fsm.netUnpack(nullptr); }), "(cFSM)fsm: netUnpack() not implemented");
}

TEST(cFSM, PassesThroughSteadyAndTransientStates)
{
    BurstMachine m;
    m.handle(START_STOP);
    EXPECT_EQ(m.log, (std::vector<std::string>{"exit INIT", "enter SLEEP"}));
    EXPECT_EQ(m.fsm.info(), "state: SLEEP (1)");

    m.log.clear();
    m.handle(START_STOP);
    EXPECT_EQ(m.log, (std::vector<std::string>{"exit SLEEP", "enter ACTIVE"}));

    // SEND has no entry code, and being transient it takes another round back to ACTIVE.
    m.log.clear();
    m.handle(SEND_NEXT);
    // Four passes but three lines: exit ACTIVE, the silent entry to SEND, exit SEND, enter ACTIVE.
    EXPECT_EQ(m.log, (std::vector<std::string>{"exit ACTIVE", "exit SEND", "enter ACTIVE"}));
    EXPECT_EQ(m.sent, 1);
    EXPECT_EQ(m.fsm.info(), "state: ACTIVE (2)");

    m.log.clear();
    m.handle(START_STOP);
    EXPECT_EQ(m.log, (std::vector<std::string>{"exit ACTIVE", "enter SLEEP"}));
    EXPECT_EQ(m.sent, 1);
}

TEST(cFSM, SteadyStateLeadingToItselfRunsOneRound)
{
    cFSM fsm("fsm");
    fsm.setState(1, "IDLE");
    int exits = 0, entries = 0;
    FSM_Switch(fsm)
    {
    // These are the labels written out by hand: twice the state plus one for exit, twice the state
    // for entry, here 3 and 2. No FSM_Goto is called, so the state stays 1, yet the run still ends
    // after its entry code.
    case FSM_Steady(1) * 2 + 1:
        exits++;
        break;
    case FSM_Steady(1) * 2:
        entries++;
        break;
    }
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(entries, 1);
}

// The error comes at the 128th pass, counting exit and entry passes alike: a machine that
// reaches a steady state's entry at pass 126 finishes, one that would reach it at pass 128 does
// not, and neither does one that never leaves its transient states.
TEST(cFSM, TransientLoopIsAnErrorAtThe128thPass)
{
    // START is 0 and is left once; afterwards the machine moves between PING and PONG, or on to
    // DONE.
    enum { START = 0, PING = FSM_Transient(1), PONG = FSM_Transient(2), DONE = FSM_Steady(1) };
    struct Row {
        const char* what;
        int rounds; // exit-and-entry rounds until DONE is entered; 0 for never
        bool loops;
        const char* state; // where the machine ends or is when the error comes
        int exits, entries;
    };
    const Row rows[] = {
        {"steady state entered at pass 126", 63, false, "DONE", 63, 63},
        {"steady state due at pass 128", 64, true, "DONE", 64, 63},
        {"two transient states leading to each other", 0, true, "PONG", 64, 63},
    };
    for (const Row& row : rows) {
        cFSM fsm("fsm");
        int exits = 0, entries = 0;
        auto leave = [&](int next) {
            // The count is raised before the comparison, so it starts at 1 and a row with 0 rounds
            // never matches.
            if (++exits == row.rounds)
                FSM_Goto(fsm, DONE);
            else if (next == PING)
                FSM_Goto(fsm, PING);
            else
                FSM_Goto(fsm, PONG);
        };
        auto run = [&] {
            FSM_Switch(fsm)
            {
                FSM_Exit(START) : leave(PING);
                break;
                FSM_Enter(PING) : entries++;
                break;
                FSM_Exit(PING) : leave(PONG);
                break;
                FSM_Enter(PONG) : entries++;
                break;
                FSM_Exit(PONG) : leave(PING);
                break;
                FSM_Enter(DONE) : entries++;
                break;
            }
        };
        auto err = errorWithCode(run);
        if (row.loops) {
            EXPECT_EQ(err.first, eINFLOOP) << row.what;
            EXPECT_EQ(err.second,
                      std::string("FSM: infinite loop of transient states (now in state ") + row.state + ")")
                << row.what;
        }
        else
            EXPECT_EQ(err.first, -1) << row.what << ": " << err.second;
        EXPECT_STREQ(fsm.stateName(), row.state) << row.what;
        // In the failing rows the 64th exit is pass 127 and the error comes before the entry code
        // of pass 128, which leaves 64 exits and 63 entries. The state has already moved on by
        // then: the first exit leads to PING and the second to PONG, so the even 64th ends at
        // PONG.
        EXPECT_EQ(exits, row.exits) << row.what;
        EXPECT_EQ(entries, row.entries) << row.what;
    }
}

TEST(cFSM, StateChangeInEntryCodeIsAnError)
{
    enum { INIT = 0, FIRST = FSM_Steady(1), SECOND = FSM_Steady(2) };
    cFSM fsm("fsm");
    auto run = [&] {
        FSM_Switch(fsm)
        {
            FSM_Exit(INIT) : FSM_Goto(fsm, FIRST);
            break;
            // Entry code must leave the state alone. The error names SECOND because the state has
            // already been changed when the check is made.
            FSM_Enter(FIRST) : FSM_Goto(fsm, SECOND);
            break;
        }
    };
    auto err = errorWithCode(run);
    EXPECT_EQ(err.first, eSTATECHG);
    EXPECT_EQ(err.second, "FSM: state changed during state entry code (now in state SECOND)");
}

TEST(cFSM, UntracedMachineWritesNothing)
{
    TestAppGuard guard;
    BurstMachine m;
    m.handle(START_STOP);
    // The trace is chosen when a file is compiled, and this one does not define FSM_DEBUG.
    EXPECT_EQ(guard.app->output, "");
}

} // namespace
