// cSimpleModule: the base of every module with behaviour of its own. Model code derives from it;
// a module that asks for a stack (a stack size other than 0) runs activity() on a coroutine,
// the others handle each message in handleMessage(). Simple modules are the leaves of the module
// tree. This class owns nothing beyond its cModule part.
#ifndef ZRX_KERNEL_CSIMPLEMODULE_H
#define ZRX_KERNEL_CSIMPLEMODULE_H

#include <string>

#include "kernel/cmodule.h"

class cSimpleModule : public cModule {
    bool usesactivity;

public:
    explicit cSimpleModule(unsigned stacksize = 0) : usesactivity(stacksize != 0) {}
    // Name and parent are set by the module type that creates the module.
    cSimpleModule(const char*, cModule*, unsigned stacksize) : usesactivity(stacksize != 0) {}
    cPolymorphic* dup() const override;

    std::string info() const override;
    bool usesActivity() const { return usesactivity; }
};

#endif
