// The point-to-point model at scale: N independent source-interface-sink chains with the
// example's parameters (N = 1, 100, 10,000), run through cSimulation::selectNextModule and
// doOneEvent as the user interface runs them. The modules print a few lines per event through
// ev; the benchmark compares the run with ev disabled (the GUI's express mode) against the same
// run with output enabled into a user interface that discards it, in interleaved rounds so that
// other load on the machine hits both alike, and prints the median rates (per processor second), their ratio and the
// heap each chain takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "benchflags.h"
#include "environment/arglist.h"
#include "environment/tzorvaapp.h"
#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cobject.h"
#include "kernel/cpar.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"

namespace {

// A user interface that takes all output and throws it away.
class DiscardingApp : public TZorvaApp {
public:
    DiscardingApp() : TZorvaApp(new ArgList(0, nullptr), nullptr) {}
    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char*) override {}
    void sputn(const char*, int) override {}
    void flush() override {}
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
};

// Makes a module the system module as module types do, through the tree operations they use.
class ModulePlacer : public cCompoundModule {
public:
    static void placeSystemModule(cModule* mod, const char* name)
    {
        mod->setName(name);
        simulation.setSystemModule(mod);
        (mod->*(&ModulePlacer::setId))(simulation.registerModule(mod));
    }
};

size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

cModule* create(const char* type, const char* name, cModule* parent, int index, int size)
{
    return findModuleType(type)->create(name, parent, size, index);
}

// N chains of the example network, built, initialized and run; deleted with the object.
class Chains {
public:
    size_t bytesPerChain = 0;

    explicit Chains(int n)
    {
        size_t before = heapInUse();
        cModule* net = new cCompoundModule();
        ModulePlacer::placeSystemModule(net, "net");
        std::vector<cModule*> mods;
        for (int i = 0; i < n; i++) {
            cModule* source = create("PPSource", "source", net, i, n);
            source->par("sleepTime").setDoubleValue(1);
            source->par("burstTime").setDoubleValue(0.5);
            source->par("sendIaTime").setDoubleValue(0.125);
            source->par("msgLength").setLongValue(1000);
            cModule* ppif = create("PointToPointIF", "ppif", net, i, n);
            ppif->par("frameCapacity").setLongValue(1);
            cModule* sink = create("PPSink", "sink", net, i, n);
            source->gate("out")->connectTo(ppif->gate("in"));
            cBasicChannel* link = new cBasicChannel("channel");
            link->setDatarate(2000);
            ppif->gate("lineOut")->connectTo(sink->gate("in"), link);
            mods.insert(mods.end(), {source, ppif, sink});
        }
        for (cModule* mod : mods)
            mod->buildInside();
        simulation.startRun();
        bytesPerChain = (heapInUse() - before) / n;
    }
    ~Chains() { simulation.deleteNetwork(); }
    Chains(const Chains&) = delete;
    Chains& operator=(const Chains&) = delete;

    void step() { simulation.doOneEvent(simulation.selectNextModule()); }
};

// Installs the discarding user interface for its lifetime; output starts enabled.
class OutputScope {
public:
    OutputScope() { ev.app = new DiscardingApp(); }
    ~OutputScope()
    {
        ev.disable_tracing = false;
        delete ev.app;
        ev.app = nullptr;
    }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;
};

void run(benchmark::State& state, bool disabled)
{
    OutputScope output;
    Chains chains((int)state.range(0));
    ev.disable_tracing = disabled;
    for (auto _ : state)
        chains.step();
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes/chain"] = (double)chains.bytesPerChain;
}

void outputDisabled(benchmark::State& state)
{
    run(state, true);
}
void outputDiscarded(benchmark::State& state)
{
    run(state, false);
}

const int64_t EVENTS = 1000000;

void registerBenchmarks(const BenchFlags& flags)
{
    using benchmark::RegisterBenchmark;
    flags.defaults(RegisterBenchmark("ppmodel/disabled", outputDisabled)->Arg(1)->Arg(100)->Arg(10000), 0, 0, EVENTS);
    flags.defaults(RegisterBenchmark("ppmodel/discarded", outputDiscarded)->Arg(1)->Arg(100)->Arg(10000), 0, 0, EVENTS);
}

// Processor time of this thread: time spent waiting for a core on a busy machine is not counted.
double threadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double secondsFor(Chains& chains, int steps)
{
    double start = threadSeconds();
    for (int i = 0; i < steps; i++)
        chains.step();
    return threadSeconds() - start;
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void report(int n)
{
    const int rounds = 21, steps = 50000;
    OutputScope output;
    Chains chains(n);
    // Past the start-up of every chain, into the steady burst cycle.
    secondsFor(chains, 30 * n + steps);
    std::vector<double> disabledRates, enabledRates, ratios;
    for (int r = 0; r < rounds; r++) {
        ev.disable_tracing = true;
        double tDisabled = secondsFor(chains, steps);
        ev.disable_tracing = false;
        double tEnabled = secondsFor(chains, steps);
        disabledRates.push_back(steps / tDisabled);
        enabledRates.push_back(steps / tEnabled);
        ratios.push_back(tEnabled / tDisabled);
    }
    printf("\n%d chain%s:\n", n, n == 1 ? "" : "s");
    printf("  output disabled:  %6.2f M events/s\n", median(disabledRates) / 1e6);
    printf("  output discarded: %6.2f M events/s\n", median(enabledRates) / 1e6);
    printf("  disabled run %.2f times as fast as the discarded one (target >= 3)\n", median(ratios));
    printf("  memory: %zu bytes per chain (three modules, a channel and their messages)\n", chains.bytesPerChain);
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    ExecuteOnStartup::executeAll();
    // The modules' parameters and gates are declared in the model's NED file.
    std::string nedFile = __FILE__;
    nedFile = nedFile.substr(0, nedFile.rfind('/') + 1) + "../model/ppmodel.ned";
    try {
        simulation.loadNedFile(nedFile.c_str());
    }
    catch (cException* e) {
        fprintf(stderr, "%s\n", e->message());
        delete e;
        return 1;
    }
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    benchmark::RunSpecifiedBenchmarks();
    if (flags.listOnly)
        return 0;
    printf("\nPoint-to-point chains, output disabled against output discarded, interleaved medians:\n");
    try {
        for (int n : {1, 100, 10000})
            report(n);
    }
    catch (cException* e) {
        printf("Error: %s.\n", e->message());
        delete e;
        return 1;
    }
    simulation.shutdown();
    return 0;
}
