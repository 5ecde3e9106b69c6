// cCompoundModule: a module that only contains other modules. Its gates pass messages through
// to and from its submodules; a message that ends at one of them was sent along an unfinished
// connection path. It owns nothing beyond its cModule part.
#ifndef ZRX_KERNEL_CCOMPOUNDMODULE_H
#define ZRX_KERNEL_CCOMPOUNDMODULE_H

#include <string>

#include "kernel/cmodule.h"

class cCompoundModule : public cModule {
public:
    explicit cCompoundModule(const char* name = nullptr) : cModule(name) {}
    cPolymorphic* dup() const override;

    std::string info() const override;
    // Always an error: the path that led here goes no further.
    void arrived(cMessage* msg, int gateId, simtime_t t) override;
    // Starts the submodules, in order.
    void scheduleStart(simtime_t t) override;
};

#endif
