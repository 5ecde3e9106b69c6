// cFSM: the state of a finite state machine run inside a handleMessage() module: a state number
// (negative for transient states, 0 and above for steady ones) and the state's name, which points
// to text that outlives the object (normally a literal) and is not owned.
//
// The machine itself is a switch in handleMessage(), run in passes by FSM_Switch: odd passes run
// the exit code of the current state, even passes the entry code of the state then current, and
// passes go on while a transient state is reached:
//
//     enum { INIT = 0, SLEEP = FSM_Steady(1), ACTIVE = FSM_Steady(2), SEND = FSM_Transient(1) };
//     FSM_Switch(fsm) {
//     FSM_Exit(INIT): FSM_Goto(fsm, SLEEP); break;
//     FSM_Enter(SLEEP): ...; break;
//     ...
//     }
//
// Defining FSM_DEBUG before including this header writes a trace line through ev before each pass.
#ifndef ZRX_KERNEL_CFSM_H
#define ZRX_KERNEL_CFSM_H

#include <ostream>
#include <string>

#include "kernel/cobject.h"

class cFSM : public cObject {
    int statenum = 0;
    const char* statename = "INIT";

public:
    explicit cFSM(const char* name = nullptr) : cObject(name) {}
    cFSM(const cFSM& other);
    cFSM& operator=(const cFSM& other);
    cPolymorphic* dup() const override { return new cFSM(*this); }

    std::string info() const override;
    void writeContents(std::ostream& os) override;
    // A state machine is local to its module; it never travels to another partition.
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    int state() const { return statenum; }
    const char* stateName() const { return statename ? statename : ""; }
    bool inTransientState() const { return statenum < 0; }
    void setState(int state, const char* stateName = nullptr)
    {
        statenum = state;
        statename = stateName;
    }
};

// Rounds of exit and entry passes one event may take before the machine counts as looping.
#define FSM_MAXT 64

// The pieces FSM_Switch expands into.
bool zrx_fsmContinue(const cFSM& fsm, int pass);
void zrx_fsmCheckEntry(const cFSM& fsm, int pass, int stateBefore);
void zrx_fsmTrace(const cFSM& fsm, bool exiting);
inline int zrx_fsmSwitchValue(const cFSM& fsm, int pass)
{
    return fsm.state() * 2 + (pass & 1);
}

#define FSM_Switch(fsm)                                                                                                \
    for (int zrx_fsm_pass = 1, zrx_fsm_before = (fsm).state(); zrx_fsmContinue((fsm), zrx_fsm_pass);                   \
         zrx_fsmCheckEntry((fsm), zrx_fsm_pass, zrx_fsm_before), zrx_fsm_before = (fsm).state(), ++zrx_fsm_pass)       \
        switch (FSM_Print((fsm), (zrx_fsm_pass & 1) != 0), zrx_fsmSwitchValue((fsm), zrx_fsm_pass))

#define FSM_Transient(state) (-(state))
#define FSM_Steady(state) (state)
#define FSM_Exit(state) case (2 * (state) + 1)
#define FSM_Enter(state) case (2 * (state))
#define FSM_Goto(fsm, state) (fsm).setState(state, #state)

#endif

// Outside the include guard, so that a file that defines FSM_DEBUG and includes this header gets
// the trace even when the header came in earlier without it.
#undef FSM_Print
#ifdef FSM_DEBUG
#define FSM_Print(fsm, exiting) zrx_fsmTrace((fsm), (exiting))
#else
#define FSM_Print(fsm, exiting) ((void)0)
#endif
