#include "platform/fiber.h"

#include <cxxabi.h>

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>

#if ZRX_SANITIZE
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace fctx = boost::context::detail;

using zrx_fiberimpl::current;
using zrx_fiberimpl::ExceptionGlobals;
using zrx_fiberimpl::resumer;

// A switch reads one line of the record: the fields it needs come first.
static_assert(offsetof(zrx_Fiber, stack) + offsetof(zrx_FiberStack, base) + sizeof(char*) <= 64,
              "the fields a switch reads must lie in the record's first line");

namespace {
zrx_Fiber mainFiber;
} // namespace

__thread ExceptionGlobals* zrx_fiberimpl::threadExceptions = nullptr;
zrx_Fiber* zrx_fiberimpl::current = &mainFiber;
zrx_Fiber* zrx_fiberimpl::resumer = &mainFiber;

ExceptionGlobals* zrx_fiberimpl::lookUpThreadExceptions()
{
    threadExceptions = reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
    return threadExceptions;
}

namespace {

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
    zrx_fiberimpl::handOver(from, to);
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
    ExceptionGlobals* globals = zrx_fiberimpl::exceptionGlobals();
    ExceptionGlobals saved = *globals;
    *globals = fiber->exceptions;
    while (globals->caughtExceptions)
        abi::__cxa_end_catch();
    *globals = saved;
}

// --- overflow of a guarded stack
//
// A fiber that runs into the guard region below its stack faults. The handler, on a signal
// stack of its own, only recognises the fault and redirects the faulting thread to
// leaveOverflowedStack, which then runs as ordinary code on the top of the dead fiber's stack:
// it marks the fiber overflowed and switches back to the fiber that had resumed it, as if the
// fiber had switched back itself. A fault while the fiber was switching away (the last pushes
// of the switch) completes that switch instead. Any other fault goes to the handler that was
// installed before (the sanitizer's, for one), or ends the process the default way.

struct sigaction earlierFaultAction;
zrx_Fiber* overflowing = nullptr; // set by the handler for leaveOverflowedStack

// Whether a fault at `address` with the stack pointer at `sp` is `fiber` running into its guard.
__attribute__((no_sanitize_address)) bool ranIntoGuard(const zrx_Fiber* fiber, const char* address, const char* sp)
{
    const zrx_FiberStack& stack = fiber->stack;
    return fiber != &mainFiber && stack.guarded && address >= stack.base && address < stack.limit && sp >= stack.base &&
           sp < stack.top();
}

[[noreturn]] __attribute__((no_sanitize_address)) void leaveOverflowedStack()
{
    zrx_Fiber* fiber = overflowing;
    overflowing = nullptr;
    fiber->overflowed = true;
#if ZRX_SANITIZE
    // The abandoned frames leave marks on the stack that this code now runs over.
    __asan_unpoison_memory_region(fiber->stack.base, static_cast<size_t>(fiber->stack.start - fiber->stack.base));
#endif
    if (fiber == current) {
        zrx_Fiber* back = resumer->finished || resumer->overflowed ? &mainFiber : resumer;
        jump(fiber, back, nullptr);
    }
    else {
        // The fault hit the switch from this fiber to `current` after everything but the jump
        // itself was done; should `current` overflow in turn, its way back is the main fiber.
        resumer = &mainFiber;
        fctx::jump_fcontext(current->context, fiber);
    }
    fatal("a fiber whose stack overflowed was resumed");
}

void passFaultOn(int signal, siginfo_t* info, void* context)
{
    if (earlierFaultAction.sa_flags & SA_SIGINFO) {
        if (earlierFaultAction.sa_sigaction)
            earlierFaultAction.sa_sigaction(signal, info, context);
        return;
    }
    if (earlierFaultAction.sa_handler != SIG_DFL && earlierFaultAction.sa_handler != SIG_IGN) {
        earlierFaultAction.sa_handler(signal);
        return;
    }
    // The faulting instruction runs again and ends the process as if no handler had been there.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
}

__attribute__((no_sanitize_address)) void onFault(int signal, siginfo_t* info, void* context)
{
    ucontext_t* uc = static_cast<ucontext_t*>(context);
    const char* address = static_cast<const char*>(info->si_addr);
    const char* sp = reinterpret_cast<const char*>(uc->uc_mcontext.gregs[REG_RSP]);
    zrx_Fiber* fiber = nullptr;
    if (info->si_code > 0 && !overflowing) {
        if (ranIntoGuard(current, address, sp))
            fiber = current;
        else if (ranIntoGuard(resumer, address, sp))
            fiber = resumer;
    }
    if (!fiber) {
        passFaultOn(signal, info, context);
        return;
    }
    overflowing = fiber;
    // As if called, with the stack aligned the way a call leaves it.
    uintptr_t top = reinterpret_cast<uintptr_t>(fiber->stack.start) & ~uintptr_t(15);
    uc->uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(top - sizeof(void*));
    uc->uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(&leaveOverflowedStack);
}

// Once, when the first guarded stack is handed out. A signal stack that is already in place
// (the sanitizer sets one up) is kept.
void installOverflowHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    stack_t existing = {};
    if (sigaltstack(nullptr, &existing) != 0 || (existing.ss_flags & SS_DISABLE)) {
        const size_t size = 64 * 1024;
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            fatal("no memory for the signal stack that reports stack overflows");
        stack_t alternate = {};
        alternate.ss_sp = memory;
        alternate.ss_size = size;
        sigaltstack(&alternate, nullptr);
    }
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &earlierFaultAction);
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
    if (stack.guarded)
        installOverflowHandler();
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
    if (resumer == fiber)
        resumer = &mainFiber;
    zrx_FiberStack stack = fiber->stack;
    // Frames of an overflowed fiber were abandoned anywhere down to its guard.
    const void* lowestInUse = fiber->overflowed ? nullptr : fiber->context;
    fiber->~zrx_Fiber();
    zrx_fiberStackFree(&stack, lowestInUse);
}

void zrx_fiberimpl::refuseSwitch(const zrx_Fiber* to)
{
    // What lies on an overflowed stack cannot be trusted: the switch back comes at once, and the
    // caller's check after it tells the overflow again.
    if (to->finished)
        fatal("switch to a fiber whose function has ended");
}

#if ZRX_SANITIZE
void zrx_fiberimpl::sanitizedJump(zrx_Fiber* from, zrx_Fiber* to)
{
    void* fakeStack = nullptr;
    jump(from, to, &fakeStack);
}
#endif

const void* zrx_fiberSuspendedAt(const zrx_Fiber* fiber)
{
    return fiber == current || fiber == &mainFiber ? nullptr : fiber->context;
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
    if (!fiber->overflowed && zrx_fiberStackOverflowed(fiber->stack, fiber == current ? nullptr : fiber->context))
        fiber->overflowed = true;
    return fiber->overflowed;
}

zrx_FiberEscapeHandler zrx_fiberSetEscapeHandler(zrx_FiberEscapeHandler handler)
{
    zrx_FiberEscapeHandler previous = escapeHandler;
    escapeHandler = handler;
    return previous;
}
