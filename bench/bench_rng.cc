// Draws per second of uniform, exponential and normal variates through the full path a model
// uses (context module, generator map, ev.rng, the generator), on cMersenneTwister and cLCG32,
// against std::mt19937 with the standard distributions measured in the same run. Prints the
// time ratio of each against the standard library at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "benchflags.h"
#include "environment/arglist.h"
#include "environment/tzorvaapp.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cobject.h"
#include "kernel/csimul.h"
#include "stats/clcg32.h"
#include "stats/cmersennetwister.h"
#include "stats/distrib.h"

namespace {

// Holds generator 0 (Mersenne Twister) and generator 1 (LCG).
class BenchApp : public TZorvaApp {
public:
    BenchApp() : TZorvaApp(new ArgList(0, nullptr), nullptr)
    {
        numRngs = 2;
        rngs = new cRNG* [2] { new cMersenneTwister, new cLCG32 };
        rngs[0]->selfTest();
        rngs[1]->selfTest();
    }
    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char*) override {}
    void sputn(const char* text, int length) override { fwrite(text, 1, length, stdout); }
    void flush() override {}
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
};

enum { MT = 0, LCG = 1 };

template <double (*Draw)(int)> void zorvane(benchmark::State& state)
{
    int rng = (int)state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw(rng));
    state.SetItemsProcessed(state.iterations());
}

double drawUniform(int rng)
{
    return uniform(0, 1, rng);
}
double drawExponential(int rng)
{
    return exponential(1, rng);
}
double drawNormal(int rng)
{
    return normal(0, 1, rng);
}

template <class Distribution> void standard(benchmark::State& state)
{
    std::mt19937 engine(1);
    Distribution distribution;
    for (auto _ : state)
        benchmark::DoNotOptimize(distribution(engine));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(zorvane<drawUniform>)->Name("uniform/mt")->Arg(MT);
BENCHMARK(zorvane<drawUniform>)->Name("uniform/lcg")->Arg(LCG);
BENCHMARK(standard<std::uniform_real_distribution<double>>)->Name("uniform/std");
BENCHMARK(zorvane<drawExponential>)->Name("exponential/mt")->Arg(MT);
BENCHMARK(zorvane<drawExponential>)->Name("exponential/lcg")->Arg(LCG);
BENCHMARK(standard<std::exponential_distribution<double>>)->Name("exponential/std");
BENCHMARK(zorvane<drawNormal>)->Name("normal/mt")->Arg(MT);
BENCHMARK(zorvane<drawNormal>)->Name("normal/lcg")->Arg(LCG);
BENCHMARK(standard<std::normal_distribution<double>>)->Name("normal/std");

// Keeps the console output and remembers the time per draw of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> timePerDraw;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            timePerDraw[name.substr(0, name.find("/", name.find('/') + 1))] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        printf("\nTime per draw relative to std::mt19937 with the standard distribution:\n");
        for (const char* dist : {"uniform", "exponential", "normal"}) {
            auto base = timePerDraw.find(std::string(dist) + "/std");
            if (base == timePerDraw.end())
                continue;
            for (const char* gen : {"mt", "lcg"}) {
                auto it = timePerDraw.find(std::string(dist) + "/" + gen);
                if (it != timePerDraw.end())
                    printf("  %-12s %-4s %.2fx\n", dist, gen, it->second / base->second);
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    BenchApp* app = new BenchApp;
    ev.app = app;
    // Models draw with their module in context; this one has no map, so indices stay global.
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
