// Cost of the context switch that activity() modules make at every wait: a pair of switches
// (main fiber to a coroutine and back), on the bare platform fiber and through cCoroutine,
// against a pair of indirect function calls measured in the same run. Prints the time per
// switch and the ratio of each pair against the call pair at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "benchflags.h"
#include "kernel/ccoroutine.h"
#include "kernel/cobject.h"
#include "platform/fiber.h"

namespace {

void bounceFiber(void*)
{
    for (;;)
        zrx_fiberSwitch(zrx_fiberMain());
}

void bounceCoroutine(void*)
{
    for (;;)
        cCoroutine::switchToMain();
}

void fiberPair(benchmark::State& state)
{
    zrx_Fiber* fiber = zrx_fiberCreate(bounceFiber, nullptr, 16384);
    for (auto _ : state)
        zrx_fiberSwitch(fiber);
    zrx_fiberDelete(fiber);
    state.SetItemsProcessed(2 * state.iterations());
}

void coroutinePair(benchmark::State& state)
{
    cCoroutine coroutine;
    if (!coroutine.setup(bounceCoroutine, nullptr, 16384)) {
        state.SkipWithError("Cannot create coroutine");
        return;
    }
    for (auto _ : state)
        cCoroutine::switchTo(&coroutine);
    state.SetItemsProcessed(2 * state.iterations());
}

__attribute__((noinline)) void touch(int* counter)
{
    benchmark::DoNotOptimize(++*counter);
}

void callPair(benchmark::State& state)
{
    void (*volatile call)(int*) = touch;
    int counter = 0;
    for (auto _ : state) {
        call(&counter);
        call(&counter);
    }
    state.SetItemsProcessed(2 * state.iterations());
}

BENCHMARK(fiberPair)->Name("switch-pair/fiber");
BENCHMARK(coroutinePair)->Name("switch-pair/coroutine");
BENCHMARK(callPair)->Name("switch-pair/call");

// Keeps the console output and remembers the time per iteration (one pair) of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerPair;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            nsPerPair[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                              benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                              benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void printRatios() const
    {
        auto base = nsPerPair.find("switch-pair/call");
        printf("\nTime per switch, and per pair relative to a pair of indirect calls:\n");
        for (const char* kind : {"switch-pair/fiber", "switch-pair/coroutine"}) {
            auto it = nsPerPair.find(kind);
            if (it == nsPerPair.end())
                continue;
            printf("  %-24s %6.1f ns per switch", kind, it->second / 2);
            if (base != nsPerPair.end() && base->second > 0)
                printf("  %6.1fx", it->second / base->second);
            printf("\n");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    cCoroutine::init(0, 0);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!flags.listOnly)
        reporter.printRatios();
    return 0;
}
