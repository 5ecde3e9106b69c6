/*
 * Checks the memory that fibers run on, using zrx_FiberStack records directly without starting a
 * fiber. From low to high addresses a stack consists of base, a guard or a gap, limit, the usable
 * bytes and top(), with start in the highest page. A StackKinds object made before the allocations
 * sets how many stacks may have a guard with a mapping of their own; beyond that budget a stack
 * gets a zeroed gap or, if allowed, a guard page within an arena. The tests compare the layout,
 * then write to chosen places to see what overflow detection, usage and reuse make of it. Each
 * successful allocation is paired with a free by hand.
 */
#include "platform/fiberstack.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/guardtrap.h"

namespace {

size_t pageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// msync wants the start of a page, so the address is rounded down: with pages of 4096 bytes,
// 0x12345 becomes 0x12000. Only ENOMEM means that something in the range is not mapped.
bool isMapped(const void* address, size_t length)
{
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(pageSize() - 1));
    return msync(page, length, MS_ASYNC) == 0 || errno != ENOMEM;
}

// Reads the bytes one by one, so the range must be readable. Applied to a whole stack from its
// base, it would fault on a guard.
bool allZero(const char* from, size_t bytes)
{
    for (size_t i = 0; i < bytes; i++)
        if (from[i] != 0)
            return false;
    return true;
}

TEST(zrx_fiberStack, UsableSizeIsTheRequestInWholePagesPlusOnePage)
{
#if ZRX_SANITIZE
    // The sanitizer build is expected to give four times the request.
    const size_t factor = 4;
#else
    const size_t factor = 1;
#endif
    const size_t page = pageSize();
    EXPECT_EQ(zrx_fiberStackUsableSize(0), ZRX_FIBER_STACK_MIN + page);
    EXPECT_EQ(zrx_fiberStackUsableSize(1000), ZRX_FIBER_STACK_MIN + page);
    // For 3 MiB and 17 bytes, factor 1 and pages of 4096 bytes, the request fills 769 pages; with
    // the extra one the usable size is 3153920. The first value lies just above the minimum, where
    // rounding up begins to matter.
    for (size_t request : {ZRX_FIBER_STACK_MIN + 1, size_t(1) << 20, size_t(3) << 20 | 17}) {
        size_t usable = zrx_fiberStackUsableSize(request);
        EXPECT_GE(usable, request * factor + page) << request;
        EXPECT_LT(usable, request * factor + 2 * page) << request; // nothing reserved beyond
        EXPECT_EQ(usable % page, 0u) << request;
    }
    EXPECT_GE(zrx_fiberStackGuardSize(), page);
    EXPECT_EQ(zrx_fiberStackGuardSize() % page, 0u);
    EXPECT_EQ(zrx_fiberStackGapSize() % page, 0u);
}

TEST(zrx_fiberStack, SizesThatCannotBeMappedAreRefusedWithoutWrapping)
{
    for (size_t budget : {size_t(100), size_t(0)}) {
        StackKinds kinds(budget);
        // With pages of 4096 bytes, SIZE_MAX wraps to 0 as soon as it is rounded up. SIZE_MAX -
        // 4096 still rounds up correctly, but wraps to 0 when the extra page is added.
        for (size_t request : {SIZE_MAX, SIZE_MAX - pageSize(), SIZE_MAX / 2}) {
            zrx_FiberStack stack;
            EXPECT_FALSE(zrx_fiberStackAllocate(&stack, request)) << request;
            // A refused request leaves the record empty, which is what allows the free below.
            EXPECT_EQ(stack.base, nullptr);
            EXPECT_EQ(stack.usableSize, 0u);
            zrx_fiberStackFree(&stack); // an empty record frees nothing
        }
    }
}

