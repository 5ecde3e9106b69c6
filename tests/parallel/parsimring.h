// Networks for tests of parallel runs, built in code: a ring of nodes joined by links with a
// propagation delay in both directions, split into contiguous blocks of nodes per partition
// (the other partitions' nodes become placeholders). Each node sends packets round the ring
// from a timer and forwards what it receives for a few hops, recording every arrival, so that
// runs can be compared record by record. Also an in-process transport whose receives take
// frames queued by the test and whose sends are kept for inspection.
#ifndef ZRX_TESTS_PARALLEL_PARSIMRING_H
#define ZRX_TESTS_PARALLEL_PARSIMRING_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kernel/csimplemodule.h"
#include "parallel/cparsimcomm.h"

class cCompoundModule;

// The arrival records of this process, one line per arrival: module path, time, name, hops.
std::vector<std::string>& ringLog();

class RingNode : public cSimpleModule {
    uint32_t rng;
    int seq = 0;
    cMessage* timer = nullptr;
    double uniform(double lo, double hi);

public:
    explicit RingNode(int index) : rng(0x9e3779b9u ^ (uint32_t)(index * 7919 + 1)) {}

protected:
    void initialize() override;
    void handleMessage(cMessage* msg) override;
    void finish() override;
};

struct RingLayout {
    int nodes = 6;
    double delay = 1.0;
    int numPartitions = 1;
    int procId = 0; // this process's partition
};

int ringPartitionOf(const RingLayout& layout, int node);
// Builds the ring under a system module "ring": nodes "node0".. with gates cwIn, cwOut, ccwIn,
// ccwOut; node i's cwOut leads to node i+1's cwIn, its ccwOut to node i-1's ccwIn.
cModule* buildRing(const RingLayout& layout);

// A transport inside the test process.
class FakeComm : public cParsimCommunications {
public:
    struct Frame {
        int tag;
        int peer; // destination of a sent frame, source of a queued one
        std::string bytes;
    };
    int procId;
    int numPartitions;
    std::deque<Frame> inbox;
    std::vector<Frame> sent;
    int receiveBlockingCalls = 0;
    bool failSends = false; // as when the peer has closed its end

    FakeComm(int id, int n) : procId(id), numPartitions(n) {}
    void init() override {}
    void shutdown() override { sent.push_back({-1, -1, "shutdown"}); }
    int getNumPartitions() override { return numPartitions; }
    int getProcId() override { return procId; }
    cCommBuffer* createCommBuffer() override;
    void releaseCommBuffer(cCommBuffer* buffer) override;
    void send(cCommBuffer* buffer, int tag, int destination) override;
    bool receiveBlocking(int filtTag, cCommBuffer* buffer, int& tag, int& source) override;
    bool receiveNonblocking(int filtTag, cCommBuffer* buffer, int& tag, int& source) override;

    // Queues what the buffer holds as a frame from the source.
    void queue(cCommBuffer* buffer, int tag, int source);
};

// A binary buffer holding the frame, for reading what was sent.
cCommBuffer* frameBuffer(const FakeComm::Frame& frame);

#endif
