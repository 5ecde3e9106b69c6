/*
 * Runs this process's side of the exchange between partitions. setContext() must precede
 * startRun(), which trades gate announcements with the other partitions; once a proxy gate is
 * connected, its messages leave through processOutgoingMessage() and the synchroniser. In the
 * other direction model messages reach their local gate through processReceivedMessage(), while
 * processReceivedBuffer() turns notices from other partitions into exceptions. The flag
 * runEndAnnounced ties broadcasts, received notices and shutdown() together, so that shutdown()
 * sends its own notice only if none went before.
 */
#include "parallel/cparsimpartition.h"

#include <memory>
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cenvir.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"
#include "parallel/cparsimsynchr.h"
#include "parallel/cplaceholdermod.h"
#include "parallel/cproxygate.h"
#include "parallel/parsimutil.h"

Register_Class(cParsimPartition);

cReceivedException::cReceivedException(int sourceProcId, const char* text)
    : cException("Error occurred in procId=%d: %s", sourceProcId, text)
{
}

cReceivedTerminationException::cReceivedTerminationException(int sourceProcId, const char* text)
    : cTerminationException("Terminating simulation on request from procId=%d: %s", sourceProcId, text)
{
}

cParsimPartition::cParsimPartition() : debug(zrx_parsimConfigBool("parsim-debug", true)) {}

void cParsimPartition::setContext(cSimulation* simulation, cParsimCommunications* transport,
                                  cParsimSynchronizer* synchronizer)
{
    sim = simulation;
    comm = transport;
    synch = synchronizer;
}

void cParsimPartition::startRun()
{
    // Buffers left from an earlier run must go before connecting refills the queue, or the new run
    // would take them in first.
    setAside.clear();
    runEndAnnounced = false;
    connectRemoteGates();
}

bool cParsimPartition::takeSetAsideBuffer(cCommBuffer* buffer, int& tag, int& sourceProcId)
{
    if (setAside.empty())
        return false;
    SetAsideBuffer& front = setAside.front();
    cCommBufferBase* b = zrx_byteBuffer(className(), buffer);
    b->allocateAtLeast((int)front.bytes.size());
    front.bytes.copy(b->getBuffer(), front.bytes.size());
    b->setMessageSize((int)front.bytes.size());
    tag = front.tag;
    sourceProcId = front.sourceProcId;
    // front refers into the queue, so the bytes, tag and source are copied out before this
    // destroys it.
    setAside.pop_front();
    return true;
}

void cParsimPartition::shutdown()
{
    if (!comm)
        return;
    if (!runEndAnnounced) {
        // The exception can live on the stack because broadcasting only reads its text and does
        // not take it over.
        cException e("Process has shut down");
        broadcastException(&e);
    }
    comm->shutdown();
}

void cParsimPartition::connectRemoteGates()
{
    // One buffer serves the broadcast and then each receive; the lease returns it also when an
    // error leaves this method.
    cCommBufferLease lease(comm);
    cCommBuffer* buffer = lease.buffer;

    ev.printf("connecting remote gates: step 1 - broadcasting input gates...\n");
    for (int id = 0; id <= sim->lastModuleId(); id++) {
        cPlaceHolderModule* mod = dynamic_cast<cPlaceHolderModule*>(sim->module(id));
        if (!mod)
            continue;
        for (int i = 0; i < mod->gates(); i++) {
            cGate* g = mod->gate(i);
            // Only outputs that lead on to something matter here: they are where messages from the
            // other process enter the local network.
            if (!g || g->type() != 'O' || !g->toGate())
                continue;
            cModule* end = g->destinationGate()->ownerModule();
            if (!end || !end->isSimple())
                continue;
            // The gate announced is the first one behind the placeholder, not the end of the path.
            // If the placeholder's output leads to C.in of a compound module and from there to
            // S.in of a simple one, C.in is announced and a received message still travels the
            // rest of the path locally.
            cGate* next = g->toGate();
            // The order of these five fields must match the unpacking in step 2. The ids are the
            // address that the sender will use later; path, name and index serve to find the same
            // gate in the other process.
            buffer->pack((int)next->ownerModule()->id());
            buffer->pack(next->id());
            buffer->pack(next->ownerModule()->fullPath().c_str());
            buffer->pack(next->name());
            buffer->pack(next->index());
        }
    }
    // The end mark stands where a module id would, and ids start at 0. A partition with nothing to
    // announce still sends it, since the others count on one broadcast from each partition.
    buffer->pack(-1);
    comm->broadcast(buffer, TAG_REMOTE_GATES);

    ev.printf("connecting remote gates: step 2 - collecting broadcasts sent by others...\n");
    // One announcement is due from each other partition, in whatever order they come: with 4
    // partitions the loop runs 3 times, with 1 not at all.
    for (int n = 1; n < comm->getNumPartitions(); n++) {
        int tag, source;
        for (;;) {
            if (!comm->receiveBlocking(-1, buffer, tag, source))
                throw new cRuntimeError("connectRemoteGates() interrupted by user");
            if (tag == TAG_REMOTE_GATES)
                break;
            // The bytes are copied because the next receive reuses this buffer.
            cCommBufferBase* b = zrx_byteBuffer(className(), buffer);
            setAside.push_back({tag, source, std::string(b->getBuffer(), b->getMessageSize())});
        }
        ev.printf("  processing msg from procId=%d...\n", source);
        for (;;) {
            int remoteModId;
            buffer->unpack(remoteModId);
            if (remoteModId == -1)
                break;
            int remoteGateId, index;
            zrx_string path, name;
            buffer->unpack(remoteGateId);
            buffer->unpack(path);
            buffer->unpack(name);
            buffer->unpack(index);
            // The records name modules and gates of the other process's network, which must be
            // the same as this one; anything missing here means it is not.
            cModule* mod = sim->moduleByPath(path.c_str());
            if (!mod)
                throw new cRuntimeError("connectRemoteGates(): module `%s' announced by procId=%d does not exist "
                                        "here (are all partitions running the same network?)",
                                        path.c_str(), source);
            cGate* g = mod->gate(name.c_str(), index);
            if (!g)
                throw new cRuntimeError("connectRemoteGates(): module `%s' has no gate %s[%d] announced by "
                                        "procId=%d (are all partitions running the same network?)",
                                        path.c_str(), name.c_str(), index, source);
            ev.printf("    gate: %s.%s[%d] - ", path.c_str(), name.c_str(), index);
            // An announcement goes to every partition, so it may name a gate that is no proxy
            // here; such a record is passed over without error.
            if (cProxyGate* pg = dynamic_cast<cProxyGate*>(g)) {
                ev.printf("points to (procId=%d moduleId=%d gateId=%d)\n", source, remoteModId, remoteGateId);
                pg->setPartition(this);
                // From here on the gate's deliver() accepts messages instead of raising an error.
                pg->setRemoteGate(source, remoteModId, remoteGateId);
            }
            else {
                ev.printf("not here\n");
            }
        }
        buffer->assertBufferEmpty();
    }
    ev.printf("  done.\n");
}

