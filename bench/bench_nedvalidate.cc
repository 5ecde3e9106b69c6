// Lines per second of loading a generated NED file of 100,000 lines: parsing, then the DTD and
// the basic validator, as the loader runs them. The bare baseline is one pass over the same text
// that only counts its lines, measured in the same run. Prints lines per second and per minute
// for parse plus validation and the time ratio against the baseline; the target is at least a
// million lines per minute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "benchflags.h"
#include "ned/nedbasicvalidator.h"
#include "ned/neddtdvalidator.h"
#include "ned/nedelement.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"

namespace {

const int targetLines = 100000;

// One simple module and one compound module using it, alternately in the old and the braced form,
// with parameters, gates, submodule vectors, gate sizes, loops and expressions of most kinds.
std::string block(int k)
{
    std::string n = std::to_string(k);
    if (k % 2 == 0)
        return "// Queue node " + n +
               "\n"
               "simple Queue" +
               n +
               "\n"
               "    parameters:\n"
               "        capacity,\n"
               "        serviceTime,\n"
               "        label: string;\n"
               "    gates:\n"
               "        in: in[];\n"
               "        out: out;\n"
               "endsimple\n"
               "\n"
               "module Chain" +
               n +
               "\n"
               "    parameters:\n"
               "        n,\n"
               "        kind: string;\n"
               "    gates:\n"
               "        in: in;\n"
               "        out: out;\n"
               "    submodules:\n"
               "        q: Queue" +
               n +
               "[n];\n"
               "            parameters:\n"
               "                capacity = index + 10,\n"
               "                serviceTime = exponential(0.5) * uniform(1, 2),\n"
               "                label = \"q\";\n"
               "            gatesizes:\n"
               "                in[2];\n"
               "            display: \"i=queue\";\n"
               "    connections nocheck:\n"
               "        in --> q[0].in[0];\n"
               "        for i=0..n-2 do\n"
               "            q[i].out --> delay 10ms --> q[i+1].in[0] if i % 2 == 0;\n"
               "        endfor;\n"
               "        q[n-1].out --> out;\n"
               "endmodule\n"
               "\n";
    return "// Ring node " + n +
           "\n"
           "simple Node" +
           n +
           " {\n"
           "    parameters:\n"
           "        rate;\n"
           "        verbose: bool;\n"
           "    gates:\n"
           "        in: in;\n"
           "        out: out;\n"
           "}\n"
           "\n"
           "module Ring" +
           n +
           " {\n"
           "    parameters:\n"
           "        size;\n"
           "    submodules:\n"
           "        node: Node" +
           n +
           "[size];\n"
           "            parameters:\n"
           "                rate = size > 4 ? 1e6 : 2e6 + truncnormal(1, 0.1, 0);\n"
           "                verbose = !(index == 0) && true;\n"
           "    connections:\n"
           "        for i=0..size-1 do\n"
           "            node[i].out --> node[(i+1) % size].in;\n"
           "        endfor;\n"
           "};\n"
           "\n";
}

// Whole blocks up to the target, then comment lines to make it exactly targetLines lines.
std::string generateNed()
{
    std::string text;
    int lines = 0;
    for (int k = 0;; k++) {
        std::string b = block(k);
        int blockLines = static_cast<int>(std::count(b.begin(), b.end(), '\n'));
        if (lines + blockLines > targetLines)
            break;
        text += b;
        lines += blockLines;
    }
    for (; lines < targetLines; lines++)
        text += "// filler\n";
    return text;
}

const std::string& nedText()
{
    static const std::string text = generateNed();
    return text;
}

// Parses the text and runs both validators; false when anything was reported.
bool load(const std::string& text)
{
    clearErrors();
    NEDParser parser;
    parser.parseText(text.c_str());
    std::unique_ptr<NEDElement> tree(parser.getTree());
    if (!tree)
        return false;
    NEDDTDValidator dtd;
    dtd.validate(tree.get());
    NEDBasicValidator basic(true);
    basic.validate(tree.get());
    return !errorsOccurred();
}

void setLines(benchmark::State& state)
{
    state.counters["lines/s"] =
        benchmark::Counter(double(targetLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void parseAndValidate(benchmark::State& state)
{
    const std::string& text = nedText();
    for (auto _ : state)
        if (!load(text))
            state.SkipWithError("the generated NED file did not load cleanly");
    setLines(state);
}

void parseOnly(benchmark::State& state)
{
    const std::string& text = nedText();
    for (auto _ : state) {
        NEDParser parser;
        parser.parseText(text.c_str());
        delete parser.getTree();
    }
    setLines(state);
}

void validateOnly(benchmark::State& state)
{
    NEDParser parser;
    parser.parseText(nedText().c_str());
    std::unique_ptr<NEDElement> tree(parser.getTree());
    for (auto _ : state) {
        NEDDTDValidator dtd;
        dtd.validate(tree.get());
        NEDBasicValidator basic(true);
        basic.validate(tree.get());
    }
    setLines(state);
}

// The bare baseline: one pass over the text counting its lines.
void countLines(benchmark::State& state)
{
    const std::string& text = nedText();
    for (auto _ : state) {
        const char* data = text.data();
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(std::count(data, data + text.size(), '\n'));
    }
    setLines(state);
}

BENCHMARK(parseAndValidate)->Name("ned/parse+validate")->Unit(benchmark::kMillisecond);
BENCHMARK(parseOnly)->Name("ned/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(validateOnly)->Name("ned/validate")->Unit(benchmark::kMillisecond);
BENCHMARK(countLines)->Name("ned/baseline-count-lines")->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers the time per file of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerFile;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                secondsPerFile[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3; // reported in ms
    }

    void printSummary() const
    {
        auto full = secondsPerFile.find("ned/parse+validate");
        auto base = secondsPerFile.find("ned/baseline-count-lines");
        if (full == secondsPerFile.end())
            return;
        double linesPerSecond = targetLines / full->second;
        printf("\nParse + DTD + basic validation of %d lines:\n", targetLines);
        printf("  %.0f lines/s, %.0f lines/min (target >= 1000000 lines/min): %s\n", linesPerSecond,
               linesPerSecond * 60, linesPerSecond * 60 >= 1e6 ? "met" : "NOT met");
        for (const char* part : {"ned/parse", "ned/validate"}) {
            auto it = secondsPerFile.find(part);
            if (it != secondsPerFile.end())
                printf("  %-14s %.0f lines/s\n", part + 4, targetLines / it->second);
        }
        if (base != secondsPerFile.end())
            printf("  time relative to the bare line-counting pass: %.0fx\n", full->second / base->second);
    }
};

} // namespace

int main(int argc, char** argv)
{
    BenchFlags flags = benchInitialize(&argc, argv);
    if (!load(nedText())) {
        fprintf(stderr, "the generated NED file did not load cleanly\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!flags.listOnly)
        reporter.printSummary();
    return 0;
}
