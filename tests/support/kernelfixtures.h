// Small kernel fixtures shared by tests: a module with a chosen id, a simple module that records
// what arrives at it, a scoped context module, and a way to run code as if main() were not
// running.
#ifndef ZRX_TESTS_SUPPORT_KERNELFIXTURES_H
#define ZRX_TESTS_SUPPORT_KERNELFIXTURES_H

#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"

class TestModule : public cCompoundModule {
public:
    TestModule(const char* name, int id) : cCompoundModule(name) { setId(id); }
};

// Keeps every message that reaches one of its gates (the messages are not taken).
class TestSimpleModule : public cSimpleModule {
public:
    struct Arrival {
        cMessage* msg;
        int gateId;
        simtime_t t;
    };
    std::vector<Arrival> arrivals;

    explicit TestSimpleModule(const char* name) { setName(name); }
    void arrived(cMessage* msg, int gateId, simtime_t t) override { arrivals.push_back({msg, gateId, t}); }
    void scheduleStart(simtime_t) override {}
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
