// The benchmark library's options as the benchmark programs honour them. A program's own minimum
// times, repetitions and fixed iteration counts are defaults: "--benchmark_min_time" and
// "--benchmark_repetitions" on the command line replace them. With "--benchmark_list_tests" a
// program only lists its benchmarks and measures nothing of its own. The options are read before
// benchmark::Initialize takes them out of argv; benchmarks with defaults are registered after it.
#ifndef ZRX_BENCH_BENCHFLAGS_H
#define ZRX_BENCH_BENCHFLAGS_H

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

struct BenchFlags {
    bool minTimeGiven = false;
    double minTime = 0; // seconds, when given
    bool repetitionsGiven = false;
    bool listOnly = false;

    // Applies a program's defaults where the command line gave nothing: a minimum time in
    // seconds or a fixed number of iterations (0: neither), and a number of repetitions (0: none).
    benchmark::internal::Benchmark* defaults(benchmark::internal::Benchmark* b, double minTimeDefault,
                                             int repetitionsDefault,
                                             benchmark::IterationCount iterationsDefault = 0) const
    {
        if (!minTimeGiven) {
            if (iterationsDefault > 0)
                b->Iterations(iterationsDefault);
            else if (minTimeDefault > 0)
                b->MinTime(minTimeDefault);
        }
        if (!repetitionsGiven && repetitionsDefault > 0)
            b->Repetitions(repetitionsDefault);
        return b;
    }
};

namespace benchflags_detail {
// The value of "--name=value" or "--name" (then ""), or null when the argument is another one.
inline const char* optionValue(const char* arg, const char* name)
{
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0)
        return nullptr;
    if (arg[n] == '\0')
        return arg + n;
    return arg[n] == '=' ? arg + n + 1 : nullptr;
}
} // namespace benchflags_detail

// Reads the options, then lets the library take its own out of argv.
inline BenchFlags benchInitialize(int* argc, char** argv)
{
    using benchflags_detail::optionValue;
    BenchFlags flags;
    for (int i = 1; i < *argc; i++) {
        const char* value;
        if ((value = optionValue(argv[i], "--benchmark_min_time"))) {
            flags.minTimeGiven = true;
            flags.minTime = atof(value); // "0.5" and "0.5s" alike
        }
        else if (optionValue(argv[i], "--benchmark_repetitions")) {
            flags.repetitionsGiven = true;
        }
        else if ((value = optionValue(argv[i], "--benchmark_list_tests"))) {
            flags.listOnly = strcmp(value, "false") != 0 && strcmp(value, "0") != 0;
        }
    }
    benchmark::Initialize(argc, argv);
    return flags;
}

#endif
