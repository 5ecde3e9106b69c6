// Small kernel fixtures shared by tests: a module with a chosen id, a scoped context module,
// and a way to run code as if main() were not running.
#ifndef ZRX_TESTS_SUPPORT_KERNELFIXTURES_H
#define ZRX_TESTS_SUPPORT_KERNELFIXTURES_H

#include "kernel/cmodule.h"
#include "kernel/csimul.h"

class TestModule : public cModule {
public:
    TestModule(const char* name, int id) : cModule(name) { setId(id); }
};

// Makes a module the context for the lifetime of the guard.
class ContextGuard {
public:
    explicit ContextGuard(cModule* mod) { simulation.setContextModule(mod); }
    ~ContextGuard() { simulation.setGlobalContext(); }
};

// Clears the main-running flag for the lifetime of the guard.
class OutsideMainGuard {
public:
    OutsideMainGuard();
    ~OutsideMainGuard();
};

#endif