void cParsimPartition::processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data)
{
    if (debug) {
        ev.printf("sending message '%s' (for T=%s to procId=%d\n", msg->fullName(), simtimeToStr(msg->arrivalTime()),
                  procId);
        ev.flush();
    }
    synch->processOutgoingMessage(msg, procId, moduleId, gateId, data);
}

void cParsimPartition::processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId)
{
    // Until delivery the message belongs to this method, and the guard deletes it if a lookup
    // below fails.
    std::unique_ptr<cMessage> guard(msg);
    msg->setSrcProcId(sourceProcId);
    cModule* mod = sim->module(moduleId);
    if (!mod)
        throw new cRuntimeError("parallel simulation error: destination module id=%d for message \"%s\"from "
                                "partition %d does not exist (any longer)",
                                moduleId, msg->name(), sourceProcId);
    // The id came from another process, so its range is checked before it is used: with 3 gates,
    // both -1 and 3 end in the error below.
    cGate* g = gateId >= 0 && gateId < mod->gates() ? mod->gate(gateId) : nullptr;
    if (!g)
        throw new cRuntimeError("parallel simulation error: destination gate %d of module id=%d for message "
                                "\"%s\" from partition %d does not exist",
                                gateId, moduleId, msg->name(), sourceProcId);
    // The real sender is in another process, so the message is recorded as sent from the gate
    // where the local path to g begins. The sending time it brought along is kept.
    cGate* src = g->sourceGate();
    msg->setSentFrom(src->ownerModule(), src->id(), msg->sendingTime());
    // After release() msg still points to the message, but the gate now decides its fate: a false
    // result means that it was not kept and must be deleted here, after the environment has been
    // told of it.
    bool delivered = g->deliver(guard.release(), msg->arrivalTime());
    ev.messageSent(msg, nullptr);
    if (!delivered)
        delete msg;
}

void cParsimPartition::processReceivedBuffer(cCommBuffer* buffer, int tag, int sourceProcId)
{
    if (tag != TAG_TERMINATION && tag != TAG_ERROR)
        throw new cRuntimeError("cParsimPartition::processReceivedBuffer(): unexpected tag %d from procId %d", tag,
                                sourceProcId);
    zrx_string text;
    buffer->unpack(text);
    // Set before throwing, so that shutdown() does not answer the notice with an error of its own.
    // Each path through this method ends in an exception, and the tag decides whether it counts as
    // a termination or an error.
    runEndAnnounced = true;
    if (tag == TAG_TERMINATION)
        throw new cReceivedTerminationException(sourceProcId, text.c_str());
    throw new cReceivedException(sourceProcId, text.c_str());
}

void cParsimPartition::broadcastText(int tag, const char* text)
{
    // Set before the attempt, so even a failed broadcast keeps shutdown() from sending a second
    // notice.
    runEndAnnounced = true;
    try {
        cCommBufferLease lease(comm);
        lease.buffer->pack(text ? text : "");
        comm->broadcast(lease.buffer, tag);
    }
    catch (cException* e) {
        // Exceptions are thrown as pointers, so the handler that swallows one has to delete it.
        delete e;
    }
}

void cParsimPartition::broadcastTerminationException(cTerminationException* e)
{
    broadcastText(TAG_TERMINATION, e->message());
}

void cParsimPartition::broadcastException(cException* e)
{
    broadcastText(TAG_ERROR, e->message());
}
