#include "platform/fiberstack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#if ZRX_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

namespace {

size_t pageSize()
{
    static const size_t size = [] {
        long bytes = sysconf(_SC_PAGESIZE);
        return bytes > 0 ? static_cast<size_t>(bytes) : size_t(4096);
    }();
    return size;
}

size_t roundUpToPage(size_t bytes)
{
    size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

#if ZRX_SANITIZE
constexpr size_t SANITIZER_STACK_FACTOR = 4;
#else
constexpr size_t SANITIZER_STACK_FACTOR = 1;
#endif

// Stacks of up to this size come from arenas; larger ones, rare, are mapped one by one.
constexpr size_t ARENA_SLOT_MAX = 1024 * 1024;
constexpr size_t ARENA_BYTES = 64 * 1024 * 1024;
constexpr size_t LINE = 64;
// Bytes below the first frame that a fiber suspended in a wait typically occupies, with the
// fiber's record.
constexpr size_t HOT_FRAMES = 2560;

// Words of the gap that the overflow check reads (fiberstack.h).
constexpr size_t GAP_LINE_WORDS = ZRX_FIBER_GAP_LINE / sizeof(uint64_t);
constexpr size_t GAP_STRIDE_WORDS = ZRX_FIBER_GAP_STRIDE / sizeof(uint64_t);

// The system's limit on mappings per process; the default when it cannot be read.
size_t mappingLimit()
{
    size_t limit = 65530;
    if (FILE* file = fopen("/proc/sys/vm/max_map_count", "r")) {
        unsigned long value = 0;
        if (fscanf(file, "%lu", &value) == 1 && value > 0)
            limit = value;
        fclose(file);
    }
    return limit;
}

size_t defaultGuardBudget()
{
    size_t limit = mappingLimit();
    size_t keep = limit / 4 > 4096 ? limit / 4 : 4096;
    return limit > keep ? (limit - keep) / 2 : 0;
}

#ifndef MADV_GUARD_INSTALL
#define MADV_GUARD_INSTALL 102
#endif

// Whether the system installs guard regions inside a mapping, tried once on a mapping of its own.
bool systemInstallsGuards()
{
    static const bool installs = [] {
        size_t page = pageSize();
        void* probe =
            mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (probe == MAP_FAILED)
            return false;
        bool done = madvise(probe, page, MADV_GUARD_INSTALL) == 0;
        munmap(probe, 2 * page);
        return done;
    }();
    return installs;
}

int arenaGuards = -1; // unset: as the system allows

const size_t BUDGET_UNSET = SIZE_MAX;
size_t guardBudget = BUDGET_UNSET;
size_t guardedInUse = 0;
unsigned staggerCounter = 0;

// Arena slots of one size: the free ones, and the part of the newest arena not yet handed out.
struct SlotClass {
    size_t slotSize;
    bool guarded; // slots keep their guard regions when freed: they never go to the other kind
    std::vector<char*> freeSlots;
    char* next;
    char* end;
};

std::vector<SlotClass>& slotClasses()
{
    static std::vector<SlotClass>* classes = new std::vector<SlotClass>(); // outlives static destruction
    return *classes;
}

void* mapAnonymous(size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

char* mapGuarded(size_t guard, size_t usable)
{
    void* memory = mapAnonymous(guard + usable);
    if (!memory)
        return nullptr;
    if (mprotect(memory, guard, PROT_NONE) != 0) {
        munmap(memory, guard + usable);
        return nullptr;
    }
    return static_cast<char*>(memory);
}

void pushFreeSlot(char* slot, size_t slotSize, bool guarded)
{
    for (SlotClass& c : slotClasses()) {
        if (c.slotSize != slotSize || c.guarded != guarded)
            continue;
        try {
            c.freeSlots.push_back(slot);
        }
        catch (const std::bad_alloc&) {
            // Without room to remember it the slot's address space stays unused.
        }
        return;
    }
}

// Freed stacks are given back in batches: each unmapping or release of memory makes the system
// flush address translations, which on a virtual machine costs far more than the call itself,
// and stacks freed together (a network being deleted) mostly lie next to each other.
enum ReleaseKind { GUARDED_MAPPING, PLAIN_MAPPING, ARENA_SLOT, GUARDED_SLOT };
struct Released {
    char* base;
    size_t size;
    ReleaseKind kind;
};
constexpr size_t RELEASE_BATCH = 512;

std::vector<Released>& pendingReleases()
{
    static std::vector<Released>* pending = new std::vector<Released>(); // outlives static destruction
    return *pending;
}

void releaseRun(const Released* first, const Released* last)
{
    char* end = last->base + last->size;
    size_t bytes = static_cast<size_t>(end - first->base);
    if (first->kind == ARENA_SLOT || first->kind == GUARDED_SLOT) {
        // Back to zero pages: the memory leaves the process, and the gap and the usage scan find
        // zeros again. Guard regions stay in place.
        madvise(first->base, bytes, MADV_DONTNEED);
        for (const Released* r = first; r <= last; r++)
            pushFreeSlot(r->base, r->size, r->kind == GUARDED_SLOT);
        return;
    }
    munmap(first->base, bytes);
    for (const Released* r = first; r <= last; r++)
        guardedInUse -= r->kind == GUARDED_MAPPING;
}

void releasePending()
{
    std::vector<Released>& pending = pendingReleases();
    std::sort(pending.begin(), pending.end(), [](const Released& a, const Released& b) { return a.base < b.base; });
    size_t i = 0;
    while (i < pending.size()) {
        size_t j = i;
        ReleaseKind kind = pending[i].kind;
        while (j + 1 < pending.size() && pending[j + 1].kind == kind &&
               pending[j + 1].base == pending[j].base + pending[j].size)
            j++;
        releaseRun(&pending[i], &pending[j]);
        i = j + 1;
    }
    pending.clear();
}

void release(char* base, size_t size, ReleaseKind kind)
{
    std::vector<Released>& pending = pendingReleases();
    try {
        pending.push_back({base, size, kind});
    }
    catch (const std::bad_alloc&) {
        Released alone{base, size, kind};
        releaseRun(&alone, &alone);
        return;
    }
    if (pending.size() >= RELEASE_BATCH)
        releasePending();
}

char* takeArenaSlot(size_t slotSize, bool guarded)
{
    std::vector<SlotClass>& classes = slotClasses();
    SlotClass* slots = nullptr;
    for (SlotClass& c : classes)
        if (c.slotSize == slotSize && c.guarded == guarded)
            slots = &c;
    if (!slots) {
        try {
            classes.push_back(SlotClass{slotSize, guarded, {}, nullptr, nullptr});
        }
        catch (const std::bad_alloc&) {
            return nullptr;
        }
        slots = &classes.back();
    }
    if (slots->freeSlots.empty() && !pendingReleases().empty())
        releasePending();
    if (!slots->freeSlots.empty()) {
        char* slot = slots->freeSlots.back();
        slots->freeSlots.pop_back();
        return slot;
    }
    if (slots->next == slots->end) {
        size_t count = ARENA_BYTES / slotSize;
        char* arena = static_cast<char*>(mapAnonymous(count * slotSize));
        if (!arena)
            return nullptr;
        slots->next = arena;
        slots->end = arena + count * slotSize;
    }
    char* slot = slots->next;
    slots->next += slotSize;
    return slot;
}

} // namespace

size_t zrx_fiberStackGuardSize()
{
    return roundUpToPage(size_t(64) * 1024);
}

size_t zrx_fiberStackGapSize()
{
    return pageSize();
}

const size_t zrx_fiberstackimpl::gapBytes = zrx_fiberStackGapSize();

size_t zrx_fiberStackUsableSize(size_t requestedSize)
{
    if (requestedSize > SIZE_MAX / SANITIZER_STACK_FACTOR)
        return 0;
    size_t wanted = requestedSize * SANITIZER_STACK_FACTOR;
    if (wanted < ZRX_FIBER_STACK_MIN)
        wanted = ZRX_FIBER_STACK_MIN;
    // Leave room for rounding, the offset page and the guard, so no size can wrap around.
    if (wanted > SIZE_MAX / 2)
        return 0;
    return roundUpToPage(wanted) + pageSize();
}

size_t zrx_fiberStackGuardBudget()
{
    if (guardBudget == BUDGET_UNSET)
        guardBudget = defaultGuardBudget();
    return guardBudget;
}

bool zrx_fiberStackArenaGuards()
{
    return arenaGuards < 0 ? systemInstallsGuards() : arenaGuards != 0;
}

bool zrx_fiberStackSetArenaGuards(bool on)
{
    bool previous = zrx_fiberStackArenaGuards();
    arenaGuards = on && systemInstallsGuards();
    return previous;
}

size_t zrx_fiberStackSetGuardBudget(size_t stacks)
{
    size_t previous = zrx_fiberStackGuardBudget();
    guardBudget = stacks;
    return previous;
}

bool zrx_fiberStackAllocate(zrx_FiberStack* stack, size_t requestedSize)
{
    *stack = zrx_FiberStack();
    size_t usable = zrx_fiberStackUsableSize(requestedSize);
    if (usable == 0)
        return false;
    size_t below = zrx_fiberStackGuardSize();
    char* base = nullptr;
    if (guardedInUse >= zrx_fiberStackGuardBudget() && !pendingReleases().empty())
        releasePending(); // freed guarded stacks still hold their mappings
    // Other mappings of the process may have used up the limit before the budget did.
    bool guarded = guardedInUse < zrx_fiberStackGuardBudget() && (base = mapGuarded(below, usable)) != nullptr;
    bool inArena = false;
    if (guarded) {
        guardedInUse++;
    }
    else if (zrx_fiberStackArenaGuards() && zrx_fiberStackGapSize() + usable <= ARENA_SLOT_MAX) {
        below = zrx_fiberStackGapSize();
        base = takeArenaSlot(below + usable, true);
        // Installing again on a slot that had its guard is harmless; a slot refused its guard
        // keeps its kind for a later try.
        if (base && madvise(base, below, MADV_GUARD_INSTALL) != 0) {
            release(base, below + usable, GUARDED_SLOT);
            base = nullptr;
        }
        guarded = inArena = base != nullptr;
    }
    if (!guarded) {
        below = zrx_fiberStackGapSize();
        inArena = below + usable <= ARENA_SLOT_MAX;
        base = inArena ? takeArenaSlot(below + usable, false) : static_cast<char*>(mapAnonymous(below + usable));
        if (!base)
            return false;
    }
    size_t reserved = below + usable;
    stack->base = base;
    stack->reservedSize = reserved;
    stack->limit = base + below;
    stack->usableSize = usable;
    stack->guarded = guarded;
    stack->inArena = inArena;
    // Consecutive stacks start at line offsets spread over the top page, far enough from its
    // bottom that the frames of a fiber suspended in a wait stay on that one page: each page a
    // switch touches is one more address translation to wait for.
    size_t spread = pageSize() > HOT_FRAMES + LINE ? (pageSize() - HOT_FRAMES) / LINE : 1;
    size_t offset = (staggerCounter++ * 7 % spread) * LINE;
    stack->start = stack->top() - offset;
    return true;
}

void zrx_fiberStackFree(zrx_FiberStack* stack, const void* lowestInUse)
{
    if (!stack->base)
        return;
#if ZRX_SANITIZE
    // Frames left on a stack that was never unwound keep their redzones poisoned, also in the
    // gap when the fiber was suspended below its stack; a later stack at the same address must
    // not inherit that.
    const char* from = static_cast<const char*>(lowestInUse);
    if (!from || from < stack->base || from > stack->top())
        from = stack->base;
    __asan_unpoison_memory_region(from, static_cast<size_t>(stack->top() - from));
#else
    (void)lowestInUse;
#endif
    ReleaseKind kind = !stack->inArena  ? (stack->guarded ? GUARDED_MAPPING : PLAIN_MAPPING)
                       : stack->guarded ? GUARDED_SLOT
                                        : ARENA_SLOT;
    release(stack->base, stack->reservedSize, kind);
    *stack = zrx_FiberStack();
}

// Reads memory the sanitizer may have marked (frames that ran off the stack), on purpose.
__attribute__((no_sanitize_address)) void zrx_fiberStackReleaseFreed()
{
    releasePending();
}

bool zrx_fiberStackOverflowed(const zrx_FiberStack& stack, const void* suspendedAt)
{
    if (suspendedAt && static_cast<const char*>(suspendedAt) < stack.limit)
        return true;
    const char* checkedGap = zrx_fiberStackCheckedGap(stack);
    if (!checkedGap)
        return false;
    const volatile uint64_t* gapTop = reinterpret_cast<const uint64_t*>(checkedGap);
    uint64_t written = 0;
    for (size_t i = 1; i <= GAP_LINE_WORDS; i++)
        written |= gapTop[-static_cast<ptrdiff_t>(i)];
    size_t gapWords = zrx_fiberStackGapSize() / sizeof(uint64_t);
    for (size_t i = GAP_STRIDE_WORDS; i <= gapWords; i += GAP_STRIDE_WORDS)
        written |= gapTop[-static_cast<ptrdiff_t>(i)];
    return written != 0;
}

__attribute__((no_sanitize_address)) size_t zrx_fiberStackUsage(const zrx_FiberStack& stack)
{
    if (!stack.base)
        return 0;
    const volatile uint64_t* word = reinterpret_cast<const uint64_t*>(stack.limit);
    const volatile uint64_t* end = reinterpret_cast<const uint64_t*>(stack.start);
    while (word < end && *word == 0)
        word++;
    return static_cast<size_t>(stack.start - reinterpret_cast<const char*>(const_cast<const uint64_t*>(word)));
}
