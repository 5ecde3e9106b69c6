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

bool isMapped(const void* address, size_t length)
{
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(pageSize() - 1));
    return msync(page, length, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST(zrx_fiberStack, UsableSizeIsAtLeastTheMinimumAndWholePages)
{
    EXPECT_EQ(zrx_fiberStackUsableSize(0), ZRX_FIBER_STACK_MIN);
    EXPECT_EQ(zrx_fiberStackUsableSize(1000), ZRX_FIBER_STACK_MIN);
    for (size_t request : {ZRX_FIBER_STACK_MIN + 1, size_t(1) << 20, size_t(3) << 20 | 17}) {
        size_t usable = zrx_fiberStackUsableSize(request);
        EXPECT_GE(usable, request);
        EXPECT_EQ(usable % pageSize(), 0u) << request;
        EXPECT_LT(usable, request * 4 + pageSize()) << request; // never wildly more than asked
    }
    EXPECT_GE(zrx_fiberStackGuardSize(), pageSize());
    EXPECT_EQ(zrx_fiberStackGuardSize() % pageSize(), 0u);
}

TEST(zrx_fiberStack, SizesThatCannotBeMappedAreRefusedWithoutWrapping)
{
    for (size_t request : {SIZE_MAX, SIZE_MAX - pageSize(), SIZE_MAX / 2}) {
        zrx_FiberStack stack;
        EXPECT_FALSE(zrx_fiberStackAllocate(&stack, request)) << request;
        EXPECT_EQ(stack.base, nullptr);
        EXPECT_EQ(stack.usableSize, 0u);
        zrx_fiberStackFree(&stack); // an empty record frees nothing
    }
}

TEST(zrx_fiberStack, UsableRangeIsWritableAboveTheGuardAndFreeUnmapsAll)
{
    zrx_FiberStack stack;
    ASSERT_TRUE(zrx_fiberStackAllocate(&stack, 200 * 1024));
    EXPECT_EQ(stack.limit, stack.base + zrx_fiberStackGuardSize());
    EXPECT_EQ(stack.mappedSize, zrx_fiberStackGuardSize() + stack.usableSize);
    EXPECT_GE(stack.usableSize, 200u * 1024);
    memset(stack.limit, 0xA5, stack.usableSize);
    EXPECT_EQ(static_cast<unsigned char>(stack.limit[0]), 0xA5);
    EXPECT_EQ(static_cast<unsigned char>(stack.top()[-1]), 0xA5);

    char* base = stack.base;
    size_t mapped = stack.mappedSize;
    zrx_fiberStackFree(&stack);
    EXPECT_EQ(stack.base, nullptr);
    EXPECT_EQ(stack.limit, nullptr);
    EXPECT_FALSE(isMapped(base, mapped));
}

TEST(zrx_fiberStackDeathTest, EveryGuardByteFaults)
{
    zrx_FiberStack stack;
    ASSERT_TRUE(zrx_fiberStackAllocate(&stack, 0));
    for (char* target : {stack.limit - 1, stack.base, stack.base + zrx_fiberStackGuardSize() / 2}) {
        EXPECT_EXIT(
            {
                trapGuardFaults(stack);
                *static_cast<volatile char*>(target) = 1;
                _exit(0);
            },
            testing::ExitedWithCode(GUARD_FAULT_EXIT), "");
    }
    zrx_fiberStackFree(&stack);
}

} // namespace
