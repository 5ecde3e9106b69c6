#include "kernel/ccoroutine.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/cexception.h"
#include "kernelfixtures.h"
#include "platform/guardtrap.h"

namespace {

// A stand-in for the simple module's coroutine body: blocks in a receive-like loop and, when
// a clean-up is requested, unwinds its stack with the kernel's clean-up exception, catches it
// at the base and hands control back for good.
struct Blocking {
    bool cleanupRequested = false;
    int wakeups = 0;
    int localsDestroyed = 0;
    std::string trace;
};

struct Local {
    Blocking* blocking;
    ~Local() { ++blocking->localsDestroyed; }
};

void waitForMessage(Blocking* blocking)
{
    Local inner{blocking};
    cCoroutine::switchToMain();
    ++blocking->wakeups;
    if (blocking->cleanupRequested)
        throw new cStackCleanupException();
}

void blockingBody(void* argument)
{
    Blocking* blocking = static_cast<Blocking*>(argument);
    try {
        Local outer{blocking};
        for (;;)
            waitForMessage(blocking);
    }
    catch (cStackCleanupException* e) {
        delete e;
        blocking->trace += "unwound;";
    }
    for (;;)
        cCoroutine::switchToMain();
}

TEST(cCoroutine, WithoutSetupThereIsNoStackAndNothingToSwitchTo)
{
    cCoroutine coroutine;
    EXPECT_EQ(coroutine.stackSize(), 0u);
    EXPECT_FALSE(coroutine.stackOverflow());
    EXPECT_EQ(coroutine.stackUsage(), 0u);
    cCoroutine::switchTo(&coroutine); // returns at once
    cCoroutine::switchToMain();       // already on the main fiber
}

TEST(cCoroutine, SetupReportsTheSizeAskedForAndRunsNothingYet)
{
    cCoroutine::init(0, 0);
    Blocking blocking;
    cCoroutine coroutine;
    ASSERT_TRUE(coroutine.setup(blockingBody, &blocking, 12345));
    EXPECT_EQ(coroutine.stackSize(), 12345u);
    EXPECT_FALSE(coroutine.stackOverflow());
    EXPECT_LT(coroutine.stackUsage(), 128u); // the context the first switch starts from
    EXPECT_EQ(blocking.wakeups, 0);
    EXPECT_EQ(blocking.localsDestroyed, 0);

    // A second setup would orphan the first fiber.
    EXPECT_FALSE(coroutine.setup(blockingBody, &blocking, 999));
    EXPECT_EQ(coroutine.stackSize(), 12345u);
}

TEST(cCoroutine, SwitchesTakeTurnsWithTheMainFiber)
{
    Blocking blocking;
    cCoroutine coroutine;
    ASSERT_TRUE(coroutine.setup(blockingBody, &blocking, 16384));
    unsigned fresh = coroutine.stackUsage();
    cCoroutine::switchTo(&coroutine);
    EXPECT_EQ(blocking.wakeups, 0); // started and blocked in its first wait
    cCoroutine::switchTo(&coroutine);
    cCoroutine::switchTo(&coroutine);
    EXPECT_EQ(blocking.wakeups, 2);
    EXPECT_EQ(blocking.localsDestroyed, 2);        // the inner local of each finished wait
    EXPECT_GT(coroutine.stackUsage(), fresh + 64); // the frames of the body and its wait
    EXPECT_LT(coroutine.stackUsage(), 16384u);
    EXPECT_FALSE(coroutine.stackOverflow());
}

TEST(cCoroutine, ASuspendedCoroutineUnwindsWithAnExceptionBeforeDeletion)
{
    Blocking blocking;
    cCoroutine* coroutine = new cCoroutine;
    ASSERT_TRUE(coroutine->setup(blockingBody, &blocking, 16384));
    cCoroutine::switchTo(coroutine);
    cCoroutine::switchTo(coroutine);
    int destroyedBefore = blocking.localsDestroyed;

    blocking.cleanupRequested = true;
    cCoroutine::switchTo(coroutine);
    EXPECT_EQ(blocking.trace, "unwound;");
    EXPECT_EQ(blocking.localsDestroyed, destroyedBefore + 2); // inner and outer locals
    EXPECT_EQ(std::current_exception(), nullptr);
    delete coroutine;

    // The stack is gone but everything else goes on.
    Blocking next;
    cCoroutine other;
    ASSERT_TRUE(other.setup(blockingBody, &next, 16384));
    cCoroutine::switchTo(&other);
    cCoroutine::switchTo(&other);
    EXPECT_EQ(next.wakeups, 1);
}

TEST(cCoroutine, DeletingAStartedButBlockedCoroutineWithoutUnwindingFreesIt)
{
    Blocking blocking;
    cCoroutine* coroutine = new cCoroutine;
    ASSERT_TRUE(coroutine->setup(blockingBody, &blocking, 16384));
    cCoroutine::switchTo(coroutine);
    delete coroutine;
    EXPECT_EQ(blocking.localsDestroyed, 0); // nothing runs on a deleted coroutine
}

// Coroutines hand control to each other directly, as after a clean-up that returns to the
// module that requested it.
struct Relay {
    cCoroutine* next = nullptr;
    std::string* trace;
    char name;
};

void relayBody(void* argument)
{
    Relay* relay = static_cast<Relay*>(argument);
    for (;;) {
        *relay->trace += relay->name;
        if (relay->next)
            cCoroutine::switchTo(relay->next);
        else
            cCoroutine::switchToMain();
    }
}

TEST(cCoroutine, CoroutinesSwitchToEachOther)
{
    std::string trace;
    Relay first{nullptr, &trace, '1'}, second{nullptr, &trace, '2'};
    cCoroutine a, b;
    ASSERT_TRUE(a.setup(relayBody, &first, 8192));
    ASSERT_TRUE(b.setup(relayBody, &second, 8192));
    first.next = &b;
    cCoroutine::switchTo(&a);
    EXPECT_EQ(trace, "12");
    cCoroutine::switchTo(&a);
    EXPECT_EQ(trace, "1212");
    first.next = nullptr;
    cCoroutine::switchTo(&b);
    cCoroutine::switchTo(&a);
    EXPECT_EQ(trace, "121221");
}

void returnAtOnce(void* argument)
{
    *static_cast<bool*>(argument) = true;
}

TEST(cCoroutine, AFunctionThatReturnsHandsControlBackToMain)
{
    bool ran = false;
    cCoroutine coroutine;
    ASSERT_TRUE(coroutine.setup(returnAtOnce, &ran, 4096));
    cCoroutine::switchTo(&coroutine);
    EXPECT_TRUE(ran);
}

void failingBody(void*)
{
    throw new cRuntimeError("unhandled in activity");
}

TEST(cCoroutineDeathTest, AnExceptionEscapingTheFunctionIsReportedAndEndsTheProcess)
{
    cCoroutine coroutine;
    ASSERT_TRUE(coroutine.setup(failingBody, nullptr, 16384));
    EXPECT_DEATH(cCoroutine::switchTo(&coroutine), "exception escaped the function of a fiber: cRuntimeError\\*");
}

volatile bool keepRecursing = true;

size_t recurse(size_t depth)
{
    volatile char frame[2048];
    frame[0] = static_cast<char>(depth);
    if (!keepRecursing)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

void overflowBody(void*)
{
    recurse(0);
}

TEST(cCoroutine, OverflowIntoTheGuardIsReportedAfterTheSwitchBack)
{
    cCoroutine coroutine;
    ASSERT_TRUE(coroutine.setup(overflowBody, nullptr, 16384));
    cCoroutine::switchTo(&coroutine);
    EXPECT_TRUE(coroutine.stackOverflow());
    // All of the stack was used, whatever was asked for.
    EXPECT_GE(coroutine.stackUsage(), 16384u);
    EXPECT_EQ(coroutine.stackSize(), 16384u);
}

#if !ZRX_SANITIZE
// Under an address-space limit a large stack cannot be mapped; the coroutine is left without
// a fiber and can be set up again with a size that fits.
[[noreturn]] void setUpUnderAddressSpaceLimit()
{
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 512u << 20;
    setrlimit(RLIMIT_AS, &limit);
    bool ran = false;
    cCoroutine coroutine;
    bool refused = !coroutine.setup(returnAtOnce, &ran, 1u << 30);
    bool empty = coroutine.stackSize() == 0;
    cCoroutine::switchTo(&coroutine);
    bool nothingRan = !ran;
    bool retried = coroutine.setup(returnAtOnce, &ran, 16384);
    cCoroutine::switchTo(&coroutine);
    _exit(refused && empty && nothingRan && retried && ran ? 0 : 1);
}
#endif

TEST(cCoroutineDeathTest, FailedSetupLeavesNoFiberAndCanBeRetried)
{
#if ZRX_SANITIZE
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit would leave";
#else
    EXPECT_EXIT(setUpUnderAddressSpaceLimit(), testing::ExitedWithCode(0), "");
#endif
}

size_t mappingLimit()
{
    size_t limit = 65530;
    if (FILE* file = fopen("/proc/sys/vm/max_map_count", "r")) {
        unsigned long value = 0;
        if (fscanf(file, "%lu", &value) == 1)
            limit = value;
        fclose(file);
    }
    return limit;
}

class InspectedCoroutine : public cCoroutine {
public:
    bool guarded() const { return zrx_fiberStack(fiber)->guarded; }
    bool inArena() const { return zrx_fiberStack(fiber)->inArena; }
};

void countWakeups(void* argument)
{
    for (;;) {
        ++*static_cast<int*>(argument);
        cCoroutine::switchToMain();
    }
}

// Every stack guarded by a mapping costs two mappings, so the mapping limit alone would stop
// this at half its size. Beyond the budget, stacks are guarded within arenas where the system
// can do that, sentinel-checked otherwise: both are run.
TEST(cCoroutine, MoreCoroutinesThanTheMappingLimitAllowsWithGuardsRunAndAreDeleted)
{
    size_t count = std::max(mappingLimit() / 2, zrx_fiberStackGuardBudget()) + 2000;
    if (count > 150000)
        GTEST_SKIP() << "the mapping limit of this system allows too many guarded stacks to exceed here";
    for (bool arenaGuards : {false, true}) {
        if (arenaGuards && !systemGuardsArenaStacks())
            continue;
        SCOPED_TRACE(arenaGuards ? "guarded within arenas" : "sentinel-checked");
        StackKinds kinds(zrx_fiberStackGuardBudget(), arenaGuards);
        std::vector<std::unique_ptr<InspectedCoroutine>> coroutines(count);
        std::vector<int> wakeups(count, 0);
        for (size_t i = 0; i < count; i++) {
            coroutines[i].reset(new InspectedCoroutine);
            ASSERT_TRUE(coroutines[i]->setup(countWakeups, &wakeups[i], 1)) << i;
        }
        EXPECT_TRUE(coroutines.front()->guarded());
        EXPECT_FALSE(coroutines.front()->inArena());
        EXPECT_EQ(coroutines.back()->guarded(), arenaGuards);
        EXPECT_TRUE(coroutines.back()->inArena());
        size_t notWoken = 0, overflowed = 0;
        for (int round = 0; round < 2; round++) {
            for (size_t i = 0; i < count; i++) {
                cCoroutine::switchTo(coroutines[i].get());
                overflowed += coroutines[i]->stackOverflow();
            }
        }
        for (int w : wakeups)
            notWoken += w != 2;
        EXPECT_EQ(notWoken, 0u);
        EXPECT_EQ(overflowed, 0u);
        coroutines.clear();

        // All of it came back: as many again can be had, guarded by a mapping first.
        InspectedCoroutine next;
        int nextWakeups = 0;
        ASSERT_TRUE(next.setup(countWakeups, &nextWakeups, 1));
        EXPECT_TRUE(next.guarded());
        EXPECT_FALSE(next.inArena());
    }
}

// A module whose activity() runs a little off its stack and waits there.
void overrunAndWait(ScriptedModule& module)
{
    overrunStackTo(
        zrx_fiberStack(zrx_fiberCurrent())->limit - 512,
        [](void* argument) { static_cast<ScriptedModule*>(argument)->wait(1); }, &module);
}

// A module whose activity() recurses without end, with a message to be resumed for later.
void recurseWithoutEnd(ScriptedModule& module)
{
    module.scheduleAt(1, new cMessage("later"));
    recurse(0);
}

// Every kind of stack: guarded ones (by a mapping or within an arena) fault on overflow, the
// others are checked after every switch. Either way the run stops with the kernel's error,
// running on reports it again without resuming the module, and the network can be deleted.
struct OverflowCase {
    size_t guardBudget;
    bool arenaGuards;
    void (*activity)(ScriptedModule&);
};

class StackViolation : public testing::TestWithParam<OverflowCase> {};

TEST_P(StackViolation, IsTheKernelsErrorAndTheModuleNeverRunsAgain)
{
    if (GetParam().arenaGuards && !systemGuardsArenaStacks())
        GTEST_SKIP() << "this system cannot place guard regions within a mapping";
    StackKinds kinds(GetParam().guardBudget, GetParam().arenaGuards);
    NetworkGuard cleanup;
    cModule* net = addModule<cCompoundModule>(nullptr, "net");
    ScriptedModule* mod = addModule<ScriptedModule>(net, "deep", 16384u);
    int runs = 0;
    mod->onActivity = [&runs, activity = GetParam().activity](ScriptedModule& m) {
        runs++;
        activity(m);
    };
    simulation.startRun();
    const char* violation = "Stack violation in module (ScriptedModule)net.deep: module stack too small? Try "
                            "increasing it in the class' Module_Class_Members() or constructor";
    EXPECT_EQ(runEvents(5).message, violation);
    EXPECT_TRUE(mod->stackOverflow());
    EXPECT_EQ(runEvents(5).message, violation);
    EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(cCoroutine, StackViolation,
                         testing::Values(OverflowCase{SIZE_MAX, false, recurseWithoutEnd},
                                         OverflowCase{0, true, recurseWithoutEnd},
                                         OverflowCase{0, false, overrunAndWait}));

} // namespace
