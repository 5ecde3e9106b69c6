// For tests of stack overflows. A SIGSEGV/SIGBUS handler, running on a stack of its own, that
// ends the process with GUARD_FAULT_EXIT when the faulting address lies in the given range and
// with OTHER_FAULT_EXIT otherwise, so a death test can tell a fault on a stack's guard region
// from any other crash; and a bounded overrun for stacks without a guard.
#ifndef ZRX_TESTS_PLATFORM_GUARDTRAP_H
#define ZRX_TESTS_PLATFORM_GUARDTRAP_H

#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "platform/fiberstack.h"

constexpr int GUARD_FAULT_EXIT = 71;
constexpr int OTHER_FAULT_EXIT = 72;

inline const char*& guardTrapLow()
{
    static const char* low = nullptr;
    return low;
}

inline const char*& guardTrapHigh()
{
    static const char* high = nullptr;
    return high;
}

inline void guardTrapHandler(int, siginfo_t* info, void*)
{
    const char* address = static_cast<const char*>(info->si_addr);
    bool inGuard = address >= guardTrapLow() && address < guardTrapHigh();
    _exit(inGuard ? GUARD_FAULT_EXIT : OTHER_FAULT_EXIT);
}

// Arms the trap for the guard region of the given stack.
inline void trapGuardFaults(const zrx_FiberStack& stack)
{
    guardTrapLow() = stack.base;
    guardTrapHigh() = stack.limit;
    static char handlerStack[256 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = handlerStack;
    alternate.ss_size = sizeof handlerStack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = guardTrapHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

// Sets, for the lifetime of the object, which kind of stack is handed out next: guarded by a
// mapping of its own while the budget lasts, then guarded within an arena when arenaGuards asks
// for it and the system can place such guards, else sentinel-checked.
class StackKinds {
    size_t previousBudget;
    bool previousArenaGuards;

public:
    explicit StackKinds(size_t guardBudget, bool arenaGuards = false)
        : previousBudget(zrx_fiberStackSetGuardBudget(guardBudget)),
          previousArenaGuards(zrx_fiberStackSetArenaGuards(arenaGuards))
    {
    }
    ~StackKinds()
    {
        zrx_fiberStackSetGuardBudget(previousBudget);
        zrx_fiberStackSetArenaGuards(previousArenaGuards);
    }
    StackKinds(const StackKinds&) = delete;
    StackKinds& operator=(const StackKinds&) = delete;
};

// Whether this system can guard stacks within an arena.
inline bool systemGuardsArenaStacks()
{
    bool previous = zrx_fiberStackSetArenaGuards(true);
    bool can = zrx_fiberStackArenaGuards();
    zrx_fiberStackSetArenaGuards(previous);
    return can;
}

// Calls itself, filling every frame, until a frame lies below `target`; there it calls
// atBottom(argument) (when given) and returns. Run on a fiber with `target` a little below its
// stack's limit, it writes into the gap under the stack without reaching further; a switch
// made by atBottom suspends the fiber below its stack.
__attribute__((noinline)) inline size_t overrunStackTo(const char* target, void (*atBottom)(void*) = nullptr,
                                                       void* argument = nullptr)
{
    volatile char frame[256];
    for (size_t i = 0; i < sizeof frame; i++)
        frame[i] = 1;
    if (reinterpret_cast<const char*>(const_cast<char*>(frame)) < target) {
        if (atBottom)
            atBottom(argument);
        return frame[0];
    }
    return overrunStackTo(target, atBottom, argument) + frame[1];
}

#endif
