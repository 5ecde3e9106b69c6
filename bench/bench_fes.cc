// The future event set under the hold model: take the first event and schedule it again at its
// time plus an exponential step, with 1,000 and 100,000 events pending. cMessageHeap with real
// messages (ownership transfer included) runs against a bare binary heap of plain structs in a
// std::vector. Besides the usual benchmark table, the two run interleaved in short rounds so that
// other load on the machine hits both alike; the median ratio of their rates is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "benchflags.h"
#include "benchsteps.h"
#include "kernel/cmessage.h"
#include "kernel/cmsgheap.h"
#include "kernel/cobject.h"

namespace {

class MessageHold {
    Steps steps;
    cMessageHeap fes{"fes"};

public:
    explicit MessageHold(int64_t pending)
    {
        for (int64_t i = 0; i < pending; i++) {
            cMessage* msg = new cMessage("ev");
            msg->setArrivalTime(steps.next());
            fes.insert(msg);
        }
    }
    void step()
    {
        cMessage* msg = fes.getFirst();
        msg->setArrivalTime(msg->arrivalTime() + steps.next());
        fes.insert(msg);
    }
};

struct Event {
    double t;
    int priority;
    uint64_t order;
};

// std::push_heap keeps a max-heap: "less" here means "comes later".
bool later(const Event& a, const Event& b)
{
    if (a.t != b.t)
        return a.t > b.t;
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return a.order > b.order;
}

class BareHold {
    Steps steps;
    std::vector<Event> heap;
    uint64_t counter = 0;

public:
    explicit BareHold(int64_t pending)
    {
        for (int64_t i = 0; i < pending; i++) {
            heap.push_back({steps.next(), 0, counter++});
            std::push_heap(heap.begin(), heap.end(), later);
        }
    }
    void step()
    {
        std::pop_heap(heap.begin(), heap.end(), later);
        Event e = heap.back();
        heap.pop_back();
        heap.push_back({e.t + steps.next(), e.priority, counter++});
        std::push_heap(heap.begin(), heap.end(), later);
        benchmark::DoNotOptimize(heap.data());
    }
};

template <class Hold> void hold(benchmark::State& state)
{
    Hold model(state.range(0));
    for (auto _ : state)
        model.step();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(hold<MessageHold>)->Name("hold/cMessageHeap")->Arg(1000)->Arg(100000);
BENCHMARK(hold<BareHold>)->Name("hold/bare")->Arg(1000)->Arg(100000);

template <class Hold> double secondsFor(Hold& model, int steps)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++)
        model.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rate of cMessageHeap over the rate of the bare heap: the median over rounds that each time
// both for the same number of steps, after a warm-up that brings both to a steady state.
double interleavedRatio(int64_t pending)
{
    const int rounds = 41, steps = 20000;
    MessageHold ours(pending);
    BareHold bare(pending);
    secondsFor(ours, 20 * (int)pending);
    secondsFor(bare, 20 * (int)pending);
    std::vector<double> ratios;
    for (int r = 0; r < rounds; r++) {
        double tOurs = secondsFor(ours, steps);
        double tBare = secondsFor(bare, steps);
        ratios.push_back(tBare / tOurs);
    }
    std::nth_element(ratios.begin(), ratios.begin() + rounds / 2, ratios.end());
    return ratios[rounds / 2];
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (flags.listOnly)
        return 0;
    printf("\nRate of cMessageHeap relative to the bare heap, interleaved (target >= 0.70):\n");
    for (int64_t pending : {1000, 100000})
        printf("  %7ld pending: %.2f\n", (long)pending, interleavedRatio(pending));
    return 0;
}
