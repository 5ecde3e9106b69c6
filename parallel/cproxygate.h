// cProxyGate: an input gate of a placeholder module. Instead of delivering locally it hands each
// message to the partition, addressed to the gate it stands for in another process. It is
// unconnected (remote partition -1) until the partition connects it at the start of a run.
#ifndef ZRX_PARALLEL_CPROXYGATE_H
#define ZRX_PARALLEL_CPROXYGATE_H

#include <string>

#include "kernel/cgate.h"

class cParsimPartition;

class cProxyGate : public cGate {
    cParsimPartition* partition = nullptr;
    int remoteProcId = -1;
    int remoteModId = -1;
    int remoteGateId = -1;
    void* data = nullptr;

public:
    cProxyGate(const char* name, char type) : cGate(name, type) {}
    cPolymorphic* dup() const override;
    std::string info() const override;

    // Raises when not yet connected; otherwise the message is sent and the sender deletes it.
    bool deliver(cMessage* msg, simtime_t t) override;

    void setPartition(cParsimPartition* p) { partition = p; }
    cParsimPartition* getPartition() const { return partition; }
    void setRemoteGate(int procId, int moduleId, int gateId)
    {
        remoteProcId = procId;
        remoteModId = moduleId;
        remoteGateId = gateId;
    }
    int getRemoteProcId() const { return remoteProcId; }
    int getRemoteModuleId() const { return remoteModId; }
    int getRemoteGateId() const { return remoteGateId; }
    void* getData() const { return data; }
    void setData(void* d) { data = d; }
};

#endif
