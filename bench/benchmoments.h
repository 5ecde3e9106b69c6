// The bare baseline of the collector benchmarks: the arithmetic of collecting one value (count,
// sum, sum of squares, minimum, maximum) with none of the object around it.
#ifndef ZRX_BENCH_BENCHMOMENTS_H
#define ZRX_BENCH_BENCHMOMENTS_H

#include <benchmark/benchmark.h>

#include "benchsteps.h"

struct BareMoments {
    long n = 0;
    double min = 0, max = 0, sum = 0, sqrsum = 0;
};

inline void collectBare(benchmark::State& state)
{
    Steps steps;
    BareMoments m;
    for (auto _ : state) {
        double x = steps.next();
        m.n++;
        m.sum += x;
        m.sqrsum += x * x;
        if (m.n <= 1)
            m.min = m.max = x;
        else if (x < m.min)
            m.min = x;
        else if (x > m.max)
            m.max = x;
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
}

#endif
