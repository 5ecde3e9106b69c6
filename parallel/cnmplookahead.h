// cNMPLookahead: tells the null-message protocol how far ahead of its present time this process
// can promise another partition that it will send it nothing. cLinkDelayLookahead takes the
// smallest propagation delay of the links that lead into each other partition.
#ifndef ZRX_PARALLEL_CNMPLOOKAHEAD_H
#define ZRX_PARALLEL_CNMPLOOKAHEAD_H

#include <vector>

#include "kernel/cpolymorphic.h"

class cMessage;
class cParsimCommunications;
class cParsimPartition;
class cSimulation;

class cNMPLookahead : public cPolymorphic {
protected:
    cSimulation* sim = nullptr;
    cParsimCommunications* comm = nullptr;
    cParsimPartition* partition = nullptr;

public:
    void setContext(cSimulation* simulation, cParsimPartition* part, cParsimCommunications* transport)
    {
        sim = simulation;
        partition = part;
        comm = transport;
    }
    virtual void startRun() = 0;
    virtual void endRun() = 0;
    virtual double getLookahead(int procId) = 0;
    // The lookahead for sending this message; data is the proxy gate's.
    virtual double getLookahead(cMessage* msg, int procId, void* data) = 0;
};

class cLinkDelayLookahead : public cNMPLookahead {
    int numPartitions = 0;
    std::vector<double> table; // per partition; -1 while no link leads there

public:
    // Finds the smallest link delay into every other partition; a link without delay is an error.
    void startRun() override;
    void endRun() override;
    double getLookahead(int procId) override;
    double getLookahead(cMessage*, int procId, void*) override { return getLookahead(procId); }
};

#endif
