/*
 * Runs cNamedPipeCommunications between real processes: a test forks its peers with forkPeer,
 * plays one of the partitions itself and takes a peer's result from waitPeer. TMPDIR points into a
 * temporary directory, and init() puts its FIFOs below it. A process calls init(), asks for a
 * buffer, packs and sends, then receives into that same buffer. Peers must be forked before the
 * parent's own init(), which waits for the pipe of the other side. The last two tests have no peer
 * and look at how init() fails.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "parallel/cmemcommbuffer.h"
#include "parallel/cnamedpipecomm.h"
#include "parsimtesthelpers.h"
#include "platform/zrxclock.h"
#include "testutil.h"

namespace {

// Each test keeps its FIFOs in a private temporary directory and under a prefix of its own.
class NamedPipeTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string oldTmpdir;

    void SetUp() override
    {
        const char* t = getenv("TMPDIR");
        oldTmpdir = t ? t : "";
        setenv("TMPDIR", dir.path.c_str(), 1);
    }
    void TearDown() override
    {
        // An empty oldTmpdir stands for a TMPDIR that was not set before the test; one that was
        // set but empty is unset as well.
        if (oldTmpdir.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmpdir.c_str(), 1);
    }

    TestConfig* config()
    {
        TestConfig* c = new TestConfig();
        c->set("General", "parsim-namedpipecommunications-prefix", "zt");
        return c;
    }
};

TEST_F(NamedPipeTest, ThreeProcessesHandshakeAndExchange)
{
    // Gives 0 on success, 1 for a failed receive, 2 for wrong content and 3 if both frames came
    // from one peer. Codes are used because a gtest failure inside a forked child would not reach
    // the parent's result.
    auto run = [&](int id, std::string* output) {
        ParsimAppGuard app("-p" + std::to_string(id) + ",3", config());
        cNamedPipeCommunications comm;
        comm.init();
        // Copied before the exchange, since app and its output are gone when run returns.
        if (output)
            *output = app.app->output;
        std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
        b->pack(id);
        // All three processes broadcast before they read. The 10-character frames fit in a pipe,
        // so processes 0 and 2 get through to their receive loop and drain what process 1 is still
        // writing.
        b->pack(std::string(id == 1 ? 3000000 : 10, 'x').c_str()); // larger than a pipe holds
        comm.broadcast(b.get(), 40 + id);
        std::set<int> from;
        for (int i = 0; i < 2; i++) {
            int tag, source, value;
            zrx_string text;
            if (!comm.receiveBlocking(-1, b.get(), tag, source))
                return 1;
            b->unpack(value);
            b->unpack(text);
            b->assertBufferEmpty();
            // The tag repeats the sender: process 2 sends value 2 under tag 42, so a frame
            // credited to the wrong pipe is noticed.
            if (value != source || tag != 40 + source || strlen(text.c_str()) != (source == 1 ? 3000000u : 10u))
                return 2;
            from.insert(source);
        }
        return from.size() == 2 ? 0 : 3;
    };
    pid_t p0 = forkPeer([&] { return run(0, nullptr); });
    pid_t p2 = forkPeer([&] { return run(2, nullptr); });
    std::string output;
    EXPECT_EQ(run(1, &output), 0);
    EXPECT_EQ(waitPeer(p0), 0);
    EXPECT_EQ(waitPeer(p2), 0);

    // In a pipe name the reader comes first: process 1 reads from zt-1-0 and writes to zt-0-1.
    // These opening lines have a fixed order; later ones depend on when the peers come up, so they
    // are searched for instead.
    std::string expected = "cNamedPipeCommunications: started as process 1 out of 3.\n"
                           "cNamedPipeCommunications: creating pipe '\\\\.\\pipe\\zt-1-0' for read...\n"
                           "cNamedPipeCommunications: creating pipe '\\\\.\\pipe\\zt-1-2' for read...\n"
                           "cNamedPipeCommunications: opening pipe '\\\\.\\pipe\\zt-0-1' for write...\n";
    EXPECT_EQ(output.substr(0, expected.size()), expected);
    EXPECT_NE(output.find("cNamedPipeCommunications: opening pipe '\\\\.\\pipe\\zt-2-1' for write...\n"),
              std::string::npos);
    EXPECT_NE(output.find("cNamedPipeCommunications: opening pipe from procId=2 for read...\n"), std::string::npos);
    // The FIFOs live in a private directory and are removed by their reader.
    std::string fifoDir = dir.path + "/zorvane-" + std::to_string(geteuid());
    struct stat st;
    // The directory outlives the pipes. lstat does not follow links, so a link in its place would
    // show its own mode and fail the check.
    ASSERT_EQ(lstat(fifoDir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(lstat((fifoDir + "/zt-1-0").c_str(), &st), 0);
}

// Two peers send three frames each; they are taken in turns.
TEST_F(NamedPipeTest, RotationAndDeadPeer)
{
    auto sender = [&](int id) {
        return forkPeer([&, id] {
            ParsimAppGuard app("-p" + std::to_string(id) + ",3", config());
            cNamedPipeCommunications comm;
            comm.init();
            std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
            for (int i = 0; i < 3; i++) {
                // The tens digit names the sender and the ones digit the turn: peer 1 sends 10,
                // 11, 12 and peer 2 sends 20, 21, 22.
                b->pack(id * 10 + i);
                comm.send(b.get(), 1000 + id, 0);
                static_cast<cMemCommBuffer*>(b.get())->reset();
            }
            std::ofstream(dir / ("sent" + std::to_string(id)));
            // The peer at the other end must have opened its pipe to us before we go.
            int tag, source;
            // Waits for the broadcast the parent makes after it has checked the order.
            return comm.receiveBlocking(-1, b.get(), tag, source) ? 0 : 1;
        });
    };
    pid_t p1 = sender(1);
    pid_t p2 = sender(2);
    ParsimAppGuard app("-p0,3", config());
    cNamedPipeCommunications comm;
    comm.init();
    std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
    int tag, source, value;
    // Both senders fill their pipes first.
    struct stat st;
    // Reading sooner could find frames from just one sender and take them in a row, and the order
    // expected below would no longer be certain.
    while ((stat((dir / "sent1").c_str(), &st) != 0 || stat((dir / "sent2").c_str(), &st) != 0) && !app.app->idle())
        usleep(10000);
    std::vector<int> order;
    while (order.size() < 6 && !app.app->idle()) {
        if (comm.receiveNonblocking(-1, b.get(), tag, source)) {
            b->unpack(value);
            EXPECT_EQ(tag, 1000 + source);
            order.push_back(value);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{10, 20, 11, 21, 12, 22}));

    // Releases the peers; once they are gone, writing to them is an error that names them, not
    // SIGPIPE.
    b->pack(0);
    comm.broadcast(b.get(), 1);
    EXPECT_EQ(waitPeer(p1), 0);
    EXPECT_EQ(waitPeer(p2), 0);
    // Must follow both waitPeer calls: the write is sure to fail only when the process has ended.
    EXPECT_EQ(errorOf([&] { comm.send(b.get(), 1, 1); }),
              "cNamedPipeCommunications: process 1 ended without shutting down (killed?)");
    EXPECT_EQ(errorOf([&] { comm.send(b.get(), 1, 0); }),
              "cNamedPipeCommunications: send(): invalid destination procId=0");
}

TEST_F(NamedPipeTest, TagFilteringIsRefused)
{
    pid_t peer = forkPeer([&] {
        ParsimAppGuard app("-p1,2", config());
        cNamedPipeCommunications comm;
        comm.init();
        std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
        b->pack(1);
        comm.send(b.get(), 1003, 0);
        int tag, source;
        return comm.receiveBlocking(-1, b.get(), tag, source) ? 0 : 1;
    });
    ParsimAppGuard app("-p0,2", config());
    cNamedPipeCommunications comm;
    comm.init();
    std::unique_ptr<cCommBuffer> b(comm.createCommBuffer());
    int tag, source;
    std::string error;
    // Polls until errorOf yields some text. A receive that accepted the frame would yield "(no
    // error)", which also ends the loop and then fails the comparison.
    while (error.empty() && !app.app->idle())
        error = errorOf([&] {
            if (!comm.receiveNonblocking(1000, b.get(), tag, source))
                throw new cRuntimeError("%s", "");
        });
    EXPECT_EQ(error, "cNamedPipeCommunications: tag filtering not implemented");
    comm.send(b.get(), 1, 1);
    EXPECT_EQ(waitPeer(peer), 0);
}

// A clock whose sleeps only count, so that a minute of retries takes no time.
class CountingClock : public zrx_Clock {
public:
    int64_t now = 0;
    int sleeps = 0;
    int64_t nowMicros() override { return now; }
    void sleepMicros(int64_t micros) override
    {
        now += micros;
        sleeps++;
    }
};

TEST_F(NamedPipeTest, PeerThatNeverComesGivesUpAfterSixtyAttempts)
{
    CountingClock clock;
    zrx_setClock(&clock);
    ParsimAppGuard app("-p0,2", config());
    cNamedPipeCommunications comm;
    std::string error = errorOf([&] { comm.init(); });
    // The clock is a local object, so it has to be uninstalled before the test returns; errorOf
    // has turned the exception into a string, so this line is reached.
    zrx_setClock(nullptr);
    EXPECT_EQ(error, "cNamedPipeCommunications: CreateFile operation failed: error 2: No such file or directory");
    // Sixty attempts have 59 pauses of one second between them, 59,000,000 microseconds on the
    // counting clock. Progress is logged at every fifth retry from 5 to 55; the sixtieth attempt
    // ends in the error.
    EXPECT_EQ(clock.sleeps, 59);
    EXPECT_EQ(clock.now, 59 * 1000000);
    std::string expected = "cNamedPipeCommunications: started as process 0 out of 2.\n"
                           "cNamedPipeCommunications: creating pipe '\\\\.\\pipe\\zt-0-1' for read...\n"
                           "cNamedPipeCommunications: opening pipe '\\\\.\\pipe\\zt-1-0' for write...\n";
    for (int i = 5; i < 60; i += 5)
        expected += "retry " + std::to_string(i) + " of 60...\n";
    EXPECT_EQ(app.app->output, expected);
}

TEST_F(NamedPipeTest, PipeDirectoryMustBePrivate)
{
    std::string fifoDir = dir.path + "/zorvane-" + std::to_string(geteuid());
    mkdir(fifoDir.c_str(), 0755);
    // mkdir's mode is cut by the umask; chmod makes sure that group and others really have access.
    chmod(fifoDir.c_str(), 0755);
    ParsimAppGuard app("-p0,2", config());
    cNamedPipeCommunications comm;
    EXPECT_EQ(errorOf([&] { comm.init(); }),
              "cNamedPipeCommunications: CreateNamedPipe operation failed: directory " + fifoDir +
                  " is not private: it must belong to the user and be closed to group and others (mode 0700)");
}

} // namespace
