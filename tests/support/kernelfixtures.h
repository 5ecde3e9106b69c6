// Small kernel fixtures shared by tests: a module with a chosen id, a simple module that records
// what arrives at it, a simple module whose behaviour is given as functions, a scoped context
// module, a way to run code as if main() were not running, and networks built in code and run
// as the user interface runs them.
#ifndef ZRX_TESTS_SUPPORT_KERNELFIXTURES_H
#define ZRX_TESTS_SUPPORT_KERNELFIXTURES_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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

// A simple module whose behaviour is given as functions: handleMessage() calls onMessage, and
// with a stack activity() calls onActivity; onInit and onFinish run as initialize() and finish().
class ScriptedModule : public cSimpleModule {
public:
    std::function<void(ScriptedModule&, cMessage*)> onMessage;
    std::function<void(ScriptedModule&)> onActivity;
    std::function<void(ScriptedModule&)> onInit;
    std::function<void(ScriptedModule&)> onFinish;

    // Room for test assertions and the sanitizer's frames.
    enum { TEST_STACK = 256 * 1024 };

    explicit ScriptedModule(unsigned stacksize = 0) : cSimpleModule(stacksize) {}

protected:
    void handleMessage(cMessage* msg) override;
    void activity() override;
    void initialize() override;
    void finish() override;
};

// Places a module as module types do: named, inserted under its parent (or made the system
// module when there is none) and registered for its id.
void placeModule(cModule* mod, const char* name, cModule* parent);

template <class T, class... Args> T* addModule(cModule* parent, const char* name, Args&&... args)
{
    T* mod = new T(std::forward<Args>(args)...);
    placeModule(mod, name, parent);
    return mod;
}

// How a run of events stopped: the message of the exception that stopped it, and whether that
// was a termination (cTerminationException); an empty message when maxEvents events ran or the
// scheduler gave up.
struct RunStop {
    std::string message;
    bool termination = false;
};

// Executes events as the user interface does, after simulation.startRun(), until the run stops
// or maxEvents events have run. The exception that stopped it is deleted.
RunStop runEvents(int64_t maxEvents = INT64_MAX);

// Leaves the simulation empty when it goes out of scope, also after a test failed in the middle
// of an event: global context, no network, no scheduled messages, no paused module.
class NetworkGuard {
public:
    NetworkGuard() = default;
    ~NetworkGuard();
    NetworkGuard(const NetworkGuard&) = delete;
    NetworkGuard& operator=(const NetworkGuard&) = delete;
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
