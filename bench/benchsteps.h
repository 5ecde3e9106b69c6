// Precomputed exponential time steps shared by the event-set benchmarks, so that the kernel and
// the bare baseline pay the same for drawing them.
#ifndef ZRX_BENCH_BENCHSTEPS_H
#define ZRX_BENCH_BENCHSTEPS_H

#include <cstddef>
#include <random>
#include <vector>

class Steps {
    std::vector<double> v;
    size_t k = 0;

public:
    Steps()
    {
        std::mt19937 engine(42);
        std::exponential_distribution<double> exp(1.0);
        v.resize(1 << 16);
        for (double& d : v)
            d = exp(engine);
    }
    double next() { return v[k++ & (v.size() - 1)]; }
};

#endif
