// Whole parallel runs: the ring split over forked processes, over named pipes and over message
// files, compared with the same ring run sequentially; a logged run replayed under the ideal
// protocol.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "parallel/cparsimcomm.h"
#include "parallel/cparsimpartition.h"
#include "parallel/cparsimsynchr.h"
#include "parsimring.h"
#include "parsimtesthelpers.h"

namespace {

const double LIMIT = 12;
const double DELAY = 1;

struct RunSetup {
    std::string dir;
    std::string transport; // empty: sequential
    std::string synchronizer;
    int numPartitions = 1;
};

bool waitForFiles(const std::string& dir, const std::string& stem, int n)
{
    for (int tries = 0; tries < 6000; tries++) {
        int found = 0;
        for (int i = 0; i < n; i++)
            found += std::filesystem::exists(dir + "/" + stem + std::to_string(i));
        if (found == n)
            return true;
        usleep(10000);
    }
    return false;
}

// The module of the next event as the scheduler chooses it, the clock moved to its time. (The
// test process has its scheduler installed for good, so the run asks its own one.)
cSimpleModule* selectNextModule(cScheduler* scheduler)
{
    cMessage* msg = scheduler->getNextEvent();
    if (!msg)
        return nullptr;
    cSimpleModule* mod = dynamic_cast<cSimpleModule*>(simulation.module(msg->arrivalModuleId()));
    if (!mod)
        throw new cRuntimeError("event `%s' for module id=%d, which is not a simple module", msg->name(),
                                msg->arrivalModuleId());
    simulation.setSimTime(msg->arrivalTime());
    return mod;
}

// Runs events up to the limit; returns what stopped the run (the limit's or a received
// termination's text) or throws what went wrong.
std::string runUntilLimit(cScheduler* scheduler, cParsimPartition* partition)
{
    try {
        for (;;) {
            cSimpleModule* mod = selectNextModule(scheduler);
            if (!mod)
                return "interrupted";
            if (simulation.simTime() > LIMIT)
                throw new cTerminationException("time limit reached");
            simulation.doOneEvent(mod);
        }
    }
    catch (cReceivedTerminationException* e) {
        std::string text = e->message();
        delete e;
        return text;
    }
    catch (cTerminationException* e) {
        if (partition)
            partition->broadcastTerminationException(e);
        std::string text = e->message();
        delete e;
        return text;
    }
    catch (cException* e) {
        // What another partition reported is not sent on again.
        if (partition && !dynamic_cast<cReceivedException*>(e))
            partition->broadcastException(e);
        throw;
    }
}

// One process of a run (or the sequential run): writes its records and its output into the
// directory. The transport stays open until every process has finished its run, so that no
// process writes to one that has gone.
int runProcess(const RunSetup& s, int procId)
{
    if (chdir(s.dir.c_str()) != 0)
        return 10;
    setenv("TMPDIR", s.dir.c_str(), 1);
    TestConfig* config = new TestConfig();
    config->set("General", "parsim-filecommunications-prefix", (s.dir + "/comm/").c_str());
    config->set("General", "parsim-filecommunications-read-prefix", (s.dir + "/comm/read/").c_str());
    config->set("General", "parsim-namedpipecommunications-prefix", "ring");
    config->set("General", "parsim-debug", "false");
    bool sequential = s.transport.empty();
    ParsimAppGuard app(sequential ? "" : "-p" + std::to_string(procId) + "," + std::to_string(s.numPartitions), config,
                       60);
    NetworkGuard network;
    RingLayout layout;
    layout.delay = DELAY;
    layout.numPartitions = s.numPartitions;
    layout.procId = procId;
    ringLog().clear();
    buildRing(layout);

    std::unique_ptr<cParsimCommunications> comm;
    std::unique_ptr<cParsimPartition> partition;
    std::unique_ptr<cParsimSynchronizer> synch;
    std::string stop;
    if (sequential) {
        cSequentialScheduler scheduler;
        scheduler.setSimulation(&simulation);
        simulation.startRun();
        stop = runUntilLimit(&scheduler, nullptr);
    }
    else {
        comm.reset(createOneChecked<cParsimCommunications>(s.transport.c_str()));
        partition.reset(createOneChecked<cParsimPartition>("cParsimPartition"));
        synch.reset(createOneChecked<cParsimSynchronizer>(s.synchronizer.c_str()));
        partition->setContext(&simulation, comm.get(), synch.get());
        synch->setContext(&simulation, partition.get(), comm.get());
        comm->init();
        partition->startRun();
        synch->startRun();
        simulation.startRun();
        stop = runUntilLimit(synch.get(), partition.get());
        synch->endRun();
        partition->endRun();
    }
    std::string tag = std::to_string(procId);
    std::ofstream(s.dir + "/records-" + tag) << [&] {
        std::string all;
        for (const std::string& line : ringLog())
            all += line + "\n";
        return all;
    }();
    std::ofstream(s.dir + "/output-" + tag) << app.app->output << "stop: " << stop << "\n";
    std::ofstream(s.dir + "/done-" + tag) << "";
    if (!sequential) {
        if (!waitForFiles(s.dir, "done-", s.numPartitions))
            return 11;
        partition->shutdown();
    }
    return stop == "interrupted" ? 12 : 0;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The records of all processes with an arrival time before the bound, sorted.
std::vector<std::string> recordsBefore(const std::string& dir, int numProcesses, double bound)
{
    std::vector<std::string> all;
    for (int i = 0; i < numProcesses; i++)
        for (const std::string& line : readLines(dir + "/records-" + std::to_string(i))) {
            size_t sp = line.find(' ');
            if (std::stod(line.substr(sp + 1)) < bound)
                all.push_back(line);
        }
    std::sort(all.begin(), all.end());
    return all;
}

// Runs every process of the setup, one of them in this process's child each.
void runAll(const RunSetup& s)
{
    mkdir((s.dir + "/comm").c_str(), 0700);
    mkdir((s.dir + "/comm/read").c_str(), 0700);
    for (int i = 0; i < s.numPartitions; i++)
        std::filesystem::remove(s.dir + "/done-" + std::to_string(i));
    std::vector<pid_t> pids;
    for (int i = 0; i < s.numPartitions; i++)
        pids.push_back(forkPeer([&, i] { return runProcess(s, i); }, 90));
    for (int i = 0; i < s.numPartitions; i++)
        EXPECT_EQ(waitPeer(pids[i], 90), 0) << "process " << i << " of " << s.transport << "/" << s.synchronizer;
}

const std::vector<std::string>& sequentialRecords()
{
    static std::vector<std::string> records = [] {
        TempDir dir;
        runAll({dir.path, "", "", 1});
        return recordsBefore(dir.path, 1, LIMIT);
    }();
    return records;
}

std::vector<std::string> upTo(const std::vector<std::string>& sorted, double bound)
{
    std::vector<std::string> out;
    for (const std::string& line : sorted)
        if (std::stod(line.substr(line.find(' ') + 1)) < bound)
            out.push_back(line);
    return out;
}

struct SplitCase {
    const char* transport;
    int partitions;
};

class ParallelRingTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ParallelRingTest, NullMessageRunMatchesSequentialRun)
{
    SplitCase c = GetParam();
    TempDir dir;
    runAll({dir.path, c.transport, "cNullMessageProtocol", c.partitions});

