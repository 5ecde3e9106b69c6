// Fibers: execution contexts with stacks of their own that take turns on one thread. Control
// moves only by explicit switches; a switch saves a few registers and jumps (no system call,
// no allocation). The thread's own stack is the main fiber, which always exists; every other
// fiber owns a stack protected against overflow (platform/fiberstack.h), keeps its own record
// on top of that stack, and is deleted by its creator.
//
// Each fiber keeps its own record of exceptions being handled, so a fiber that switches away
// inside a catch block or during unwinding does not disturb the others. In the sanitizer
// build, every switch is announced to AddressSanitizer, so that stacks are told apart.
//
// A fiber's function should not let exceptions escape: nothing can unwind past the base of
// a fiber's stack. The fiber catches what escapes anyway and hands it to the escape handler;
// without one the process ends with a message. When the function returns, or its escape has
// been handled, the fiber is finished and control goes to the main fiber for good.
//
// A fiber that runs into the guard region below its stack does not end the process: a handler
// for the fault (installed with the first guarded stack, on a signal stack of its own, passing
// every other fault on to the handler installed before it) abandons the fiber's frames and
// switches back to the fiber that resumed it, as if the fiber had switched back itself; the
// fiber then counts as overflowed. Nothing on the abandoned frames is unwound: locks or data
// that library code held halfway at the moment of the fault stay that way, so a run should end
// after an overflow.
//
// Single-threaded: all fibers belong to the thread that runs the simulation.
#ifndef ZRX_PLATFORM_FIBER_H
#define ZRX_PLATFORM_FIBER_H

#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <exception>

#include "platform/fiberstack.h"

struct zrx_Fiber;

typedef void (*zrx_FiberFunction)(void* argument);
// Called on the failing fiber with the function's argument and what escaped from it.
typedef void (*zrx_FiberEscapeHandler)(void* argument, std::exception_ptr escaped);

// The thread's own context; switching to it returns to the code that started the fibers.
zrx_Fiber* zrx_fiberMain();

// The fiber that is executing now.
zrx_Fiber* zrx_fiberCurrent();

// A fiber that calls function(argument) when first switched to, on a stack of at least
// stackSize bytes; null when no stack can be had.
zrx_Fiber* zrx_fiberCreate(zrx_FiberFunction function, void* argument, size_t stackSize);

// Frees a suspended, never started or finished fiber and its stack without running anything
// on it (code that needs its stack unwound must do that first). Nothing for null or the main
// fiber; deleting the executing fiber ends the process.
void zrx_fiberDelete(zrx_Fiber* fiber);

// Suspends the executing fiber and resumes the given one; returns when some fiber switches
// back. Switching to the executing fiber, to null or to a fiber whose stack has overflowed
// does nothing; to a finished fiber ends the process. Inline (below).
inline void zrx_fiberSwitch(zrx_Fiber* to);

// Starts fetching what a switch to the fiber reads first, without reading anything: the first
// line of the fiber's record, on top of its stack, and the frames that the resumed fiber returns
// through first, a few lines from where it was suspended (zrx_fiberSuspendedAt, when the caller
// keeps it; null: just under the record, where a fiber that never ran starts) up. The frames
// above are left alone: a fiber that waits in a loop does not return into them, and each line
// fetched in vain delays the rest. For a caller that knows which fiber runs next; nothing for
// null. (Fetching never faults, so a stale suspension point costs nothing but the fetch.)
constexpr int ZRX_FIBER_PREFETCH_LINES = 4;
__attribute__((always_inline)) inline void zrx_fiberPrefetch(const zrx_Fiber* fiber, const void* suspendedAt = nullptr)
{
    const char* record = reinterpret_cast<const char*>(fiber);
    if (!record)
        return;
    __builtin_prefetch(record);
    const char* from = static_cast<const char*>(suspendedAt);
    if (!from || from >= record || record - from < 64 * ZRX_FIBER_PREFETCH_LINES)
        from = record - 64 * ZRX_FIBER_PREFETCH_LINES;
    for (int i = 0; i < ZRX_FIBER_PREFETCH_LINES; i++)
        __builtin_prefetch(from + 64 * i);
}

