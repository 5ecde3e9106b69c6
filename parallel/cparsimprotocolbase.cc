/*
 * Moves model messages between the transport and the partition, and sorts out what a failed send
 * means. Both receive loops feed processReceivedBuffer(), which unpacks model messages here and
 * leaves other tags to the partition, whose notices come back as exceptions. A failed send runs
 * the same loop to look for such a notice; one that must wait is kept in pendingNotice until
 * raisePendingNotice() throws it.
 */
#include "parallel/cparsimprotocolbase.h"

#include <memory>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "parallel/cparsimcomm.h"
#include "parallel/cparsimpartition.h"

void cParsimProtocolBase::packAndSendMessage(cCommBuffer* buffer, int tag, cMessage* msg, int procId, int moduleId,
                                             int gateId)
{
    // unpackAndDeliverMessage() reads these fields in the same order.
    buffer->pack(moduleId);
    buffer->pack(gateId);
    buffer->packObject(msg);
    sendToPartition(buffer, tag, procId, true);
}

namespace {

// Throws the notice as what it is, so that a termination is caught as one.
[[noreturn]] void throwNotice(cException* notice)
{
    // A handler is chosen by the static type of the thrown pointer, so throwing notice itself
    // would miss handlers for the derived classes. The cast below holds because takeEndNotice()
    // returns only these two types.
    if (cReceivedTerminationException* t = dynamic_cast<cReceivedTerminationException*>(notice))
        throw t;
    throw static_cast<cReceivedException*>(notice);
}

} // namespace

cParsimProtocolBase::~cParsimProtocolBase()
{
    delete pendingNotice;
}

cException* cParsimProtocolBase::takeEndNotice()
{
    try {
        // Model messages that wait ahead of the notice are delivered on the way to it.
        receiveNonblocking();
    }
    catch (cReceivedTerminationException* e) {
        return e;
    }
    catch (cReceivedException* e) {
        return e;
    }
    catch (cException* e) {
        // Any other error is dropped, so that the caller reports the failed send instead.
        delete e;
    }
    return nullptr;
}

void cParsimProtocolBase::sendToPartition(cCommBuffer* buffer, int tag, int procId, bool deferNotice)
{
    try {
        comm->send(buffer, tag, procId);
    }
    catch (cException* sendError) {
        std::unique_ptr<cException> guard(sendError);
        cException* notice = takeEndNotice();
        if (!notice)
            throw guard.release();
        if (!deferNotice)
            throwNotice(notice);
        // A newer notice replaces one that has not been raised yet.
        delete pendingNotice;
        pendingNotice = notice;
    }
}

void cParsimProtocolBase::raisePendingNotice()
{
    if (!pendingNotice)
        return;
    cException* e = pendingNotice;
    // Cleared before the throw, as the exception then belongs to its catcher and the destructor
    // must not delete it.
    pendingNotice = nullptr;
    throwNotice(e);
}

void cParsimProtocolBase::processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void*)
{
    cCommBufferLease lease(comm);
    packAndSendMessage(lease.buffer, TAG_MESSAGE, msg, procId, moduleId, gateId);
}

void cParsimProtocolBase::unpackAndDeliverMessage(cCommBuffer* buffer, int sourceProcId)
{
    int moduleId, gateId;
    buffer->unpack(moduleId);
    buffer->unpack(gateId);
    std::unique_ptr<cPolymorphic> obj(buffer->unpackObject());
    // Bytes from another process: the object must really be a message before it is used.
    cMessage* msg = dynamic_cast<cMessage*>(obj.get());
    if (!msg)
        throw new cRuntimeError("parallel simulation error: object of class %s received from partition %d is "
                                "not a message",
                                obj ? obj->className() : "NULL", sourceProcId);
    obj.release();
    // Anything left over is checked before the message goes anywhere.
    std::unique_ptr<cMessage> guard(msg);
    buffer->assertBufferEmpty();
    processReceivedMessage(guard.release(), moduleId, gateId, sourceProcId);
}

void cParsimProtocolBase::processReceivedBuffer(cCommBuffer* buffer, int tag, int sourceProcId)
{
    if (tag == TAG_MESSAGE)
        unpackAndDeliverMessage(buffer, sourceProcId);
    else
        partition->processReceivedBuffer(buffer, tag, sourceProcId);
    buffer->assertBufferEmpty();
}

void cParsimProtocolBase::processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId)
{
    partition->processReceivedMessage(msg, moduleId, gateId, sourceProcId);
}

void cParsimProtocolBase::receiveNonblocking()
{
    cCommBufferLease lease(comm);
    int tag, source;
    // Set-aside buffers arrived earlier, so the transport is asked only when none is left.
    while (partition->takeSetAsideBuffer(lease.buffer, tag, source) ||
           comm->receiveNonblocking(-1, lease.buffer, tag, source))
        processReceivedBuffer(lease.buffer, tag, source);
}

bool cParsimProtocolBase::receiveBlocking()
{
    {
        cCommBufferLease lease(comm);
        int tag, source;
        // A set-aside buffer counts as something received, so no wait takes place while one
        // exists.
        if (!partition->takeSetAsideBuffer(lease.buffer, tag, source) &&
            !comm->receiveBlocking(-1, lease.buffer, tag, source))
            return false;
        processReceivedBuffer(lease.buffer, tag, source);
    }
    // The inner block has given its buffer back by now; this call leases its own.
    receiveNonblocking();
    return true;
}
