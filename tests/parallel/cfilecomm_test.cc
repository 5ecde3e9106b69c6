/*
 * Runs the file-based transport in temporary directories and checks how messages become files, how
 * they are picked up, and what is refused. Each test writes a configuration, starts one or more
 * transports under a process number given by a -p switch, and then sends, receives or plants files
 * by hand. A transport must be initialised with init() before it is used. The single-process tests
 * start several transports side by side, while the last exchange tests fork real peers that share
 * only the directory.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/ctypes.h"
#include "parallel/cfilecomm.h"
#include "parallel/cfilecommbuffer.h"
#include "parsimtesthelpers.h"
#include "platform/zrxfiles.h"
#include "runcommand.h"
#include "testutil.h"

namespace {

bool exists(const std::string& path)
{
    // Any failure of stat() counts as not existing, not just a missing file.
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void writeFile(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns. Binary mode keeps the text byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

class FileCommTest : public ::testing::Test {
protected:
    // Must stay first: the two paths below are built from dir.path when the members are
    // initialised.
    TempDir dir;
    // The trailing slash matters because file names are simply appended to the prefix.
    std::string prefix = dir.path + "/comm/";
    std::string readPrefix = dir.path + "/comm/read/";

    void SetUp() override
    {
        // The outer directory has to exist before the one inside it. Mode 0700 is needed because
        // init() refuses a directory that is open to group or others.
        mkdir(prefix.c_str(), 0700);
        mkdir(readPrefix.c_str(), 0700);
    }

    TestConfig* config(bool preserve = false)
    {
        TestConfig* c = new TestConfig();
        c->set("General", "parsim-filecommunications-prefix", prefix.c_str());
        c->set("General", "parsim-filecommunications-read-prefix", readPrefix.c_str());
        c->set("General", "parsim-filecommunications-preserve-read", preserve ? "true" : "false");
        return c;
    }

    // A transport started as the given process.
    std::unique_ptr<cFileCommunications> start(const std::string& procSwitch, bool preserve = false)
    {
        // The guard ends when start() returns, while the tests go on using the transport. This
        // lets one test hold several transports with different process numbers.
        ParsimAppGuard app(procSwitch, config(preserve));
        auto comm = std::make_unique<cFileCommunications>();
        comm->init();
        return comm;
    }

    void sendInt(cFileCommunications& comm, int value, int tag, int dest)
    {
        std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
        b->pack(value);
        // send() doesn't take the buffer over; the unique_ptr still frees it.
        comm.send(b.get(), tag, dest);
    }
};

TEST_F(FileCommTest, ProcIdSwitch)
{
    // Process numbers run from 0 to one less than the number of partitions, so 3,3 is refused. The
    // switch is case sensitive: -P1,3 isn't recognised at all and is reported as missing, not as
    // malformed.
    struct Case {
        const char* arg;
        const char* error;
    } cases[] = {
        {"-p1,3", "(no error)"},
        {"-p0,1", "(no error)"},
        {"-p3,3", "cFileCommunications: invalid switch '-p3,3' -- should have the format -p<procId>,<numPartitions>"},
        {"-p-1,2", "cFileCommunications: invalid switch '-p-1,2' -- should have the format -p<procId>,<numPartitions>"},
        {"-p1", "cFileCommunications: invalid switch '-p1' -- should have the format -p<procId>,<numPartitions>"},
        {"-px,3", "cFileCommunications: invalid switch '-px,3' -- should have the format -p<procId>,<numPartitions>"},
        {"-p1,3x", "cFileCommunications: invalid switch '-p1,3x' -- should have the format -p<procId>,<numPartitions>"},
        {"-P1,3", "cFileCommunications: missing -p<procId>,<numPartitions> switch on the command line"},
        {"", "cFileCommunications: missing -p<procId>,<numPartitions> switch on the command line"},
    };
    for (const Case& c : cases) {
        ParsimAppGuard app(c.arg, config());
        cFileCommunications comm;
        EXPECT_EQ(errorOf([&] { comm.init(); }), c.error) << c.arg;
    }
    ParsimAppGuard app("-p1,3", config());
    cFileCommunications comm;
    comm.init();
    EXPECT_EQ(comm.getProcId(), 1);
    EXPECT_EQ(comm.getNumPartitions(), 3);
    EXPECT_EQ(app.app->output, "cFileCommunications: started as process 1 out of 3.\n");
}

TEST_F(FileCommTest, FileNamesReadingAndPreserving)
{
    auto sender = start("-p0,3");
    sendInt(*sender, 77, 1002, 2);
    // The name carries the sequence number, source, destination and tag, in that order.
    std::string name = "#000000-s0-d2-t1002.msg";
    ASSERT_TRUE(exists(prefix + name));
    // The file is written as .tmp and then renamed to .msg, so a receiver that looks for .msg
    // files can't pick up a half-written one.
    EXPECT_FALSE(exists(prefix + "#000000-s0-d2-t1002.tmp"));
    EXPECT_EQ(readFile(prefix + name), "i 77\n");

    auto receiver = start("-p2,3", true);
    std::unique_ptr<cCommBuffer> b(receiver->createCommBuffer());
    EXPECT_STREQ(b->className(), "cFileCommBuffer");
    int tag = -1, source = -1, value = 0;
    // A tag filter of -1 accepts any tag; the actual tag and sender come back in the last two
    // arguments.
    ASSERT_TRUE(receiver->receiveNonblocking(-1, b.get(), tag, source));
    EXPECT_EQ(tag, 1002);
    EXPECT_EQ(source, 0);
    b->unpack(value);
    b->assertBufferEmpty();
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(exists(prefix + name));
    EXPECT_TRUE(exists(readPrefix + name));
    // The file was moved to the read directory, so the same message isn't delivered twice.
    EXPECT_FALSE(receiver->receiveNonblocking(-1, b.get(), tag, source));

    // Without preserving, a read file is deleted.
    auto plain = start("-p1,3");
    sendInt(*sender, 5, 1, 1);
    ASSERT_TRUE(plain->receiveNonblocking(-1, b.get(), tag, source));
    EXPECT_TRUE(zrx_findFiles(prefix.c_str(), "#*").empty());
}

TEST_F(FileCommTest, TagFilterAndSequenceOrder)
{
    auto sender = start("-p1,2");
    // This message gets sequence number 0 and the next one 1.
    sendInt(*sender, 1, 1003, 0);
    sendInt(*sender, 2, 1000, 0);
    // Sequence numbers compare as numbers: #999999 comes before #1000000.
    writeFile(prefix + "#1000000-s1-d0-t1000.msg", "i 4\n");
    // Compared as text, "#1000000" would sort before "#999999". The files are also created in the
    // wrong order, so creation order can't hide a mistake.
    writeFile(prefix + "#999999-s1-d0-t1000.msg", "i 3\n");

    auto receiver = start("-p0,2");
    std::unique_ptr<cCommBuffer> b(receiver->createCommBuffer());
    int tag, source, value;
    // No file has this tag. The call returns false and must leave the waiting messages alone.
    EXPECT_FALSE(receiver->receiveNonblocking(1005, b.get(), tag, source));
    std::vector<int> got;
    while (receiver->receiveNonblocking(1000, b.get(), tag, source)) {
        EXPECT_EQ(tag, 1000);
        b->unpack(value);
        got.push_back(value);
    }
    EXPECT_EQ(got, (std::vector<int>{2, 3, 4}));
    // Message 0 has been waiting all along: the filter for tag 1000 passed over it without
    // consuming it.
    ASSERT_TRUE(receiver->receiveNonblocking(-1, b.get(), tag, source));
    EXPECT_EQ(tag, 1003);
}

TEST_F(FileCommTest, RenameNeverOverwritesAndBroadcastGoesOn)
{
    // Takes the name that the first send of process 0 to process 1 will want.
    writeFile(prefix + "#000000-s0-d1-t7.msg", "old");
    auto comm = start("-p0,3");
    std::unique_ptr<cCommBuffer> b(comm->createCommBuffer());
    b->pack(9);
    // The send to 1 (sequence 0) collides; the one to 2 (sequence 1) still happens.
    EXPECT_EQ(errorOf([&] { comm->broadcast(b.get(), 7); }), "cFileCommunications: cannot rename " + prefix +
                                                                 "#000000-s0-d1-t7.tmp to " + prefix +
                                                                 "#000000-s0-d1-t7.msg: File exists");
    EXPECT_EQ(readFile(prefix + "#000000-s0-d1-t7.msg"), "old");
    // The failed send still used up number 0, so this file has number 1. The error reaches the
    // caller only after the remaining destination has been served.
    EXPECT_EQ(readFile(prefix + "#000001-s0-d2-t7.msg"), "i 9\n");
}

TEST_F(FileCommTest, UntrustedDirectoryContents)
{
    auto comm = start("-p0,2");
    std::unique_ptr<cCommBuffer> b(comm->createCommBuffer());
    int tag, source;
    // With two partitions the valid sources are 0 and 1, so 5 is out of range.
    writeFile(prefix + "#000000-s5-d0-t1.msg", "i 1\n");
    EXPECT_EQ(errorOf([&] { comm->receiveNonblocking(-1, b.get(), tag, source); }),
              "cFileCommunications: message file " + prefix + "#000000-s5-d0-t1.msg comes from unknown procId=5");
    // Removed so that the next call can only meet the malformed name.
    unlink((prefix + "#000000-s5-d0-t1.msg").c_str());
    writeFile(prefix + "#x-s1-d0-t1.msg", "i 1\n");
    EXPECT_EQ(errorOf([&] { comm->receiveNonblocking(-1, b.get(), tag, source); }),
              "cFileCommunications: invalid message file name " + prefix + "#x-s1-d0-t1.msg");
}

TEST_F(FileCommTest, DirectoryMustBePrivate)
{
    chmod(prefix.c_str(), 0755);
    ParsimAppGuard app("-p0,2", config());
    cFileCommunications comm;
    EXPECT_EQ(errorOf([&] { comm.init(); }),
              "cFileCommunications: directory " + prefix +
                  " is not private: it must belong to the user and be closed to group and others (mode 0700)");
    // rmdir() works only on empty directories, so the inner one goes first.
    rmdir(readPrefix.c_str());
    rmdir(prefix.c_str());
    EXPECT_EQ(errorOf([&] { comm.init(); }),
              "cFileCommunications: cannot use directory " + prefix + ": No such file or directory");
}

TEST_F(FileCommTest, BlockingReceiveGivesUpWhenTheUserInterfaceSaysSo)
{
    ParsimAppGuard app("-p0,2", config(), 0);
    cFileCommunications comm;
    comm.init();
    std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
    int tag, source;
    // Giving up is reported by returning false, not by an error, so callers must test the result
    // before they unpack.
    EXPECT_FALSE(comm.receiveBlocking(-1, b.get(), tag, source));
}

// Two processes: the peer echoes a message with parameters and an encapsulated message.
TEST_F(FileCommTest, TwoProcessesExchangeMessages)
{
    // Forks before the parent sets up its own guard, so each process has one guard with its own
    // number. The value the peer returns is what waitPeer() checks at the end.
    pid_t peer = forkPeer([&] {
        ParsimAppGuard app("-p1,2", config());
        cFileCommunications comm;
        comm.init();
        std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
        int tag, source;
        // A failed gtest check in the peer wouldn't reach the parent, so the peer reports trouble
        // through its return value.
        if (!comm.receiveBlocking(-1, b.get(), tag, source) || source != 0)
            return 1;
        std::unique_ptr<cObject> obj(b->unpackObject());
        b->assertBufferEmpty();
        std::unique_ptr<cCommBuffer> reply(comm.createCommBuffer());
        reply->packObject(obj.get());
        // The changed tag, 10 + 1 = 11, lets the parent tell the reply from its own message.
        comm.send(reply.get(), tag + 1, 0);
        return 0;
    });

    ParsimAppGuard app("-p0,2", config());
    cFileCommunications comm;
    comm.init();
    cMessage msg("hello", 4);
    msg.addPar("n").setLongValue(17);
    std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
    b->packObject(&msg);
    // It doesn't matter whether the peer is ready yet; the file waits in the directory until it is
    // read.
    comm.send(b.get(), 10, 1);
    int tag = 0, source = -1;
    // Reuses the buffer that was just sent; receiving replaces its contents.
    ASSERT_TRUE(comm.receiveBlocking(-1, b.get(), tag, source));
    EXPECT_EQ(tag, 11);
    EXPECT_EQ(source, 1);
    std::unique_ptr<cObject> obj(b->unpackObject());
    cMessage* echo = dynamic_cast<cMessage*>(obj.get());
    ASSERT_NE(echo, nullptr);
    EXPECT_STREQ(echo->name(), "hello");
    EXPECT_EQ(echo->par("n").longValue(), 17);
    EXPECT_EQ(waitPeer(peer), 0);
}

// Three processes: each broadcasts its id and receives the other two.
TEST_F(FileCommTest, ThreeProcessesBroadcast)
{
    auto run = [&](int id) {
        ParsimAppGuard app("-p" + std::to_string(id) + ",3", config());
        cFileCommunications comm;
        comm.init();
        std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
        // Ties the value to the sender, so a message from process 2 must contain 200.
        b->pack(id * 100);
        comm.broadcast(b.get(), 5);
        std::set<int> from;
        for (int i = 0; i < 2; i++) {
            int tag, source, value;
            if (!comm.receiveBlocking(5, b.get(), tag, source))
                return 1;
            b->unpack(value);
            if (value != source * 100)
                return 2;
            from.insert(source);
        }
        // The set ignores the order of arrival. Its size shows that both messages had different
        // senders, and count(id) that a broadcast doesn't come back to its own process. Codes 1 to
        // 3 tell the failures apart.
        return from.size() == 2 && !from.count(id) ? 0 : 3;
    };
    pid_t p1 = forkPeer([&] { return run(1); });
    pid_t p2 = forkPeer([&] { return run(2); });
    // The parent must play its part before it waits, since both children need its broadcast to
    // finish.
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(waitPeer(p1), 0);
    EXPECT_EQ(waitPeer(p2), 0);
}

TEST(ParsimRegistrationTest, TransportsAreRegistered)
{
    for (const char* name : {"cFileCommunications", "cNamedPipeCommunications"}) {
        // The transport is created from its class name alone, without init(), so no directory or
        // switch is needed here.
        std::unique_ptr<cPolymorphic> obj(createOne(name));
        EXPECT_STREQ(obj->className(), name);
    }
}

} // namespace
