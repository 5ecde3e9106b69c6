/*
 * Runs one partition of a split ring inside the test process while the tests play the other
 * partition by hand. They put buffers into the fake transport's inbox, let the partition or its
 * synchroniser take them, and read back from the transport's list of sent frames what went out.
 * Remote gates have to be connected by startRun() before a proxy gate can send, so the tests that
 * need this queue the other side's gate records first and then start the run. The last test stands
 * apart and creates the parallel simulation classes by name.
 */
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "parallel/cmemcommbuffer.h"
#include "parallel/cnosynchronizer.h"
#include "parallel/cparsimpartition.h"
#include "parallel/cplaceholdermod.h"
#include "parallel/cproxygate.h"
#include "parsimring.h"
#include "parsimtesthelpers.h"
#include "testutil.h"

namespace {

// Partition 0 of the ring split in two (nodes 0-2 here, 3-5 placeholders), with an in-process
// transport and no synchronisation.
class PartitionTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order and after TearDown(), so the app outlives the
    // network, and both outlive the three heap objects below.
    ParsimAppGuard app{"", new TestConfig()};
    NetworkGuard network;
    // On the heap: their destructors may throw, which a fixture's may not.
    FakeComm& comm = *new FakeComm(0, 2);
    cParsimPartition& partition = *new cParsimPartition;
    cNoSynchronization& synch = *new cNoSynchronization;

    void TearDown() override
    {
        // Each object goes before the ones it was handed in SetUp(): synch was given partition and
        // comm, and partition was given comm.
        delete &synch;
        delete &partition;
        delete &comm;
    }

    void SetUp() override
    {
        RingLayout layout;
        // Has to agree with the 2 passed to FakeComm.
        layout.numPartitions = 2;
        buildRing(layout);
        // The run is not started here, because startRun() reads the inbox and each test has to
        // fill that first.
        partition.setContext(&simulation, &comm, &synch);
        synch.setContext(&simulation, &partition, &comm);
    }
    // Counts through the whole ring, so 0 to 2 give real modules and 3 to 5 give placeholders.
    cModule* node(int i) { return simulation.moduleByPath(("ring.node" + std::to_string(i)).c_str()); }

    // The remote-gate records partition 1 would send: its input gates that placeholders here
    // lead to, given as (module path, gate name).
    void queueRemoteGates(const std::vector<std::pair<std::string, std::string>>& gates)
    {
        cMemCommBuffer b;
        // Made-up ids: the first gate listed gets 100, the next 101 and so on, all in module 77.
        // Tests recognise a connected gate by these numbers.
        int gateId = 100;
        for (const auto& [path, name] : gates) {
            // One record is module id, gate id, module path, gate name and gate index, in the
            // order in which the partition unpacks them.
            b.pack(77);
            b.pack(gateId++);
            b.pack(path.c_str());
            b.pack(name.c_str());
            b.pack(0);
        }
        // Stands where the next record's module id would be and ends the list.
        b.pack(-1);
        comm.queue(&b, 1000, 1);
    }
};

