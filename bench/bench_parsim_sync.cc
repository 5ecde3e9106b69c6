// Speed-up of a parallel run with the null-message protocol over the sequential run of the same
// network, measured in one run: a ring of nodes built in code whose every event does a fixed
// amount of model work, linked by channels with enough delay for a useful lookahead. The
// sequential run and the 2- and 4-process runs (forked processes over named pipes) all run to
// the same simulation time; the ratios of their wall-clock times are printed.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "benchflags.h"
#include "environment/arglist.h"
#include "environment/tzorvaapp.h"
#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/onstartup.h"
#include "parallel/cnamedpipecomm.h"
#include "parallel/cnullmessageprot.h"
#include "parallel/cparsimpartition.h"
#include "parallel/cplaceholdermod.h"

namespace {

const int NODES = 8;
const double DELAY = 5;  // link delay, and so the lookahead
const double LIMIT = 30; // simulation time of every run
const int WORK = 40000;  // rounds of model work per event

// A silent user interface with a chosen "-p" switch and no configuration (defaults apply).
class BenchApp : public TZorvaApp {
    std::string word0 = "zorvane", word1;
    char* argv[3];

public:
    explicit BenchApp(const std::string& procSwitch) : TZorvaApp(nullptr, nullptr), word1(procSwitch)
    {
        argv[0] = &word0[0];
        argv[1] = &word1[0];
        argv[2] = nullptr;
        args = new ArgList(procSwitch.empty() ? 1 : 2, argv);
    }
    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char*) override {}
    void sputn(const char*, int) override {}
    void flush() override {}
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
};

// Sends packets both ways round the ring from a timer and forwards them for a few hops; every
// event does the same amount of arithmetic, standing for a model's work.
class Node : public cSimpleModule {
    uint32_t rng;
    cMessage* timer = nullptr;
    double uniform(double lo, double hi)
    {
        rng = rng * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((rng >> 8) / double(1u << 24));
    }
    void work()
    {
        volatile double x = 1;
        for (int i = 0; i < WORK; i++)
            x = x * 1.0000001 + 0.5;
    }

public:
    explicit Node(int index) : rng(0x9e3779b9u ^ (uint32_t)(index * 7919 + 1)) {}

protected:
    void initialize() override
    {
        timer = new cMessage("timer");
        scheduleAt(uniform(0, 1), timer);
    }
    void handleMessage(cMessage* msg) override
    {
        work();
        if (msg == timer) {
            send(new cMessage("pk", 0), uniform(0, 1) < 0.5 ? "cwOut" : "ccwOut");
            scheduleAt(simTime() + uniform(0.05, 0.4), timer);
            return;
        }
        if (msg->kind() >= 4) {
            delete msg;
            return;
        }
        msg->setKind(msg->kind() + 1);
        send(msg, msg->arrivalGate()->name()[1] == 'w' ? "cwOut" : "ccwOut");
    }
};

// Places a module as module types do.
class Placer : public cCompoundModule {
public:
    static void place(cModule* mod, const char* name, cModule* parent)
    {
        mod->setName(name);
        if (parent)
            (parent->*(&Placer::insertSubmodule))(mod);
        else
            simulation.setSystemModule(mod);
        (mod->*(&Placer::setId))(simulation.registerModule(mod));
    }
};

void buildRing(int numPartitions, int procId)
{
    cModule* ring = new cCompoundModule();
    Placer::place(ring, "ring", nullptr);
    std::vector<cModule*> nodes;
    for (int i = 0; i < NODES; i++) {
        bool local = i * numPartitions / NODES == procId;
        cModule* mod = local ? static_cast<cModule*>(new Node(i)) : new cPlaceHolderModule();
        Placer::place(mod, ("node" + std::to_string(i)).c_str(), ring);
        for (const char* g : {"cwIn", "ccwIn"})
            mod->addGate(g, 'I');
        for (const char* g : {"cwOut", "ccwOut"})
            mod->addGate(g, 'O');
        nodes.push_back(mod);
    }
    auto link = [](cModule* from, const char* out, cModule* to, const char* in) {
        cBasicChannel* ch = new cBasicChannel("channel");
        ch->setDelay(DELAY);
        from->gate(out)->connectTo(to->gate(in), ch);
    };
    for (int i = 0; i < NODES; i++) {
        link(nodes[i], "cwOut", nodes[(i + 1) % NODES], "cwIn");
        link(nodes[i], "ccwOut", nodes[(i + NODES - 1) % NODES], "ccwIn");
    }
}

