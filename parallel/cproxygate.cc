/*
 * Turns a local delivery into a send to another process, once the partition has set the remote
 * address.
 */
#include "parallel/cproxygate.h"

#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/errmsg.h"
#include "parallel/cparsimpartition.h"
#include "parallel/parsimutil.h"

cPolymorphic* cProxyGate::dup() const
{
    throw new cRuntimeError(this, eCANTDUP);
}

std::string cProxyGate::info() const
{
    return zrx_format("remote:(procId=%d,modId=%d,gateId=%d) ", remoteProcId, remoteModId, remoteGateId) +
           cGate::info();
}

bool cProxyGate::deliver(cMessage* msg, simtime_t t)
{
    if (remoteProcId == -1 || !partition)
        throw new cRuntimeError(this, "cannot deliver message '%s': not connected to remote gate", msg->name());
    // Set before sending, because the receiving partition delivers the message at the arrival time
    // it carries.
    msg->setArrivalTime(t);
    partition->processOutgoingMessage(msg, remoteProcId, remoteModId, remoteGateId, data);
    return false;
}
