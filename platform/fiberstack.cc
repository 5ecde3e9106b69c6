#include "platform/fiberstack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#if ZRX_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

namespace {

size_t pageSize()
{
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

size_t roundUpToPage(size_t bytes, size_t page)
{
    return (bytes + page - 1) / page * page;
}

// Instrumented frames carry redzones and grow several times larger; the sizes that models ask
// for are meant for plain builds.
#if ZRX_SANITIZE
constexpr size_t SANITIZER_STACK_FACTOR = 4;
#else
constexpr size_t SANITIZER_STACK_FACTOR = 1;
#endif

} // namespace

size_t zrx_fiberStackGuardSize()
{
    return roundUpToPage(size_t(64) * 1024, pageSize());
}

size_t zrx_fiberStackUsableSize(size_t requestedSize)
{
    if (requestedSize > SIZE_MAX / SANITIZER_STACK_FACTOR)
        return 0;
    size_t wanted = requestedSize * SANITIZER_STACK_FACTOR;
    if (wanted < ZRX_FIBER_STACK_MIN)
        wanted = ZRX_FIBER_STACK_MIN;
    size_t page = pageSize();
    // Leave room for rounding and the guard, so the mapping size cannot wrap around.
    if (wanted > SIZE_MAX - page - zrx_fiberStackGuardSize())
        return 0;
    return roundUpToPage(wanted, page);
}

bool zrx_fiberStackAllocate(zrx_FiberStack* stack, size_t requestedSize)
{
    *stack = zrx_FiberStack();
    size_t usable = zrx_fiberStackUsableSize(requestedSize);
    if (usable == 0)
        return false;
    size_t guard = zrx_fiberStackGuardSize();
    size_t mapped = guard + usable;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    if (mprotect(memory, guard, PROT_NONE) != 0) {
        munmap(memory, mapped);
        return false;
    }
    stack->base = static_cast<char*>(memory);
    stack->mappedSize = mapped;
    stack->limit = stack->base + guard;
    stack->usableSize = usable;
    return true;
}

void zrx_fiberStackFree(zrx_FiberStack* stack)
{
    if (!stack->base)
        return;
#if ZRX_SANITIZE
    // Frames left on a stack that was never unwound keep their redzones poisoned; a later
    // mapping at the same address must not inherit that.
    __asan_unpoison_memory_region(stack->limit, stack->usableSize);
#endif
    munmap(stack->base, stack->mappedSize);
    *stack = zrx_FiberStack();
}