TEST(zrx_fiberStack, GuardedStackLiesAboveItsGuardAndFreeUnmapsAll)
{
    StackKinds kinds(100);
    zrx_FiberStack stack;
    ASSERT_TRUE(zrx_fiberStackAllocate(&stack, 200 * 1024));
    EXPECT_TRUE(stack.guarded);
    EXPECT_EQ(stack.limit, stack.base + zrx_fiberStackGuardSize());
    EXPECT_EQ(stack.reservedSize, zrx_fiberStackGuardSize() + stack.usableSize);
    EXPECT_GE(stack.usableSize, 200u * 1024);
    EXPECT_LE(stack.start, stack.top());
    EXPECT_GT(stack.start + pageSize(), stack.top()); // the first frame lies in the top page
    // The start may lie up to a page below the top; the extra page in the usable size makes up for
    // it, so the request still fits under the start.
    EXPECT_GE(static_cast<size_t>(stack.start - stack.limit), 200u * 1024);
    // Would fault if part of the usable range belonged to the guard.
    memset(stack.limit, 0xA5, stack.usableSize);
    EXPECT_EQ(static_cast<unsigned char>(stack.top()[-1]), 0xA5);

    // Freeing clears the record, so the address and size are kept for the check afterwards.
    char* base = stack.base;
    size_t reserved = stack.reservedSize;
    zrx_fiberStackFree(&stack);
    EXPECT_EQ(stack.base, nullptr);
    EXPECT_EQ(stack.limit, nullptr);
    zrx_fiberStackReleaseFreed();
    EXPECT_FALSE(isMapped(base, reserved));
}

TEST(zrx_fiberStack, BeyondTheBudgetStacksHaveAZeroGapAndFreedOnesComeBackZeroed)
{
    // With a budget of one, the first allocation gets the guard and the second goes without.
    StackKinds kinds(1);
    zrx_FiberStack guarded, plain;
    ASSERT_TRUE(zrx_fiberStackAllocate(&guarded, 16 * 1024));
    ASSERT_TRUE(zrx_fiberStackAllocate(&plain, 16 * 1024));
    EXPECT_TRUE(guarded.guarded);
    EXPECT_FALSE(plain.guarded);
    EXPECT_EQ(plain.limit, plain.base + zrx_fiberStackGapSize());
    EXPECT_EQ(plain.reservedSize, zrx_fiberStackGapSize() + plain.usableSize);
    EXPECT_TRUE(allZero(plain.base, plain.reservedSize));
    // Dirties the slot, so that the zeros found after its reuse must come from clearing it. The
    // gap has to be zero because bytes written there count as an overflow.
    memset(plain.limit, 0x5A, plain.usableSize);
    char* reused = plain.base;
    zrx_fiberStackFree(&plain);

    // A freed guarded stack makes room for the next one; the freed slot is handed out again.
    zrx_fiberStackFree(&guarded);
    zrx_FiberStack again, slot;
    ASSERT_TRUE(zrx_fiberStackAllocate(&again, 16 * 1024));
    EXPECT_TRUE(again.guarded);
    // The stack allocated just before has used up the budget again, so this one must take the slot
    // that was dirtied.
    ASSERT_TRUE(zrx_fiberStackAllocate(&slot, 16 * 1024));
    EXPECT_FALSE(slot.guarded);
    EXPECT_EQ(slot.base, reused);
    EXPECT_TRUE(allZero(slot.base, slot.reservedSize));
    zrx_fiberStackFree(&again);
    zrx_fiberStackFree(&slot);
}

