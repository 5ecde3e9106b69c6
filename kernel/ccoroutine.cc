/*
 * Builds coroutines on platform fibers: setup gives each object one fiber for life, and
 * lpMainFiber records where switchToMain goes back to.
 */
#include "kernel/ccoroutine.h"

#include <climits>

zrx_Fiber* cCoroutine::lpMainFiber = nullptr;

void cCoroutine::init(unsigned, unsigned)
{
    lpMainFiber = zrx_fiberMain();
}

cCoroutine::~cCoroutine()
{
    zrx_fiberDelete(fiber);
}

bool cCoroutine::setup(Function function, void* argument, unsigned stackSize)
{
    if (fiber)
        return false;
    // A coroutine made before the user interface's set-up (as in tests) still needs a way back.
    if (!lpMainFiber)
        init(0, 0);
    fiber = zrx_fiberCreate(function, argument, stackSize);
    if (!fiber)
        return false;
    // Reached only on success; after a failure fiber is still null and setup can be tried again.
    stacksize = stackSize;
    return true;
}

bool cCoroutine::stackOverflow() const
{
    return fiber && zrx_fiberOverflowed(fiber);
}

unsigned cCoroutine::stackSize() const
{
    return stacksize;
}

unsigned cCoroutine::stackUsage() const
{
    if (!fiber)
        return 0;
    size_t used = zrx_fiberStackUsage(*zrx_fiberStack(fiber));
    // Clamped, since size_t can be wider than unsigned.
    return used > UINT_MAX ? UINT_MAX : static_cast<unsigned>(used);
}