// Runs to the limit with the scheduler; the first to reach it tells the others.
void runEvents(cScheduler* scheduler, cParsimPartition* partition)
{
    try {
        for (;;) {
            cMessage* msg = scheduler->getNextEvent();
            if (!msg)
                throw new cRuntimeError("run interrupted");
            simulation.setSimTime(msg->arrivalTime());
            if (simulation.simTime() > LIMIT)
                throw new cTerminationException("time limit reached");
            simulation.doOneEvent(static_cast<cSimpleModule*>(simulation.module(msg->arrivalModuleId())));
        }
    }
    catch (cReceivedTerminationException* e) {
        delete e;
    }
    catch (cTerminationException* e) {
        if (partition)
            partition->broadcastTerminationException(e);
        delete e;
    }
}

// Writes the seconds since start for the parent to read.
void writeSeconds(const std::string& path, std::chrono::steady_clock::time_point start)
{
    if (FILE* f = fopen(path.c_str(), "w")) {
        fprintf(f, "%.9f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        fclose(f);
    }
}

// One process of the run; the transport stays open until all have finished. The time of the
// run itself is measured from after the remote gates are connected (until then a process waits
// for its peers to open their pipes) to the end of the last event.
int runProcess(const std::string& dir, int numPartitions, int procId)
{
    std::string timeFile = dir + "/time-" + std::to_string(procId);
    try {
        BenchApp* app =
            new BenchApp(numPartitions > 1 ? "-p" + std::to_string(procId) + "," + std::to_string(numPartitions) : "");
        ev.app = app;
        buildRing(numPartitions, procId);
        if (numPartitions == 1) {
            cSequentialScheduler scheduler;
            scheduler.setSimulation(&simulation);
            auto start = std::chrono::steady_clock::now();
            simulation.startRun();
            runEvents(&scheduler, nullptr);
            writeSeconds(timeFile, start);
            return 0;
        }
        cNamedPipeCommunications comm;
        cParsimPartition partition;
        cNullMessageProtocol synch;
        partition.setContext(&simulation, &comm, &synch);
        synch.setContext(&simulation, &partition, &comm);
        comm.init();
        partition.startRun();
        auto start = std::chrono::steady_clock::now();
        synch.startRun();
        simulation.startRun();
        runEvents(&synch, &partition);
        writeSeconds(timeFile, start);
        synch.endRun();
        fclose(fopen((dir + "/done-" + std::to_string(procId)).c_str(), "w"));
        for (int i = 0; i < numPartitions; i++)
            while (!std::filesystem::exists(dir + "/done-" + std::to_string(i)))
                usleep(1000);
        partition.shutdown();
        return 0;
    }
    catch (cException* e) {
        fprintf(stderr, "process %d: %s\n", procId, e->message());
        return 1;
    }
}

// Wall-clock seconds of one run in forked processes: that of its slowest process.
double timeRun(int numPartitions)
{
    char tmpl[] = "/tmp/zrxbenchsync-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::vector<pid_t> pids;
    for (int i = 0; i < numPartitions; i++) {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("TMPDIR", dir.c_str(), 1);
            _exit(runProcess(dir, numPartitions, i));
        }
        pids.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double seconds = 0;
    for (int i = 0; i < numPartitions; i++) {
        double s = 0;
        FILE* f = fopen((dir + "/time-" + std::to_string(i)).c_str(), "r");
        ok = ok && f && fscanf(f, "%lf", &s) == 1;
        if (f)
            fclose(f);
        seconds = std::max(seconds, s);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ok) {
        fprintf(stderr, "a process of the %d-process run failed\n", numPartitions);
        exit(1);
    }
    return seconds;
}

std::map<int, double> fastest; // seconds per run by number of processes

void BM_Run(benchmark::State& state)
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
    flags.defaults(benchmark::RegisterBenchmark("BM_Run", BM_Run)
                       ->Arg(1)
                       ->Arg(2)
                       ->Arg(4)
                       ->UseManualTime()
                       ->Unit(benchmark::kMillisecond),
                   0, 0, 3);
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    ExecuteOnStartup::executeAll();
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    benchmark::RunSpecifiedBenchmarks();
    if (fastest.count(1) && fastest.count(2) && fastest.count(4))
        printf("\nSpeed-up over the sequential run (%.0f ms): 2 processes %.2fx (goal > 1.5), "
               "4 processes %.2fx (goal > 2.5)\n",
               fastest[1] * 1000, fastest[1] / fastest[2], fastest[1] / fastest[4]);
    return 0;
}
