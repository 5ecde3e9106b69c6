/*
 * Treats a compound module as a mere container: starting it starts its submodules, while copying
 * it or letting a message end at its gate is an error.
 */
#include "kernel/ccompoundmodule.h"

#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"

cPolymorphic* cCompoundModule::dup() const
{
    throw new cRuntimeError(this, eCANTDUP);
}

std::string cCompoundModule::info() const
{
    return "id=" + std::to_string(id());
}

void cCompoundModule::arrived(cMessage* msg, int gateId, simtime_t)
{
    cGate* g = gate(gateId);
    throw new cRuntimeError("Message (%s)`%s' arrived at COMPOUND module gate `%s' (which is not further connected)",
                            msg->className(), msg->name(), g ? g->fullPath().c_str() : "");
}

void cCompoundModule::scheduleStart(simtime_t t)
{
    // Each submodule gets the same start time; without submodules nothing is scheduled.
    for (cSubModIterator it(this); !it.end(); it++)
        it()->scheduleStart(t);
}
