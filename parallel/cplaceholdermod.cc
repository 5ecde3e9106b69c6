/*
 * Makes the inputs of a placeholder lead out of the process and refuses copying and arrivals.
 */
#include "parallel/cplaceholdermod.h"

#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/errmsg.h"
#include "kernel/onstartup.h"
#include "parallel/cproxygate.h"

Register_Class(cPlaceHolderModule);

cGate* cPlaceHolderModule::createGateObject(const char* name, char type)
{
    if (type == 'I')
        return new cProxyGate(name, type);
    // Outputs stay ordinary gates, which connectRemoteGates() follows to find the local gates to
    // announce.
    return cModule::createGateObject(name, type);
}

cPolymorphic* cPlaceHolderModule::dup() const
{
    throw new cRuntimeError(this, eCANTCOPY);
}

void cPlaceHolderModule::arrived(cMessage*, int, simtime_t)
{
    throw new cRuntimeError(this, "internal error: arrived() called");
}

bool cPlaceHolderModule::callInitialize(int)
{
    return false;
}
