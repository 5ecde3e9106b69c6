// SIGINT and SIGTERM sent from outside to the executable while it runs the example under the
// headless test interface: the run stops at the next event without finish(), says so in one line
// on standard error, the result files hold whole lines only, the exit status is 128 plus the
// signal's number, and a second signal ends the program at once, even in the middle of an event.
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

#include "runzorvane.h"
#include "tempdir.h"

namespace {

const std::string examples = ZRX_EXAMPLES_DIR;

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

// Run 1 is the example without a time limit: it runs until it is stopped.
const char* const ini = "[General]\n"
                        "preload-ned-files = ppnet.ned stallnet.ned\n"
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
                        "network = stallnet\n";

class InterruptTest : public ::testing::Test {
protected:
    TempDir dir{"zrxinterrupt"};
    pid_t pid = -1;

    void SetUp() override
    {
        dir.write("ppnet.ned", readFile(examples + "/ppnet.ned"));
        dir.write("stallnet.ned", stallnetNed);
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

TEST_F(InterruptTest, SignalStopsTheRunAtAnEventAndClosesTheFilesWithWholeLines)
{
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        unlink((dir / "zorvane.vec").c_str());
        unlink((dir / "zorvane.sca").c_str());
        start(1);
        // Well past the first buffer of records, so that some of the file is written already.
        ASSERT_TRUE(waitFor([&] { return fileSize("zorvane.vec") > 20000; }, 120)) << readTail("output.log", 2000);
        sendSignal(sig);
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
        ASSERT_TRUE(
            std::regex_match(errors, said,
                             std::regex(std::string("Interrupted by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
                                        ": the run stopped before event #([0-9]+), at T=([0-9.e+]+)s\n")))
            << errors;
        EXPECT_GT(std::stoll(said[1]), 1000) << errors;
        size_t lastRecord = vectors.rfind("\n0\t");
        ASSERT_NE(lastRecord, std::string::npos);
        double lastRecordTime = std::stod(vectors.substr(lastRecord + 3));
        EXPECT_GE(std::stod(said[2]), lastRecordTime) << errors;
    }
}

TEST_F(InterruptTest, SecondSignalEndsTheProgramAtOnceInTheMiddleOfAnEvent)
{
    start(2);
    ASSERT_TRUE(waitFor([&] { return readFile(dir / "output.log").find("stalling\n") != std::string::npos; }, 60))
        << readFile(dir / "output.log");
    sendSignal(SIGINT);
    if (HasFatalFailure())
        return;
    // The first signal waits for the event to end, which takes a minute.
    int status = 0;
    EXPECT_FALSE(waitForExit(status, 0.5)) << "ended by the first signal during an event";
    sendSignal(SIGTERM);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForExit(status, 10)) << "still running after the second signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