// Different lines spread the stacks over the cache sets; the frames of a fiber suspended in a
// wait (about 2.5 KiB under the start) stay on one page, one address translation per switch.
TEST(zrx_fiberStack, ConsecutiveStacksStartAtDifferentLinesOfAPageWithTheFirstFramesOnOnePage)
{
    StackKinds kinds(0);
    const int count = 16;
    const size_t firstFrames = 2560;
    zrx_FiberStack stacks[count];
    size_t offsets[count];
    for (int i = 0; i < count; i++) {
        ASSERT_TRUE(zrx_fiberStackAllocate(&stacks[i], 16 * 1024));
        offsets[i] = reinterpret_cast<uintptr_t>(stacks[i].start) % pageSize();
        EXPECT_EQ(offsets[i] % 64, 0u);
        uintptr_t start = reinterpret_cast<uintptr_t>(stacks[i].start);
        // Compares the page of the highest byte under the start with that of the byte 2560 below
        // it. With pages of 4096 bytes, this allows offset 0 and the multiples of 64 from 2560 to
        // 4032, which are 25 places and enough for 16 different ones.
        EXPECT_EQ((start - 1) / pageSize(), (start - firstFrames) / pageSize()) << i;
    }
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++)
            EXPECT_NE(offsets[i], offsets[j]) << i << " " << j;
    for (zrx_FiberStack& stack : stacks)
        zrx_fiberStackFree(&stack);
}

TEST(zrx_fiberStack, OverflowIsToldFromTheStackPointerAndFromTheGap)
{
    StackKinds kinds(1);
    zrx_FiberStack guarded, plain;
    ASSERT_TRUE(zrx_fiberStackAllocate(&guarded, 0));
    ASSERT_TRUE(zrx_fiberStackAllocate(&plain, 0));
    ASSERT_FALSE(plain.guarded);
    for (const zrx_FiberStack* stack : {&guarded, &plain}) {
        EXPECT_FALSE(zrx_fiberStackOverflowed(*stack, nullptr));
        // The limit is the lowest address that still belongs to the stack; 8 bytes less is already
        // an overflow, with or without a guard.
        EXPECT_FALSE(zrx_fiberStackOverflowed(*stack, stack->limit));
        EXPECT_FALSE(zrx_fiberStackOverflowed(*stack, stack->start));
        EXPECT_TRUE(zrx_fiberStackOverflowed(*stack, stack->limit - 8));
    }
    // Anything written into the line under the stack, or at the checked words further down,
    // counts whatever the stack pointer.
    for (size_t below : {size_t(1), size_t(8), size_t(64), size_t(2048), size_t(4096)}) {
        // The cast comes before the minus sign because negating a size_t would give a huge
        // positive index. Each byte is set back to 0 afterwards, so every distance is tested
        // alone.
        plain.limit[-static_cast<ptrdiff_t>(below)] = 1;
        EXPECT_TRUE(zrx_fiberStackOverflowed(plain, plain.start)) << below;
        plain.limit[-static_cast<ptrdiff_t>(below)] = 0;
    }
    EXPECT_FALSE(zrx_fiberStackOverflowed(plain, plain.start));
    plain.limit[0] = 1; // the stack's own lowest byte is still the stack
    EXPECT_FALSE(zrx_fiberStackOverflowed(plain, plain.start));
    zrx_fiberStackFree(&guarded);
    zrx_fiberStackFree(&plain);
}

