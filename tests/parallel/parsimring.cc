/*
 * Builds a ring simulation whose arrivals can be compared between a sequential and a split run,
 * and implements a transport that works from in-memory queues. A node's timer creates packets and
 * picks their direction; arrivals are logged, then passed on or deleted. Random draws happen only
 * at start and on timer events, from a generator owned by the node, so partitioning does not
 * change them. The transport copies bytes between buffers and frames, so a frame outlives the
 * buffer it came from.
 */
#include "parsimring.h"

#include <cstdio>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"
#include "kernelfixtures.h"
#include "parallel/cmemcommbuffer.h"
#include "parallel/cplaceholdermod.h"
#include "parallel/parsimutil.h"

std::vector<std::string>& ringLog()
{
    static std::vector<std::string> log;
    return log;
}

double RingNode::uniform(double lo, double hi)
{
    // Unsigned 32-bit wraparound is the generator's modulus. The top 24 bits are then scaled by
    // 2^24, so uniform(0, 1) can return 0 but stays below 1.
    rng = rng * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((rng >> 8) / double(1u << 24));
}

void RingNode::initialize()
{
    timer = new cMessage("timer");
    scheduleAt(uniform(0, 1), timer);
}

void RingNode::handleMessage(cMessage* msg)
{
    if (msg == timer) {
        cMessage* pk = new cMessage(zrx_format("pk-%s-%d", fullName(), seq++).c_str(), 0);
        send(pk, uniform(0, 1) < 0.5 ? "cwOut" : "ccwOut");
        // The same message object serves every tick. The gate draw above must stay before this
        // one, or the node's whole later sequence changes.
        scheduleAt(simTime() + uniform(0.05, 0.8), timer);
        return;
    }
    char line[200];
    // 17 significant digits identify a double exactly, so equal text means equal times.
    snprintf(line, sizeof line, "%s %.17g %s %d", fullPath().c_str(), simTime(), msg->name(), msg->kind());
    ringLog().push_back(line);
    // Packets start at kind 0 and are logged before this test, so one yields five records, kinds 0
    // to 4.
    if (msg->kind() >= 4) {
        delete msg;
        return;
    }
    msg->setKind(msg->kind() + 1);
    // The second letter is 'w' in cwIn and 'c' in ccwIn, so the packet keeps its direction.
    send(msg, msg->arrivalGate()->name()[1] == 'w' ? "cwOut" : "ccwOut");
}

void RingNode::finish() {}

int ringPartitionOf(const RingLayout& layout, int node)
{
    // Integer division gives contiguous blocks: 6 nodes in 3 partitions map to 0,0,1,1,2,2.
    return node * layout.numPartitions / layout.nodes;
}

cModule* buildRing(const RingLayout& layout)
{
    cCompoundModule* ring = addModule<cCompoundModule>(nullptr, "ring");
    std::vector<cModule*> nodes;
    for (int i = 0; i < layout.nodes; i++) {
        std::string name = "node" + std::to_string(i);
        cModule* mod;
        if (ringPartitionOf(layout, i) == layout.procId)
            mod = addModule<RingNode>(ring, name.c_str(), i);
        else
            mod = addModule<cPlaceHolderModule>(ring, name.c_str());
        for (const char* g : {"cwIn", "ccwIn"})
            mod->addGate(g, 'I');
        for (const char* g : {"cwOut", "ccwOut"})
            mod->addGate(g, 'O');
        nodes.push_back(mod);
    }
    auto link = [&](cModule* from, const char* out, cModule* to, const char* in) {
        cBasicChannel* ch = new cBasicChannel("channel");
        ch->setDelay(layout.delay);
        from->gate(out)->connectTo(to->gate(in), ch);
    };
    for (int i = 0; i < layout.nodes; i++) {
        link(nodes[i], "cwOut", nodes[(i + 1) % layout.nodes], "cwIn");
        // Adding nodes - 1 avoids a negative remainder: with 6 nodes, node 0 links to 5.
        link(nodes[i], "ccwOut", nodes[(i + layout.nodes - 1) % layout.nodes], "ccwIn");
    }
    return ring;
}

cCommBuffer* FakeComm::createCommBuffer()
{
    return new cMemCommBuffer();
}

void FakeComm::releaseCommBuffer(cCommBuffer* buffer)
{
    delete buffer;
}

void FakeComm::send(cCommBuffer* buffer, int tag, int destination)
{
    if (failSends)
        throw new cRuntimeError("FakeComm: cannot send to procId=%d", destination);
    cCommBufferBase* b = static_cast<cCommBufferBase*>(buffer);
    sent.push_back({tag, destination, std::string(b->getBuffer(), b->getMessageSize())});
}

bool FakeComm::receiveNonblocking(int filtTag, cCommBuffer* buffer, int& tag, int& source)
{
    // Takes the oldest frame that matches, -1 matching any tag; skipped frames keep their place.
    // Without a match the outputs stay untouched.
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
        if (filtTag != -1 && it->tag != filtTag)
            continue;
        cCommBufferBase* b = static_cast<cCommBufferBase*>(buffer);
        b->allocateAtLeast((int)it->bytes.size());
        it->bytes.copy(b->getBuffer(), it->bytes.size());
        b->setMessageSize((int)it->bytes.size());
        tag = it->tag;
        source = it->peer;
        inbox.erase(it);
        return true;
    }
    return false;
}

// Nothing more will come: an empty inbox is an interrupted wait.
bool FakeComm::receiveBlocking(int filtTag, cCommBuffer* buffer, int& tag, int& source)
{
    receiveBlockingCalls++;
    return receiveNonblocking(filtTag, buffer, tag, source);
}

void FakeComm::queue(cCommBuffer* buffer, int tag, int source)
{
    cCommBufferBase* b = static_cast<cCommBufferBase*>(buffer);
    inbox.push_back({tag, source, std::string(b->getBuffer(), b->getMessageSize())});
}

cCommBuffer* frameBuffer(const FakeComm::Frame& frame)
{
    // The caller owns the returned buffer.
    cMemCommBuffer* b = new cMemCommBuffer();
    b->allocateAtLeast((int)frame.bytes.size());
    frame.bytes.copy(b->getBuffer(), frame.bytes.size());
    b->setMessageSize((int)frame.bytes.size());
    return b;
}
