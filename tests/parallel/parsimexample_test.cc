// The example ring run from outside, as a user runs it: the real executable with the headless
// user interface, started over several processes by the example's run.sh. Split runs must
// record what the sequential run records, up to the time before the end at which another
// partition may already have stopped (the time limit minus the link delay).
#if defined(ZRX_PARSIMRING_DIR) && defined(ZRX_HEADLESS_UI_LIB) && defined(ZRX_ZORVANE_EXE)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "parallel/cispeventlogger.h"
#include "parsimtesthelpers.h"
#include "runcommand.h"

namespace {

const double TIME_LIMIT = 10;
const double LINK_DELAY = 1;
const int NUM_NODES = 8;

// One vector record: module, vector name, time and value, as written.
struct Record {
    std::string module, vector, time, value;
    bool operator<(const Record& o) const
    {
        return std::tie(module, vector, time, value) < std::tie(o.module, o.vector, o.time, o.value);
    }
    bool operator==(const Record& o) const
    {
        return module == o.module && vector == o.vector && time == o.time && value == o.value;
    }
};

// The records of one vector file with times up to upTo; the vector ids differ between runs
// (each process numbers only its own vectors), so records are keyed by module and name.
std::vector<Record> readVectorFile(const std::string& path, double upTo)
{
    std::map<std::string, std::pair<std::string, std::string>> vectors;
    std::vector<Record> records;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "vector") {
            std::string id, module, name;
            words >> id >> module >> name;
            vectors[id] = {module, name};
            continue;
        }
        std::string time, value;
        if (!(words >> time >> value))
            continue;
        auto it = vectors.find(first);
        EXPECT_NE(it, vectors.end()) << "record of an undeclared vector in " << path << ": " << line;
        if (it != vectors.end() && std::stod(time) <= upTo)
            records.push_back({it->second.first, it->second.second, time, value});
    }
    return records;
}

std::vector<std::string> vectorFiles(const std::string& dir)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("zorvane.vec", 0) == 0)
            files.push_back(entry.path().string());
    return files;
}

// Every record of the run in dir with times up to upTo, sorted.
std::vector<Record> readRecords(const std::string& dir, double upTo)
{
    std::vector<Record> all;
    for (const std::string& f : vectorFiles(dir)) {
        std::vector<Record> r = readVectorFile(f, upTo);
        all.insert(all.end(), r.begin(), r.end());
    }
    std::sort(all.begin(), all.end());
    return all;
}

// The partition of a node as run.sh splits the ring: blocks of neighbouring nodes.
int partitionOf(const std::string& module, int processes)
{
    size_t open = module.find('[');
    int node = std::stoi(module.substr(open + 1));
    return node * processes / NUM_NODES;
}

class ParsimExample : public ::testing::Test {
protected:
    TempDir dir;
    std::string extraIni;

    // An ini file with the time limit, whose entries come before the example's own.
    std::string limitIni(double limit)
    {
        std::string name = dir / ("limit-" + std::to_string((long)limit) + ".ini");
        std::ofstream(name) << "[General]\n"
                               "sim-time-limit = "
                            << limit
                            << "s\n"
                               "[Parameters]\n"
                               "parsimring.linkDelay = "
                            << LINK_DELAY << "\n";
        return name;
    }

    void SetUp() override { extraIni = limitIni(TIME_LIMIT); }

    // A run left to itself longer than run.sh's time limit (timeout) is a hang.
    RunResult run(const std::string& name, const std::string& options, const std::string& ini = "", int timeout = 60)
    {
        std::string rundir = dir / name;
        std::string command = "PARSIMRING_TIMEOUT=" + std::to_string(timeout) +
                              " bash '" ZRX_PARSIMRING_DIR "/run.sh' " + options + " -d '" + rundir +
                              "' -e '" ZRX_ZORVANE_EXE "' -i '" + (ini.empty() ? extraIni : ini) +
                              "' -- -l '" ZRX_HEADLESS_UI_LIB "' -u Headless 2>&1";
        // run.sh's own output, then every process's.
        RunResult result = runCommand(command);
        for (int p = 0; std::filesystem::exists(rundir + "/proc" + std::to_string(p) + ".out"); p++)
            result.output +=
                "--- process " + std::to_string(p) + ":\n" + readFile(rundir + "/proc" + std::to_string(p) + ".out");
        return result;
    }

