// cParsimProtocolBase: what every synchronisation protocol shares: model messages packed as
// destination module id, gate id and the message (tag TAG_MESSAGE), and the loops that take in
// what other partitions sent, handing messages and other buffers to the partition.
#ifndef ZRX_PARALLEL_CPARSIMPROTOCOLBASE_H
#define ZRX_PARALLEL_CPARSIMPROTOCOLBASE_H

#include "parallel/cparsimsynchr.h"

class cCommBuffer;

class cException;

class cParsimProtocolBase : public cParsimSynchronizer {
public:
    cParsimProtocolBase() = default;
    ~cParsimProtocolBase() override;
    cParsimProtocolBase(const cParsimProtocolBase&) = delete;
    cParsimProtocolBase& operator=(const cParsimProtocolBase&) = delete;

    void processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data) override;

protected:
    // Takes in everything that is waiting.
    virtual void receiveNonblocking();
    // Waits for something, then takes in everything waiting; false when the wait was interrupted.
    virtual bool receiveBlocking();
    // Every buffer must be used up exactly.
    virtual void processReceivedBuffer(cCommBuffer* buffer, int tag, int sourceProcId);
    // Delivers the message (taken) into the local module.
    virtual void processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId);

    // Unpacks module id, gate id and message and passes them to processReceivedMessage.
    void unpackAndDeliverMessage(cCommBuffer* buffer, int sourceProcId);
    // Sends the buffer to partition procId. A partition that has ended its run closes its end of
    // the link, and its termination or error notice, sent before, is what this one must see: a
    // failed send raises that notice when one is waiting, else the transport's error. A model
    // message is sent from within its module's event, which the notice should not break off:
    // with deferNotice the notice waits for the next getNextEvent (raisePendingNotice) and the
    // message is dropped, as its destination has ended.
    void sendToPartition(cCommBuffer* buffer, int tag, int procId, bool deferNotice);
    // Raises the notice that a failed send of a model message found; nothing without one.
    void raisePendingNotice();
    // Packs module id, gate id and message and sends them with the tag.
    void packAndSendMessage(cCommBuffer* buffer, int tag, cMessage* msg, int procId, int moduleId, int gateId);

private:
    cException* pendingNotice = nullptr; // owned
    // The termination or error notice waiting from a partition that has ended, or null.
    cException* takeEndNotice();
};

#endif
