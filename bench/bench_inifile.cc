// Ini-file key lookups as a network build makes them: 10,000 entries in [Parameters], 100 of
// them wildcard keys spread through the file, looked up with keys that mostly hit exact entries,
// some that only a wildcard matches and some that nothing matches. cIniFile (exact keys hashed,
// wildcards tested only above the exact hit) runs against a linear scan of the same entries in
// file order, which is what the lookup rule describes. Both run interleaved in short rounds so
// that other load on the machine hits both alike; the median ratio of their rates is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchflags.h"
#include "environment/cinifile.h"
#include "environment/cpatternmatcher.h"
#include "kernel/cobject.h"

namespace {

const int ENTRIES = 10000;
const int WILDCARD_EVERY = 100; // 100 wildcards

struct Setup {
    std::string text;
    std::vector<std::string> keys; // looked up in this order

    Setup()
    {
        text = "[General]\nnetwork = net\n[Parameters]\n";
        std::vector<std::string> exact;
        char buf[128];
        for (int i = 0; i < ENTRIES; i++) {
            if (i % WILDCARD_EVERY == WILDCARD_EVERY / 2) {
                snprintf(buf, sizeof(buf), "**.node[*].app.w%d = %d\n", i / WILDCARD_EVERY, i);
            }
            else {
                snprintf(buf, sizeof(buf), "net.node[%d].app.p%d", i / 10, i % 10);
                exact.push_back(buf);
                snprintf(buf + strlen(buf), sizeof(buf) - strlen(buf), " = %d\n", i);
            }
            text += buf;
        }
        std::mt19937 engine(7);
        for (int i = 0; i < 4096; i++) {
            int kind = (int)(engine() % 100);
            if (kind < 90) {
                keys.push_back(exact[engine() % exact.size()]);
            }
            else {
                snprintf(buf, sizeof(buf), kind < 95 ? "net.node[%d].app.w%d" : "net.node[%d].app.q%d",
                         (int)(engine() % 1000), (int)(engine() % 100));
                keys.push_back(buf);
            }
        }
    }
};

const Setup& setup()
{
    static Setup s;
    return s;
}

void readSetup(cIniFile& ini)
{
    char name[] = "/tmp/zrxbenchXXXXXX";
    int fd = mkstemp(name);
    const std::string& text = setup().text;
    if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size())
        abort();
    close(fd);
    ini.readFile(name);
    unlink(name);
}

class IndexedLookup {
    cIniFile ini;
    size_t k = 0;

public:
    IndexedLookup() { readSetup(ini); }
    void step()
    {
        const auto& keys = setup().keys;
        benchmark::DoNotOptimize(ini.getAsCustom("Parameters", keys[k++ & (keys.size() - 1)].c_str()));
    }
};

// The same entries, compiled the same way, tried one after the other.
class ScanLookup {
    struct Entry {
        std::string key, value;
        cPatternMatcher pattern;
    };
    std::vector<Entry> entries;
    size_t k = 0;

public:
    ScanLookup()
    {
        cIniFile ini;
        readSetup(ini);
        for (cIniFileIterator it(&ini); !it.end(); ++it) {
            if (strcmp(it.section(), "Parameters") != 0)
                continue;
            entries.push_back({it.entry(), it.value(), cPatternMatcher()});
            entries.back().pattern.setPattern(it.entry(), true, true, true);
        }
    }
    void step()
    {
        const auto& keys = setup().keys;
        const char* key = keys[k++ & (keys.size() - 1)].c_str();
        const char* found = nullptr;
        for (Entry& e : entries) {
            if (e.key == key || e.pattern.matches(key)) {
                found = e.value.c_str();
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
};

template <class Lookup> void lookup(benchmark::State& state)
{
    Lookup model;
    for (auto _ : state)
        model.step();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(lookup<IndexedLookup>)->Name("lookup/cIniFile");
BENCHMARK(lookup<ScanLookup>)->Name("lookup/scan");

template <class Lookup> double secondsFor(Lookup& model, int steps)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++)
        model.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (flags.listOnly)
        return 0;

    const int rounds = 21, indexedSteps = 200000, scanSteps = 2000;
    IndexedLookup indexed;
    ScanLookup scan;
    secondsFor(indexed, indexedSteps);
    secondsFor(scan, scanSteps);
    std::vector<double> ratios, indexedRates, scanRates;
    for (int r = 0; r < rounds; r++) {
        double indexedRate = indexedSteps / secondsFor(indexed, indexedSteps);
        double scanRate = scanSteps / secondsFor(scan, scanSteps);
        indexedRates.push_back(indexedRate);
        scanRates.push_back(scanRate);
        ratios.push_back(indexedRate / scanRate);
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    printf("\nIni lookups, %d entries of which %d wildcards, interleaved rounds (medians):\n", ENTRIES,
           ENTRIES / WILDCARD_EVERY);
    printf("  cIniFile:     %12.0f lookups/s\n", median(indexedRates));
    printf("  linear scan:  %12.0f lookups/s\n", median(scanRates));
    printf("  ratio:        %12.1f (target >= 20)\n", median(ratios));
    return 0;
}