TEST_F(PartitionTest, ConnectsProxyGatesAndAnnouncesOwnInputs)
{
    // Only the first gate belongs to a placeholder. The second is on a module that is real here,
    // so its record has to be skipped, which the output below reports as "not here".
    queueRemoteGates({{"ring.node3", "cwIn"}, {"ring.node0", "ccwIn"}});
    partition.startRun();

    cProxyGate* g = dynamic_cast<cProxyGate*>(node(3)->gate("cwIn"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getRemoteProcId(), 1);
    EXPECT_EQ(g->getRemoteModuleId(), 77);
    EXPECT_EQ(g->getRemoteGateId(), 100);
    // rfind() with position 0 matches at the start only, so the rest of the text is left open.
    EXPECT_EQ(g->info().rfind("remote:(procId=1,modId=77,gateId=100) ", 0), 0u) << g->info();
    EXPECT_EQ(app.app->output, "connecting remote gates: step 1 - broadcasting input gates...\n"
                               "connecting remote gates: step 2 - collecting broadcasts sent by others...\n"
                               "  processing msg from procId=1...\n"
                               "    gate: ring.node3.cwIn[0] - points to (procId=1 moduleId=77 gateId=100)\n"
                               "    gate: ring.node0.ccwIn[0] - not here\n"
                               "  done.\n");

    // Placeholders node3 (ccwOut to node2) and node5 (cwOut to node0) lead into this partition.
    ASSERT_EQ(comm.sent.size(), 1u);
    EXPECT_EQ(comm.sent[0].tag, 1000);
    EXPECT_EQ(comm.sent[0].peer, 1);
    std::unique_ptr<cCommBuffer> b(frameBuffer(comm.sent[0]));
    std::vector<std::string> records;
    // The module id is read in the condition, so the loop stops at the closing -1 without trying
    // to read the other four fields.
    for (int modId; b->unpack(modId), modId != -1;) {
        int gateId, index;
        zrx_string path, name;
        b->unpack(gateId);
        b->unpack(path);
        b->unpack(name);
        b->unpack(index);
        // The ids sent are this process's own, so they must lead to the same gate as the path and
        // name beside them.
        EXPECT_EQ(simulation.module(modId)->gate(gateId), simulation.moduleByPath(path.c_str())->gate(name.c_str()));
        records.push_back(std::string(path.c_str()) + "." + name.c_str() + "[" + std::to_string(index) + "]");
    }
    b->assertBufferEmpty();
    EXPECT_EQ(records, (std::vector<std::string>{"ring.node2.ccwIn[0]", "ring.node0.cwIn[0]"}));
}

// Buffers of other tags that come in ahead of the remote-gate records (from a partition that
// connected first) are taken up by the run, in the order they arrived and ahead of later ones.
TEST_F(PartitionTest, BuffersArrivingWhileConnectingWaitForTheRun)
{
    struct Frame {
        int tag; // 1002 a message of that name for node1, 1005 a termination with that text
        const char* text;
    };
    // The frames in before and after are queued on either side of the gate records. What the run
    // then yields is in seen: message names, or "end: " and the text of the termination.
    struct Row {
        const char* what;
        std::vector<Frame> before, after;
        std::vector<std::string> seen;
    };
    const Row rows[] = {
        {"a termination",
         {{1005, "early end"}},
         {},
         {"end: Terminating simulation on request from procId=1: early end"}},
        {"messages, then one after the records", {{1002, "a"}, {1002, "b"}}, {{1002, "c"}}, {"a", "b", "c"}},
        {"three messages", {{1002, "a"}, {1002, "b"}, {1002, "c"}}, {}, {"a", "b", "c"}},
    };
    cModule* n1 = node(1);
    auto queue = [&](const Frame& f) {
        cMemCommBuffer b;
        if (f.tag == 1002) {
            // All arrive at the same time, so the event set keeps them in the order taken in.
            cMessage msg(f.text);
            msg.setArrivalTime(2);
            // A message frame holds the destination module id, the gate id and then the message
            // object.
            b.pack((int)n1->id());
            b.pack(n1->findGate("cwIn"));
            b.packObject(&msg);
        }
        else
            b.pack(f.text);
        comm.queue(&b, f.tag, 1);
    };
    // The rows share one partition, which is started again for each, so a row must leave neither
    // events nor buffers behind.
    for (const Row& row : rows) {
        for (const Frame& f : row.before)
            queue(f);
        queueRemoteGates({{"ring.node3", "cwIn"}});
        for (const Frame& f : row.after)
            queue(f);
        partition.startRun();
        EXPECT_NE(dynamic_cast<cProxyGate*>(node(3)->gate("cwIn"))->getRemoteProcId(), -1) << row.what;

        std::vector<std::string> seen;
        try {
            // A null result ends the loop: no event is left and nothing more arrives.
            while (cMessage* msg = synch.getNextEvent()) {
                seen.push_back(msg->name());
                // getNextEvent() leaves the event at the head of the queue. Without taking it out
                // here, the next call would find the same message again.
                delete simulation.msgQueue.getFirst();
            }
        }
        catch (cReceivedTerminationException* e) {
            seen.push_back(std::string("end: ") + e->message());
            // These exceptions are thrown as pointers, so whoever catches one has to delete it.
            delete e;
        }
        EXPECT_EQ(seen, row.seen) << row.what;
        EXPECT_TRUE(comm.inbox.empty()) << row.what;
    }
}

TEST_F(PartitionTest, RecordsNamingWhatDoesNotExistHereAreErrors)
{
    // The ring has nodes 0 to 5 only.
    queueRemoteGates({{"ring.node9", "cwIn"}});
    EXPECT_EQ(errorOf([&] { partition.startRun(); }),
              "connectRemoteGates(): module `ring.node9' announced by procId=1 does not exist here (are all "
              "partitions running the same network?)");
    // Drops whatever the failed start left, so that the second start meets only the record queued
    // next.
    comm.inbox.clear();
    queueRemoteGates({{"ring.node3", "nosuch"}});
    EXPECT_EQ(errorOf([&] { partition.startRun(); }),
              "connectRemoteGates(): module `ring.node3' has no gate nosuch[0] announced by procId=1 (are all "
              "partitions running the same network?)");
}

TEST_F(PartitionTest, InterruptedCollectionIsAnError)
{
    // Nothing was queued, so the wait for partition 1's records is broken off by the transport
    // instead of being satisfied.
    EXPECT_EQ(errorOf([&] { partition.startRun(); }), "connectRemoteGates() interrupted by user");
}

TEST_F(PartitionTest, UnconnectedProxyGateRefusesMessages)
{
    // startRun() is not called in this test, so the proxy gate behind cwOut has no remote gate
    // yet.
    cModule* n2 = node(2);
    // send() has to run in the context of the sending module.
    ContextGuard ctx(n2);
    cMessage* msg = new cMessage("pk");
    EXPECT_EQ(errorOf([&] { static_cast<cSimpleModule*>(n2)->send(msg, "cwOut"); }),
              "(cProxyGate)ring.node3.cwIn: cannot deliver message 'pk': not connected to remote gate");
    // The refused message was not taken over, so it is still the test's to delete.
    delete msg;
}

TEST_F(PartitionTest, ProxyGateSendsToRemoteGateAndSenderDeletesMessage)
{
    queueRemoteGates({{"ring.node3", "cwIn"}});
    partition.startRun();
    // Removes the gate records that startRun() broadcast, which leaves the message as the only
    // frame to look at.
    comm.sent.clear();
    cModule* n2 = node(2);
    // Sent at 2 over a link with delay 1, the message has to carry arrival time 3.
    simulation.setSimTime(2);
    {
        ContextGuard ctx(n2);
        static_cast<cSimpleModule*>(n2)->send(new cMessage("pk", 5), "cwOut");
    }
    ASSERT_EQ(comm.sent.size(), 1u);
    EXPECT_EQ(comm.sent[0].tag, 1002);
    EXPECT_EQ(comm.sent[0].peer, 1);
    std::unique_ptr<cCommBuffer> b(frameBuffer(comm.sent[0]));
    int modId, gateId;
    b->unpack(modId);
    b->unpack(gateId);
    // Unpacking creates a new object that the test owns. An object of another type would give null
    // here and fail the check below.
    std::unique_ptr<cMessage> msg(dynamic_cast<cMessage*>(b->unpackObject()));
    b->assertBufferEmpty();
    EXPECT_EQ(modId, 77);
    EXPECT_EQ(gateId, 100);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->kind(), 5);
    EXPECT_EQ(msg->arrivalTime(), 3.0); // the link's delay of 1 added
    EXPECT_NE(app.app->output.find("  done.\nsending message 'pk' (for T=       3  ( 3.00s) to procId=1\n"),
              std::string::npos)
        << app.app->output;
}

