/*
 * Runs fibers on a single thread and checks switching, stack size and overflow, exceptions and
 * deletion. Most tests create a fiber around one of the small functions below, hand it a record
 * through the void pointer, switch to it and then compare what the fiber left in that record.
 * Control comes back through toMain(), by the function returning, or by an overflow that is turned
 * into a switch. Since fiber and test take turns, the shared records need no locking, but they
 * must stay alive as long as the fiber may still be resumed. Cases that end the process run inside
 * death tests, so their effects stay in a child process.
 */
#include "platform/fiber.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/guardtrap.h"

namespace {

// Suspends the calling fiber. The call returns only when something switches to that fiber again,
// so the code behind it belongs to the next resumption.
void toMain()
{
    zrx_fiberSwitch(zrx_fiberMain());
}

// msync reports ENOMEM when the range has a hole, so a false result means that not all of it is
// mapped. Other errors count as mapped, among them the one for an address that is not
// page-aligned; pass the base of a mapping.
bool isMapped(const void* address, size_t length)
{
    return msync(const_cast<void*>(address), length, MS_ASYNC) == 0 || errno != ENOMEM;
}

// Not a tail call and not foldable: every level keeps a frame of its own on the stack.
volatile bool keepRecursing = true;

// Uses depth + 1 frames of at least FrameBytes each: descend<1024>(10) takes 11 KiB for the arrays
// alone. Writing both ends through volatile keeps the array in the frame, and reading it after the
// inner call keeps the frame alive until that call returns.
template <size_t FrameBytes> __attribute__((noinline)) size_t descend(size_t depth)
{
    volatile char frame[FrameBytes];
    frame[0] = static_cast<char>(depth);
    frame[FrameBytes - 1] = static_cast<char>(depth);
    if (depth == 0 || !keepRecursing)
        return frame[0];
    return descend<FrameBytes>(depth - 1) + frame[FrameBytes - 1];
}

// Deleting a fiber owned by a test must not depend on the test reaching its end.
struct FiberHolder {
    zrx_Fiber* fiber;
    explicit FiberHolder(zrx_Fiber* f) : fiber(f) {}
    ~FiberHolder() { zrx_fiberDelete(fiber); }
    // A copy would delete the same fiber a second time.
    FiberHolder(const FiberHolder&) = delete;
    FiberHolder& operator=(const FiberHolder&) = delete;
};

// --- switching

struct Rounds {
    zrx_Fiber* self = nullptr;
    int count = 0;
    // Points into the frame of countRounds. The test only compares it with the bounds of the stack
    // and does not read through it.
    const char* localAddress = nullptr;
};

// Never returns, so its fiber can be resumed any number of times and never counts as finished. The
// counter is a local variable on purpose: count reaches 2 and 3 only if the frame survives the
// switches, whereas a function started anew would report 1 each time.
void countRounds(void* argument)
{
    Rounds* rounds = static_cast<Rounds*>(argument);
    rounds->self = zrx_fiberCurrent();
    int local = 0;
    rounds->localAddress = reinterpret_cast<const char*>(&local);
    for (;;) {
        rounds->count = ++local;
        toMain();
    }
}

TEST(zrx_fiber, SwitchResumesWhereTheFiberStoppedOnItsOwnStack)
{
    Rounds rounds;
    FiberHolder holder(zrx_fiberCreate(countRounds, &rounds, 0));
    zrx_Fiber* fiber = holder.fiber;
    ASSERT_NE(fiber, nullptr);
    EXPECT_EQ(rounds.count, 0); // nothing runs before the first switch
    for (int i = 1; i <= 3; i++) {
        // Each switch runs one turn of the loop in countRounds and returns here through its
        // toMain().
        zrx_fiberSwitch(fiber);
        EXPECT_EQ(rounds.count, i);
        EXPECT_EQ(zrx_fiberCurrent(), zrx_fiberMain());
    }
    EXPECT_EQ(rounds.self, fiber);
    const zrx_FiberStack* stack = zrx_fiberStack(fiber);
    ASSERT_NE(stack, nullptr);
    EXPECT_GE(rounds.localAddress, stack->limit);
    EXPECT_LT(rounds.localAddress, stack->top());
    EXPECT_EQ(zrx_fiberStack(zrx_fiberMain()), nullptr);
    // Suspended inside the switch that countRounds made: below its frame, on its stack.
    const char* suspendedAt = static_cast<const char*>(zrx_fiberSuspendedAt(fiber));
    EXPECT_GE(suspendedAt, stack->limit);
    EXPECT_LT(suspendedAt, rounds.localAddress);
    EXPECT_EQ(zrx_fiberSuspendedAt(zrx_fiberMain()), nullptr);

    // Switching to the fiber that already runs, or to null, has no effect: the count stays at 3.
    zrx_fiberSwitch(zrx_fiberCurrent());
    zrx_fiberSwitch(nullptr);
    EXPECT_EQ(rounds.count, 3);
    EXPECT_FALSE(zrx_fiberFinished(fiber));
}

// Both players append to the same trace. The partner can only be filled in after both fibers
// exist, because each needs the other.
struct Player {
    std::string* trace;
    char name;
    zrx_Fiber* partner;
};

// Adds its small letter and passes control on, three times. The third switch must be answered by
// one more resumption before the capital letter is written and the function returns.
void play(void* argument)
{
    Player* player = static_cast<Player*>(argument);
    for (int turn = 0; turn < 3; turn++) {
        *player->trace += player->name;
        zrx_fiberSwitch(player->partner);
    }
    *player->trace += static_cast<char>(player->name - 'a' + 'A');
}

TEST(zrx_fiber, FibersSwitchToEachOtherAndAFinishedFunctionReturnsToMain)
{
    std::string trace;
    Player a{&trace, 'a', nullptr}, b{&trace, 'b', nullptr};
    FiberHolder fa(zrx_fiberCreate(play, &a, 0)), fb(zrx_fiberCreate(play, &b, 0));
    a.partner = fb.fiber;
    b.partner = fa.fiber;

    // Main is left once and a and b then alternate: ababab. The third switch made by b resumes a
    // behind its loop, a adds A and returns, and control goes to main although b was the last to
    // resume a. At that point b still waits in its third switch, so it needs the switch below to
    // add B.
    zrx_fiberSwitch(fa.fiber);
    EXPECT_EQ(trace, "abababA");
    EXPECT_TRUE(zrx_fiberFinished(fa.fiber));
    EXPECT_FALSE(zrx_fiberFinished(fb.fiber));
    EXPECT_EQ(zrx_fiberCurrent(), zrx_fiberMain());

    zrx_fiberSwitch(fb.fiber);
    EXPECT_EQ(trace, "abababAB");
    EXPECT_TRUE(zrx_fiberFinished(fb.fiber));
}

void returnAtOnce(void*) {}

TEST(zrx_fiberDeathTest, SwitchingToAFinishedFiberEndsTheProcess)
{
    FiberHolder holder(zrx_fiberCreate(returnAtOnce, nullptr, 0));
    zrx_fiberSwitch(holder.fiber);
    ASSERT_TRUE(zrx_fiberFinished(holder.fiber));
    // The fatal switch happens in the child process of the death test; here the fiber just stays
    // finished.
    EXPECT_DEATH(zrx_fiberSwitch(holder.fiber), "Fatal fiber error: switch to a fiber whose function has ended");
}

// --- creation and stacks

TEST(zrx_fiber, CreationRefusesMissingFunctionAndUnmappableStack)
{
    EXPECT_EQ(zrx_fiberCreate(nullptr, nullptr, 0), nullptr);
    // Rounding SIZE_MAX up to whole pages would wrap round to a tiny size. Both requests must give
    // null and not a fiber on a stack that is too small.
    EXPECT_EQ(zrx_fiberCreate(returnAtOnce, nullptr, SIZE_MAX), nullptr);
    EXPECT_EQ(zrx_fiberCreate(returnAtOnce, nullptr, SIZE_MAX / 2), nullptr);
}

struct StackUse {
    size_t bytes;
    bool done = false;
};

// For 10 KiB this descends 10 levels, which makes 11 frames. The flag is set only after all of
// them have returned, so it proves that the stack held them.
void useStack(void* argument)
{
    StackUse* use = static_cast<StackUse*>(argument);
    descend<1024>(use->bytes / 1024);
    use->done = true;
}

TEST(zrx_fiber, StackHoldsWhatWasAskedForAndNeverLessThanTheMinimum)
{
    // Frames carry some overhead beyond their arrays, hence the margins.
    StackUse small{10 * 1024};
    // One byte is far less than the 11 frames need, so this passes only if the request is raised
    // to the minimum size.
    FiberHolder tiny(zrx_fiberCreate(useStack, &small, 1));
    zrx_fiberSwitch(tiny.fiber);
    EXPECT_TRUE(small.done);

    StackUse large{900 * 1024};
    // The 901 frames hold 901 KiB in arrays. Of the requested 1024 KiB that leaves 123 KiB, or
    // about 139 bytes for the rest of each frame.
    FiberHolder big(zrx_fiberCreate(useStack, &large, 1024 * 1024));
    zrx_fiberSwitch(big.fiber);
    EXPECT_TRUE(large.done);
}

// Counts the start before it descends, so that a function run a second time would show. The depth
// of SIZE_MAX cannot be reached: the stack runs out first. Being a template, it gives one fiber
// function for each frame size.
template <size_t FrameBytes> void recurseForever(void* starts)
{
    ++*static_cast<int*>(starts);
    descend<FrameBytes>(SIZE_MAX);
}

// Frames larger than a page reach below the top of the guard in one step; sizes that do not
// divide the stack size make them overshoot its top by different amounts.
TEST(zrx_fiber, OverflowIntoTheGuardComesBackAsASwitchAndTheFiberNeverRunsAgain)
{
    for (zrx_FiberFunction function : {recurseForever<1024>, recurseForever<20 * 1024>, recurseForever<28 * 1024>}) {
        int starts = 0;
        FiberHolder holder(zrx_fiberCreate(function, &starts, 0));
        ASSERT_TRUE(zrx_fiberStack(holder.fiber)->guarded);
        zrx_fiberSwitch(holder.fiber);
        EXPECT_EQ(zrx_fiberCurrent(), zrx_fiberMain());
        EXPECT_TRUE(zrx_fiberOverflowed(holder.fiber));
        // Overflowed and finished are separate states: the function was cut off and did not
        // return.
        EXPECT_FALSE(zrx_fiberFinished(holder.fiber));
        // Unlike a switch to a finished fiber, which ends the process, a switch to an overflowed
        // one returns without running it, hence the single start.
        zrx_fiberSwitch(holder.fiber);
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(zrx_fiberOverflowed(holder.fiber));
    }
}

// A fiber resumed by another fiber comes back to that one, which goes on normally.
struct Nested {
    // The test sets this after creating both fibers and before the first switch; the other fields
    // are written while the fibers run.
    zrx_Fiber* inner = nullptr;
    bool innerOverflowed = false;
    zrx_Fiber* backIn = nullptr;
    int innerStarts = 0;
};

// The inner fiber never switches back by itself. The lines after the switch are reached only
// because its overflow returns control to the fiber that resumed it.
void resumeInnerThenMain(void* argument)
{
    Nested* nested = static_cast<Nested*>(argument);
    zrx_fiberSwitch(nested->inner);
    nested->backIn = zrx_fiberCurrent();
    nested->innerOverflowed = zrx_fiberOverflowed(nested->inner);
    toMain();
}

TEST(zrx_fiber, OverflowOfAFiberResumedByAnotherComesBackToThatOne)
{
    Nested nested;
    FiberHolder inner(zrx_fiberCreate(recurseForever<1024>, &nested.innerStarts, 0));
    FiberHolder outer(zrx_fiberCreate(resumeInnerThenMain, &nested, 0));
    nested.inner = inner.fiber;
    // Control goes from main to outer to inner, back to outer on the overflow, and to main through
    // toMain().
    zrx_fiberSwitch(outer.fiber);
    EXPECT_EQ(nested.backIn, outer.fiber);
    EXPECT_TRUE(nested.innerOverflowed);
    EXPECT_EQ(zrx_fiberCurrent(), zrx_fiberMain());
    EXPECT_FALSE(zrx_fiberOverflowed(outer.fiber));
    EXPECT_EQ(nested.innerStarts, 1);
}

// Faults that are no overflow of the executing fiber go on as without the handler: a write into
// the guard of another fiber's stack, or to memory that is not mapped.
void writeTo(void* address)
{
    *static_cast<volatile char*>(address) = 1;
}

// The 8 bytes directly under the limit are the top of the other stack's guard. The writing fiber
// is still well within its own stack, so the fault must not be taken for its overflow.
void writeIntoOthersGuard(void* other)
{
    writeTo(zrx_fiberStack(static_cast<zrx_Fiber*>(other))->limit - 8);
}

TEST(zrx_fiberDeathTest, OtherFaultsStillEndTheProcess)
{
    // This fiber is never switched to and only lends its guard, so the null argument is not used
    // as a counter.
    FiberHolder victim(zrx_fiberCreate(recurseForever<1024>, nullptr, 0));
    FiberHolder writer(zrx_fiberCreate(writeIntoOthersGuard, victim.fiber, 0));
    ASSERT_TRUE(zrx_fiberStack(victim.fiber)->guarded);
    // Mapping a page and unmapping it again yields an address that was valid and now belongs to no
    // mapping.
    void* unmapped = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unmapped, MAP_FAILED);
    munmap(unmapped, 4096);
#if ZRX_SANITIZE
    // The sanitizer's own handler, installed before, reports them.
    EXPECT_DEATH(zrx_fiberSwitch(writer.fiber), "AddressSanitizer: SEGV");
    EXPECT_DEATH(writeTo(unmapped), "AddressSanitizer: SEGV");
#else
    EXPECT_EXIT(zrx_fiberSwitch(writer.fiber), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(writeTo(unmapped), testing::KilledBySignal(SIGSEGV), "");
#endif
}

// Beyond the guard budget stacks have no guard; the check made after a switch tells that the
// fiber ran off its stack, and the fiber itself goes on unharmed. (Whether a frame that has
// returned left data in the checked words depends on the frame layout, which the sanitizer
// build changes; the fiber here is suspended below its stack, which is always told.)
struct Overrun {
    // Set by the test while the fiber is suspended; the fiber looks at it in its next round.
    bool deep = false;
    int rounds = 0;
};

// Normally suspends from its own frame. On request it suspends from a call made with the stack
// pointer moved to 512 bytes below the limit, so the saved position itself shows the overrun.
void overrunOnRequest(void* argument)
{
    Overrun* overrun = static_cast<Overrun*>(argument);
    for (;;) {
        overrun->rounds++;
        if (overrun->deep)
            overrunStackTo(zrx_fiberStack(zrx_fiberCurrent())->limit - 512, [](void*) { toMain(); });
        else
            toMain();
    }
}

TEST(zrx_fiber, OverflowOfAStackWithoutGuardIsToldAfterTheSwitch)
{
    Overrun overrun;
    // The budget of zero is needed only while the stack is allocated, so kinds lives just as long
    // as the lambda. The assertion below makes sure that the stack really came without a guard.
    FiberHolder holder([&overrun] {
        StackKinds kinds(0);
        return zrx_fiberCreate(overrunOnRequest, &overrun, 0);
    }());
    ASSERT_FALSE(zrx_fiberStack(holder.fiber)->guarded);
    zrx_fiberSwitch(holder.fiber);
    EXPECT_FALSE(zrx_fiberOverflowed(holder.fiber));
    overrun.deep = true;
    zrx_fiberSwitch(holder.fiber);
    EXPECT_EQ(overrun.rounds, 2);
    EXPECT_TRUE(zrx_fiberOverflowed(holder.fiber));
    EXPECT_FALSE(zrx_fiberOverflowed(zrx_fiberMain()));
}

// --- exceptions

struct Handling {
    std::string rethrown;
    // This and the next field start with values that the test does not accept, so a fiber that
    // never reached the assignments fails the checks.
    bool activeAfterHandler = true;
    int uncaughtWhileUnwinding = -1;
};

// Suspends with its exception still in handling. The bare throw after the resumption takes
// whatever the C++ runtime holds as the current exception, so it finds "fiber" only if that state
// is switched along with the stack.
void suspendInsideHandler(void* argument)
{
    Handling* handling = static_cast<Handling*>(argument);
    try {
        throw std::runtime_error("fiber");
    }
    catch (const std::runtime_error&) {
        toMain();
        try {
            throw;
        }
        catch (const std::runtime_error& again) {
            handling->rethrown = again.what();
        }
    }
    // Both handlers have ended here, so nothing may be left as the current exception, even though
    // main is in a handler of its own at this moment.
    handling->activeAfterHandler = std::current_exception() != nullptr;
}

// Its destructor runs because of the throw in suspendWhileUnwinding, which lets a fiber be
// suspended between a throw and its catch.
struct SuspendsWhenDestroyed {
    Handling* handling;
    ~SuspendsWhenDestroyed()
    {
        handling->uncaughtWhileUnwinding = std::uncaught_exceptions();
        toMain();
    }
};

// The first switch stops in the destructor. The second one finishes the unwinding, enters the
// catch and returns.
void suspendWhileUnwinding(void* argument)
{
    try {
        SuspendsWhenDestroyed suspends{static_cast<Handling*>(argument)};
        throw 1;
    }
    catch (int) {
    }
}

TEST(zrx_fiber, EachFiberHasItsOwnExceptionsInHandling)
{
    Handling handling;
    FiberHolder holder(zrx_fiberCreate(suspendInsideHandler, &handling, 0));
    zrx_fiberSwitch(holder.fiber);
    EXPECT_EQ(std::current_exception(), nullptr); // the fiber's handler is not ours

    try {
        throw std::logic_error("main");
    }
    catch (const std::logic_error&) {
        // The handlers overlap in an order that a single stack could not produce: the fiber's
        // began first and also ends first, while main's is still active. With shared bookkeeping,
        // the throw below would find the wrong exception or none.
        zrx_fiberSwitch(holder.fiber); // the fiber rethrows its own and ends its handler
        try {
            throw;
        }
        catch (const std::logic_error& again) {
            EXPECT_STREQ(again.what(), "main");
        }
    }
    EXPECT_EQ(handling.rethrown, "fiber");
    EXPECT_FALSE(handling.activeAfterHandler);
    EXPECT_EQ(std::current_exception(), nullptr);
    EXPECT_TRUE(zrx_fiberFinished(holder.fiber));
}

TEST(zrx_fiber, AFiberSuspendedDuringUnwindingLeavesNoExceptionInFlightElsewhere)
{
    Handling handling;
    FiberHolder holder(zrx_fiberCreate(suspendWhileUnwinding, &handling, 0));
    zrx_fiberSwitch(holder.fiber);
    EXPECT_EQ(handling.uncaughtWhileUnwinding, 1);
    // One exception is in flight on the fiber, yet main must count none.
    EXPECT_EQ(std::uncaught_exceptions(), 0);
    zrx_fiberSwitch(holder.fiber);
    EXPECT_TRUE(zrx_fiberFinished(holder.fiber));
}

// Frames with arrays get redzones in the sanitizer build; an exception thrown from deep down
// must leave the stack clean for the frames that reuse it after the catch.
size_t throwFromDepth(int depth)
{
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    if (depth == 0)
        throw std::runtime_error("deep");
    return throwFromDepth(depth - 1) + buffer[0];
}

// Writes 32 KiB in one frame, enough to cover the area where the unwound frames of throwFromDepth
// lay.
size_t fillLargeFrame()
{
    volatile char buffer[32 * 1024];
    for (size_t i = 0; i < sizeof buffer; i++)
        buffer[i] = static_cast<char>(i);
    return buffer[100];
}

// The large frame must come after the catch and before the suspension: it then reuses the very
// memory that the 21 abandoned frames had occupied in this round.
void throwCatchAndReuseStack(void* argument)
{
    int* caught = static_cast<int*>(argument);
    for (int round = 0; round < 3; round++) {
        try {
            throwFromDepth(20);
        }
        catch (const std::runtime_error&) {
            ++*caught;
        }
        fillLargeFrame();
        toMain();
    }
}

TEST(zrx_fiber, ExceptionsThrownAndCaughtOnAFiberLeaveItsStackUsable)
{
    int caught = 0;
    FiberHolder holder(zrx_fiberCreate(throwCatchAndReuseStack, &caught, 64 * 1024));
    for (int round = 1; round <= 3; round++) {
        zrx_fiberSwitch(holder.fiber);
        EXPECT_EQ(caught, round);
        // Main writes a large frame too, since its own stack must also be usable after the switch.
        fillLargeFrame();
    }
}

struct Escape {
    void* argument = nullptr;
    zrx_Fiber* ranOn = nullptr;
    std::string what;
};
// Global because an escape handler receives only the fiber's argument and the exception, with no
// place for a result.
Escape lastEscape;

// An exception_ptr cannot be inspected directly, so it is rethrown to read its text. Only types
// derived from std::exception are caught; another type would leave the handler.
void recordEscape(void* argument, std::exception_ptr escaped)
{
    lastEscape.argument = argument;
    lastEscape.ranOn = zrx_fiberCurrent();
    try {
        std::rethrow_exception(escaped);
    }
    catch (const std::exception& e) {
        lastEscape.what = e.what();
    }
}

void throwRuntimeError(void*)
{
    throw std::runtime_error("escaped");
}

void throwInt(void*)
{
    throw 42;
}

void throwAgain(void*, std::exception_ptr escaped)
{
    std::rethrow_exception(escaped);
}

TEST(zrx_fiber, EscapingExceptionGoesToTheHandlerAndTheFiberFinishes)
{
    int marker = 0;
    zrx_FiberEscapeHandler previous = zrx_fiberSetEscapeHandler(recordEscape);
    FiberHolder holder(zrx_fiberCreate(throwRuntimeError, &marker, 0));
    zrx_fiberSwitch(holder.fiber);
    // Setting a handler returns the one before. This puts the old handler back before the checks,
    // so that later tests do not run with recordEscape, and confirms that it was still installed.
    EXPECT_EQ(zrx_fiberSetEscapeHandler(previous), recordEscape);

    EXPECT_EQ(zrx_fiberCurrent(), zrx_fiberMain());
    EXPECT_TRUE(zrx_fiberFinished(holder.fiber));
    EXPECT_EQ(lastEscape.argument, &marker);
    EXPECT_EQ(lastEscape.ranOn, holder.fiber);
    EXPECT_EQ(lastEscape.what, "escaped");
}

TEST(zrx_fiberDeathTest, EscapingExceptionWithoutHandlerEndsTheProcessWithItsDescription)
{
    FiberHolder standard(zrx_fiberCreate(throwRuntimeError, nullptr, 0));
    EXPECT_DEATH(zrx_fiberSwitch(standard.fiber),
                 "Fatal fiber error: an exception escaped the function of a fiber: std::runtime_error: escaped");
    FiberHolder other(zrx_fiberCreate(throwInt, nullptr, 0));
    // An int has no what(), so the message ends after the name of the type.
    EXPECT_DEATH(zrx_fiberSwitch(other.fiber), "an exception escaped the function of a fiber: int\n");
    // The handler is set within the statement and so only in the child process. The first fiber
    // can serve again because it has never run in this process.
    EXPECT_DEATH(
        {
            zrx_fiberSetEscapeHandler(throwAgain);
            zrx_fiberSwitch(standard.fiber);
        },
        "Fatal fiber error: the escape handler of a fiber threw: std::runtime_error: escaped");
}

// --- deletion

struct Tracked {
    // Counts destroyed exception objects. Throwing a temporary builds the exception in place, so
    // one throw adds exactly one.
    static int destroyed;
    ~Tracked() { ++destroyed; }
};
int Tracked::destroyed = 0;

// Suspends for good inside the handler. The exception object stays alive until the fiber is
// deleted.
void suspendHandlingTracked(void*)
{
    try {
        throw Tracked();
    }
    catch (const Tracked&) {
        toMain();
    }
}

TEST(zrx_fiber, DeletingASuspendedFiberUnmapsItsStackAndEndsItsHandlers)
{
    zrx_Fiber* fiber = zrx_fiberCreate(suspendHandlingTracked, nullptr, 0);
    ASSERT_NE(fiber, nullptr);
    zrx_fiberSwitch(fiber);
    const zrx_FiberStack* stack = zrx_fiberStack(fiber);
    // Copied now because the record of the stack must not be read once the fiber is deleted.
    const char* base = stack->base;
    size_t mapped = stack->reservedSize;
    EXPECT_EQ(Tracked::destroyed, 0);

    zrx_fiberDelete(fiber);
    EXPECT_EQ(Tracked::destroyed, 1);
    // Freed stacks can be held back for reuse; they have to be released before the mapping is
    // checked.
    zrx_fiberStackReleaseFreed();
    EXPECT_FALSE(isMapped(base, mapped));
    EXPECT_EQ(std::current_exception(), nullptr);
}

TEST(zrx_fiber, DeletingNullOrTheMainFiberDoesNothing)
{
    zrx_fiberDelete(nullptr);
    zrx_fiberDelete(zrx_fiberMain());
    // An ordinary round trip shows that main can still switch away and be returned to.
    Rounds rounds;
    FiberHolder holder(zrx_fiberCreate(countRounds, &rounds, 0));
    zrx_fiberSwitch(holder.fiber);
    EXPECT_EQ(rounds.count, 1);
    EXPECT_EQ(zrx_fiberCurrent(), zrx_fiberMain());
}

void deleteSelf(void*)
{
    zrx_fiberDelete(zrx_fiberCurrent());
}

TEST(zrx_fiberDeathTest, AFiberCannotDeleteItself)
{
    // In the test process this fiber never starts, so the holder deletes it normally; only the
    // child process reaches deleteSelf.
    FiberHolder holder(zrx_fiberCreate(deleteSelf, nullptr, 0));
    EXPECT_DEATH(zrx_fiberSwitch(holder.fiber), "Fatal fiber error: a fiber cannot delete itself while it executes");
}

} // namespace
