// Scoped switches of the simulation's context: cContextSwitcher makes a module the context
// module (and default owner) and restores the caller's context when it goes out of scope;
// cContextTypeSwitcher does the same for the context type.
#ifndef ZRX_KERNEL_CCONTEXTSWITCHER_H
#define ZRX_KERNEL_CCONTEXTSWITCHER_H

#include "kernel/defs.h"

class cContextSwitcher {
    cModule* callerContext;

public:
    explicit cContextSwitcher(cModule* target);
    ~cContextSwitcher();
    cContextSwitcher(const cContextSwitcher&) = delete;
    cContextSwitcher& operator=(const cContextSwitcher&) = delete;

    // Reports a method call from the caller to the current context module to the user interface.
    void methodCall(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);
};

class cContextTypeSwitcher {
    int savedContextType;

public:
    explicit cContextTypeSwitcher(int contextType);
    ~cContextTypeSwitcher();
    cContextTypeSwitcher(const cContextTypeSwitcher&) = delete;
    cContextTypeSwitcher& operator=(const cContextTypeSwitcher&) = delete;
};

#endif