TEST_F(PartitionTest, ReceivedMessageIsDeliveredAsIfSentByThePlaceholder)
{
    cMessage* msg = new cMessage("pk");
    // No sender module or gate is known yet, only the sending time 4, which has to survive the
    // delivery.
    msg->setSentFrom(nullptr, -1, 4);
    msg->setArrivalTime(5);
    cModule* n0 = node(0);
    partition.processReceivedMessage(msg, n0->id(), n0->findGate("cwIn"), 1);
    ASSERT_EQ(simulation.msgQueue.length(), 1);
    cMessage* got = simulation.msgQueue.peekFirst();
    // The very object passed in is queued, not a copy.
    EXPECT_EQ(got, msg);
    EXPECT_EQ(got->srcProcId(), 1);
    EXPECT_EQ(got->arrivalTime(), 5.0);
    EXPECT_EQ(got->arrivalModuleId(), n0->id());
    // The sender is worked out from the destination: node0's cwIn is fed by cwOut of node5, a
    // placeholder here.
    EXPECT_EQ(got->senderModuleId(), node(5)->id());
    EXPECT_EQ(got->senderGateId(), node(5)->findGate("cwOut"));
    EXPECT_EQ(got->sendingTime(), 4.0);
}

TEST_F(PartitionTest, ReceivedMessageForUnknownDestinationIsAnError)
{
    // The first three ids match no module. Module 2 does exist, so the last two cases get past
    // that check and fail on the gate id.
    struct Case {
        int modId, gateId;
        std::string error;
    } cases[] = {
        {0, 0,
         "parallel simulation error: destination module id=0 for message \"pk\"from partition 1 does not exist "
         "(any longer)"},
        {999, 0,
         "parallel simulation error: destination module id=999 for message \"pk\"from partition 1 does not "
         "exist (any longer)"},
        {-5, 0,
         "parallel simulation error: destination module id=-5 for message \"pk\"from partition 1 does not exist "
         "(any longer)"},
        {2, 4,
         "parallel simulation error: destination gate 4 of module id=2 for message \"pk\" from partition 1 does "
         "not exist"},
        {2, -1,
         "parallel simulation error: destination gate -1 of module id=2 for message \"pk\" from partition 1 "
         "does not exist"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { partition.processReceivedMessage(new cMessage("pk"), c.modId, c.gateId, 1); }),
                  c.error);
}

