/*
 * Holds back local events until the other partitions have promised to send nothing earlier, and
 * makes the same kind of promise to them. Promises and limits live as pseudo-events in the same
 * event set as the model's messages, so the head of the set decides whether to run, promise or
 * wait. getNextEvent() drives this: it sends the promises that are due and blocks at a limit until
 * received buffers move it. Outgoing model messages carry a new promise when they can, which
 * postpones the separate one. setContext() must come before startRun(), which builds the table
 * that the other steps use.
 */
#include "parallel/cnullmessageprot.h"

#include <cstdint>

#include "kernel/ccommbuffer.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "parallel/cnmplookahead.h"
#include "parallel/cparsimcomm.h"
#include "parallel/parsimutil.h"

Register_Class(cNullMessageProtocol);

// A pseudo-event that forgets itself in the protocol's table when the event set deletes it (as
// clearing the set for the next network does), so the table never points at a freed message.
class cNMPEvent : public cMessage {
public:
    // The table entry that points at this event; null once the protocol is destroyed, so that the
    // destructor does not write into a freed table.
    cNMPEvent** slot = nullptr;
    cNMPEvent(const char* name, int kind, cNMPEvent** tableSlot) : cMessage(name, kind), slot(tableSlot)
    {
        *slot = this;
    }
    ~cNMPEvent() override
    {
        if (slot)
            *slot = nullptr;
    }
};

namespace {

double configDouble(const char* key, double defaultValue)
{
    cConfiguration* config = ev.config();
    return config ? config->getAsDouble("General", key, defaultValue) : defaultValue;
}

} // namespace

cNullMessageProtocol::cNullMessageProtocol()
    : laziness(configDouble("parsim-nullmessageprotocol-laziness", 0.5)),
      debug(zrx_parsimConfigBool("parsim-debug", true))
{
    // With laziness 0 (or below) the resend event would never move past its own time.
    if (!(laziness > 0 && laziness <= 1))
        throw new cRuntimeError("cNullMessageProtocol: parsim-nullmessageprotocol-laziness must be in the range (0, "
                                "1], got %g",
                                laziness);
    const char* className = zrx_parsimConfigString("parsim-nullmessageprotocol-lookahead-class", "cLinkDelayLookahead");
    lookaheadcalc = createOneChecked<cNMPLookahead>(className);
}

cNullMessageProtocol::~cNullMessageProtocol()
{
    // Pseudo-events still in the event set outlive the table: let them forget it.
    for (PartitionInfo& info : segInfo) {
        if (info.eitEvent)
            info.eitEvent->slot = nullptr;
        if (info.eotEvent)
            info.eotEvent->slot = nullptr;
    }
    delete lookaheadcalc;
}

void cNullMessageProtocol::setContext(cSimulation* simulation, cParsimPartition* part, cParsimCommunications* transport)
{
    cParsimProtocolBase::setContext(simulation, part, transport);
    // The lookahead object needs the same simulation and transport, because its startRun() scans
    // the modules and asks for the partition count.
    lookaheadcalc->setContext(simulation, part, transport);
}

void cNullMessageProtocol::freeTable()
{
    for (PartitionInfo& info : segInfo) {
        // The braces copy both pointers, so the loop is not disturbed when a deleted event nulls
        // its table entry.
        for (cNMPEvent* e : {info.eitEvent, info.eotEvent}) {
            if (!e)
                continue;
            // Taken out before deletion, or the event set would keep a pointer to freed memory.
            if (e->isScheduled())
                sim->msgQueue.get(e);
            delete e;
        }
    }
    segInfo.clear();
    numPartitions = 0;
}

