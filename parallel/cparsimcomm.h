// cParsimCommunications: the transport of a parallel run. It knows the number of partitions
// and this process's partition (from the "-p<procId>,<numPartitions>" switch), creates packing
// buffers of its encoding and moves their packed bytes, with a numeric tag, to one process, to
// all others, or from any of them.
#ifndef ZRX_PARALLEL_CPARSIMCOMM_H
#define ZRX_PARALLEL_CPARSIMCOMM_H

#include "kernel/cpolymorphic.h"

class cCommBuffer;

class cParsimCommunications : public cPolymorphic {
public:
    virtual void init() = 0;
    virtual void shutdown() = 0;
    virtual int getNumPartitions() = 0;
    virtual int getProcId() = 0;
    virtual cCommBuffer* createCommBuffer() = 0;
    virtual void releaseCommBuffer(cCommBuffer* buffer) = 0;
    virtual void send(cCommBuffer* buffer, int tag, int destination) = 0;
    // Sends to every other partition in increasing order; a failed send does not stop the
    // others, and the first error is raised at the end.
    virtual void broadcast(cCommBuffer* buffer, int tag);
    // A filter tag of -1 accepts any tag. On success the buffer holds the received bytes from
    // its start. The blocking form returns false when the user interface interrupts the wait.
    virtual bool receiveBlocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId) = 0;
    virtual bool receiveNonblocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId) = 0;

protected:
    // Reads the "-p" switch from the command line; errors name the transport's class.
    void readProcIdSwitch(int& procId, int& numPartitions);
};

// A buffer of the transport, given back to it however the scope is left.
class cCommBufferLease {
    cParsimCommunications* comm;

public:
    cCommBuffer* buffer;
    explicit cCommBufferLease(cParsimCommunications* c) : comm(c), buffer(c->createCommBuffer()) {}
    ~cCommBufferLease() { comm->releaseCommBuffer(buffer); }
    cCommBufferLease(const cCommBufferLease&) = delete;
    cCommBufferLease& operator=(const cCommBufferLease&) = delete;
};

#endif
