// SIGINT, SIGTERM and SIGHUP. In the process itself: signals within a second of the first are one
// request, which is only recorded; a later signal ends the process. Sent from outside to the
// executable while it runs the example under the headless test interface: the run stops at the
// next event without finish(), says so in one line on standard error, the result files hold whole
// lines only, the exit status is 128 plus the signal's number, also when a second signal came
// with the first, and a signal more than a second later ends the program at once, even in the
// middle of an event.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "environment/tzorvaapp.h"
#include "platform/zrxclock.h"
#include "runzorvane.h"
#include "tempdir.h"

namespace {

const std::string examples = ZRX_EXAMPLES_DIR;

// A clock that the signal handler reads and that the test sets by hand.
class ManualClock : public zrx_Clock {
public:
    int64_t now = 7000000;
    int64_t nowMicros() override { return now; }
    void sleepMicros(int64_t micros) override { now += micros; }
};

// Each signal raised in this process at its moment, in microseconds after the first, on a clock
// set by hand; ends the process with the signal recorded when it lives through them all.
[[noreturn]] void raiseAt(const std::vector<std::pair<int, int64_t>>& signals)
{
    static ManualClock clock;
    zrx_setClock(&clock);
    TZorvaApp::catchInterrupts();
    int64_t start = clock.now;
    for (auto [sig, at] : signals) {
        clock.now = start + at;
        raise(sig);
    }
    _exit(TZorvaApp::interruptSignal());
}

// A control-group kill, a double Ctrl-C, a signal passed on by scripts/run.sh after one sent to
// the program directly: the first signal is the request, the others within its second add nothing.
TEST(InterruptHandlerTest, SignalsWithinASecondOfTheFirstAreOneRequest)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int64_t>> signals;
        int recorded;
    } cases[] = {
        {"two at once", {{SIGTERM, 0}, {SIGTERM, 0}}, SIGTERM},
        {"a double Ctrl-C", {{SIGINT, 0}, {SIGINT, 300000}}, SIGINT},
        {"the other signal just within", {{SIGTERM, 0}, {SIGINT, 999999}}, SIGTERM},
        {"three", {{SIGINT, 0}, {SIGTERM, 400000}, {SIGINT, 999999}}, SIGINT},
        {"a hangup alone", {{SIGHUP, 0}}, SIGHUP},
        {"a hangup, then a service manager's SIGTERM", {{SIGHUP, 0}, {SIGTERM, 200000}}, SIGHUP},
        {"a SIGTERM, then the hangup", {{SIGTERM, 0}, {SIGHUP, 500000}}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(raiseAt(c.signals), ::testing::ExitedWithCode(c.recorded), "");
    }
}

// The second is counted from the first signal: one in between does not lengthen it.
TEST(InterruptHandlerTest, ASignalASecondOrMoreAfterTheFirstEndsTheProcess)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int64_t>> signals;
        int killer;
    } cases[] = {
        {"a second after", {{SIGTERM, 0}, {SIGTERM, 1000000}}, SIGTERM},
        {"the other signal later", {{SIGTERM, 0}, {SIGINT, 1500000}}, SIGINT},
        {"after one within", {{SIGINT, 0}, {SIGINT, 600000}, {SIGTERM, 1200000}}, SIGTERM},
        {"a hangup later", {{SIGINT, 0}, {SIGHUP, 1100000}}, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(raiseAt(c.signals), ::testing::KilledBySignal(c.killer), "");
    }
}

// The same on the system's clock, which the handler reads as the program runs.
TEST(InterruptHandlerTest, SystemClockMeasuresTheSecond)
{
    auto twoSignals = [](int64_t gapMicros) {
        TZorvaApp::catchInterrupts();
        raise(SIGTERM);
        zrx_clock().sleepMicros(gapMicros);
        raise(SIGINT);
        _exit(TZorvaApp::interruptSignal());
    };
    EXPECT_EXIT(twoSignals(0), ::testing::ExitedWithCode(SIGTERM), "");
    EXPECT_EXIT(twoSignals(1100000), ::testing::KilledBySignal(SIGINT), "");
}

// A network whose one event takes a minute.
const char* const stallnetNed = "simple Stall\n"
                                "endsimple\n"
                                "\n"
                                "module StallNet\n"
                                "    submodules:\n"
                                "        stall: Stall;\n"
                                "endmodule\n"
                                "\n"
                                "network stallnet : StallNet\n"
                                "endnetwork\n";

// Run 1 is the example without a time limit: it runs until it is stopped. Runs 3 to 5 write to
// FIFOs (made by the test) that nobody reads; run 6 is run 5 into a file.
const char* const ini = "[General]\n"
                        "preload-ned-files = ppnet.ned stallnet.ned snapnet.ned\n"
                        "network = ppnet\n"
                        "\n"
                        "[Parameters]\n"
                        "ppnet.source.sleepTime = 1\n"
                        "ppnet.source.burstTime = 0.5\n"
                        "ppnet.source.sendIaTime = 0.125\n"
                        "ppnet.source.msgLength = 1000\n"
                        "ppnet.ppif.frameCapacity = 1\n"
                        "\n"
                        "[Run 2]\n"
                        "network = stallnet\n"
                        "\n"
                        "[Run 3]\n"
                        "output-vector-file = nobody.vec\n"
                        "\n"
                        "[Run 4]\n"
                        "network = snapnet\n"
                        "snapshot-file = nobody.sna\n"
                        "\n"
                        "[Run 5]\n"
                        "sim-time-limit = 600s\n"
                        "output-vector-file = later.vec\n"
                        "\n"
                        "[Run 6]\n"
                        "sim-time-limit = 600s\n"
                        "output-vector-file = plain.vec\n";