// Where the suspended fiber's frames end: its stack pointer when it last switched away (for
// one never started, under its first frame); null for the executing fiber and the main fiber.
const void* zrx_fiberSuspendedAt(const zrx_Fiber* fiber);

// Whether the fiber's function has returned or let an exception escape.
bool zrx_fiberFinished(const zrx_Fiber* fiber);

// The fiber's stack; null for the main fiber.
const zrx_FiberStack* zrx_fiberStack(const zrx_Fiber* fiber);

// Whether the fiber's stack has overflowed (platform/fiberstack.h says how far that can be
// told); false for the main fiber. Meant for the moment after a switch back from the fiber.
// Once told, the answer stays, and the fiber is never resumed.
bool zrx_fiberOverflowed(const zrx_Fiber* fiber);

// Installs the handler for exceptions that escape a fiber's function (null: report and end
// the process); returns the previous one.
zrx_FiberEscapeHandler zrx_fiberSetEscapeHandler(zrx_FiberEscapeHandler handler);

// --- the switch, inline
//
// After a switch, every return through a frame that was entered before it is mispredicted: the
// processor's return predictor holds the calls of the fiber that switched away. The switch is
// therefore inlined into its caller, so that only the caller's own frames come back that way.

namespace zrx_fiberimpl {

// The thread's exception-handling state as the C++ ABI lays it out: the chain of exceptions
// whose handlers are active and the number of exceptions in flight.
struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

// The executing thread's state, looked up on the thread's first switch (a call into the runtime
// library); __thread, unlike thread_local, needs no initialisation check on every use.
extern __thread ExceptionGlobals* threadExceptions;
ExceptionGlobals* lookUpThreadExceptions();

extern zrx_Fiber* current;
// The fiber that switched to the executing one: where an overflowed fiber's switch comes back.
extern zrx_Fiber* resumer;

// A switch to a finished or overflowed fiber: ends the process for a finished one.
void refuseSwitch(const zrx_Fiber* to);
// The switch as the sanitizer build makes it, announcing the change of stacks.
void sanitizedJump(zrx_Fiber* from, zrx_Fiber* to);

} // namespace zrx_fiberimpl

// The first line holds what a switch and the overflow check after it read.
struct alignas(64) zrx_Fiber {
    boost::context::detail::fcontext_t context = nullptr;      // where the fiber continues when switched to
    zrx_fiberimpl::ExceptionGlobals exceptions = {nullptr, 0}; // the thread's state while suspended
    bool finished = false;
    // Ran into its guard region, or was found over the end of its stack: never resumed again.
    mutable bool overflowed = false;
    zrx_FiberStack stack;
    zrx_FiberFunction function = nullptr;
    void* argument = nullptr;
    const void* stackBottom = nullptr; // stack bounds as the sanitizer is told them
    size_t stackBytes = 0;
};

namespace zrx_fiberimpl {

// The executing thread's exception-handling state.
inline ExceptionGlobals* exceptionGlobals()
{
    ExceptionGlobals* globals = threadExceptions;
    return __builtin_expect(globals != nullptr, true) ? globals : lookUpThreadExceptions();
}

// What every switch does before the jump: `from` keeps the thread's exception state and `to`
// gets its own back, and `to` becomes the executing fiber.
inline void handOver(zrx_Fiber* from, zrx_Fiber* to)
{
    ExceptionGlobals* globals = exceptionGlobals();
    from->exceptions = *globals;
    *globals = to->exceptions;
    current = to;
    resumer = from;
}

} // namespace zrx_fiberimpl

inline void zrx_fiberSwitch(zrx_Fiber* to)
{
    using namespace zrx_fiberimpl;
    zrx_Fiber* from = current;
    if (!to || to == from)
        return;
    if (__builtin_expect(to->finished || to->overflowed, false)) {
        refuseSwitch(to);
        return;
    }
    // The overflow check after the switch back reads the gap under a stack without guard.
    zrx_fiberStackPrefetchCheck(zrx_fiberStackCheckedGap(to->stack));
#if ZRX_SANITIZE
    sanitizedJump(from, to);
#else
    handOver(from, to);
    boost::context::detail::transfer_t back = boost::context::detail::jump_fcontext(to->context, from);
    // Where the fiber that switched here stopped.
    static_cast<zrx_Fiber*>(back.data)->context = back.fctx;
#endif
}

#endif
