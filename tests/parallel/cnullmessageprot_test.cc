/*
 * Drives the null message protocol, its link delay lookahead, the ISP event logger and the trace
 * replay within one process. The test plays partition 0: frames from partition 1 are put into
 * FakeComm's inbox, and what the synchroniser sends is read back from its sent list. A test sets
 * its options, creates the synchroniser with make(), calls startRun() and then asks getNextEvent()
 * for events, removing each one from simulation.msgQueue itself before it asks for the following
 * one. Logger and replay share one file format and the name ispeventlog-0.dat, looked up in the
 * current directory.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "parallel/cidealsimulationprot.h"
#include "parallel/cispeventlogger.h"
#include "parallel/cmemcommbuffer.h"
#include "parallel/cnmplookahead.h"
#include "parallel/cnullmessageprot.h"
#include "parallel/cparsimpartition.h"
#include "parallel/cplaceholdermod.h"
#include "parallel/cproxygate.h"
#include "parsimring.h"
#include "parsimtesthelpers.h"
#include "testutil.h"

namespace {

// Partition 0 of the ring split in two (links of delay 1), its proxy gates connected, with an
// in-process transport; the synchroniser is made by the test.
class ProtocolTest : public ::testing::Test {
protected:
    // Declared ahead of app, whose initialiser uses it. Tests change options through this pointer,
    // and must do so before the synchroniser is constructed, because the constructor already
    // checks some of them.
    TestConfig* config = new TestConfig();
    ParsimAppGuard app{"", config};
    NetworkGuard network;
    TempDir dir;
    std::string oldCwd = std::filesystem::current_path();
    // On the heap: their destructors may throw, which a fixture's may not.
    FakeComm& comm = *new FakeComm(0, 2);
    cParsimPartition& partition = *new cParsimPartition;
    cParsimSynchronizer* synch = nullptr;

    void SetUp() override
    {
        // The trace file is opened by a relative name, so moving into the temporary directory
        // gives every test a place without an old trace.
        std::filesystem::current_path(dir.path);
        RingLayout layout;
        layout.numPartitions = 2;
        buildRing(layout);
        for (const char* path : {"ring.node3", "ring.node5"}) {
            cModule* mod = simulation.moduleByPath(path);
            for (const char* g : {"cwIn", "ccwIn"}) {
                cProxyGate* pg = static_cast<cProxyGate*>(mod->gate(g));
                // These gates stand for the far side of the cut links. They get the same partition
                // 1 and number 50 that the tests later hand to processOutgoingMessage.
                pg->setPartition(&partition);
                pg->setRemoteGate(1, 50, mod->findGate(g));
            }
        }
    }
    void TearDown() override
    {
        // The synchroniser was given pointers to the partition and the transport, and the
        // partition one to the transport, so they are deleted in that order. If no synchroniser
        // was made, synch is null and the delete does nothing.
        delete synch;
        delete &partition;
        delete &comm;
        std::filesystem::current_path(oldCwd);
    }
    template <class T> T* make()
    {
        // Links the new synchroniser and the partition to each other, which has to happen before
        // startRun. An earlier synchroniser is not deleted here; a test that calls this twice must
        // delete the old one first.
        T* s = new T();
        synch = s;
        partition.setContext(&simulation, &comm, s);
        s->setContext(&simulation, &partition, &comm);
        return s;
    }
    cMessage* find(const char* name)
    {
        for (int i = 0; i < simulation.msgQueue.length(); i++)
            if (!strcmp(simulation.msgQueue.peek(i)->name(), name))
                return simulation.msgQueue.peek(i);
        return nullptr;
    }
    // A model message from partition 1 for node0's cwIn, with or without a promise.
    void queueMessage(double arrival, double eot = -1, const char* name = "pk")
    {
        cMemCommBuffer b;
        // A promise goes in front of the module and gate numbers, and the tag tells the two
        // layouts apart: 1004 with a promise, 1002 without. Any eot from 0 upwards counts as a
        // promise; the default of -1 means none.
        if (eot >= 0)
            b.pack(eot);
        cModule* n0 = simulation.moduleByPath("ring.node0");
        b.pack((int)n0->id());
        b.pack(n0->findGate("cwIn"));
        cMessage msg(name);
        // Set before packing, since the receiver takes the arrival time from the packed message.
        msg.setArrivalTime(arrival);
        b.packObject(&msg);
        comm.queue(&b, eot >= 0 ? 1004 : 1002, 1);
    }
    void queueNullMessage(double eot)
    {
        cMemCommBuffer b;
        b.pack(eot);
        comm.queue(&b, 1003, 1);
    }
    // Works for tags 1003 and 1004, where the promise is the first value in the frame. A 1002
    // frame has none, so callers must check the tag first; an index past the last frame throws.
    double sentEot(size_t i)
    {
        std::unique_ptr<cCommBuffer> b(frameBuffer(comm.sent.at(i)));
        double eot;
        b->unpack(eot);
        return eot;
    }
};

TEST_F(ProtocolTest, StartSendsFirstPromiseThenBlocksOnEit)
{
    cNullMessageProtocol* nmp = make<cNullMessageProtocol>();
    nmp->startRun();
    EXPECT_EQ(app.app->output, "starting Null Message Protocol...\n"
                               "  scheduling 'resend-EOT' events...\n"
                               "  scheduling 'EIT' events...\n"
                               "starting Link Delay Lookahead...\n"
                               "  calculating minimum link delays...\n"
                               "    lookahead to procId=1 is        1  ( 1.00s)\n"
                               "  setup done.\n"
                               "  setup done.\n");
    app.app->output.clear();
    // The resend event at time 0 goes first and sends the promise 0 + 1 = 1, with the next resend
    // half a lookahead later at 0.5. Then EIT-1, also at 0, is at the head of the queue; without a
    // frame to move it, the call gives up with a null pointer.
    EXPECT_EQ(nmp->getNextEvent(), nullptr); // blocked on EIT-1, and nothing came
    EXPECT_EQ(app.app->output, "sending null msg to 1, lookahead=1, EOT=1; next resend at 0.5\n"
                               "blocking on EIT event `EIT-1'\n");
    ASSERT_EQ(comm.sent.size(), 1u);
    EXPECT_EQ(comm.sent[0].tag, 1003);
    EXPECT_EQ(sentEot(0), 1.0);
    EXPECT_EQ(find("resendEOT-1")->arrivalTime(), 0.5);
    EXPECT_EQ(find("resendEOT-1")->kind(), -1002);
    EXPECT_EQ(find("EIT-1")->kind(), -1001);

    // The promise from partition 1 moves the EIT; its message is delivered.
    queueNullMessage(0.7);
    // EIT-1 moves from 0 to 0.7 and then to 2.5. That lets the resends at 0.5, 1 and 1.5 run,
    // promising 1.5, 2 and 2.5. At time 2 the message is due together with the next resend and is
    // returned ahead of it, so no fourth promise appears.
    queueMessage(2, 2.5);
    app.app->output.clear();
    cMessage* next = nmp->getNextEvent();
    EXPECT_EQ(app.app->output, "blocking on EIT event `EIT-1'\n"
                               "null msg received from 1, EIT=0.7, rescheduling EIT event\n"
                               "null msg received from 1, EIT=2.5, rescheduling EIT event\n"
                               "sending null msg to 1, lookahead=1, EOT=1.5; next resend at 1\n"
                               "sending null msg to 1, lookahead=1, EOT=2; next resend at 1.5\n"
                               "sending null msg to 1, lookahead=1, EOT=2.5; next resend at 2\n");
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->name(), "pk");
    EXPECT_EQ(next->arrivalTime(), 2.0);
    EXPECT_EQ(find("EIT-1")->arrivalTime(), 2.5);
}

TEST_F(ProtocolTest, ModelMessagesCarryThePromiseOnlyWhenItGrows)
{
    cNullMessageProtocol* nmp = make<cNullMessageProtocol>();
    nmp->startRun();
    comm.sent.clear();
    // One message on the stack serves all the sends, so processOutgoingMessage must not take
    // ownership of it.
    cMessage msg("data");
    struct Step {
        double now;
        int tag;
        double eot;
        double nextResend;
    } steps[] = {{5, 1004, 6, 5.5}, {5, 1002, -1, 5.5}, {5.5, 1004, 6.5, 6}};
    // At 5 the promise is 5 + 1 = 6 and travels with the message. A second message at 5 could
    // promise no more than 6, so it goes out plain under tag 1002. At 5.5 the resend is due again
    // and 6.5 is sent along.
    for (const Step& s : steps) {
        simulation.setSimTime(s.now);
        nmp->processOutgoingMessage(&msg, 1, 50, 3, nullptr);
        ASSERT_EQ(comm.sent.back().tag, s.tag) << s.now;
        if (s.eot >= 0) {
            EXPECT_EQ(sentEot(comm.sent.size() - 1), s.eot);
        }
        EXPECT_EQ(find("resendEOT-1")->arrivalTime(), s.nextResend);
    }
    EXPECT_NE(app.app->output.find("piggybacking null msg on `data' to 1, lookahead=1, EOT=6; next resend at 5.5\n"
                                   "sending `data' to 1\n"),
              std::string::npos)
        << app.app->output;
    // With the clock set back to 5 the promise would be 6, below the 6.5 already given. A peer may
    // have run on the strength of that, so it cannot be taken back.
    simulation.setSimTime(5);
    EXPECT_EQ(errorOf([&] { nmp->processOutgoingMessage(&msg, 1, 50, 3, nullptr); }),
              "cNullMessageProtocol error: attempt to decrease EOT");
}

TEST_F(ProtocolTest, FailedSendRaisesTheNoticeOfAPeerThatHasEnded)
{
    // A partition that has ended its run closes its links after telling the others; a send to
    // it fails, and the notice waiting from it is what ends this run. A model message is sent
    // within its module's event: the message is dropped and the next event raises the notice.
    struct Case {
        // A null sendError means that no model message is sent in this case, and a null eventError
        // that getNextEvent is not called after the failure.
        const char* what;
        int noticeTag; // 0: none waiting
        bool nullMessage;
        const char* sendError;  // of the model message's send
        const char* eventError; // of the next getNextEvent
    } cases[] = {
        {"termination waiting", 1005, false, "(no error)",
         "Terminating simulation on request from procId=1: time is up"},
        {"error waiting", 1006, false, "(no error)", "Error occurred in procId=1: time is up"},
        {"nothing waiting", 0, false, "FakeComm: cannot send to procId=1", nullptr},
        {"null message, termination waiting", 1005, true, nullptr,
         "Terminating simulation on request from procId=1: time is up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete synch;
        // Cleared before make() so that TearDown does not delete the old object a second time if
        // the constructor throws.
        synch = nullptr;
        comm.inbox.clear();
        comm.failSends = false;
        simulation.setSimTime(0);
        cNullMessageProtocol* nmp = make<cNullMessageProtocol>();
        nmp->startRun();
        if (c.nullMessage) {
            // getNextEvent has not run yet in this case, so the first promise is still unsent and
            // it is that null message whose send fails.
            queueNullMessage(0.25); // read before the notice
        }
        else {
            // Run while sends still work, so that the failure below belongs to the model message
            // and not to the first promise.
            nmp->getNextEvent(); // sends the first promise
            simulation.setSimTime(5);
        }
        if (c.noticeTag) {
            cMemCommBuffer b;
            b.pack("time is up");
            comm.queue(&b, c.noticeTag, 1);
        }
        // Switched on after the preparation above, which needs a working link.
        comm.failSends = true;
        if (c.sendError) {
            cMessage msg("data");
            // With a notice waiting the failed send stays silent; with none, the transport's own
            // error has to come through, or the loss would go unnoticed.
            EXPECT_EQ(errorOf([&] { nmp->processOutgoingMessage(&msg, 1, 50, 3, nullptr); }), c.sendError);
        }
        if (c.eventError) {
            // Raised as what it is: a run loop ends normally on a termination.
            try {
                // Exceptions are thrown as pointers, so the handler that catches one must delete
                // it. The termination type is listed first, which lets each handler check the tag
                // of its own kind of notice.
                nmp->getNextEvent();
                ADD_FAILURE() << "no notice raised";
            }
            catch (cTerminationException* e) {
                EXPECT_EQ(c.noticeTag, 1005);
                EXPECT_STREQ(e->message(), c.eventError);
                delete e;
            }
            catch (cException* e) {
                EXPECT_EQ(c.noticeTag, 1006);
                EXPECT_STREQ(e->message(), c.eventError);
                delete e;
            }
        }
        // The notice must have been taken out of the inbox, along with any frame queued ahead of
        // it.
        EXPECT_TRUE(comm.inbox.empty());
    }
}

TEST_F(ProtocolTest, PartitionTableIsReplacedBetweenRuns)
{
    cNullMessageProtocol* nmp = make<cNullMessageProtocol>();
    nmp->startRun();
    // One peer means two events, a resend and an EIT. A second startRun has to replace them;
    // adding to them would leave four in the queue.
    nmp->startRun(); // without endRun
    EXPECT_EQ(simulation.msgQueue.length(), 2);
    nmp->endRun();
    EXPECT_EQ(simulation.msgQueue.length(), 0);
    nmp->startRun();
    // The protocol's events vanish here without its doing, so the following startRun must not
    // touch the ones it remembers.
    simulation.msgQueue.clear(); // as a new network set-up does
    nmp->startRun();
    EXPECT_EQ(simulation.msgQueue.length(), 2);
    // Shows that the rebuilt table still works: the promise 0 + 1 = 1 goes out, then the call
    // finds nothing to read and returns null.
    EXPECT_EQ(nmp->getNextEvent(), nullptr);
    EXPECT_EQ(sentEot(comm.sent.size() - 1), 1.0);
}

TEST_F(ProtocolTest, LazinessAndLookaheadClassAreChecked)
{
    struct Case {
        const char* laziness;
        const char* error;
    } cases[] = {
        {"0", "cNullMessageProtocol: parsim-nullmessageprotocol-laziness must be in the range (0, 1], got 0"},
        {"-0.5", "cNullMessageProtocol: parsim-nullmessageprotocol-laziness must be in the range (0, 1], got -0.5"},
        {"1.5", "cNullMessageProtocol: parsim-nullmessageprotocol-laziness must be in the range (0, 1], got 1.5"},
        {"1", "(no error)"},
        {"0.01", "(no error)"},
    };
    for (const Case& c : cases) {
        config->set("General", "parsim-nullmessageprotocol-laziness", c.laziness);
        // The range is checked in the constructor, so no run is needed. If it throws there is
        // nothing to delete; otherwise the object is freed at once. These objects bypass make(),
        // so synch stays null.
        EXPECT_EQ(errorOf([&] { delete new cNullMessageProtocol(); }), c.error) << c.laziness;
    }
    // The laziness left by the loop, 0.01, is valid, so the failure now comes from the class
    // check: cMessage is a known class but of the wrong kind.
    config->set("General", "parsim-nullmessageprotocol-lookahead-class", "cMessage");
    EXPECT_EQ(errorOf([&] { delete new cNullMessageProtocol(); }),
              "Class \"cMessage\" is not subclassed from cNMPLookahead");
}

// A local node with links of the given delays into three input gates of a placeholder of
// partition 1.
class LookaheadTest : public ::testing::Test {
protected:
    ParsimAppGuard app{"", new TestConfig()};
    NetworkGuard network;
    // Three partitions, while build() links to partition 1 alone, so partition 2 serves as the one
    // without a link.
    FakeComm& comm = *new FakeComm(0, 3);
    cLinkDelayLookahead& lookahead = *new cLinkDelayLookahead;

    void TearDown() override
    {
        delete &lookahead;
        delete &comm;
    }
    // Link i runs from gate g<i> of the local node to the gate of the same name on the
    // placeholder, with delays[i] on its channel. Gates added to a placeholder are proxy gates,
    // which the cast relies on. The context is set last, so startRun may follow directly.
    void build(const std::vector<double>& delays)
    {
        cCompoundModule* net = addModule<cCompoundModule>(nullptr, "net");
        cModule* a = addModule<RingNode>(net, "a", 0);
        cModule* b = addModule<cPlaceHolderModule>(net, "b");
        for (size_t i = 0; i < delays.size(); i++) {
            std::string name = "g" + std::to_string(i);
            cGate* out = a->addGate(name.c_str(), 'O');
            cProxyGate* in = static_cast<cProxyGate*>(b->addGate(name.c_str(), 'I'));
            cBasicChannel* ch = new cBasicChannel("channel");
            ch->setDelay(delays[i]);
            out->connectTo(in, ch);
            in->setRemoteGate(1, 9, (int)i);
        }
        lookahead.setContext(&simulation, nullptr, &comm);
    }
};

TEST_F(LookaheadTest, SmallestDelayIntoEachPartition)
{
    build({2, 1, 3});
    lookahead.startRun();
    // The smallest of 2, 1 and 3 counts, because a message on the fastest link could arrive that
    // soon. For a partition without links the answer is -1.
    EXPECT_EQ(lookahead.getLookahead(1), 1.0);
    EXPECT_EQ(lookahead.getLookahead(2), -1.0); // no link there
    EXPECT_EQ(app.app->output, "starting Link Delay Lookahead...\n"
                               "  calculating minimum link delays...\n"
                               "    lookahead to procId=1 is        1  ( 1.00s)\n"
                               "    lookahead to procId=2 is -1.00000000e+00 ( <1ns)\n"
                               "  setup done.\n");
}

TEST_F(LookaheadTest, LinkWithoutDelayIsAnError)
{
    // A link without delay would make the promise equal to the current time, and the peer could
    // never run ahead. One such link is enough, even next to one with delay 2.
    build({2, 0});
    EXPECT_EQ(errorOf([&] { lookahead.startRun(); }),
              "cLinkDelayLookahead: zero delay on link from gate `net.a.g1', no lookahead for parallel simulation");
}

TEST_F(ProtocolTest, NoLinkToAPartitionFailsAtItsFirstPromise)
{
    // The ring has no link to partition 2, so its lookahead is -1 and its first promise would be 0
    // - 1 = -1. startRun lets this pass; the error comes when that promise is about to be sent.
    comm.numPartitions = 3;
    cNullMessageProtocol* nmp = make<cNullMessageProtocol>();
    nmp->startRun();
    EXPECT_EQ(errorOf([&] { nmp->getNextEvent(); }), "cNullMessageProtocol error: attempt to decrease EOT");
}

// Trace files of this partition (0).
void writeTrace(const std::vector<std::pair<double, int>>& records)
{
    // Opening for output empties the file, so a test can call this again to replace its trace.
    // Records are 16 bytes each and follow one another without a header.
    std::ofstream out("ispeventlog-0.dat", std::ios::binary);
    for (const auto& [t, src] : records) {
        unsigned char bytes[16];
        cISPTraceRecord{t, src}.encode(bytes);
        out.write((const char*)bytes, 16);
    }
}

TEST_F(ProtocolTest, LoggerRecordsEachExternalEventOnce)
{
    cISPEventLogger* logger = make<cISPEventLogger>();
    logger->startRun();
    // Raises the EIT to 10, so that the messages at 2 and 3 can be chosen without waiting for
    // partition 1.
    queueNullMessage(10);
    queueMessage(2);
    queueMessage(3);
    cMessage* first = logger->getNextEvent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->arrivalTime(), 2.0);
    EXPECT_EQ(first->srcProcId(), 1);
    EXPECT_EQ(first->priority(), 0); // was the source partition until chosen
    EXPECT_EQ(find("pk") == first ? 1 : 0, 1);
    EXPECT_EQ(logger->getNextEvent(), first); // asked again, not recorded again
    // Plays the part of the run loop: getNextEvent leaves the chosen event in the queue, and it
    // would be returned again if it were not removed.
    delete simulation.msgQueue.getFirst();
    cMessage* second = logger->getNextEvent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->arrivalTime(), 3.0);
    // Ends the logging before the file is read, so that no record is still held in a buffer.
    logger->endRun();

    std::ifstream in("ispeventlog-0.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two events of 16 bytes each; had the repeated question been logged too, there would be 48.
    ASSERT_EQ(bytes.size(), 32u);
    // The length is given explicitly because the literal starts with a zero byte, where a string
    // built from the pointer alone would end.
    EXPECT_EQ(bytes.substr(0, 16), std::string("\0\0\0\0\0\0\0\x40\1\0\0\0\0\0\0\0", 16)); // 2.0, proc 1
    cISPTraceRecord rec;
    rec.decode((const unsigned char*)bytes.data() + 16);
    EXPECT_EQ(rec.t, 3.0);
    EXPECT_EQ(rec.srcProcId, 1);

    cMessage bad("hot", 0, 0, 3);
    EXPECT_EQ(errorOf([&] { logger->processOutgoingMessage(&bad, 1, 50, 3, nullptr); }),
              "cISPEventLogger: outgoing message (cMessage)hot has nonzero priority() set -- this conflicts with ISP "
              "which uses priority for its own purposes");
}

// The trace of an earlier run is replaced, not written through a link; a folder of its name stays.
TEST_F(ProtocolTest, LoggerReplacesAnOldTraceButNotWhatItLinksTo)
{
    std::ofstream("earlier", std::ios::binary) << std::string(16, '\x7f');
    ASSERT_EQ(symlink("earlier", "ispeventlog-0.dat"), 0);
    cISPEventLogger* logger = make<cISPEventLogger>();
    logger->startRun();
    logger->endRun();
    // symlink_status looks at the entry itself, so a link that was still in place would be
    // reported as one. No event was chosen in this run, so the new trace is empty, while the
    // linked file keeps its 16 bytes.
    EXPECT_EQ(std::filesystem::symlink_status("ispeventlog-0.dat").type(), std::filesystem::file_type::regular);
    EXPECT_EQ(std::filesystem::file_size("ispeventlog-0.dat"), 0u);
    EXPECT_EQ(std::filesystem::file_size("earlier"), 16u);

    std::filesystem::remove("ispeventlog-0.dat");
    std::filesystem::create_directory("ispeventlog-0.dat");
    EXPECT_EQ(errorOf([&] { logger->startRun(); }),
              "cISPEventLogger error: cannot open file `ispeventlog-0.dat' for write: is a folder");
    EXPECT_TRUE(std::filesystem::is_directory("ispeventlog-0.dat"));
}

TEST_F(ProtocolTest, ReplayReadsTheTraceInBlocksAndEndsWithIt)
{
    // With two records to a block, the five records take three reads: 2, 2 and 1.
    config->set("General", "parsim-idealsimulationprotocol-tablesize", 2L);
    writeTrace({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    cIdealSimulationProtocol* ideal = make<cIdealSimulationProtocol>();
    ideal->startRun();
    for (int t = 1; t <= 5; t++)
        queueMessage(t);
    for (int t = 1; t <= 4; t++) {
        cMessage* msg = ideal->getNextEvent();
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->arrivalTime(), (double)t);
        delete simulation.msgQueue.getFirst();
    }
    // The fifth message is in the queue too. Once an expected event has arrived the protocol
    // fetches the record after it, as the log below shows; here there is none, so the run ends
    // before this event is handed out.
    try {
        ideal->getNextEvent();
        ADD_FAILURE();
    }
    catch (cTerminationException* e) {
        EXPECT_STREQ(e->message(), "cIdealSimulationProtocol: end of event trace file");
        delete e;
    }
    // rfind with position 0 can match at the start alone, so a result of 0 means that the output
    // begins with this text.
    EXPECT_EQ(app.app->output.rfind("next expected external event: srcProcId=1 t=       1  ( 1.00s)\n"
                                    "expected external event (srcProcId=1 t=       1  ( 1.00s)) has already arrived, "
                                    "good!\n"
                                    "next expected external event: srcProcId=1 t=       2  ( 2.00s)\n",
                                    0),
              0u)
        << app.app->output;
}

TEST_F(ProtocolTest, ReplayRunsAnEventTiedWithAnArrivedExpectedOne)
{
    // The second record keeps the trace from ending when the event at 2 has been matched.
    writeTrace({{2, 1}, {9, 1}});
    cIdealSimulationProtocol* ideal = make<cIdealSimulationProtocol>();
    ideal->startRun();
    cModule* n0 = simulation.moduleByPath("ring.node0");
    cMessage* local = new cMessage("local");
    local->setArrival(n0, -1, 2);
    simulation.msgQueue.insert(local);
    queueMessage(2);
    ASSERT_EQ(ideal->getNextEvent(), local); // takes the message in, finds the tie
    EXPECT_EQ(comm.inbox.size(), 0u);
    // The external message is already in the queue, so handing it out next must not cause another
    // blocking receive.
    int waits = comm.receiveBlockingCalls;
    delete simulation.msgQueue.getFirst();
    cMessage* external = ideal->getNextEvent();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->srcProcId(), 1);
    EXPECT_EQ(comm.receiveBlockingCalls, waits);
}

TEST_F(ProtocolTest, ReplayStopsWhenEventsDifferFromTheTrace)
{
    writeTrace({{5, 1}});
    cIdealSimulationProtocol* ideal = make<cIdealSimulationProtocol>();
    ideal->startRun();
    cMessage* local = new cMessage("local");
    // The local event at 6 lies past the expected external one at 5, so replay has to wait. What
    // then arrives from partition 1 is stamped 3 instead of 5, and the run cannot be the recorded
    // one.
    local->setArrival(simulation.moduleByPath("ring.node0"), -1, 6);
    simulation.msgQueue.insert(local);
    queueMessage(3);
    EXPECT_EQ(errorOf([&] { ideal->getNextEvent(); }),
              "cIdealSimulationProtocol: event trace does not match actual events: expected event with timestamp 5 "
              "from proc=1, and got one with timestamp 3");
    EXPECT_NE(app.app->output.find("next local event at        6  ( 6.00s) is PAST the next external event expected "
                                   "for t=       5  ( 5.00s) -- waiting...\n"),
              std::string::npos)
        << app.app->output;
}

TEST_F(ProtocolTest, ReplayNeedsItsTrace)
{
    // One object goes through all three failures, so a failed startRun must leave it fit to be
    // started again.
    cIdealSimulationProtocol* ideal = make<cIdealSimulationProtocol>();
    EXPECT_EQ(
        errorOf([&] { ideal->startRun(); }),
        "cIdealSimulationProtocol error: cannot open file `ispeventlog-0.dat' for read: No such file or directory");
    std::filesystem::create_directory("ispeventlog-0.dat");
    EXPECT_EQ(errorOf([&] { ideal->startRun(); }),
              "cIdealSimulationProtocol error: cannot open file `ispeventlog-0.dat' for read: is a folder");
    std::filesystem::remove("ispeventlog-0.dat");
    // 20 bytes are one full record of 16 and 4 bytes left over.
    std::ofstream("ispeventlog-0.dat", std::ios::binary) << std::string(20, '\0');
    EXPECT_EQ(errorOf([&] { ideal->startRun(); }), "cIdealSimulationProtocol error: event trace file "
                                                   "`ispeventlog-0.dat' ends in a partial record (4 bytes after "
                                                   "record 1)");
}

// Records are checked as the blocks are read: a time is compared with the last one of the block
// before, and a bad record is named by its place in the file.
TEST_F(ProtocolTest, ReplayChecksRecordsAcrossBlocks)
{
    config->set("General", "parsim-idealsimulationprotocol-tablesize", 2L);
    writeTrace({{1, 1}, {2, 1}, {1.5, 1}});
    cIdealSimulationProtocol* ideal = make<cIdealSimulationProtocol>();
    ideal->startRun();
    queueMessage(1);
    queueMessage(2);
    ASSERT_NE(ideal->getNextEvent(), nullptr);
    delete simulation.msgQueue.getFirst();
    // The event at 2 matches, and fetching its successor reads the second block. There 1.5 is
    // compared with the 2 that ended the first block. Record 3 starts at byte 2 * 16 = 32.
    EXPECT_EQ(errorOf([&] { ideal->getNextEvent(); }),
              "cIdealSimulationProtocol error: event trace file `ispeventlog-0.dat', record 3 (at byte 32): time 1.5 "
              "goes back from 2 of the record before");

    // This process is 0: it receives no external events from itself.
    writeTrace({{1, 0}});
    // startRun reads the first block itself, so a bad record in it is reported before any event is
    // asked for.
    EXPECT_EQ(errorOf([&] { ideal->startRun(); }),
              "cIdealSimulationProtocol error: event trace file `ispeventlog-0.dat', record 1 (at byte 0): process 0, "
              "which is this process itself");
}

} // namespace
