// Density estimators: values per second collected by cKSplit and cPSquare against a bare loop
// keeping the running sums and extremes (what every statistic pays), and the time to read all
// cells of a k-split estimator (as a histogram window does) after 10^3 and 10^6 values, per cell,
// against reading the same number of values from a plain array. Reading must be linear in the
// number of cells: the per-cell cost at 10^6 values stays within a small factor of that at 10^3
// (target: at most 4; a walk from the first cell for every cell would be hundreds of times more).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchflags.h"
#include "benchmoments.h"
#include "benchsteps.h"
#include "kernel/cobject.h"
#include "stats/cksplit.h"
#include "stats/cpsquare.h"

namespace {

void collectKSplit(benchmark::State& state)
{
    Steps steps;
    cKSplit ks("ks");
    for (auto _ : state)
        ks.collect(steps.next());
    benchmark::DoNotOptimize(ks.sqrSum());
    state.SetItemsProcessed(state.iterations());
}

void collectPSquare(benchmark::State& state)
{
    Steps steps;
    cPSquare ps("ps");
    for (auto _ : state)
        ps.collect(steps.next());
    benchmark::DoNotOptimize(ps.sqrSum());
    state.SetItemsProcessed(state.iterations());
}

// Reads every cell's lower edge and value once per iteration.
void readCells(benchmark::State& state)
{
    Steps steps;
    cKSplit ks("ks");
    for (long i = 0; i < state.range(0); i++)
        ks.collect(steps.next());
    int n = ks.cells();
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < n; k++)
            sum += ks.basepoint(k) + ks.cell(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["cells"] = n;
}

void readBare(benchmark::State& state)
{
    Steps steps;
    std::vector<double> edges(state.range(0)), values(state.range(0));
    for (size_t i = 0; i < edges.size(); i++) {
        edges[i] = steps.next();
        values[i] = steps.next();
    }
    benchmark::DoNotOptimize(edges.data());
    benchmark::DoNotOptimize(values.data());
    for (auto _ : state) {
        double sum = 0;
        for (size_t k = 0; k < edges.size(); k++) {
            sum += edges[k] + values[k];
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * edges.size());
}

// Each runs several times; the fastest repetition counts, since a busy machine only adds time.
void registerBenchmarks(const BenchFlags& flags)
{
    using benchmark::RegisterBenchmark;
    flags.defaults(RegisterBenchmark("collect/ksplit", collectKSplit), 0.1, 5);
    flags.defaults(RegisterBenchmark("collect/psquare", collectPSquare), 0.1, 5);
    flags.defaults(RegisterBenchmark("collect/bare", collectBare), 0.1, 5);
    flags.defaults(RegisterBenchmark("readcells/ksplit", readCells)->Arg(1000)->Arg(1000000), 0.1, 5);
    flags.defaults(RegisterBenchmark("readcells/bare", readBare)->Arg(1000), 0.1, 5);
}

// Keeps the console output and remembers the fastest time per item of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerItem;
    std::map<std::string, double> cells;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            auto items = run.counters.find("items_per_second");
            if (items == run.counters.end() || items->second.value <= 0)
                continue;
            std::string name = run.run_name.function_name + "/" + run.run_name.args;
            double ns = 1e9 / items->second.value;
            auto it = nsPerItem.find(name);
            if (it == nsPerItem.end() || ns < it->second)
                nsPerItem[name] = ns;
            auto c = run.counters.find("cells");
            if (c != run.counters.end())
                cells[name] = c->second.value;
        }
    }

    double get(const std::string& name) const
    {
        auto it = nsPerItem.find(name);
        return it == nsPerItem.end() ? 0 : it->second;
    }

    void printRatios() const
    {
        double bare = get("collect/bare/");
        printf("\nValues per second collected (ratio to the bare loop keeping the moments):\n");
        for (auto [label, key] : {std::pair{"cKSplit", "collect/ksplit/"}, std::pair{"cPSquare", "collect/psquare/"}}) {
            double ours = get(key);
            if (ours > 0 && bare > 0)
                printf("  %-10s %7.2f M/s  bare %7.1f M/s  ratio %.3f\n", label, 1e3 / ours, 1e3 / bare, bare / ours);
        }
        double small = get("readcells/ksplit/1000"), large = get("readcells/ksplit/1000000");
        double bareRead = get("readcells/bare/1000");
        if (small <= 0 || large <= 0 || bareRead <= 0)
            return;
        printf("\nReading all cells of a cKSplit (basepoint + cell per cell):\n");
        for (auto [label, key, ns] : {std::tuple{"10^3 values", "readcells/ksplit/1000", small},
                                      std::tuple{"10^6 values", "readcells/ksplit/1000000", large}}) {
            double n = cells.count(key) ? cells.at(key) : 0;
            printf("  %-12s %8.0f cells  %7.1f ns/cell  all cells %10.1f us  (bare array %.1f ns/value, ratio %.1f)\n",
                   label, n, ns, ns * n / 1e3, bareRead, ns / bareRead);
        }
        printf("  per-cell cost 10^6 / 10^3: %.2f (target: at most 4)\n", large / small);
    }
};

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!flags.listOnly)
        reporter.printRatios();
    return 0;
}
