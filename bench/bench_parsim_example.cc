// Speed-up of the example ring (examples/parsimring) split over 2 and 4 processes over its
// sequential run, measured in one run of this program. Each run is the real executable with the
// headless user interface, as run.sh starts it, on named pipes with the null-message protocol;
// links of 5 s give a lookahead of fifty packet intervals, and every forwarded packet does a
// fixed amount of model work ("work" below).
//
// Process start-up is left out: the named-pipe transport waits up to a second for its peers'
// pipes, which would swamp the run. The time of a run is taken from the moment its last process
// has set up (its last start-up line: the protocol's "setup done." or, sequentially, the NED
// file loaded) to the moment its last process reports the end of the run ("<!> ..."). The
// processes write line by line (stdbuf -oL) so that the lines arrive when they are written.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benchflags.h"

namespace {

#if defined(ZRX_PARSIMRING_DIR) && defined(ZRX_HEADLESS_UI_LIB) && defined(ZRX_ZORVANE_EXE)

const int NODES = 8; // as in parsimring.ini
const char* const SIM_TIME_LIMIT = "40s";
const char* const LINK_DELAY = "5"; // seconds: the lookahead is fifty packet intervals
const char* const WORK = "50000";

using Clock = std::chrono::steady_clock;

std::string writeIni(const std::string& dir, int processes)
{
    std::string path = dir + "/run.ini";
    std::ofstream ini(path);
    ini << "[General]\n"
        << "parallel-simulation = " << (processes > 1 ? "true" : "false") << "\n"
        << "parsim-communications-class = cNamedPipeCommunications\n"
        << "parsim-synchronization-class = cNullMessageProtocol\n"
        << "parsim-namedpipecommunications-prefix = bench-" << getpid() << "\n"
        << "parsim-debug = false\n"
        << "sim-time-limit = " << SIM_TIME_LIMIT << "\n"
        << "output-vector-file = zorvane.vec\n"
        << "output-scalar-file = zorvane.sca\n"
        << "fname-append-host = true\n"
        << "[Parameters]\n"
        << "parsimring.linkDelay = " << LINK_DELAY << "\n"
        << "parsimring.node[*].work = " << WORK << "\n"
        << "[Partitioning]\n";
    for (int i = 0; i < NODES; i++)
        ini << "parsimring.node[" << i << "].partition-id = " << i * processes / NODES << "\n";
    ini << "include " << ZRX_PARSIMRING_DIR << "/parsimring.ini\n";
    return path;
}

struct Process {
    pid_t pid = -1;
    int fd = -1;
    std::string pending; // an unfinished line
    int setupLines = 0;
    Clock::time_point started, ended;
    bool hasStarted = false, hasEnded = false;
};

// Timestamps the markers in the lines that have arrived.
void takeLines(Process& p, bool parallel, const char* data, size_t n, Clock::time_point now)
{
    p.pending.append(data, n);
    size_t nl;
    while ((nl = p.pending.find('\n')) != std::string::npos) {
        std::string line = p.pending.substr(0, nl);
        p.pending.erase(0, nl + 1);
        // In a parallel run the null-message protocol's set-up ends with its second "setup done."
        // line, after the remote gates are connected.
        if (parallel && line == "  setup done." && ++p.setupLines == 2) {
            p.started = now;
            p.hasStarted = true;
        }
        if (!parallel && line.rfind("Loading NED file:", 0) == 0) {
            p.started = now;
            p.hasStarted = true;
        }
        if (line.rfind("<!> ", 0) == 0 && !p.hasEnded) {
            p.ended = now;
            p.hasEnded = true;
        }
    }
}

// Seconds of one run of the example over the given number of processes.
double timeRun(int processes)
{
    char tmpl[] = "/tmp/zrxbenchexample-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string ini = writeIni(dir, processes);
    std::string host = "HOST=bench";
    std::vector<Process> procs(processes);
    for (int i = 0; i < processes; i++) {
        int fds[2];
        if (pipe(fds) != 0)
            exit(1);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (chdir(dir.c_str()) != 0)
                _exit(1);
            putenv(&host[0]);
            setenv("TMPDIR", dir.c_str(), 1);
            std::string procSwitch = "-p" + std::to_string(i) + "," + std::to_string(processes);
            std::vector<const char*> argv = {
                "stdbuf", "-oL", ZRX_ZORVANE_EXE, "-f", ini.c_str(), "-l", ZRX_HEADLESS_UI_LIB, "-u", "Headless"};
            if (processes > 1)
                argv.push_back(procSwitch.c_str());
            argv.push_back(nullptr);
            execvp("stdbuf", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        procs[i].pid = pid;
        procs[i].fd = fds[0];
    }

    std::string output;
    for (int open = processes; open > 0;) {
        std::vector<pollfd> pfds;
        for (Process& p : procs)
            if (p.fd >= 0)
                pfds.push_back({p.fd, POLLIN, 0});
        poll(pfds.data(), pfds.size(), -1);
        Clock::time_point now = Clock::now();
        for (Process& p : procs) {
            if (p.fd < 0)
                continue;
            pollfd* pf = &*std::find_if(pfds.begin(), pfds.end(), [&](const pollfd& x) { return x.fd == p.fd; });
            if (!(pf->revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            ssize_t n = read(p.fd, buf, sizeof(buf));
            if (n > 0) {
                takeLines(p, processes > 1, buf, (size_t)n, now);
                output.append(buf, (size_t)n);
                continue;
            }
            close(p.fd);
            p.fd = -1;
            open--;
        }
    }
    bool ok = true;
    Clock::time_point start{}, end{};
    for (Process& p : procs) {
        int status = 0;
        waitpid(p.pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 && p.hasStarted && p.hasEnded;
        start = std::max(start, p.started);
        end = std::max(end, p.ended);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ok) {
        fprintf(stderr, "the %d-process run failed:\n%s\n", processes, output.c_str());
        exit(1);
    }
    return std::chrono::duration<double>(end - start).count();
}

std::map<int, double> fastest; // seconds per run by number of processes

void BM_ExampleRun(benchmark::State& state)
{
    int n = (int)state.range(0);
    for (auto _ : state) {
        double s = timeRun(n);
        state.SetIterationTime(s);
        if (!fastest.count(n) || s < fastest[n])
            fastest[n] = s;
    }
}

void registerBenchmarks(const BenchFlags& flags)
{
    flags.defaults(benchmark::RegisterBenchmark("BM_ExampleRun", BM_ExampleRun)
                       ->Arg(1)
                       ->Arg(2)
                       ->Arg(4)
                       ->UseManualTime()
                       ->Unit(benchmark::kMillisecond),
                   0, 0, 5);
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

#endif

} // namespace

int main(int argc, char** argv)
{
#if defined(ZRX_PARSIMRING_DIR) && defined(ZRX_HEADLESS_UI_LIB) && defined(ZRX_ZORVANE_EXE)
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    if (flags.listOnly) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    printf("Load average before: %s (%ld cores)\n", loadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::RunSpecifiedBenchmarks();
    printf("Load average after: %s\n", loadAverage().c_str());
    if (fastest.count(1) && fastest.count(2) && fastest.count(4))
        printf("\nSpeed-up of the example ring over its sequential run (%.0f ms): 2 processes %.2fx (goal > 1.5), "
               "4 processes %.2fx (goal > 2.5)\n",
               fastest[1] * 1000, fastest[1] / fastest[2], fastest[1] / fastest[4]);
    return 0;
#else
    (void)argc;
    (void)argv;
    fprintf(stderr, "This benchmark runs the example ring with the headless user interface: build with the "
                    "examples and the tests (ZRX_TESTS=ON).\n");
    return 1;
#endif
}
