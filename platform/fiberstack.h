// Guard-paged stacks for fibers. The usable memory comes from mmap with an inaccessible guard
// region directly below it (stacks grow downwards), so running off the end faults at once
// instead of overwriting whatever happens to lie next in memory. A zrx_FiberStack is a plain
// record of one mapping; zrx_fiberStackAllocate makes it and zrx_fiberStackFree unmaps it.
#ifndef ZRX_PLATFORM_FIBERSTACK_H
#define ZRX_PLATFORM_FIBERSTACK_H

#include <cstddef>

struct zrx_FiberStack {
    char* base = nullptr;  // start of the mapping: the guard region's first byte
    size_t mappedSize = 0; // guard plus usable bytes
    char* limit = nullptr; // lowest usable byte, directly above the guard
    size_t usableSize = 0; // bytes from limit up to the top of the stack
    char* top() const { return limit + usableSize; }
};

// Smallest usable size handed out, whatever a caller asks for.
constexpr size_t ZRX_FIBER_STACK_MIN = 64 * 1024;

// Size of the inaccessible region below every stack. Larger than one page because a single
// frame bigger than the guard would step over it (the compiler does not probe stack pages).
size_t zrx_fiberStackGuardSize();

// Usable bytes allocated for a request: at least ZRX_FIBER_STACK_MIN, whole pages; 0 when the
// request cannot be represented (the caller treats that as a refusal).
size_t zrx_fiberStackUsableSize(size_t requestedSize);

// Maps a stack for the request; false (and an empty record) when the system refuses.
bool zrx_fiberStackAllocate(zrx_FiberStack* stack, size_t requestedSize);

// Unmaps the stack and empties the record; nothing for an empty record.
void zrx_fiberStackFree(zrx_FiberStack* stack);

#endif
