// Output vector records per second, written through cFileOutputVectorManager into a real file,
// against a bare fprintf loop writing the same lines ("%ld\t%.*g\t%.*g\n", precision 12) into
// another file in the same run. Prints the ratio of the rates (bare time / our time) at the end;
// the target is at least 1.0: the manager's formatting and buffering are no slower than the C
// library's. The files go to a scratch directory that is removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "benchflags.h"
#include "benchsteps.h"
#include "environment/arglist.h"
#include "environment/filemgrs.h"
#include "environment/tzorvaapp.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/csimul.h"

namespace {

const int PRECISION = 12; // the default of "output-vector-precision"

class BenchApp : public TZorvaApp {
public:
    BenchApp() : TZorvaApp(new ArgList(0, nullptr), nullptr) {}
    // After the app is installed: the manager reads its precision through ev.
    void useFileVectors() { outVectorManager = new cFileOutputVectorManager; }
    cOutputVectorManager* vectors() { return outVectorManager; }
    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char* text) override { printf("<!> %s\n", text); }
    void sputn(const char* text, int length) override { fwrite(text, 1, length, stdout); }
    void flush() override {}
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
};

BenchApp* app = nullptr;

// Both write the same kind of sample: an increasing time and a value, each with its full
// precision's worth of digits.
struct Samples {
    Steps steps;
    double t = 0;
    double next()
    {
        t += steps.next();
        return t;
    }
};

void recordZorvane(benchmark::State& state)
{
    cOutputVectorManager* manager = app->vectors();
    try {
        manager->startRun(); // a new file each time
        void* handle = manager->registerVector("net.host[3].sink", "queueing time", 1);
        Samples samples;
        for (auto _ : state) {
            double t = samples.next();
            manager->record(handle, t, samples.steps.next());
        }
        manager->endRun();
        manager->deregisterVector(handle);
    }
    catch (cException* e) {
        state.SkipWithError(e->message());
        delete e;
    }
    state.SetItemsProcessed(state.iterations());
}

void recordBare(benchmark::State& state)
{
    FILE* f = fopen("bare.vec", "w");
    if (!f) {
        state.SkipWithError("cannot open bare.vec");
        return;
    }
    long id = 0;
    Samples samples;
    for (auto _ : state) {
        double t = samples.next();
        if (fprintf(f, "%ld\t%.*g\t%.*g\n", id, PRECISION, t, PRECISION, samples.steps.next()) < 0)
            state.SkipWithError("cannot write bare.vec");
    }
    if (fclose(f) != 0)
        state.SkipWithError("cannot write bare.vec");
    state.SetItemsProcessed(state.iterations());
}

// Each runs several times; the fastest repetition counts, since a busy machine only adds time.
void registerBenchmarks(const BenchFlags& flags)
{
    flags.defaults(benchmark::RegisterBenchmark("outvector/zorvane", recordZorvane), 0.2, 7);
    flags.defaults(benchmark::RegisterBenchmark("outvector/bare", recordBare), 0.2, 7);
}

// Keeps the console output and remembers the fastest time per record of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> timePerRecord;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            auto it = timePerRecord.find(name);
            if (it == timePerRecord.end() || run.GetAdjustedRealTime() < it->second)
                timePerRecord[name] = run.GetAdjustedRealTime();
        }
    }

    void printRatio() const
    {
        auto ours = timePerRecord.find("outvector/zorvane");
        auto bare = timePerRecord.find("outvector/bare");
        if (ours == timePerRecord.end() || bare == timePerRecord.end()) {
            printf("\nNo ratio: a benchmark failed.\n");
            return;
        }
        printf("\nOutput vector records written to a file, relative to a bare fprintf loop (target: at least 1.0):\n");
        printf("  cFileOutputVectorManager::record %6.2f M records/s  bare fprintf %6.2f M records/s  ratio %.2f\n",
               1e3 / ours->second, 1e3 / bare->second, bare->second / ours->second);
    }
};

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    BenchFlags flags = benchInitialize(&argc, argv);
    registerBenchmarks(flags);
    std::string dir = (std::filesystem::temp_directory_path() / "zrxbenchvec_XXXXXX").string();
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) {
        fprintf(stderr, "cannot make a scratch directory\n");
        return 1;
    }
    app = new BenchApp;
    ev.app = app;
    app->useFileVectors();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!flags.listOnly)
        reporter.printRatio();

    ev.app = nullptr;
    delete app;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
