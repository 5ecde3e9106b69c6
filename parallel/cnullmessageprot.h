// cNullMessageProtocol: the conservative synchroniser. Every partition promises each other one
// an earliest output time (EOT), the current time plus a lookahead; the promise rides on model
// messages or goes in null messages. The earliest input time (EIT) from each other partition is
// a pseudo-event in the future event set; when it comes first, the process waits for news from
// that partition. Resend-EOT pseudo-events tell when the next promise is due. The protocol owns
// the lookahead object and the partition table; the pseudo-events belong to the event set.
#ifndef ZRX_PARALLEL_CNULLMESSAGEPROT_H
#define ZRX_PARALLEL_CNULLMESSAGEPROT_H

#include <vector>

#include "parallel/cparsimprotocolbase.h"

class cNMPLookahead;
class cNMPEvent;

enum { KIND_EIT_EVENT = -1001, KIND_RESEND_EOT_EVENT = -1002 };

class cNullMessageProtocol : public cParsimProtocolBase {
protected:
    struct PartitionInfo {
        cNMPEvent* eitEvent = nullptr;
        cNMPEvent* eotEvent = nullptr;
        double lastEotSent = 0;
    };

    int numPartitions = 0;
    std::vector<PartitionInfo> segInfo;
    double laziness;
    bool debug;
    cNMPLookahead* lookaheadcalc = nullptr;

    // Takes the pseudo-events of the table out of the event set and deletes them.
    void freeTable();
    void sendModelMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data);

public:
    // Reads laziness, debug flag and lookahead class; laziness must lie in (0, 1].
    cNullMessageProtocol();
    ~cNullMessageProtocol() override;
    cNullMessageProtocol(const cNullMessageProtocol&) = delete;
    cNullMessageProtocol& operator=(const cNullMessageProtocol&) = delete;

    void setContext(cSimulation* simulation, cParsimPartition* part, cParsimCommunications* transport) override;
    void startRun() override;
    void endRun() override;
    cMessage* getNextEvent() override;
    void processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data) override;

    double getLaziness() const { return laziness; }
    cNMPLookahead* getLookahead() const { return lookaheadcalc; }

protected:
    void processReceivedBuffer(cCommBuffer* buffer, int tag, int sourceProcId) override;
    virtual void processReceivedEIT(int sourceProcId, simtime_t eit);
    virtual void sendNullMessage(int procId, simtime_t t);
    virtual void rescheduleEvent(cMessage* msg, simtime_t t);
};

#endif
