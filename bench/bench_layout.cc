// The spring embedder's relaxation step on 100, 1,000 and 5,000 movable nodes joined in a chain
// with extra cross edges (one component, so every pair of nodes repels). A step visits every
// ordered pair of nodes, so its time must grow with the square of the node count and no faster.
// The bare baseline is that pair visit alone: positions in plain arrays, the distance and
// component test and the two divisions per pair. The summary prints the time per step and per node, the ratio of
// a step to the bare pair visit (which stays flat when the growth is quadratic), and the growth
// exponent of the step time between the sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "benchflags.h"
#include "gui/basicspringembedderlayout.h"

namespace {

class StepLayout : public BasicSpringEmbedderLayout {
    std::vector<char> keys;

public:
    explicit StepLayout(int n) : keys(n)
    {
        for (int i = 0; i < n; i++)
            addMovableNode(&keys[i], 40, 24);
        for (int i = 0; i + 1 < n; i++)
            addEdge(&keys[i], &keys[i + 1], 0);
        for (int i = 0; i < n; i += 3)
            addEdge(&keys[i], &keys[(i * 7 + 3) % n], 0);
        // No relaxation step yet: places the nodes and numbers the components only.
        setMaxIterations(1);
        execute();
    }
    void step() { benchmark::DoNotOptimize(relax()); }
    const StepLayout& warmedUp()
    {
        for (int i = 0; i < 5; i++)
            step();
        return *this;
    }
    std::vector<double> xs() const
    {
        std::vector<double> v;
        for (const Node& n : nodes)
            v.push_back(n.x);
        return v;
    }
    std::vector<double> ys() const
    {
        std::vector<double> v;
        for (const Node& n : nodes)
            v.push_back(n.y);
        return v;
    }
};

class BarePairs {
    std::vector<double> x, y, fx, fy;
    std::vector<int> color;

public:
    // On the positions the layouter has reached, so that both skip the same distant pairs.
    explicit BarePairs(const StepLayout& layout)
        : x(layout.xs()), y(layout.ys()), fx(x.size()), fy(x.size()), color(x.size())
    {
    }
    explicit BarePairs(int n) : BarePairs(StepLayout(n).warmedUp()) {}
    void step()
    {
        const size_t n = x.size();
        const double* px = x.data();
        const double* py = y.data();
        const int* pc = color.data();
        for (size_t i = 0; i < n; i++) {
            const double xi = px[i], yi = py[i];
            const int c = pc[i];
            double sx = 0, sy = 0;
            for (size_t j = 0; j < n; j++) {
                if (j == i)
                    continue;
                double ddx = xi - px[j], ddy = yi - py[j];
                double q = ddx * ddx + ddy * ddy;
                if (q > (pc[j] == c ? 4000000.0 : 10000.0))
                    continue;
                if (q <= 1) {
                    sx += 0.5;
                    sy += 0.5;
                }
                else {
                    sx += ddx / q;
                    sy += ddy / q;
                }
            }
            fx[i] += sx;
            fy[i] += sy;
        }
        benchmark::DoNotOptimize(fx.data());
        benchmark::DoNotOptimize(fy.data());
    }
};

template <class Model> void relaxation(benchmark::State& state)
{
    Model model((int)state.range(0));
    for (auto _ : state)
        model.step();
    state.counters["per_node"] = benchmark::Counter((double)state.iterations() * state.range(0),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(relaxation<StepLayout>)
    ->Name("relax/layouter")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(relaxation<BarePairs>)->Name("relax/bare")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

template <class Model> double secondsPerStep(Model& model, int steps)
{
    // Processor time of this thread: the machine may be shared, and the step does no waiting.
    timespec start, end;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (int i = 0; i < steps; i++)
        model.step();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return ((end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9) / steps;
}

struct Figures {
    double step, bare;
};

// Medians over rounds that time both models alike, so that other load hits both.
Figures measure(int n)
{
    const int rounds = 7;
    const int steps = std::max(1, 2000000 / (n * n) * 5);
    StepLayout ours(n);
    secondsPerStep(ours, std::max(steps, 5));
    std::vector<double> t, b;
    for (int r = 0; r < rounds; r++) {
        // The nodes spread out as the layout relaxes; the baseline takes their current places.
        BarePairs bare(ours);
        b.push_back(secondsPerStep(bare, steps));
        t.push_back(secondsPerStep(ours, steps));
    }
    std::nth_element(t.begin(), t.begin() + rounds / 2, t.end());
    std::nth_element(b.begin(), b.begin() + rounds / 2, b.end());
    return {t[rounds / 2], b[rounds / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    BenchFlags flags = benchInitialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (flags.listOnly)
        return 0;

    const int sizes[] = {100, 1000, 5000};
    Figures f[3];
    printf("\nRelaxation step (target: step/bare ratio flat across sizes, growth exponent <= 2.2):\n");
    for (int k = 0; k < 3; k++) {
        f[k] = measure(sizes[k]);
        printf("  %5d nodes: %10.3f ms/step  %8.3f us/node  step/bare %.2f\n", sizes[k], f[k].step * 1e3,
               f[k].step * 1e6 / sizes[k], f[k].step / f[k].bare);
    }
    printf("  growth exponent of the step time: 100->1000 %.2f, 1000->5000 %.2f\n",
           std::log(f[1].step / f[0].step) / std::log(10.0), std::log(f[2].step / f[1].step) / std::log(5.0));
    return 0;
}