// Beyond the budget, where the system can, stacks keep a guard without a mapping of their own:
// consecutive slots of one arena, each above a guard page. Freed slots keep their guard and are
// never handed out as sentinel-checked stacks, whose gap must be readable.
TEST(zrx_fiberStack, BeyondTheBudgetArenaStacksHaveAGuardPageThatTheirSlotsKeep)
{
    if (!systemGuardsArenaStacks())
        GTEST_SKIP() << "this system cannot place guard regions within a mapping";
    zrx_FiberStack first, second;
    char* reused;
    {
        // A budget of zero leaves no guard with a mapping of its own; the second argument lets the
        // arena provide guard pages instead.
        StackKinds kinds(0, true);
        ASSERT_TRUE(zrx_fiberStackAllocate(&first, 16 * 1024));
        ASSERT_TRUE(zrx_fiberStackAllocate(&second, 16 * 1024));
        for (const zrx_FiberStack* stack : {&first, &second}) {
            EXPECT_TRUE(stack->guarded);
            EXPECT_TRUE(stack->inArena);
            EXPECT_EQ(stack->limit, stack->base + zrx_fiberStackGapSize());
            EXPECT_FALSE(zrx_fiberStackOverflowed(*stack, stack->start));
            EXPECT_TRUE(zrx_fiberStackOverflowed(*stack, stack->limit - 8));
        }
        // The slots are handed out next to each other, so the guard page of the second lies
        // directly above the top of the first.
        EXPECT_EQ(second.base, first.base + first.reservedSize);
        reused = second.base;
        zrx_fiberStackFree(&second);
        // Even after freed stacks have been released, the slot must come back at the same address
        // with its guard in place.
        zrx_fiberStackReleaseFreed();
        zrx_FiberStack again;
        ASSERT_TRUE(zrx_fiberStackAllocate(&again, 16 * 1024));
        EXPECT_EQ(again.base, reused);
        EXPECT_TRUE(again.guarded);
        zrx_fiberStackFree(&again);
        zrx_fiberStackReleaseFreed();
    }
    StackKinds kinds(0, false);
    zrx_FiberStack plain;
    ASSERT_TRUE(zrx_fiberStackAllocate(&plain, 16 * 1024));
    EXPECT_FALSE(plain.guarded);
    // A guarded slot is free at this moment but must not be used here. Reading its gap, as the
    // next check does with the whole stack, would fault.
    EXPECT_NE(plain.base, reused);
    EXPECT_TRUE(allZero(plain.base, plain.reservedSize));
    EXPECT_FALSE(zrx_fiberStackOverflowed(plain, plain.start));
    zrx_fiberStackFree(&plain);
    zrx_fiberStackFree(&first);
}

TEST(zrx_fiberStack, UsageReachesDownToTheLowestWrittenWord)
{
    for (size_t budget : {size_t(100), size_t(0)}) {
        StackKinds kinds(budget);
        zrx_FiberStack stack;
        ASSERT_TRUE(zrx_fiberStackAllocate(&stack, 0));
        EXPECT_EQ(zrx_fiberStackUsage(stack), 0u);
        // Usage is counted in words of 8 bytes, so one byte written directly under the start
        // already gives 8. The value must not be zero, as untouched memory reads as zero too.
        stack.start[-1] = 1;
        EXPECT_EQ(zrx_fiberStackUsage(stack), 8u);
        stack.start[-1000] = 1;
        EXPECT_EQ(zrx_fiberStackUsage(stack), 1000u); // start is aligned, 1000 a multiple of 8
        // Byte 3 belongs to the lowest word of the stack, so the usage becomes the whole distance
        // from the start to the limit.
        stack.limit[3] = 1;
        EXPECT_EQ(zrx_fiberStackUsage(stack), static_cast<size_t>(stack.start - stack.limit));
        zrx_fiberStackFree(&stack);
    }
}

// For both kinds of guard: of a mapping, and within an arena.
TEST(zrx_fiberStackDeathTest, EveryGuardByteFaults)
{
    for (size_t budget : {size_t(100), size_t(0)}) {
        // Without guard regions inside a mapping, a budget of zero yields no guarded stack, and
        // there is nothing to test.
        if (budget == 0 && !systemGuardsArenaStacks())
            continue;
        StackKinds kinds(budget, true);
        zrx_FiberStack stack;
        ASSERT_TRUE(zrx_fiberStackAllocate(&stack, 0));
        ASSERT_TRUE(stack.guarded);
        // The highest byte of the guard, its lowest and one in the middle.
        for (char* target : {stack.limit - 1, stack.base, stack.base + (stack.limit - stack.base) / 2}) {
            // Each write needs a child process of its own because the fault ends it. If the write
            // goes through, the child reaches _exit(0) and the expected exit code is missing.
            EXPECT_EXIT(
                {
                    trapGuardFaults(stack);
                    *static_cast<volatile char*>(target) = 1;
                    _exit(0);
                },
                testing::ExitedWithCode(GUARD_FAULT_EXIT), "")
                << budget;
        }
        zrx_fiberStackFree(&stack);
    }
}

} // namespace
