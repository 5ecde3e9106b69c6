// cCoroutine: the execution context of an activity() module, a fiber with a stack of its own
// (platform/fiber.h) that runs one function and takes turns with the main fiber and the other
// coroutines. Control moves only by switchTo and switchToMain. A coroutine owns its fiber and
// the fiber's stack; the main fiber belongs to the thread.
//
// The function given to setup must not return and must not let exceptions escape: the
// simple module's coroutine body catches everything and hands errors to the main coroutine
// itself. Should an exception escape anyway, the fiber stops it at its base and passes it to
// the platform's escape handler (zrx_fiberSetEscapeHandler), which by default reports it and
// ends the process; a function that returns hands control to the main fiber for good.
//
// A suspended coroutine can be deleted: its stack is freed without being unwound, so code
// that needs destructors on that stack to run switches in first and lets the coroutine unwind
// itself with an exception that its function catches.
#ifndef ZRX_KERNEL_CCOROUTINE_H
#define ZRX_KERNEL_CCOROUTINE_H

#include "platform/fiber.h"

class cCoroutine {
public:
    typedef void (*Function)(void* argument);

protected:
    zrx_Fiber* fiber = nullptr; // null until setup succeeds
    unsigned stacksize = 0;     // as asked for in setup; the stack itself may be larger

    static zrx_Fiber* lpMainFiber;

public:
    // Makes the calling thread the main fiber. The sizes are accepted for compatibility and
    // not used: each coroutine gets its stack as it is set up.
    static void init(unsigned totalStack, unsigned mainStack);

    // Suspends the executing coroutine (or the main fiber) and resumes the given one. Nothing
    // happens for a coroutine without a fiber. Inline, as is switchToMain: they are on the path
    // of every switch.
    static void switchTo(cCoroutine* coroutine) { zrx_fiberSwitch(coroutine->fiber); }

    // Suspends the executing coroutine and resumes the main fiber; nothing on the main fiber.
    static void switchToMain() { zrx_fiberSwitch(lpMainFiber); }

    // Where a switch to a coroutine and the check after it read first: the coroutine object, its
    // fiber, whose record lies on top of the stack, the frames just above where the fiber was
    // last suspended (platform/fiber.h), and for a stack without a guard the gap below it that
    // the overflow check reads (platform/fiberstack.h). An event loop that keeps these by module
    // (and renews them after each switch back) can fetch them ahead for the coroutines that run
    // next without reading anything else on the way; everything null for no coroutine. (GCC
    // drops a call to a function that only prefetches unless it is inlined at once, hence
    // always_inline.)
    struct alignas(32) Hint {
        const cCoroutine* coroutine = nullptr;
        const zrx_Fiber* fiber = nullptr;
        const void* frames = nullptr;
        const char* checkedGap = nullptr;
    };
    Hint hint() const
    {
        return fiber ? Hint{this, fiber, zrx_fiberSuspendedAt(fiber), zrx_fiberStackCheckedGap(*zrx_fiberStack(fiber))}
                     : Hint();
    }

    __attribute__((always_inline)) static void prefetch(const Hint& hint)
    {
        if (!hint.coroutine)
            return;
        __builtin_prefetch(hint.coroutine);
        zrx_fiberPrefetch(hint.fiber, hint.frames);
        zrx_fiberStackPrefetchCheck(hint.checkedGap);
    }

    cCoroutine() = default;
    virtual ~cCoroutine();

    // Copying would share the fiber, which only one owner may delete.
    cCoroutine(const cCoroutine&) = delete;
    cCoroutine& operator=(const cCoroutine&) = delete;

    // Creates the fiber that calls function(argument) when first switched to, with a stack
    // of at least stackSize bytes; false when no stack can be had, or when this coroutine
    // has been set up already.
    bool setup(Function function, void* argument, unsigned stackSize);

    // Whether the stack has overflowed: asked after every switch back from the coroutine. A
    // stack with a guard region faults on overflow instead; one without is checked here
    // (platform/fiberstack.h has the limits of that check).
    virtual bool stackOverflow() const;
    // The size given to setup; the stack itself may be larger.
    virtual unsigned stackSize() const;
    // The most stack bytes the coroutine has used so far; 0 without a fiber.
    virtual unsigned stackUsage() const;
};

#endif