TEST_F(PartitionTest, ReceivedTerminationsAndErrorsBecomeTheirExceptions)
{
    cMemCommBuffer b;
    b.pack("stop now");
    try {
        partition.processReceivedBuffer(&b, 1005, 1);
        // Reached only if the call returns without throwing.
        ADD_FAILURE();
    }
    catch (cReceivedTerminationException* e) {
        EXPECT_STREQ(e->message(), "Terminating simulation on request from procId=1: stop now");
        delete e;
    }
    // Empties the buffer so that the second call reads only the new text.
    b.reset();
    b.pack("broken");
    try {
        partition.processReceivedBuffer(&b, 1006, 1);
        ADD_FAILURE();
    }
    catch (cReceivedException* e) {
        EXPECT_STREQ(e->message(), "Error occurred in procId=1: broken");
        delete e;
    }
    // The tag alone decides this outcome; the buffer's text has already been read.
    EXPECT_EQ(errorOf([&] { partition.processReceivedBuffer(&b, 1003, 1); }),
              "cParsimPartition::processReceivedBuffer(): unexpected tag 1003 from procId 1");
}

TEST_F(PartitionTest, BroadcastsAndShutdown)
{
    // Shutting down during a run tells the others; after the run's end has been broadcast or
    // received, that notice would race the end (arriving first over another link) as an error.
    struct Case {
        // The function before brings the partition into the state under test, and broadcasts lists
        // every frame expected by the end, those sent by before included.
        const char* what;
        std::function<void(cParsimPartition&)> before;
        std::vector<std::pair<int, const char*>> broadcasts;
    } cases[] = {
        {"no end announced", [](cParsimPartition&) {}, {{1006, "Process has shut down"}}},
        {"termination broadcast",
         [](cParsimPartition& p) {
             cTerminationException term("end of run");
             p.broadcastTerminationException(&term);
         },
         {{1005, "end of run"}}},
        {"error broadcast",
         [](cParsimPartition& p) {
             cRuntimeError err("broken");
             p.broadcastException(&err);
         },
         {{1006, "broken"}}},
        {"termination received",
         [](cParsimPartition& p) {
             cMemCommBuffer b;
             b.pack("stop");
             try {
                 // Throws, but the partition must still remember afterwards that an end was
                 // received.
                 p.processReceivedBuffer(&b, 1005, 1);
             }
             catch (cReceivedTerminationException* e) {
                 delete e;
             }
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        comm.sent.clear();
        // Whether an end was announced is remembered by the partition, so each case needs a new
        // one.
        cParsimPartition fresh;
        fresh.setContext(&simulation, &comm, &synch);
        c.before(fresh);
        fresh.shutdown();
        // The extra entry is the transport's own shutdown. For "termination received" that makes 0
        // + 1 = 1 entry, so no notice went out.
        ASSERT_EQ(comm.sent.size(), c.broadcasts.size() + 1);
        for (size_t i = 0; i < c.broadcasts.size(); i++) {
            EXPECT_EQ(comm.sent[i].tag, c.broadcasts[i].first);
            EXPECT_EQ(comm.sent[i].peer, 1);
            std::unique_ptr<cCommBuffer> b(frameBuffer(comm.sent[i]));
            zrx_string text;
            b->unpack(text);
            EXPECT_STREQ(text.c_str(), c.broadcasts[i].second);
        }
        EXPECT_EQ(comm.sent.back().bytes, "shutdown"); // after the broadcast
    }
}

TEST_F(PartitionTest, PlaceholderTakesPartInNothing)
{
    cModule* p = node(4);
    EXPECT_NE(dynamic_cast<cPlaceHolderModule*>(p), nullptr);
    // A placeholder's inputs are proxies for the gates in the other process, while its outputs are
    // ordinary gates.
    EXPECT_NE(dynamic_cast<cProxyGate*>(p->gate("ccwIn")), nullptr);
    EXPECT_EQ(dynamic_cast<cProxyGate*>(p->gate("ccwOut")), nullptr);
    EXPECT_FALSE(p->callInitialize(0));
    // The null message shows that the call is refused before the message is used.
    EXPECT_EQ(errorOf([&] { p->arrived(nullptr, 0, 0); }),
              "(cPlaceHolderModule)ring.node4: internal error: arrived() called");
    // dup() throws, so the delete is not reached; it would free the copy if one were returned.
    EXPECT_EQ(errorOf([&] { delete p->dup(); }),
              "(cPlaceHolderModule)ring.node4: Assignment, copying, dup() not supported by this class");
}

TEST_F(PartitionTest, NoSynchronizationDeliversWhatArrivesAndChecksBuffers)
{
    EXPECT_EQ(synch.getNextEvent(), nullptr); // nothing local, nothing comes: the wait ends
    EXPECT_EQ(app.app->output, "no local events, waiting for something to arrive from other partitions\n");
    cMemCommBuffer b;
    cModule* n1 = node(1);
    cMessage msg("pk");
    msg.setArrivalTime(2);
    b.pack((int)n1->id());
    b.pack(n1->findGate("cwIn"));
    // Writes the message's contents into the buffer, so msg stays on the stack and the event
    // delivered is another object.
    b.packObject(&msg);
    comm.queue(&b, 1002, 1);
    cMessage* got = synch.getNextEvent();
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->name(), "pk");
    EXPECT_EQ(got->arrivalModuleId(), n1->id());

    // The buffer still holds the whole first message, so this int adds 4 bytes that nobody
    // unpacks. The earlier event is still queued too, so the error also shows that arrivals are
    // taken in before a waiting event is returned.
    b.pack(1);
    comm.queue(&b, 1002, 1);
    EXPECT_EQ(errorOf([&] { synch.getNextEvent(); }),
              "internal error: cCommBuffer pack/unpack mismatch: 4 extra bytes remained in buffer after unpacking " +
                  std::to_string(b.getMessageSize() - 4) + " bytes");
}

} // namespace

namespace {

TEST(ParsimRegistrations, ClassesAreCreatableByName)
{
    ParsimAppGuard app("", new TestConfig());
    for (const char* name : {"cParsimPartition", "cPlaceHolderModule", "cNoSynchronization", "cNullMessageProtocol",
                             "cLinkDelayLookahead", "cISPEventLogger", "cIdealSimulationProtocol"}) {
        std::unique_ptr<cPolymorphic> obj(createOne(name));
        // Stops the test on an unknown name, before the null pointer would be used.
        ASSERT_TRUE(obj) << name;
        // The name a class is registered under must equal the one its objects report.
        EXPECT_STREQ(obj->className(), name);
    }
}

} // namespace
