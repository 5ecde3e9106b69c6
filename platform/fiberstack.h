// Stacks for fibers, in three kinds, because every guard region made by protecting memory costs
// the process memory mappings and a stock Linux kernel allows about 65,000 of them
// (vm.max_map_count):
//
// - Guarded by a mapping: a mapping of its own with an inaccessible guard region directly below
//   the usable memory (stacks grow downwards), so running off the end faults at once, before
//   anything outside the stack is touched; the fiber layer turns that fault into the fiber's
//   overflow (platform/fiber.h). Protection limit: a single frame larger than the guard that
//   writes nothing inside it could step over it; our code probes every page of a large frame.
//   Two mappings each; handed out while the guard budget lasts: a quarter of the mapping limit
//   (at least 4096 mappings) stays for the rest of the process, half of the remainder makes the
//   budget (24,574 stacks at the default limit of 65,530).
// - Guarded within an arena: beyond the budget, where the system can mark pages of a mapping
//   as a guard without splitting it (MADV_GUARD_INSTALL, Linux 6.13 on), slots carved from large
//   arenas (one mapping for many stacks) with a guard of one page below each stack. It faults
//   like the guard of a mapping, and costs no memory and no check after a switch. Protection
//   limit: a single frame larger than the page that writes nothing inside it lands on the top
//   of the neighbouring stack unnoticed.
// - Sentinel-checked: beyond the budget where the system cannot place such guards, arena slots
//   with a gap of one page below each stack that nothing uses and that stays zero;
//   zrx_fiberStackOverflowed looks at words spread over that gap and at the stack pointer the
//   fiber was suspended with. The kernel asks that after every switch, so an overflow is
//   reported before the simulation goes on. Protection limits: an overflow is caught once the
//   fiber has left a non-zero word in the checked words of the gap or is suspended below its
//   stack; data written past the gap lands on the top of the neighbouring stack before the
//   check reports it, and a single frame larger than the gap that writes none of the checked
//   words goes unnoticed. Reading the gap maps the shared zero page on a stock kernel; where
//   the system allocates a page for a read instead, the check costs one resident page per
//   stack.
//
// Every stack is the request (whole pages, at least ZRX_FIBER_STACK_MIN) plus one page in
// which the first frame is placed at an offset that differs from stack to stack: stacks that
// all start at the same offset in a page compete for the same cache sets. The offsets stay
// small enough that the frames of a fiber suspended in a wait lie on the top page alone: every
// page a switch touches is one more address translation to wait for. Freed memory is
// given back to the system in batches (a freed arena slot keeps its address space for the
// next stack).
// Unused stack memory is never touched, so only the pages a fiber has used are resident.
#ifndef ZRX_PLATFORM_FIBERSTACK_H
#define ZRX_PLATFORM_FIBERSTACK_H

#include <cstddef>

struct zrx_FiberStack {
    // First the two fields that the check after every switch reads.
    char* limit = nullptr;   // lowest usable byte, directly above the guard or gap
    bool guarded = false;    // faults on overflow; otherwise checked by zrx_fiberStackOverflowed
    bool inArena = false;    // a slot of an arena (of either kind), not a mapping of its own
    char* base = nullptr;    // lowest byte of the reserved region: the guard region or the gap
    size_t reservedSize = 0; // guard or gap plus usable bytes
    size_t usableSize = 0;   // bytes from limit up to the top of the stack
    char* start = nullptr;   // where the first frame goes: a little below the top
    char* top() const { return limit + usableSize; }
};

// Smallest stack handed out, whatever a caller asks for: room for the fiber's own frames and
// for throwing and catching an exception.
constexpr size_t ZRX_FIBER_STACK_MIN = 16 * 1024;

// Size of the inaccessible region below a guarded stack. Larger than one page so that code
// built without stack-clash probing (libraries, generated code) cannot step over it with one
// large frame; our own code probes every page of a large frame (-fstack-clash-protection).
size_t zrx_fiberStackGuardSize();