    std::vector<std::string> expected = upTo(sequentialRecords(), LIMIT - DELAY);
    ASSERT_GT(expected.size(), 200u);
    EXPECT_EQ(recordsBefore(dir.path, c.partitions, LIMIT - DELAY), expected);
    for (int i = 0; i < c.partitions; i++) {
        std::string out;
        for (const std::string& line : readLines(dir / ("output-" + std::to_string(i))))
            out += line + "\n";
        // One broadcast of remote gates from every other partition.
        size_t n = 0;
        for (size_t p = out.find("  processing msg from procId="); p != std::string::npos;
             p = out.find("  processing msg from procId=", p + 1))
            n++;
        EXPECT_EQ(n, (size_t)c.partitions - 1) << out;
        EXPECT_NE(out.find("points to (procId="), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, ParallelRingTest,
                         ::testing::Values(SplitCase{"cNamedPipeCommunications", 2},
                                           SplitCase{"cNamedPipeCommunications", 3},
                                           SplitCase{"cFileCommunications", 2}, SplitCase{"cFileCommunications", 3}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.transport[1] == 'N' ? "Pipes" : "Files") +
                                    std::to_string(info.param.partitions);
                         });

TEST(IdealSimulationRun, LoggedRunReplays)
{
    TempDir dir;
    runAll({dir.path, "cNamedPipeCommunications", "cISPEventLogger", 3});
    const double bound = LIMIT - 3 * DELAY;
    std::vector<std::string> expected = upTo(sequentialRecords(), bound);
    ASSERT_GT(expected.size(), 200u);
    EXPECT_EQ(recordsBefore(dir.path, 3, bound), expected);
    for (int i = 0; i < 3; i++) {
        auto size = std::filesystem::file_size(dir / ("ispeventlog-" + std::to_string(i) + ".dat"));
        EXPECT_GT(size, 0u);
        EXPECT_EQ(size % 16, 0u);
    }

    runAll({dir.path, "cNamedPipeCommunications", "cIdealSimulationProtocol", 3});
    EXPECT_EQ(recordsBefore(dir.path, 3, bound), expected);
    // The replay ends where a trace ends, and the others follow.
    std::string stops;
    for (int i = 0; i < 3; i++) {
        std::vector<std::string> out = readLines(dir / ("output-" + std::to_string(i)));
        stops += out.empty() ? "" : out.back() + "\n";
    }
    EXPECT_NE(stops.find("stop: cIdealSimulationProtocol: end of event trace file"), std::string::npos) << stops;
}

} // namespace
