// cParsimPartition: this process's part of a parallel run. It connects the proxy gates of the
// placeholder modules to the gates they stand for in the other processes, hands outgoing
// messages to the synchroniser, delivers messages that arrive from other partitions to their
// gates, and spreads errors and terminations to the other partitions. It uses the simulation,
// the transport and the synchroniser and owns none of them.
#ifndef ZRX_PARALLEL_CPARSIMPARTITION_H
#define ZRX_PARALLEL_CPARSIMPARTITION_H

#include <deque>
#include <string>

#include "kernel/cexception.h"
#include "kernel/cpolymorphic.h"

class cCommBuffer;
class cMessage;
class cParsimCommunications;
class cParsimSynchronizer;
class cSimulation;

// An error that another partition reported; never broadcast again.
class cReceivedException : public cException {
public:
    cReceivedException(int sourceProcId, const char* text);
};

// A termination that another partition asked for; never broadcast again.
class cReceivedTerminationException : public cTerminationException {
public:
    cReceivedTerminationException(int sourceProcId, const char* text);
};

class cParsimPartition : public cPolymorphic {
protected:
    cSimulation* sim = nullptr;
    cParsimCommunications* comm = nullptr;
    cParsimSynchronizer* synch = nullptr;
    bool debug;
    // Buffers of other tags that came while the remote gates were collected: a partition that
    // has finished connecting may send before all others have announced their gates, and not
    // every transport can leave them waiting.
    struct SetAsideBuffer {
        int tag;
        int sourceProcId;
        std::string bytes;
    };
    std::deque<SetAsideBuffer> setAside;
    // Whether the end of the current run has been told to the others or heard from one of them:
    // then every partition learns of it, and a shut-down notice would only race it as an error.
    bool runEndAnnounced = false;

    void connectRemoteGates();
    // Packs the text and sends it to every other partition; a failure is ignored so that it does
    // not replace the error being reported.
    void broadcastText(int tag, const char* text);

public:
    // Reads "parsim-debug".
    cParsimPartition();

    void setContext(cSimulation* simulation, cParsimCommunications* transport, cParsimSynchronizer* synchronizer);
    // Connects the remote gates; before the synchroniser's and the simulation's startRun.
    void startRun();
    void endRun() {}
    // Tells the others that this process is gone (unless they know the run has ended), then
    // closes the transport.
    void shutdown();

    virtual void processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data);
    // Buffers that are not model messages: terminations and errors of other partitions.
    virtual void processReceivedBuffer(cCommBuffer* buffer, int tag, int sourceProcId);
    // Delivers a message (taken) from another partition on the gate of the local module.
    virtual void processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId);
    virtual void broadcastTerminationException(cTerminationException* e);
    virtual void broadcastException(cException* e);

    // Fills the buffer with the oldest buffer set aside while connecting; false when none is left.
    bool takeSetAsideBuffer(cCommBuffer* buffer, int& tag, int& sourceProcId);
};

#endif
