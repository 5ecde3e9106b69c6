// cNamedPipeCommunications: the transport over named pipes on one machine. Every ordered pair
// of processes has its own one-way pipe: each process creates one inbound pipe per other
// process and opens for writing the inbound pipe that each other process created for it. The
// pipes are FIFOs in a private directory, named after the last component of the pipe name.
// A frame is the tag and the payload length (4 bytes each, little-endian) and the payload.
// Buffers use the binary encoding (cMemCommBuffer). A peer that hangs up its pipe without having
// said that the run ends (killed, crashed) is reported by name instead of being waited for.
#ifndef ZRX_PARALLEL_CNAMEDPIPECOMM_H
#define ZRX_PARALLEL_CNAMEDPIPECOMM_H

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"

class cNamedPipeCommunications : public cParsimCommunications {
    int numPartitions = 0;
    int myProcId = -1;
    zrx_string prefix;
    std::vector<int> rpipes; // inbound pipe from each partition; -1 for this one
    std::vector<int> wpipes; // outbound pipe to each partition; -1 for this one
    int rrBase = 0;          // where the search for waiting frames starts
    std::string fifoDir;
    std::vector<std::string> rpipePaths;
    std::vector<int64_t> goneSince; // when the peer was first seen gone; -1 while it is there

    // Notes the peers whose pipes have hung up; returns one that has been gone for the whole
    // grace period, or -1.
    int peerGoneForGood();
    // Waits, up to the rest of the grace period of the peer, for bytes from any peer.
    void waitOutGrace(int procId);
    [[noreturn]] void throwPeerGone(int procId);

    // "\\.\pipe\<prefix>-<receiver>-<sender>"
    std::string pipeName(int receiver, int sender) const;
    // The FIFO for a pipe name: its last component in the private directory.
    std::string fifoPath(const std::string& name) const;
    void readFrom(int procId, void* data, int n);

public:
    // Reads the prefix from the configuration.
    cNamedPipeCommunications();
    // Closes the pipes and removes the FIFOs this process created.
    ~cNamedPipeCommunications() override;
    cNamedPipeCommunications(const cNamedPipeCommunications&) = delete;
    cNamedPipeCommunications& operator=(const cNamedPipeCommunications&) = delete;

    void init() override;
    void shutdown() override {}
    int getNumPartitions() override { return numPartitions; }
    int getProcId() override { return myProcId; }
    cCommBuffer* createCommBuffer() override;
    void releaseCommBuffer(cCommBuffer* buffer) override;
    void send(cCommBuffer* buffer, int tag, int destination) override;
    bool receiveBlocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId) override;
    bool receiveNonblocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId) override;
};

#endif
