// Building networks from NED: a compound module holding a ring of n submodules connected with
// "++" gates, and a w x h mesh connected the same way, set up through the loader and the network
// builder. Prints the build time and heap bytes per module, and the ratio of the time per module
// of the large network to that of the small one (target below 2: building grows linearly), also
// against a 10,000-module ring, which no longer fits in the caches either. The
// bare baseline, measured in the same run, allocates and links one small record per module.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchflags.h"
#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cobject.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"

namespace {

class BnNode : public cSimpleModule {
public:
    BnNode() : cSimpleModule(0) {}

protected:
    void handleMessage(cMessage* msg) override { delete msg; }
};

Define_Module(BnNode);

const char* const nedText = R"(
simple BnNode gates: in: in[]; out: out[]; endsimple
module BnRing
    parameters: n;
    submodules: node: BnNode[n];
    connections:
        for i=0..n-1 do node[i].out++ --> node[(i+1) % n].in++; endfor;
endmodule
module BnMesh
    parameters: w, h;
    submodules: node: BnNode[w*h];
    connections nocheck:
        for i=0..h-1, j=0..w-2 do node[i*w+j].out++ --> node[i*w+j+1].in++; endfor;
        for i=0..h-2, j=0..w-1 do node[i*w+j].out++ --> node[(i+1)*w+j].in++; endfor;
endmodule
network ring1k : BnRing parameters: n = 1000; endnetwork
network ring100k : BnRing parameters: n = 100000; endnetwork
network ring10k : BnRing parameters: n = 10000; endnetwork
network mesh30 : BnMesh parameters: w = 30, h = 30; endnetwork
network mesh300 : BnMesh parameters: w = 300, h = 300; endnetwork
)";

struct NetworkCase {
    const char* network;
    int modules;
};
const NetworkCase cases[] = {
    {"ring1k", 1000}, {"ring100k", 100000}, {"mesh30", 900}, {"mesh300", 90000}, {"ring10k", 10000}};

std::map<std::string, double> bytesPerModule;

void buildNetwork(benchmark::State& state)
{
    const NetworkCase& c = cases[state.range(0)];
    cNetworkType* type = findNetwork(c.network);
    for (auto _ : state) {
        simulation.setupNetwork(type, 1);
        state.PauseTiming();
        if (simulation.lastModuleId() != c.modules + 1)
            state.SkipWithError("wrong number of modules");
        simulation.deleteNetwork();
        state.ResumeTiming();
    }
    size_t before = mallinfo2().uordblks;
    simulation.setupNetwork(type, 1);
    size_t after = mallinfo2().uordblks;
    simulation.deleteNetwork();
    bytesPerModule[c.network] = double(after - before) / c.modules;
    state.counters["modules/s"] =
        benchmark::Counter(double(c.modules) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(c.network);
}

// The bare baseline: one record per module, linked into a ring.
struct BareNode {
    BareNode* next;
    int index;
    char name[16];
};

void bareRing(benchmark::State& state)
{
    const int n = 100000;
    for (auto _ : state) {
        std::vector<std::unique_ptr<BareNode>> nodes(n);
        for (int i = 0; i < n; i++) {
            nodes[i].reset(new BareNode());
            nodes[i]->index = i;
            snprintf(nodes[i]->name, sizeof(nodes[i]->name), "node[%d]", i);
        }
        for (int i = 0; i < n; i++)
            nodes[i]->next = nodes[(i + 1) % n].get();
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["modules/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The first build of a large network also pays for the process getting its memory from the
// system; several builds are timed so that both sizes are measured the same way, on reused memory.
void registerBenchmarks(const BenchFlags& flags)
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("netbuilder/build", buildNetwork)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
    flags.defaults(RegisterBenchmark("netbuilder/build", buildNetwork)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond),
                   0, 0, 4);
    RegisterBenchmark("netbuilder/baseline-bare-ring", bareRing)->Unit(benchmark::kMillisecond);
}

// Keeps the console output and remembers the time per module of each run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerModule;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            std::string key = run.report_label.empty() ? "bare" : run.report_label;
            int modules = 100000;
            for (const NetworkCase& c : cases)
                if (key == c.network)
                    modules = c.modules;
            secondsPerModule[key] = run.GetAdjustedRealTime() / 1e3 / modules; // reported in ms
        }
    }

    void printSummary() const
    {
        printf("\nBuilding networks from NED:\n");
        for (const NetworkCase& c : cases) {
            auto t = secondsPerModule.find(c.network);
            auto b = bytesPerModule.find(c.network);
            if (t == secondsPerModule.end() || b == bytesPerModule.end())
                continue;
            printf("  %-9s %7d modules: %.2f us/module, %.0f bytes/module\n", c.network, c.modules, t->second * 1e6,
                   b->second);
        }
        auto ratio = [&](const char* big, const char* small) {
            auto x = secondsPerModule.find(big), y = secondsPerModule.find(small);
            return x == secondsPerModule.end() || y == secondsPerModule.end() ? -1.0 : x->second / y->second;
        };
        double ring = ratio("ring100k", "ring1k"), mesh = ratio("mesh300", "mesh30");
        // The 1,000-module network fits in the processor's caches and the allocator's caches; from
        // 10,000 modules on neither does, so this ratio shows the growth without that step.
        printf("  time per module, 100,000 vs 10,000 ring modules: %.2f\n", ratio("ring100k", "ring10k"));
        printf("  time per module, 100,000 vs 1,000 ring modules: %.2f (target below 2): %s\n", ring,
               ring >= 0 && ring < 2 ? "met" : "NOT met");
        printf("  time per module, 300x300 vs 30x30 mesh: %.2f (target below 2): %s\n", mesh,
               mesh >= 0 && mesh < 2 ? "met" : "NOT met");
        auto bare = secondsPerModule.find("bare");
        auto big = secondsPerModule.find("ring100k");
        if (bare != secondsPerModule.end() && big != secondsPerModule.end())
            printf("  ring time per module relative to the bare baseline: %.0fx\n", big->second / bare->second);
    }
};

bool loadNetworks()
{
    char path[] = "/tmp/zrx_bench_netbuilder_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    close(fd);
    {
        std::ofstream out(path);
        out << nedText;
    }
    bool ok = true;
    try {
        simulation.loadNedFile(path);
    }
    catch (cException* e) {
        fprintf(stderr, "%s\n", e->message());
        delete e;
        ok = false;
    }
    unlink(path);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    ExecuteOnStartup::executeAll();
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    if (!loadNetworks())
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!flags.listOnly)
        reporter.printSummary();
    simulation.shutdown();
    return 0;
}