// Size of the zero gap below a sentinel-checked stack, and of the guard below a stack guarded
// within an arena.
size_t zrx_fiberStackGapSize();

// Usable bytes allocated for a request: at least ZRX_FIBER_STACK_MIN rounded to whole pages,
// plus the page for the first frame's offset; 0 when the request cannot be represented (the
// caller treats that as a refusal). The sanitizer build asks for four times the request:
// instrumented frames carry redzones.
size_t zrx_fiberStackUsableSize(size_t requestedSize);

// Number of guarded stacks that may exist at a time. The setter (for tests) returns the
// previous budget; stacks already handed out keep their kind.
size_t zrx_fiberStackGuardBudget();
size_t zrx_fiberStackSetGuardBudget(size_t stacks);

// Whether stacks beyond the guard budget are guarded within their arena: by default where the
// system can place such guards. The setter (for tests) returns the previous setting; switching
// on where the system cannot is ignored.
bool zrx_fiberStackArenaGuards();
bool zrx_fiberStackSetArenaGuards(bool on);

// Reserves a stack for the request; false (and an empty record) when the system refuses.
bool zrx_fiberStackAllocate(zrx_FiberStack* stack, size_t requestedSize);

// Gives the stack back and empties the record; nothing for an empty record. lowestInUse is the
// lowest address a suspended fiber's frames may occupy (null: anywhere, the region below the
// stack included); the sanitizer build
// clears the marks its instrumentation left on the stack from there up. The memory goes back
// to the system in batches (each release flushes address translations), at the latest when
// stacks are next needed.
void zrx_fiberStackFree(zrx_FiberStack* stack, const void* lowestInUse = nullptr);

// Gives back at once the memory of the stacks freed so far.
void zrx_fiberStackReleaseFreed();

// Whether the stack has overflowed, judged from the stack pointer a suspended fiber left and,
// for stacks without a guard, from the gap below. Cheap enough for every switch.
bool zrx_fiberStackOverflowed(const zrx_FiberStack& stack, const void* suspendedAt);

// What that check reads of the gap: the whole line under the stack, where a call chain that
// runs off the stack writes first, and one word in every further ZRX_FIBER_GAP_STRIDE bytes
// down to the bottom of the gap (each is a cache line more to read on every switch).
constexpr size_t ZRX_FIBER_GAP_LINE = 64;
constexpr size_t ZRX_FIBER_GAP_STRIDE = 2048;

// The top of the gap that the check reads: the limit of a stack without a guard; null for a
// guarded or empty stack, which the check does not read below.
inline const char* zrx_fiberStackCheckedGap(const zrx_FiberStack& stack)
{
    return stack.guarded || !stack.base ? nullptr : stack.limit;
}

namespace zrx_fiberstackimpl {
extern const size_t gapBytes; // zrx_fiberStackGapSize(), for the inline fetch below
}

// Starts fetching, without reading anything, the lines of the gap that the check reads, given
// the top of the gap (zrx_fiberStackCheckedGap; nothing for null): for a caller that keeps it
// and knows that a check of the stack is coming. The gap lies a whole stack below the frames,
// so its lines and its page are cold whenever the frames are. (Fetching never faults.)
__attribute__((always_inline)) inline void zrx_fiberStackPrefetchCheck(const char* gapTop)
{
    if (!gapTop)
        return;
    __builtin_prefetch(gapTop - ZRX_FIBER_GAP_LINE);
    for (size_t below = ZRX_FIBER_GAP_STRIDE; below <= zrx_fiberstackimpl::gapBytes; below += ZRX_FIBER_GAP_STRIDE)
        __builtin_prefetch(gapTop - below);
}

// The most bytes below start that have been used: the distance from start down to the lowest
// non-zero word of the stack (memory starts zeroed, and used frames rarely leave only zeros).
size_t zrx_fiberStackUsage(const zrx_FiberStack& stack);

#endif