class InterruptTest : public ::testing::Test {
protected:
    TempDir dir{"zrxinterrupt"};
    pid_t pid = -1;

    void SetUp() override
    {
        dir.write("ppnet.ned", readFile(examples + "/ppnet.ned"));
        dir.write("stallnet.ned", stallnetNed);
        dir.write("snapnet.ned", snapnetNed);
        dir.write("zorvane.ini", ini);
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts "zorvane -l headless -u Headless -l testmodules -r <run>" in the directory, its
    // standard output going to output.log there and its standard error to errors.log.
    void start(int run)
    {
        std::string out = dir / "output.log";
        std::string err = dir / "errors.log";
        std::string runText = std::to_string(run);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || errFd < 0 || chdir(dir.path().c_str()) != 0)
                _exit(127);
            dup2(fd, 1);
            dup2(errFd, 2);
            execl(ZRX_ZORVANE_EXE, ZRX_ZORVANE_EXE, "-l", ZRX_HEADLESS_UI_LIB, "-u", "Headless", "-l",
                  ZRX_TEST_MODULES_LIB, "-r", runText.c_str(), (char*)nullptr);
            _exit(127);
        }
    }

    // Signals the program, and only the program: kill() with -1 would reach every process.
    void sendSignal(int sig)
    {
        ASSERT_GT(pid, 0) << "the program has ended already";
        ASSERT_EQ(kill(pid, sig), 0);
    }

    // Sends the signal as soon as the one sent before it has been taken, so that the two do not
    // merge into one as signals still pending do, and before the program can end.
    void sendAnotherSignal(int sig)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pendingSignals())
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the signal before is still pending";
        sendSignal(sig);
    }

    // Whether a stop signal is pending for the program: those sent to it appear in ShdPnd.
    bool pendingSignals()
    {
        unsigned long long interrupts = 0;
        for (int sig : TZorvaApp::INTERRUPT_SIGNALS)
            interrupts |= 1ULL << (sig - 1);
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
                if (std::stoull(line.substr(7), nullptr, 16) & interrupts)
                    return true;
        return false;
    }

    // Polls until the condition holds; false after the time is up or when the program ended.
    bool waitFor(const std::function<bool()>& condition, double seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The program's wait status once it ended; false when it is still running after the time.
    bool waitForExit(int& status, double seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The end of a file that may be large (the model prints at every event).
    std::string readTail(const std::string& name, long bytes)
    {
        std::ifstream in(dir / name, std::ios::binary | std::ios::ate);
        long size = (long)in.tellg();
        in.seekg(size > bytes ? size - bytes : 0);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Gives the program time to reach the open of a FIFO and wait there for its reader: it is
    // seen waiting in the open itself or between tries, or, where the kernel does not say what a
    // process waits for, after a few seconds.
    void awaitWaitAtFifo()
    {
        auto wchan = [&] { return readFile("/proc/" + std::to_string(pid) + "/wchan"); };
        waitFor([&] { return wchan() == "wait_for_partner" || wchan() == "hrtimer_nanosleep"; }, 3);
    }

    long fileSize(const std::string& name)
    {
        struct stat st;
        return stat((dir / name).c_str(), &st) == 0 ? (long)st.st_size : -1;
    }
};

// Every line of a vector file is a declaration or a record, and the file ends with a line end.
void expectWholeVectorLines(const std::string& text)
{
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "last line: " << text.substr(text.rfind('\n', text.size() - 2) + 1);
    const std::regex declaration(R"(vector [0-9]+  "[^"]*"  "[^"]*"  [12])");
    const std::regex record(R"([0-9]+(\t[-+.0-9eE]+){2,3})");
    std::istringstream lines(text);
    std::string line;
    int bad = 0;
    while (std::getline(lines, line))
        if (!std::regex_match(line, declaration) && !std::regex_match(line, record) && bad++ < 3)
            ADD_FAILURE() << "not a whole line: \"" << line << "\"";
}

// One signal, and two at once, as a control-group kill delivers them (the second is the copy that
// scripts/run.sh passes on) or a double Ctrl-C: the first names the signal.
TEST_F(InterruptTest, SignalStopsTheRunAtAnEventAndClosesTheFilesWithWholeLines)
{
    for (std::vector<int> signals : std::vector<std::vector<int>>{{SIGINT},
                                                                  {SIGTERM},
                                                                  {SIGHUP},
                                                                  {SIGTERM, SIGTERM},
                                                                  {SIGINT, SIGINT},
                                                                  {SIGINT, SIGTERM},
                                                                  {SIGHUP, SIGTERM}}) {
        int sig = signals[0];
        SCOPED_TRACE(std::string(strsignal(sig)) + " of " + std::to_string(signals.size()));
        unlink((dir / "zorvane.vec").c_str());
        unlink((dir / "zorvane.sca").c_str());
        start(1);
        // Well past the first buffer of records, so that some of the file is written already.
        ASSERT_TRUE(waitFor([&] { return fileSize("zorvane.vec") > 20000; }, 120)) << readTail("output.log", 2000);
        sendSignal(sig);
        for (size_t i = 1; i < signals.size(); i++)
            sendAnotherSignal(signals[i]);
        if (HasFatalFailure())
            return;
        int status = 0;
        ASSERT_TRUE(waitForExit(status, 60)) << "still running after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);

        std::string vectors = readFile(dir / "zorvane.vec");
        expectWholeVectorLines(vectors);
        // The run was stopped, not finished: the sink's finish() would print its totals last.
        std::string tail = readTail("output.log", 4096);
        EXPECT_EQ(tail.find("Total jobs processed"), std::string::npos) << tail;
        EXPECT_EQ(tail.substr(tail.size() - endLine.size()), endLine);

        // One line says where the run stopped: past the last recorded queueing time.
        std::string errors = readFile(dir / "errors.log");
        std::smatch said;
        ASSERT_TRUE(std::regex_match(errors, said,
                                     std::regex(std::string("Interrupted by ") + TZorvaApp::interruptSignalName(sig) +
                                                ": the run stopped before event #([0-9]+), at T=([0-9.e+]+)s\n")))
            << errors;
        EXPECT_GT(std::stoll(said[1]), 1000) << errors;
        size_t lastRecord = vectors.rfind("\n0\t");
        ASSERT_NE(lastRecord, std::string::npos);
        double lastRecordTime = std::stod(vectors.substr(lastRecord + 3));
        EXPECT_GE(std::stod(said[2]), lastRecordTime) << errors;
    }
}

// The first signal waits for the event to end, which takes a minute: a second one at once changes
// nothing, one more than a second after the first ends the program in the middle of the event.
TEST_F(InterruptTest, LaterSignalEndsTheProgramAtOnceInTheMiddleOfAnEvent)
{
    start(2);
    ASSERT_TRUE(waitFor([&] { return readFile(dir / "output.log").find("stalling\n") != std::string::npos; }, 60))
        << readFile(dir / "output.log");
    sendSignal(SIGINT);
    sendAnotherSignal(SIGINT);
    if (HasFatalFailure())
        return;
    int status = 0;
    ASSERT_FALSE(waitForExit(status, 1.2))
        << "ended during the event by " << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "exiting");
    sendSignal(SIGTERM);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForExit(status, 10)) << "still running after the later signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A result file named as a FIFO that nobody reads: the program waits for a reader, and a stop
// request ends the wait and the run as it ends any run, in the event in which the file was first
// written to: a vector record or a snapshot.
TEST_F(InterruptTest, SignalEndsTheWaitForTheReaderOfAFifo)
{
    ASSERT_EQ(mkfifo((dir / "nobody.vec").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "nobody.sna").c_str(), 0600), 0);
    for (int run : {3, 4}) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(run == 3 ? "vector file" : "snapshot file") + ", " + strsignal(sig));
            start(run);
            awaitWaitAtFifo();
            sendSignal(sig);
            if (HasFatalFailure())
                return;
            int status = 0;
            ASSERT_TRUE(waitForExit(status, 20)) << "still waiting after the signal";
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
            // The wait came in an event: the vector's first record comes after a few; the snapshot
            // that could not be written ends the first one in an error.
            std::string errors = readFile(dir / "errors.log");
            std::string output = readFile(dir / "output.log");
            EXPECT_TRUE(std::regex_search(
                errors, std::regex(std::string("^Interrupted by ") + TZorvaApp::interruptSignalName(sig) +
                                   ": the run stopped before event #" + (run == 3 ? "([2-9]|[0-9]{2,})" : "0"))))
                << errors;
            if (run == 4) {
                EXPECT_NE(output.find("Could not create stream for snapshot"), std::string::npos) << output;
            }
            EXPECT_EQ(output.substr(output.size() - endLine.size()), endLine);
            struct stat st;
            EXPECT_EQ(stat((dir / (run == 3 ? "nobody.vec" : "nobody.sna")).c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
}

// A reader that comes a moment later gets every line, as a file would.
TEST_F(InterruptTest, ReaderThatComesLaterGetsEveryLine)
{
    ASSERT_EQ(mkfifo((dir / "later.vec").c_str(), 0600), 0);
    start(5);
    awaitWaitAtFifo();
    std::string received = readFile(dir / "later.vec");
    int status = 0;
    ASSERT_TRUE(waitForExit(status, 60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir / "errors.log");
    start(6);
    ASSERT_TRUE(waitForExit(status, 60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir / "errors.log");
    const std::string plain = readFile(dir / "plain.vec");
    EXPECT_GT(plain.size(), 1000u);
    EXPECT_EQ(received, plain);
}

} // namespace