void cNullMessageProtocol::startRun()
{
    ev.printf("starting Null Message Protocol...\n");
    // A table left over from a run that was not ended goes first.
    freeTable();
    numPartitions = comm->getNumPartitions();
    // The table gets its full size before any event is made: each event keeps the address of its
    // entry, and a later resize would leave those addresses dangling.
    segInfo.assign(numPartitions, PartitionInfo());
    int myProcId = comm->getProcId();

    ev.printf("  scheduling 'resend-EOT' events...\n");
    for (int i = 0; i < numPartitions; i++) {
        if (i == myProcId)
            continue;
        cNMPEvent* e =
            new cNMPEvent(zrx_format("resendEOT-%d", i).c_str(), KIND_RESEND_EOT_EVENT, &segInfo[i].eotEvent);
        // The partition number travels in the context pointer; getNextEvent() reads it back to
        // know whom to promise.
        e->setContextPointer((void*)(intptr_t)i);
        // At time 0 these have to come out ahead of the EIT events: if every process blocked
        // first, none would have promised anything and all would wait.
        rescheduleEvent(e, 0.0);
    }
    ev.printf("  scheduling 'EIT' events...\n");
    for (int i = 0; i < numPartitions; i++) {
        if (i == myProcId)
            continue;
        cNMPEvent* e = new cNMPEvent(zrx_format("EIT-%d", i).c_str(), KIND_EIT_EVENT, &segInfo[i].eitEvent);
        rescheduleEvent(e, 0.0);
    }
    lookaheadcalc->startRun();
    ev.printf("  setup done.\n");
}

void cNullMessageProtocol::endRun()
{
    lookaheadcalc->endRun();
    freeTable();
}

void cNullMessageProtocol::rescheduleEvent(cMessage* msg, simtime_t t)
{
    // Removed before its time changes, since the set is ordered by arrival time.
    if (msg->isScheduled())
        sim->msgQueue.get(msg);
    msg->setArrivalTime(t);
    sim->msgQueue.insert(msg);
}

cMessage* cNullMessageProtocol::getNextEvent()
{
    raisePendingNotice();
    for (;;) {
        cMessage* msg = sim->msgQueue.peekFirst();
        if (!msg)
            return nullptr;
        // Sending moves the resend event to a later time and puts it back, so the loop advances
        // and the set cannot be empty at the next peek. The type is checked besides the kind
        // because a model message may use the same kind number.
        while (msg->kind() == KIND_RESEND_EOT_EVENT && dynamic_cast<cNMPEvent*>(msg)) {
            sendNullMessage((int)(intptr_t)msg->contextPointer(), msg->arrivalTime());
            msg = sim->msgQueue.peekFirst();
        }
        if (msg->kind() != KIND_EIT_EVENT || !dynamic_cast<cNMPEvent*>(msg))
            return msg;
        if (debug)
            ev.printf("blocking on EIT event `%s'\n", msg->name());
        // After a receive the head is looked up afresh: the limit may have moved, or an earlier
        // message may have arrived. A false result ends the wait with no event.
        if (!receiveBlocking())
            return nullptr;
    }
}

void cNullMessageProtocol::sendNullMessage(int procId, simtime_t t)
{
    double la = lookaheadcalc->getLookahead(procId);
    double eot = t + la;
    PartitionInfo& info = segInfo[procId];
    // A promise cannot be withdrawn, since the receiver may already have run up to it.
    if (eot < info.lastEotSent)
        throw new cRuntimeError("cNullMessageProtocol error: attempt to decrease EOT");
    // Without a positive lookahead the resend event would stay at the head of the event set.
    if (!(la > 0))
        throw new cRuntimeError("cNullMessageProtocol error: lookahead to procId=%d is %g, it must be positive", procId,
                                la);
    // With t=10, lookahead 2 and laziness 0.5 the promise is 12 and the next one is due at 11,
    // before this one runs out. A smaller laziness sends more null messages but leaves the peer
    // blocked less.
    simtime_t nextResend = t + laziness * la;
    if (eot == info.lastEotSent) {
        // Already promised (by a piggybacked message); the resend event must still move on.
        rescheduleEvent(info.eotEvent, nextResend);
        return;
    }
    info.lastEotSent = eot;
    rescheduleEvent(info.eotEvent, nextResend);
    if (debug)
        ev.printf("sending null msg to %d, lookahead=%g, EOT=%g; next resend at %g\n", procId, la, eot, nextResend);
    cCommBufferLease lease(comm);
    lease.buffer->pack(eot);
    sendToPartition(lease.buffer, TAG_NULL_MESSAGE, procId, false);
}

