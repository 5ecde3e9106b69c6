// cSimpleModule: the base of every module with behaviour of its own. Model code derives from it;
// a module that asks for a stack (a stack size other than 0) runs activity() on a coroutine,
// the others handle each message in handleMessage(). From either kind of code a module sends
// messages, schedules and cancels self-messages, ends itself or the simulation and records
// results. Simple modules are the leaves of the module tree.
//
// An activity() module owns its coroutine and its timeout message (the start message, reused
// for the timeouts of wait() and receive()) while that message is not scheduled. Deleting a
// module whose activity() is blocked first unwinds the coroutine's stack, so the destructors of
// activity()'s locals run while the network around the module is still whole.
#ifndef ZRX_KERNEL_CSIMPLEMODULE_H
#define ZRX_KERNEL_CSIMPLEMODULE_H

#include <string>

#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/zrxutil.h"

class cCoroutine;
class cMessage;
class cQueue;

class cSimpleModule : public cModule {
    friend class cModule;
    friend class cSimulation;

    zrx_string phasestr;
    cMessage* timeoutmsg = nullptr;
    cCoroutine* coroutine = nullptr;

    // The unwinding of a blocked coroutine: the request its blocked call sees, and where the
    // unwound coroutine gives control back (null: the main coroutine).
    static bool stack_cleanup_requested;
    static cSimpleModule* after_cleanup_transfer_to;

    // Which operation a shared send check reports for.
    enum SendOp { OP_SEND, OP_SENDDIRECT, OP_SCHEDULEAT };

    void createCoroutine(unsigned stacksize);
    // The coroutine body; the argument is the module.
    static void activate(void* module);
    void runActivity();
    void takeStartMessage();
    // Unwinds the stack of a blocked activity(); nothing when there is none.
    void unwindStack();
    static void unwindStacksIn(cModule* subtree);

    void checkHandOver(cMessage* msg, SendOp op);
    [[noreturn]] void raiseHandOverError(cMessage* msg, SendOp op);
    void pausePoint();
    void checkCanWait(const char* func) const;
    [[noreturn]] void raiseCannotWait(const char* func) const;
    void giveControlAway();
    void suspendUntilResumed();
    void scheduleTimeout(simtime_t t);
    void cancelTimeout();
    cMessage* arrivalBeforeTimeout();
    void takeBack(cMessage* msg);

protected:
    // The behaviour: one of the two is overridden.
    virtual void activity();
    virtual void handleMessage(cMessage* msg);

    void setId(int32_t id) override;

public:
    explicit cSimpleModule(unsigned stacksize = 0);
    // Name and parent are set by the module type that creates the module.
    cSimpleModule(const char* name, cModule* parent, unsigned stacksize);
    // Refuses while the module executes: a module deletes itself only through deleteModule().
    ~cSimpleModule() noexcept(false) override;
    cPolymorphic* dup() const override;

    std::string info() const override;
    bool usesActivity() const { return usesactivity; }
    // 1 while running, 0 once ended.
    int moduleState() const { return state; }
    const char* phase() const { return phasestr.c_str(); }
    void setPhase(const char* text) { phasestr = text; }

    // Sending; each returns 0. A gate name without index is index -1.
    int send(cMessage* msg, const char* gateName, int index = -1);
    int send(cMessage* msg, int gateId);
    int send(cMessage* msg, cGate* gate);
    int sendDelayed(cMessage* msg, simtime_t delay, const char* gateName, int index = -1);
    int sendDelayed(cMessage* msg, simtime_t delay, int gateId);
    int sendDelayed(cMessage* msg, simtime_t delay, cGate* gate);
    int sendDirect(cMessage* msg, simtime_t delay, cModule* module, const char* gateName, int index = -1);
    int sendDirect(cMessage* msg, simtime_t delay, cModule* module, int gateId);
    int sendDirect(cMessage* msg, simtime_t delay, cGate* gate);

    // Self-messages.
    int scheduleAt(simtime_t t, cMessage* msg);
    // Takes any scheduled message out of the future event set; returns it.
    cMessage* cancelEvent(cMessage* msg);
    void cancelAndDelete(cMessage* msg);

    // Receiving, from the module's own activity() only. The timeout forms return null when the
    // time passed without a message.
    cMessage* receive();
    cMessage* receive(simtime_t timeout);
    // Any message arriving during the wait is an error.
    void wait(simtime_t t);
    // Messages arriving during the wait go into the queue.
    void waitAndEnqueue(simtime_t t, cQueue* queue);

    // Ending.
    [[noreturn]] void end();
    void deleteModule() override;
    [[noreturn]] void endSimulation();
    [[noreturn]] void error(const char* format, ...) const ZRX_PRINTF_ATTR(2, 3);

    // Gives control to the user interface without consuming an event (activity() only).
    void pause(const char* phase = nullptr);
    void breakpoint(const char* label);
    bool snapshot(cObject* object, const char* label = nullptr);
    void recordScalar(const char* name, double value);
    simtime_t simTime() const { return simulation.simTime(); }

    // A message reaches one of the module's gates at time t.
    void arrived(cMessage* msg, int gateId, simtime_t t) override;
    // Places the start message of an activity() module.
    void scheduleStart(simtime_t t) override;

    virtual bool stackOverflow() const;
    virtual unsigned stackSize() const;
    virtual unsigned stackUsage() const;
};

#endif
