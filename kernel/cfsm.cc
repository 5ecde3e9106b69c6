/*
 * Holds a machine's state and supplies the checks that FSM_Switch makes around its passes.
 * zrx_fsmContinue() decides before each pass whether it runs, and zrx_fsmCheckEntry() verifies
 * after it that entry code left the state number alone. Passes count from 1, so the lowest bit is
 * 1 for exit code and 0 for entry code.
 */
#include "kernel/cfsm.h"

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"

Register_Class(cFSM);

cFSM::cFSM(const cFSM& other) : cObject(other), statenum(other.statenum), statename(other.statename) {}

cFSM& cFSM::operator=(const cFSM& other)
{
    if (this == &other)
        return *this;
    cObject::operator=(other);
    setName(other.name());
    statenum = other.statenum;
    statename = other.statename;
    return *this;
}

std::string cFSM::info() const
{
    std::string num = std::to_string(statenum);
    if (!statename)
        return "state: " + num;
    return "state: " + std::string(statename) + " (" + num + ")";
}

void cFSM::writeContents(std::ostream& os)
{
    cObject::writeContents(os);
    if (statename)
        os << "\n  State: " << statename << " (" << statenum << ")\n";
    else
        os << "\n  State: " << statenum << "\n";
}

void cFSM::netPack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netPack() not implemented");
}

void cFSM::netUnpack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netUnpack() not implemented");
}

// An event that moves from one steady state to another stops at pass 3. With a transient state in
// between, passes 3 and 4 run too and pass 5 stops. Reaching pass 128 raises eINFLOOP.
bool zrx_fsmContinue(const cFSM& fsm, int pass)
{
    // The first exit and entry passes always run; a transient state chains another round.
    if (pass >= 3 && (pass & 1) && !fsm.inTransientState())
        return false;
    if (pass >= 2 * FSM_MAXT)
        zrx_error(eINFLOOP, fsm.stateName());
    return true;
}

void zrx_fsmCheckEntry(const cFSM& fsm, int pass, int stateBefore)
{
    if (!(pass & 1) && fsm.state() != stateBefore)
        zrx_error(eSTATECHG, fsm.stateName());
}

void zrx_fsmTrace(const cFSM& fsm, bool exiting)
{
    if (ev.disabled())
        return;
    ev << "FSM " << fsm.name() << (exiting ? ": leaving state  " : ": entering state ") << fsm.stateName() << std::endl;
}
