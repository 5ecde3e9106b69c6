#include "platform/fiber.h"

#include <cxxabi.h>

#include <boost/context/detail/fcontext.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>

#if ZRX_SANITIZE
#include <sanitizer/common_interface_defs.h>
#endif

namespace fctx = boost::context::detail;

namespace {

// The thread's exception-handling state as the C++ ABI lays it out: the chain of exceptions
// whose handlers are active and the number of exceptions in flight.
struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

// Asked once per thread: the lookup is a call into the runtime library, and a switch needs it.
ExceptionGlobals* threadExceptionGlobals()
{
    static thread_local ExceptionGlobals* const globals = reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
    return globals;
}

} // namespace

struct alignas(64) zrx_Fiber {
    fctx::fcontext_t context = nullptr; // where the fiber continues when switched to
    zrx_FiberStack stack;
    zrx_FiberFunction function = nullptr;
    void* argument = nullptr;
    bool finished = false;
    ExceptionGlobals exceptions = {nullptr, 0}; // the thread's state while this fiber is suspended
    const void* stackBottom = nullptr;          // stack bounds as the sanitizer is told them
    size_t stackBytes = 0;
};

namespace {

zrx_Fiber mainFiber;
zrx_Fiber* current = &mainFiber;
zrx_FiberEscapeHandler escapeHandler = nullptr;

[[noreturn]] void fatal(const char* text, const std::string& detail = std::string())
{
    fprintf(stderr, "Fatal fiber error: %s%s\n", text, detail.c_str());
    fflush(stderr);
    std::abort();
}

std::string demangledTypeName(const std::type_info* type)
{
    if (!type)
        return "unknown type";
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type->name();
    free(name);
    return result;
}

std::string describe(const std::exception_ptr& escaped)
{
    try {
        std::rethrow_exception(escaped);
    }
    catch (const std::exception& e) {
        return demangledTypeName(&typeid(e)) + ": " + e.what();
    }
    catch (...) {
        return demangledTypeName(abi::__cxa_current_exception_type());
    }
}

// Runs on the fiber that has just got control: records where the fiber that switched to it
// stopped, and (sanitizer build) finishes the switch, learning that fiber's stack bounds,
// which is how the main fiber's become known.
void arrive(fctx::transfer_t from, void* fakeStack)
{
    zrx_Fiber* previous = static_cast<zrx_Fiber*>(from.data);
    previous->context = from.fctx;
#if ZRX_SANITIZE
    __sanitizer_finish_switch_fiber(fakeStack, &previous->stackBottom, &previous->stackBytes);
#else
    (void)fakeStack;
#endif
}

// Suspends `from` and resumes `to`. A null fakeStackSave tells the sanitizer that `from`
// never runs again.
void jump(zrx_Fiber* from, zrx_Fiber* to, void** fakeStackSave)
{
    ExceptionGlobals* globals = threadExceptionGlobals();
    from->exceptions = *globals;
    *globals = to->exceptions;
    current = to;
#if ZRX_SANITIZE
    __sanitizer_start_switch_fiber(fakeStackSave, to->stackBottom, to->stackBytes);
#endif
    fctx::transfer_t back = fctx::jump_fcontext(to->context, from);
    arrive(back, fakeStackSave ? *fakeStackSave : nullptr);
}

void handleEscape(zrx_Fiber* self, const std::exception_ptr& escaped)
{
    if (!escapeHandler)
        fatal("an exception escaped the function of a fiber: ", describe(escaped));
    try {
        escapeHandler(self->argument, escaped);
    }
    catch (...) {
        fatal("the escape handler of a fiber threw: ", describe(std::current_exception()));
    }
}

// Unwinding stops here: beyond this frame lies no code that could handle anything.
void runFunction(zrx_Fiber* self)
{
    std::exception_ptr escaped;
    try {
        self->function(self->argument);
        return;
    }
    catch (...) {
        escaped = std::current_exception();
    }
    handleEscape(self, escaped);
}

void fiberEntry(fctx::transfer_t from)
{
    arrive(from, nullptr);
    zrx_Fiber* self = current;
    runFunction(self);
    self->finished = true;
    jump(self, &mainFiber, nullptr);
    fatal("a finished fiber was resumed");
}

// A fiber deleted inside a catch block still holds the exceptions being handled there; ending
// those handlers frees the exception objects instead of leaking them.
void endPendingHandlers(zrx_Fiber* fiber)
{
    if (!fiber->exceptions.caughtExceptions)
        return;
    ExceptionGlobals* globals = threadExceptionGlobals();
    ExceptionGlobals saved = *globals;
    *globals = fiber->exceptions;
    while (globals->caughtExceptions)
        abi::__cxa_end_catch();
    *globals = saved;
}

} // namespace

zrx_Fiber* zrx_fiberMain()
{
    return &mainFiber;
}

zrx_Fiber* zrx_fiberCurrent()
{
    return current;
}

zrx_Fiber* zrx_fiberCreate(zrx_FiberFunction function, void* argument, size_t stackSize)
{
    if (!function)
        return nullptr;
    zrx_FiberStack stack;
    if (!zrx_fiberStackAllocate(&stack, stackSize))
        return nullptr;
    // The record sits on top of the stack, in the page that every switch touches anyway; the
    // first frame goes below it.
    uintptr_t record =
        (reinterpret_cast<uintptr_t>(stack.start) - sizeof(zrx_Fiber)) & ~uintptr_t(alignof(zrx_Fiber) - 1);
    zrx_Fiber* fiber = new (reinterpret_cast<void*>(record)) zrx_Fiber;
    stack.start = reinterpret_cast<char*>(record);
    fiber->stack = stack;
    fiber->function = function;
    fiber->argument = argument;
    fiber->stackBottom = stack.limit;
    fiber->stackBytes = stack.usableSize;
    fiber->context = fctx::make_fcontext(stack.start, static_cast<size_t>(stack.start - stack.limit), fiberEntry);
    return fiber;
}

void zrx_fiberDelete(zrx_Fiber* fiber)
{
    if (!fiber || fiber == &mainFiber)
        return;
    if (fiber == current)
        fatal("a fiber cannot delete itself while it executes");
    endPendingHandlers(fiber);
    zrx_FiberStack stack = fiber->stack;
    const void* lowestInUse = fiber->context;
    fiber->~zrx_Fiber();
    zrx_fiberStackFree(&stack, lowestInUse);
}

void zrx_fiberSwitch(zrx_Fiber* to)
{
    zrx_Fiber* from = current;
    if (!to || to == from)
        return;
    if (to->finished)
        fatal("switch to a fiber whose function has ended");
    // The overflow check after the switch back reads the line under a stack without guard.
    if (to->stack.limit && !to->stack.guarded)
        __builtin_prefetch(to->stack.limit - 64);
    void* fakeStack = nullptr;
    jump(from, to, &fakeStack);
}

bool zrx_fiberFinished(const zrx_Fiber* fiber)
{
    return fiber->finished;
}

const zrx_FiberStack* zrx_fiberStack(const zrx_Fiber* fiber)
{
    return fiber == &mainFiber ? nullptr : &fiber->stack;
}

bool zrx_fiberOverflowed(const zrx_Fiber* fiber)
{
    if (fiber == &mainFiber)
        return false;
    return zrx_fiberStackOverflowed(fiber->stack, fiber == current ? nullptr : fiber->context);
}

zrx_FiberEscapeHandler zrx_fiberSetEscapeHandler(zrx_FiberEscapeHandler handler)
{
    zrx_FiberEscapeHandler previous = escapeHandler;
    escapeHandler = handler;
    return previous;
}
