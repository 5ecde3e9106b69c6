// cParsimSynchronizer: the scheduler of a parallel run. Besides choosing the next local event it
// sends model messages to other partitions and takes in what they sent. It uses the partition
// and the transport, owning neither. The tags of the buffers exchanged between partitions are
// defined here, as they are shared by the partition and all protocols.
#ifndef ZRX_PARALLEL_CPARSIMSYNCHR_H
#define ZRX_PARALLEL_CPARSIMSYNCHR_H

#include "kernel/cscheduler.h"

class cMessage;
class cParsimCommunications;
class cParsimPartition;

enum {
    TAG_REMOTE_GATES = 1000,
    TAG_MESSAGE = 1002,
    TAG_NULL_MESSAGE = 1003,
    TAG_MESSAGE_WITH_NULL_MESSAGE = 1004,
    TAG_TERMINATION = 1005,
    TAG_ERROR = 1006
};

class cParsimSynchronizer : public cScheduler {
protected:
    cParsimPartition* partition = nullptr;
    cParsimCommunications* comm = nullptr;

public:
    virtual void setContext(cSimulation* simulation, cParsimPartition* part, cParsimCommunications* transport)
    {
        setSimulation(simulation);
        partition = part;
        comm = transport;
    }
    // Sends a model message to the gate of the module in partition procId; the message stays
    // with the caller.
    virtual void processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data) = 0;
};

#endif