    std::vector<Record> sequentialRecords(double upTo, const std::string& ini = "", const std::string& name = "seq")
    {
        RunResult r = run(name, "-s seq", ini);
        EXPECT_EQ(r.status, 0) << r.output;
        return readRecords(dir / name, upTo);
    }

    // A run in the background, for the test to disturb while it goes on.
    std::future<RunResult> start(const std::string& name, const std::string& options, const std::string& ini,
                                 int timeout)
    {
        return std::async(std::launch::async, [=] { return run(name, options, ini, timeout); });
    }
};

// The process ids of a run's processes in the order of their partitions, once each one has
// opened its vector file (whose name ends in the process id) and so is past its start; empty
// when they do not all get there within 20 seconds.
std::vector<pid_t> waitUntilRunning(const std::string& rundir, int processes)
{
    for (int tries = 0; tries < 2000; tries++, usleep(10000)) {
        if (!std::filesystem::exists(rundir))
            continue;
        std::vector<pid_t> pids(processes, 0);
        int found = 0;
        for (const std::string& f : vectorFiles(rundir)) {
            pid_t pid = (pid_t)std::atoi(f.substr(f.rfind('.') + 1).c_str());
            std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
            for (int p = 0; p < processes; p++) {
                std::string procSwitch = "-p" + std::to_string(p) + "," + std::to_string(processes);
                if (!pids[p] && cmdline.find(std::string(1, '\0') + procSwitch + '\0') != std::string::npos) {
                    pids[p] = pid;
                    found++;
                }
            }
        }
        if (found == processes)
            return pids;
    }
    return {};
}

// The vector file of the process: its name ends in the process id.
std::string vectorFileOf(const std::string& rundir, pid_t pid)
{
    std::string suffix = "." + std::to_string(pid);
    for (const std::string& f : vectorFiles(rundir))
        if (f.size() > suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0)
            return f;
    return rundir + "/(no vector file of process " + std::to_string(pid) + ")";
}

// The parent of a process (for a process of a run, run.sh).
pid_t parentOf(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The lines of a vector file that are not whole: every line declares a vector or holds a vector
// id, a time and a value, and the file ends with a line end.
std::vector<std::string> brokenLines(const std::string& path)
{
    std::string text = readFile(path);
    std::vector<std::string> broken;
    if (!text.empty() && text.back() != '\n')
        broken.push_back("(no line end at the end)");
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first, time, value, more;
        words >> first;
        if (first == "vector" || line.empty())
            continue;
        char* end = nullptr;
        if (!(words >> time >> value) || (words >> more) || (std::strtod(time.c_str(), &end), *end))
            broken.push_back(line);
    }
    return broken;
}

// The time of the last record of a vector file.
double lastRecordTime(const std::string& path)
{
    std::istringstream in(readFile(path));
    double last = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        double time;
        if (words >> first && first != "vector" && words >> time)
            last = time;
    }
    return last;
}

TEST_F(ParsimExample, SplitRunsRecordWhatTheSequentialRunRecords)
{
    double upTo = TIME_LIMIT - LINK_DELAY;
    std::vector<Record> expected = sequentialRecords(upTo);
    // Every node receives several packets per simulated second.
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_EQ(vectorFiles(dir / "seq").size(), 1u);

    struct Case {
        int processes;
        const char* transport;
    } cases[] = {{2, "pipes"}, {3, "pipes"}, {2, "files"}, {3, "files"}};
    for (const Case& c : cases) {
        std::string name = std::to_string(c.processes) + c.transport;
        SCOPED_TRACE(name);
        RunResult r = run(name, "-n " + std::to_string(c.processes) + " -c " + c.transport + " -s nullmsg");
        ASSERT_EQ(r.status, 0) << r.output;
        // Each process reached the time limit or was stopped by one that did; none failed.
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;

        std::vector<std::string> files = vectorFiles(dir / name);
        ASSERT_EQ(files.size(), (size_t)c.processes);
        // Each process records only the nodes of one partition, and every partition has one.
        std::set<int> partitionsSeen;
        for (const std::string& f : files) {
            std::set<int> partitions;
            for (const Record& rec : readVectorFile(f, TIME_LIMIT))
                partitions.insert(partitionOf(rec.module, c.processes));
            ASSERT_EQ(partitions.size(), 1u) << f;
            partitionsSeen.insert(*partitions.begin());
        }
        EXPECT_EQ(partitionsSeen.size(), (size_t)c.processes);

        std::vector<Record> actual = readRecords(dir / name, upTo);
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
    }
}