void cNullMessageProtocol::processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data)
{
    sendModelMessage(msg, procId, moduleId, gateId, data);
}

void cNullMessageProtocol::sendModelMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data)
{
    if (procId < 0 || procId >= numPartitions || procId == comm->getProcId())
        throw new cRuntimeError("cNullMessageProtocol: cannot send to procId=%d", procId);
    // The lookahead may depend on the message, so it is asked for again here instead of reusing
    // the last one.
    double la = lookaheadcalc->getLookahead(msg, procId, data);
    simtime_t now = sim->simTime();
    double eot = now + la;
    PartitionInfo& info = segInfo[procId];
    if (eot < info.lastEotSent)
        throw new cRuntimeError("cNullMessageProtocol error: attempt to decrease EOT");
    cCommBufferLease lease(comm);
    // Only a promise that grows is worth carrying. Of two messages sent at time 10 with lookahead
    // 2, the first carries 12 and the second, finding 12 already promised, goes out plain.
    if (eot > info.lastEotSent && info.eotEvent) {
        info.lastEotSent = eot;
        simtime_t nextResend = now + laziness * la;
        // The message does the work of a null message, so the separate one is put off.
        rescheduleEvent(info.eotEvent, nextResend);
        if (debug)
            ev.printf("piggybacking null msg on `%s' to %d, lookahead=%g, EOT=%g; next resend at %g\n", msg->name(),
                      procId, la, eot, nextResend);
        // The promise is packed ahead of the message because processReceivedBuffer() unpacks it
        // first.
        lease.buffer->pack(eot);
        packAndSendMessage(lease.buffer, TAG_MESSAGE_WITH_NULL_MESSAGE, msg, procId, moduleId, gateId);
        return;
    }
    if (debug)
        ev.printf("sending `%s' to %d\n", msg->name(), procId);
    packAndSendMessage(lease.buffer, TAG_MESSAGE, msg, procId, moduleId, gateId);
}

void cNullMessageProtocol::processReceivedEIT(int sourceProcId, simtime_t eit)
{
    if (debug)
        ev.printf("null msg received from %d, EIT=%g, rescheduling EIT event\n", sourceProcId, eit);
    // The sender's output promise is this process's input limit: after a 12 from a partition,
    // local events before 12 no longer wait for it.
    rescheduleEvent(segInfo[sourceProcId].eitEvent, eit);
}

void cNullMessageProtocol::processReceivedBuffer(cCommBuffer* buffer, int tag, int sourceProcId)
{
    // The entry for this process itself has no EIT event, so a null message that claims to come
    // from here is refused as well.
    if (tag == TAG_NULL_MESSAGE || tag == TAG_MESSAGE_WITH_NULL_MESSAGE) {
        // The sender comes from the transport, but the table must have its partition.
        if (sourceProcId < 0 || sourceProcId >= numPartitions || !segInfo[sourceProcId].eitEvent)
            throw new cRuntimeError("cNullMessageProtocol: null message from unexpected procId=%d", sourceProcId);
        double eot;
        buffer->unpack(eot);
        processReceivedEIT(sourceProcId, eot);
        if (tag == TAG_MESSAGE_WITH_NULL_MESSAGE)
            unpackAndDeliverMessage(buffer, sourceProcId);
        // Leftover bytes would mean that the two sides disagree on the layout.
        buffer->assertBufferEmpty();
        return;
    }
    // Plain model messages and the remaining tags carry no promise and leave the limits as they
    // are.
    cParsimProtocolBase::processReceivedBuffer(buffer, tag, sourceProcId);
}
