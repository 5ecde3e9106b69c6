// The example ring run from outside, as a user runs it: the real executable with the headless
// user interface, started over several processes by the example's run.sh. Split runs must
// record what the sequential run records, up to the time before the end at which another
// partition may already have stopped (the time limit minus the link delay).
#if defined(ZRX_PARSIMRING_DIR) && defined(ZRX_HEADLESS_UI_LIB) && defined(ZRX_ZORVANE_EXE)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

    void SetUp() override
    {
        // Entries of this file come before the example's own.
        extraIni = dir / "test.ini";
        std::ofstream(extraIni) << "[General]\n"
                                   "sim-time-limit = "
                                << TIME_LIMIT
                                << "s\n"
                                   "[Parameters]\n"
                                   "parsimring.linkDelay = "
                                << LINK_DELAY << "\n";
    }

    RunResult run(const std::string& name, const std::string& options)
    {
        std::string rundir = dir / name;
        std::string command = "PARSIMRING_TIMEOUT=60 bash '" ZRX_PARSIMRING_DIR "/run.sh' " + options + " -d '" +
                              rundir + "' -e '" ZRX_ZORVANE_EXE "' -i '" + extraIni +
                              "' -- -l '" ZRX_HEADLESS_UI_LIB "' -u Headless 2>&1";
        // run.sh's own output, then every process's.
        RunResult result = runCommand(command);
        for (int p = 0; std::filesystem::exists(rundir + "/proc" + std::to_string(p) + ".out"); p++)
            result.output +=
                "--- process " + std::to_string(p) + ":\n" + readFile(rundir + "/proc" + std::to_string(p) + ".out");
        return result;
    }

    std::vector<Record> sequentialRecords(double upTo)
    {
        RunResult r = run("seq", "-s seq");
        EXPECT_EQ(r.status, 0) << r.output;
        return readRecords(dir / "seq", upTo);
    }
};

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

} // namespace

#endif