TEST_F(ParsimExample, LoggedRunReplaysUnderTheIdealProtocol)
{
    // The replay ends when the trace does: at the last external event, which comes no later
    // than a link delay before the end of the logged run.
    double upTo = TIME_LIMIT - 2 * LINK_DELAY;
    std::vector<Record> expected = sequentialRecords(upTo);
    ASSERT_GT(expected.size(), 1000u);

    RunResult logged = run("isp", "-n 2 -c pipes -s log");
    ASSERT_EQ(logged.status, 0) << logged.output;
    EXPECT_TRUE(readRecords(dir / "isp", upTo) == expected);
    for (int p = 0; p < 2; p++) {
        std::string trace = dir / ("isp/ispeventlog-" + std::to_string(p) + ".dat");
        ASSERT_TRUE(std::filesystem::exists(trace)) << trace;
        auto size = std::filesystem::file_size(trace);
        EXPECT_GT(size, 0u);
        EXPECT_EQ(size % 16, 0u) << trace;
    }

    // In the same directory, where the traces are. The logged run's results go first, but not a
    // FIFO of such a name: it is no result of an earlier run.
    ASSERT_EQ(mkfifo((dir / "isp/proc9.out").c_str(), 0600), 0);
    RunResult replay = run("isp", "-n 2 -c pipes -s ideal");
    ASSERT_EQ(replay.status, 0) << replay.output;
    struct stat st;
    EXPECT_TRUE(lstat((dir / "isp/proc9.out").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_NE(replay.output.find("<!> cIdealSimulationProtocol: end of event trace file."), std::string::npos)
        << replay.output;
    EXPECT_EQ(replay.output.find("does not match"), std::string::npos) << replay.output;
    std::vector<Record> replayed = readRecords(dir / "isp", upTo);
    EXPECT_EQ(replayed.size(), expected.size());
    EXPECT_TRUE(replayed == expected);
}

// The lines of the text that begin with the prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST_F(ParsimExample, RunDirectoryByDefaultBesideTheScriptAndOneLinePerProcess)
{
    // Started from a folder of its own, which must stay empty.
    std::string cwd = dir / "cwd";
    std::filesystem::create_directory(cwd);
    const std::string rundir = std::filesystem::canonical(ZRX_PARSIMRING_DIR).string() + "/run-2";
    const std::string start =
        "cd '" + cwd + "' && PARSIMRING_TIMEOUT=60 bash '" ZRX_PARSIMRING_DIR "/run.sh' -e '" ZRX_ZORVANE_EXE "' -i '" +
        extraIni + "' -- -u Headless ";
    RunResult r = runCommand(start + "-l '" ZRX_HEADLESS_UI_LIB "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::is_empty(cwd));
    std::vector<std::string> lines = linesStartingWith(r.output, "process ");
    ASSERT_EQ(lines.size(), 2u) << r.output;
    for (int p = 0; p < 2; p++) {
        const std::string head = "process " + std::to_string(p) + ": exit status 0, results in " + rundir + ": ";
        ASSERT_EQ(lines[p].substr(0, head.size()), head) << r.output;
        std::istringstream files(lines[p].substr(head.size()));
        std::set<std::string> names;
        for (std::string name; files >> name;) {
            EXPECT_TRUE(std::filesystem::exists(rundir + "/" + name)) << name;
            names.insert(name);
        }
        EXPECT_EQ(names.count("proc" + std::to_string(p) + ".out"), 1u) << lines[p];
        ASSERT_EQ(names.size(), 2u) << lines[p];
        EXPECT_EQ(names.rbegin()->rfind("zorvane.vec.", 0), 0u) << lines[p];
    }
    EXPECT_EQ(vectorFiles(rundir).size(), 2u);

    // Processes that fail are reported with their status; only their output is there.
    r = runCommand(start + "-l '" + (dir / "nosuchlib") + "' 2>&1");
    EXPECT_EQ(r.status, 1) << r.output;
    lines = linesStartingWith(r.output, "process ");
    ASSERT_EQ(lines.size(), 2u) << r.output;
    for (int p = 0; p < 2; p++)
        EXPECT_EQ(lines[p], "process " + std::to_string(p) + ": exit status 1, results in " + rundir + ": proc" +
                                std::to_string(p) + ".out");
}

// A process killed outright (as the out-of-memory killer or a crash ends one) is noticed by every
// other process within seconds: each ends its run with an error that names the killed one, its
// vector file ends with whole lines, and the summary gives every status.
TEST_F(ParsimExample, ProcessKilledMidRunIsReportedByTheOthers)
{
    std::string longIni = limitIni(1000000);
    struct Case {
        int processes;
        const char* transport;
    } cases[] = {{2, "pipes"}, {3, "pipes"}, {2, "files"}, {3, "files"}};
    for (const Case& c : cases) {
        for (int killed = 0; killed < c.processes; killed++) {
            std::string name = "kill" + std::to_string(c.processes) + c.transport + std::to_string(killed);
            SCOPED_TRACE(name);
            std::future<RunResult> future =
                start(name, "-n " + std::to_string(c.processes) + " -c " + c.transport, longIni, 30);
            std::vector<pid_t> pids = waitUntilRunning(dir / name, c.processes);
            ASSERT_EQ(pids.size(), (size_t)c.processes) << future.get().output;
            ASSERT_EQ(kill(pids[killed], SIGKILL), 0);
            auto killedAt = std::chrono::steady_clock::now();
            RunResult r = future.get();
            EXPECT_LT(secondsSince(killedAt), 10) << r.output;
            EXPECT_EQ(r.status, 1) << r.output;

            std::vector<std::string> lines = linesStartingWith(r.output, "process ");
            ASSERT_EQ(lines.size(), (size_t)c.processes) << r.output;
            std::string why = "process " + std::to_string(killed) + " ended without shutting down (killed?)";
            for (int p = 0; p < c.processes; p++) {
                std::string head = "process " + std::to_string(p) + ": exit status " + (p == killed ? "137" : "1");
                EXPECT_EQ(lines[p].substr(0, head.size() + 1), head + ",") << r.output;
                if (p == killed)
                    continue;
                std::string out = readFile(dir / (name + "/proc" + std::to_string(p) + ".out"));
                EXPECT_NE(out.find(why), std::string::npos) << out;
                std::string vec = vectorFileOf(dir / name, pids[p]);
                EXPECT_GT(lastRecordTime(vec), 0) << vec;
                EXPECT_EQ(brokenLines(vec), std::vector<std::string>{}) << vec;
            }
        }
    }
}

// A process that is only stopped for a while (a stopped terminal) is waited for, longer than a
// killed one takes to be noticed, and the run ends as an undisturbed one.
TEST_F(ParsimExample, StoppedProcessIsWaitedFor)
{
    // Long enough in each transport that the stop comes in the middle of the run.
    struct Case {
        const char* transport;
        double limit;
    } cases[] = {{"pipes", 300}, {"files", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transport);
        std::string ini = limitIni(c.limit);
        std::vector<Record> expected = sequentialRecords(c.limit - LINK_DELAY, ini, std::string("seq") + c.transport);
        ASSERT_GT(expected.size(), 1000u);

        std::string name = std::string("stop") + c.transport;
        std::future<RunResult> future = start(name, std::string("-n 2 -c ") + c.transport, ini, 60);
        std::vector<pid_t> pids = waitUntilRunning(dir / name, 2);
        ASSERT_EQ(pids.size(), 2u) << future.get().output;
        ASSERT_EQ(kill(pids[1], SIGSTOP), 0);
        // The others wait for it all this time.
        bool ended = future.wait_for(std::chrono::milliseconds(1500)) == std::future_status::ready;
        ASSERT_EQ(kill(pids[1], SIGCONT), 0);
        EXPECT_FALSE(ended);
        RunResult r = future.get();
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
        std::vector<Record> actual = readRecords(dir / name, c.limit - LINK_DELAY);
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
    }
}

// A replay checks the traces it reads: traces of another split or edited ones end the run at once
// with an error that names the file, the record and what is wrong with it.
TEST_F(ParsimExample, ReplayRefusesTracesOfAnotherSplitOrEdited)
{
    for (int n : {2, 3}) {
        RunResult r = run("log" + std::to_string(n), "-n " + std::to_string(n) + " -s log");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    auto copyTraces = [&](const std::string& from, const std::string& to) {
        std::filesystem::create_directories(dir / to);
        for (const auto& e : std::filesystem::directory_iterator(dir / from))
            if (e.path().filename().string().rfind("ispeventlog-", 0) == 0)
                std::filesystem::copy_file(e.path(), dir / (to + "/" + e.path().filename().string()));
    };
    // Changes record `index` (from 0) of the trace with `change`.
    auto edit = [&](const std::string& trace, int index, const std::function<void(cISPTraceRecord&)>& change) {
        std::string bytes = readFile(trace);
        ASSERT_GE(bytes.size(), (size_t)(index + 1) * 16) << trace;
        cISPTraceRecord rec;
        rec.decode((const unsigned char*)bytes.data() + index * 16);
        change(rec);
        rec.encode((unsigned char*)&bytes[index * 16]);
        std::ofstream(trace, std::ios::binary) << bytes;
    };
    struct Case {
        const char* name;
        const char* from; // the logged run whose traces are replayed
        std::function<void(const std::string&)> spoil;
        const char* error;
    } cases[] = {
        {"split", "log3", [](const std::string&) {},
         "event trace file `ispeventlog-2.dat' is there beside `ispeventlog-0.dat': the traces are of a run of more "
         "than 2 processes"},
        {"procid", "log2",
         [&](const std::string& d) { edit(d + "/ispeventlog-0.dat", 0, [](auto& r) { r.srcProcId = 7; }); },
         "event trace file `ispeventlog-0.dat', record 1 (at byte 0): process 7, but the run has processes 0 to 1 (a "
         "trace of another split?)"},
        {"nan", "log2", [&](const std::string& d) { edit(d + "/ispeventlog-1.dat", 1, [](auto& r) { r.t = NAN; }); },
         "event trace file `ispeventlog-1.dat', record 2 (at byte 16): time is not a finite number"},
        {"negative", "log2",
         [&](const std::string& d) { edit(d + "/ispeventlog-0.dat", 0, [](auto& r) { r.t = -1; }); },
         "event trace file `ispeventlog-0.dat', record 1 (at byte 0): negative time -1"},
        // The first external events come a link delay after the start.
        {"back", "log2", [&](const std::string& d) { edit(d + "/ispeventlog-1.dat", 2, [](auto& r) { r.t = 0.5; }); },
         "event trace file `ispeventlog-1.dat', record 3 (at byte 32): time 0.5 goes back from "},
        {"empty", "log2", [](const std::string& d) { std::ofstream(d + "/ispeventlog-1.dat", std::ios::trunc); },
         "event trace file `ispeventlog-1.dat' is empty"},
        {"cut", "log2",
         [](const std::string& d) {
             std::string trace = d + "/ispeventlog-0.dat";
             std::filesystem::resize_file(trace, std::filesystem::file_size(trace) - 5);
         },
         "event trace file `ispeventlog-0.dat' ends in a partial record (11 bytes after record "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copyTraces(c.from, c.name);
        c.spoil(dir / c.name);
        auto started = std::chrono::steady_clock::now();
        RunResult r = run(c.name, "-n 2 -c files -s ideal", "", 20);
        EXPECT_LT(secondsSince(started), 10) << r.output;
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(std::string("<!> Error: cIdealSimulationProtocol error: ") + c.error),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("still running"), std::string::npos) << r.output;
    }
}

// A run directory serves one run at a time: a second run is refused at once and touches nothing,
// and the first goes on and reports its own results.
TEST_F(ParsimExample, SecondRunInABusyRunDirectoryIsRefused)
{
    // Each lasts about a second.
    struct Case {
        const char* transport;
        double limit;
    } cases[] = {{"pipes", 600}, {"files", 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transport);
        std::string name = std::string("busy") + c.transport;
        std::string rundir = dir / name;
        std::future<RunResult> first = start(name, std::string("-n 2 -c ") + c.transport, limitIni(c.limit), 60);
        std::vector<pid_t> pids = waitUntilRunning(rundir, 2);
        ASSERT_EQ(pids.size(), 2u) << first.get().output;
        pid_t runner = parentOf(pids[0]);
        std::string iniBefore = readFile(rundir + "/run.ini");
        // (The message files in comm/ come and go with the run itself.)
        std::set<std::string> namesBefore;
        for (const auto& e : std::filesystem::directory_iterator(rundir))
            namesBefore.insert(e.path().string());

        auto started = std::chrono::steady_clock::now();
        RunResult second = run(name, std::string("-n 2 -c ") + c.transport, "", 30);
        EXPECT_LT(secondsSince(started), 5);
        EXPECT_EQ(second.status, 1) << second.output;
        EXPECT_NE(second.output.find("run.sh: run directory " + rundir + " is in use by the run of process " +
                                     std::to_string(runner) + "\n"),
                  std::string::npos)
            << second.output;
        EXPECT_EQ(readFile(rundir + "/run.ini"), iniBefore);
        for (const std::string& f : namesBefore)
            EXPECT_TRUE(std::filesystem::exists(f)) << f;

        RunResult r = first.get();
        ASSERT_EQ(r.status, 0) << r.output;
        std::vector<std::string> lines = linesStartingWith(r.output, "process ");
        ASSERT_EQ(lines.size(), 2u) << r.output;
        for (int p = 0; p < 2; p++) {
            std::string vec = vectorFileOf(rundir, pids[p]);
            EXPECT_EQ(lines[p], "process " + std::to_string(p) + ": exit status 0, results in " + rundir + ": proc" +
                                    std::to_string(p) + ".out " + std::filesystem::path(vec).filename().string());
            EXPECT_GT(lastRecordTime(vec), c.limit - 2 * LINK_DELAY) << vec;
            EXPECT_EQ(brokenLines(vec), std::vector<std::string>{}) << vec;
        }
        EXPECT_EQ(vectorFiles(rundir).size(), 2u);
    }
}

// A run killed whole leaves its lock file behind, which locks nothing: the next run in that
// directory runs normally.
TEST_F(ParsimExample, RunDirectoryOfAKilledRunIsFree)
{
    std::vector<Record> expected = sequentialRecords(TIME_LIMIT - LINK_DELAY);
    ASSERT_GT(expected.size(), 1000u);
    std::string longIni = limitIni(1000000);
    for (const char* transport : {"pipes", "files"}) {
        SCOPED_TRACE(transport);
        std::string name = std::string("killed") + transport;
        std::future<RunResult> killedRun = start(name, std::string("-n 2 -c ") + transport, longIni, 30);
        std::vector<pid_t> pids = waitUntilRunning(dir / name, 2);
        ASSERT_EQ(pids.size(), 2u) << killedRun.get().output;
        pid_t runner = parentOf(pids[0]);
        ASSERT_EQ(kill(runner, SIGKILL), 0);
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        killedRun.get();
        ASSERT_TRUE(std::filesystem::exists(dir / (name + "/run.lock")));

        for (const std::string& f : vectorFiles(dir / name))
            std::filesystem::remove(f);
        RunResult r = run(name, std::string("-n 2 -c ") + transport);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
        std::vector<Record> actual = readRecords(dir / name, TIME_LIMIT - LINK_DELAY);
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
    }
}

// A process's output file that cannot be opened is named with the reason before any process
// starts.
TEST_F(ParsimExample, OutputFileThatCannotBeOpenedIsNamedWithItsReason)
{
    std::string rundir = dir / "blocked";
    std::filesystem::create_directories(rundir + "/proc1.out");
    RunResult r = run("blocked", "-n 2", "", 20);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("run.sh: cannot open " + rundir + "/proc1.out: is a folder\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(vectorFiles(rundir).size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(rundir + "/proc0.out"));
}

} // namespace

#endif
