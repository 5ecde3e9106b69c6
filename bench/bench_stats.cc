// Values per second of cStdDev::collect and cOutVector::record (through ev and the user
// interface into a vector manager that discards), each against a bare loop doing the same
// arithmetic in the same run: the running sums and extremes for collect; the time check, the
// counters and a call through a function pointer for record. Prints the ratio of the rates
// (bare time / our time) at the end; the target is at least 0.5 for both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "benchflags.h"
#include "benchmoments.h"
#include "benchsteps.h"
#include "environment/arglist.h"
#include "environment/coutputvectormanager.h"
#include "environment/tzorvaapp.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cobject.h"
#include "kernel/csimul.h"
#include "stats/coutvector.h"
#include "stats/cstddev.h"

namespace {

class DiscardingManager : public cOutputVectorManager {
    int vector = 0;

public:
    void startRun() override {}
    void endRun() override {}
    void* registerVector(const char*, const char*, int) override { return &vector; }
    void deregisterVector(void*) override {}
    bool record(void*, simtime_t, double, double) override { return true; }
    bool record(void*, simtime_t, double) override { return true; }
    const char* fileName() const override { return ""; }
    void flush() override {}
};

class BenchApp : public TZorvaApp {
public:
    BenchApp() : TZorvaApp(new ArgList(0, nullptr), nullptr) { outVectorManager = new DiscardingManager; }
    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char*) override {}
    void sputn(const char* text, int length) override { fwrite(text, 1, length, stdout); }
    void flush() override {}
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
};

void collectZorvane(benchmark::State& state)
{
    Steps steps;
    cStdDev stat("stat");
    for (auto _ : state)
        stat.collect(steps.next());
    benchmark::DoNotOptimize(stat.sqrSum());
    state.SetItemsProcessed(state.iterations());
}

void recordZorvane(benchmark::State& state)
{
    Steps steps;
    cOutVector vector("vector");
    double t = 0;
    for (auto _ : state) {
        t += steps.next();
        vector.recordWithTimestamp(t, t);
    }
    benchmark::DoNotOptimize(vector.valuesStored());
    state.SetItemsProcessed(state.iterations());
}

struct BareVector {
    double last = 0;
    long received = 0, stored = 0;
    bool (*sink)(void*, double, double);
};

bool discard(void*, double, double)
{
    return true;
}

void recordBare(benchmark::State& state)
{
    Steps steps;
    BareVector v;
    v.sink = discard;
    benchmark::DoNotOptimize(v.sink);
    double t = 0;
    for (auto _ : state) {
        t += steps.next();
        if (t < v.last)
            state.SkipWithError("time went backwards");
        v.last = t;
        v.received++;
        if (v.sink(&v, t, t))
            v.stored++;
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

// Each runs several times; the fastest repetition counts, since a busy machine only adds time.
void registerBenchmarks(const BenchFlags& flags)
{
    using benchmark::RegisterBenchmark;
    flags.defaults(RegisterBenchmark("collect/zorvane", collectZorvane), 0.1, 7);
    flags.defaults(RegisterBenchmark("collect/bare", collectBare), 0.1, 7);
    flags.defaults(RegisterBenchmark("record/zorvane", recordZorvane), 0.1, 7);
    flags.defaults(RegisterBenchmark("record/bare", recordBare), 0.1, 7);
}

// Keeps the console output and remembers the fastest time per value of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> timePerValue;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.run_name.function_name;
            auto it = timePerValue.find(name);
            if (it == timePerValue.end() || run.GetAdjustedRealTime() < it->second)
                timePerValue[name] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        printf("\nValues per second relative to the bare loop (target: at least 0.5):\n");
        const std::pair<const char*, const char*> rows[] = {{"cStdDev::collect", "collect"},
                                                            {"cOutVector::record", "record"}};
        for (auto [label, key] : rows) {
            auto ours = timePerValue.find(std::string(key) + "/zorvane");
            auto bare = timePerValue.find(std::string(key) + "/bare");
            if (ours == timePerValue.end() || bare == timePerValue.end())
                continue;
            printf("  %-20s %6.1f M/s  bare %6.1f M/s  ratio %.2f\n", label, 1e3 / ours->second, 1e3 / bare->second,
                   bare->second / ours->second);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    BenchApp* app = new BenchApp;
    ev.app = app;
    // Models record with their module in context.
    cCompoundModule module("module");
    simulation.setContextModule(&module);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!flags.listOnly)
        reporter.printRatios();

    simulation.setGlobalContext();
    ev.app = nullptr;
    delete app;
    return 0;
}
