// The event loop under the hold model: P simple modules each keep one self-message scheduled,
// rescheduling it at an exponentially distributed delay whenever it arrives. The kernel runs
// the model with handleMessage() modules and with activity() modules calling wait(), through
// cSimulation::selectNextModule and doOneEvent as the user interface does; a bare loop runs the
// same pattern on a std::vector binary heap of plain structs with one virtual call per event.
// Besides the benchmark table, the kernel and the bare loop run interleaved in short rounds, so
// that other load on the machine hits both alike, and the median rates and ratios are printed,
// with the cost that a coroutine switch adds (measured against the bare loop, which takes out
// changes of load between the runs) and the memory per module and per message. The part of that
// cost which no switch can avoid, one more page per event, is measured with handleMessage()
// modules that also touch lines laid out as the tops of their stacks.
// activity() modules are run up to 200,000, beyond the number of guarded stacks that the
// process's mapping limit allows (platform/fiberstack.h). Numbers of modules given after the
// options ("bench_hold --benchmark_min_time=0.1 1000") run those sizes only.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchflags.h"
#include "benchsteps.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/cobject.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "platform/fiberstack.h"

namespace {

const unsigned ACTIVITY_STACK = 16 * 1024;

Steps kernelSteps;

class HoldModule : public cSimpleModule {
protected:
    void initialize() override { scheduleAt(kernelSteps.next(), new cMessage("hold")); }
    void handleMessage(cMessage* msg) override { scheduleAt(simTime() + kernelSteps.next(), msg); }
};

// One page per module, laid out as the stacks of activity() modules in an arena, with lines where
// a suspended coroutine's record and frames lie: what a switch to a module's coroutine has to
// read besides everything a handleMessage() event reads.
class StackTops {
    char* region = nullptr;
    size_t bytes = 0;
    size_t stride = 0;

public:
    static constexpr int LINES = 1 + ZRX_FIBER_PREFETCH_LINES; // the record, the frames under it

    explicit StackTops(int modules)
    {
        stride = zrx_fiberStackUsableSize(ACTIVITY_STACK) + zrx_fiberStackGapSize();
        bytes = stride * (modules + 2); // module ids start at 2, after the network
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        region = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    ~StackTops()
    {
        if (region)
            munmap(region, bytes);
    }
    StackTops(const StackTops&) = delete;
    StackTops& operator=(const StackTops&) = delete;

    bool ok() const { return region != nullptr; }
    // The top line of module id's page, at an offset that differs from module to module.
    char* top(int id) const { return region + (id + 1) * stride - 64 * (1 + id % 16); }
};

StackTops* stackTops = nullptr;

// The hold module that also reads and writes the lines of its stack top at every event, fetched
// ahead for the events after the next (the modules at the second level of the event set), as the
// event loop fetches a coroutine's stack. Against the plain module it shows what one more page
// per event costs, which is the least a switch to a coroutine can cost in a model of this size.
class StackTouchingHoldModule : public HoldModule {
protected:
    void handleMessage(cMessage* msg) override
    {
        for (int i = 1; i <= 2; i++) {
            int id = simulation.msgQueue.peekModuleId(i);
            if (id >= 0)
                for (int line = 0; line < StackTops::LINES; line++)
                    __builtin_prefetch(stackTops->top(id) - 64 * line);
        }
        char* top = stackTops->top(id());
        for (int line = 0; line < StackTops::LINES; line++)
            ++*reinterpret_cast<volatile char*>(top - 64 * line);
        HoldModule::handleMessage(msg);
    }
};

class WaitingHoldModule : public cSimpleModule {
public:
    WaitingHoldModule() : cSimpleModule(ACTIVITY_STACK) {}

protected:
    void activity() override
    {
        for (;;)
            wait(kernelSteps.next());
    }
};

// Places modules as module types do, through the tree operations they use.
class ModulePlacer : public cCompoundModule {
public:
    static void place(cModule* mod, const char* name, cModule* parent, int index, int size)
    {
        mod->setName(name);
        if (size >= 0)
            (mod->*(&ModulePlacer::setIndex))(index, size);
        if (parent)
            (parent->*(&ModulePlacer::insertSubmodule))(mod);
        else
            simulation.setSystemModule(mod);
        (mod->*(&ModulePlacer::setId))(simulation.registerModule(mod));
    }
};

size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t residentBytes()
{
    unsigned long pages = 0, resident = 0;
    if (FILE* file = fopen("/proc/self/statm", "r")) {
        if (fscanf(file, "%lu %lu", &pages, &resident) != 2)
            resident = 0;
        fclose(file);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The kernel's hold model: a network of P modules of one class, built, started and run.
class KernelHold {
public:
    size_t idleModuleBytes = 0;   // heap per module before the run starts
    size_t messageBytes = 0;      // heap per scheduled message and its place in the event set
    size_t residentPerModule = 0; // resident memory per module once all have started, message included

    KernelHold(const std::function<cSimpleModule*()>& create, int modules)
    {
        cModule* net = new cCompoundModule();
        ModulePlacer::place(net, "net", nullptr, 0, -1);
        size_t withNet = heapInUse();
        size_t residentWithNet = residentBytes();
        for (int i = 0; i < modules; i++)
            ModulePlacer::place(create(), "node", net, i, modules);
        size_t idle = heapInUse();
        simulation.startRun();
        for (int i = 0; i < modules; i++) // a first round: for activity() modules, their starts
            step();
        idleModuleBytes = (idle - withNet) / modules;
        messageBytes = (heapInUse() - idle) / modules;
        size_t resident = residentBytes();
        residentPerModule = resident > residentWithNet ? (resident - residentWithNet) / modules : 0;
    }
    ~KernelHold() { simulation.deleteNetwork(); }
    KernelHold(const KernelHold&) = delete;
    KernelHold& operator=(const KernelHold&) = delete;

    void step() { simulation.doOneEvent(simulation.selectNextModule()); }
};

// The bare loop: plain events in a std::vector heap, handled by one virtual call each.
class BareLoop;

class BareHandler {
public:
    virtual ~BareHandler() = default;
    virtual void handle(BareLoop& loop, double now) = 0;
};

struct BareEvent {
    double t;
    int priority;
    uint64_t order;
    BareHandler* target;
};

// std::push_heap keeps a max-heap: "less" here means "comes later".
bool later(const BareEvent& a, const BareEvent& b)
{
    if (a.t != b.t)
        return a.t > b.t;
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return a.order > b.order;
}

class BareLoop {
    std::vector<BareEvent> heap;
    uint64_t counter = 0;

public:
    Steps steps;

    void reserve(size_t n) { heap.reserve(n); }
    void schedule(double t, BareHandler* target)
    {
        heap.push_back({t, 0, counter++, target});
        std::push_heap(heap.begin(), heap.end(), later);
    }
    void step()
    {
        std::pop_heap(heap.begin(), heap.end(), later);
        BareEvent e = heap.back();
        heap.pop_back();
        e.target->handle(*this, e.t);
    }
};

class BareHoldHandler : public BareHandler {
public:
    void handle(BareLoop& loop, double now) override { loop.schedule(now + loop.steps.next(), this); }
};

class BareHold {
    BareLoop loop;
    std::vector<std::unique_ptr<BareHoldHandler>> handlers;

public:
    explicit BareHold(int modules)
    {
        loop.reserve(modules + 1);
        for (int i = 0; i < modules; i++) {
            handlers.push_back(std::make_unique<BareHoldHandler>());
            loop.schedule(loop.steps.next(), handlers.back().get());
        }
    }
    void step() { loop.step(); }
};

cSimpleModule* newHoldModule()
{
    return new HoldModule();
}
cSimpleModule* newStackTouchingHoldModule()
{
    return new StackTouchingHoldModule();
}
cSimpleModule* newWaitingHoldModule()
{
    return new WaitingHoldModule();
}

template <class Model> void runFor(benchmark::State& state, Model& model)
{
    for (auto _ : state)
        model.step();
    state.SetItemsProcessed(state.iterations());
}

void kernelHandleMessage(benchmark::State& state)
{
    KernelHold model(newHoldModule, (int)state.range(0));
    runFor(state, model);
}

void kernelActivity(benchmark::State& state)
{
    try {
        KernelHold model(newWaitingHoldModule, (int)state.range(0));
        runFor(state, model);
    }
    catch (cException* e) {
        state.SkipWithError(e->message());
        delete e;
        simulation.deleteNetwork();
    }
}

void bare(benchmark::State& state)
{
    BareHold model((int)state.range(0));
    runFor(state, model);
}

const int64_t EVENTS = 3000000;

BenchFlags flags;

// Each benchmark at its own sizes, or at the sizes asked for on the command line.
void registerBenchmarks(const std::vector<int>& asked)
{
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
        std::vector<int> sizes;
    } entries[] = {
        {"hold/handleMessage", kernelHandleMessage, {1000, 100000}},
        {"hold/activity", kernelActivity, {1000, 30000, 200000}},
        {"hold/bare", bare, {1000, 100000}},
    };
    for (const Entry& e : entries) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(e.name, e.fn);
        for (int modules : asked.empty() ? e.sizes : asked)
            b->Arg(modules);
        flags.defaults(b, 0, 0, EVENTS);
    }
}

template <class Model> double secondsFor(Model& model, int steps)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++)
        model.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

struct Rates {
    double kernel; // events per second
    double bare;
    double ratio; // median over rounds of kernel rate / bare rate
};

// Both models are warmed up to a steady state first, then timed alternately in rounds.
template <class Kernel> Rates interleaved(Kernel& kernel, int modules)
{
    // 41 rounds, or with --benchmark_min_time as many as fill that time (3 at least).
    const int steps = 50000;
    BareHold bareModel(modules);
    secondsFor(kernel, 10 * modules);
    secondsFor(bareModel, 10 * modules);
    std::vector<double> kernelRates, bareRates, ratios;
    double spent = 0;
    for (int r = 0; flags.minTimeGiven ? r < 3 || spent < flags.minTime : r < 41; r++) {
        double tKernel = secondsFor(kernel, steps);
        double tBare = secondsFor(bareModel, steps);
        spent += tKernel + tBare;
        kernelRates.push_back(steps / tKernel);
        bareRates.push_back(steps / tBare);
        ratios.push_back(tBare / tKernel);
    }
    return {median(kernelRates), median(bareRates), median(ratios)};
}

// Targets for the cost of a coroutine switch, by number of modules.
double switchTarget(int modules)
{
    if (modules <= 1000)
        return 40;
    return modules <= 30000 ? 100 : 150;
}

void report(int modules)
{
    Rates handler;
    size_t handlerModuleBytes, messageBytes;
    {
        KernelHold kernel(newHoldModule, modules);
        handler = interleaved(kernel, modules);
        handlerModuleBytes = kernel.idleModuleBytes;
        messageBytes = kernel.messageBytes;
    }
    printf("\n%d modules:\n", modules);
    printf("  handleMessage(): %6.2f M events/s, bare loop %6.2f M events/s, ratio %.2f (target >= 0.50)\n",
           handler.kernel / 1e6, handler.bare / 1e6, handler.ratio);
    printf("  memory: %zu bytes per idle handleMessage() module, %zu bytes per scheduled message\n", handlerModuleBytes,
           messageBytes);

    // The floor of the switch figure below: one more page read and written per event.
    Rates touching = {0, 0, 0};
    {
        StackTops tops(modules);
        stackTops = &tops;
        if (tops.ok()) {
            KernelHold kernel(newStackTouchingHoldModule, modules);
            touching = interleaved(kernel, modules);
        }
        stackTops = nullptr;
    }

    Rates activity;
    size_t activityModuleBytes, activityResident;
    try {
        KernelHold kernel(newWaitingHoldModule, modules);
        activityModuleBytes = kernel.idleModuleBytes;
        activityResident =
            kernel.residentPerModule > kernel.messageBytes ? kernel.residentPerModule - kernel.messageBytes : 0;
        activity = interleaved(kernel, modules);
    }
    catch (cException* e) {
        printf("  activity(): not run: %s\n", e->message());
        delete e;
        simulation.deleteNetwork();
        return;
    }
    // Each activity() event switches to the coroutine and back. The two models run one after the
    // other, and other load on the machine changes in between: each event's time is taken in
    // units of the bare loop timed alongside it, then turned back into nanoseconds at the bare
    // loop's mean speed. (The plain difference of the two rates is printed for comparison.)
    double bareNs = 2e9 / (handler.bare + activity.bare);
    double perSwitch = (1 / activity.ratio - 1 / handler.ratio) * bareNs / 2;
    double perSwitchRaw = (1e9 / activity.kernel - 1e9 / handler.kernel) / 2;
    printf("  activity():      %6.2f M events/s, bare loop %6.2f M events/s, ratio %.2f\n", activity.kernel / 1e6,
           activity.bare / 1e6, activity.ratio);
    printf("  coroutine switch: %.1f ns each, over the handleMessage() event, against the bare loop (target <= %.0f "
           "ns; %.1f ns from the plain rates)\n",
           perSwitch, switchTarget(modules), perSwitchRaw);
    if (touching.ratio > 0) {
        double touchNs = (1 / touching.ratio - 1 / handler.ratio) * 2e9 / (handler.bare + touching.bare) / 2;
        printf("  of which one more page per event: %.1f ns per switch (handleMessage() modules that also touch lines "
               "laid out as stack tops, fetched ahead); the switch over that: %.1f ns\n",
               touchNs, perSwitch - touchNs);
    }
    printf("  memory: %zu bytes resident per idle activity() module (%zu of them heap, message excluded)\n",
           activityResident, activityModuleBytes);
    size_t usable = zrx_fiberStackUsableSize(ACTIVITY_STACK);
    printf("  stacks: %zu guarded by a mapping, %zu KiB reserved each (%zu KiB guard), the rest %zu KiB each in arenas "
           "(%zu KiB %s)\n",
           std::min<size_t>(modules, zrx_fiberStackGuardBudget()), (usable + zrx_fiberStackGuardSize()) / 1024,
           zrx_fiberStackGuardSize() / 1024, (usable + zrx_fiberStackGapSize()) / 1024, zrx_fiberStackGapSize() / 1024,
           zrx_fiberStackArenaGuards() ? "guard" : "checked gap");
}

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    flags = benchInitialize(&argc, argv);
    // Numbers of modules given after the options replace the sizes of the benchmarks and of the
    // interleaved rounds ("bench_hold 1000 30000"), so that a large size runs only when asked for.
    std::vector<int> asked;
    for (int i = 1; i < argc; i++) {
        int modules = atoi(argv[i]);
        if (modules <= 0) {
            fprintf(stderr, "usage: %s [benchmark options] [number of modules...]\n", argv[0]);
            return 2;
        }
        asked.push_back(modules);
    }
    registerBenchmarks(asked);
    benchmark::RunSpecifiedBenchmarks();
    if (flags.listOnly)
        return 0;
    printf("\nHold model, kernel against the bare loop, interleaved medians:\n");
    // 10 modules show the costs with warm caches.
    std::vector<int> sizes = asked.empty() ? std::vector<int>{10, 1000, 30000, 100000, 200000} : asked;
    for (int modules : sizes)
        report(modules);
    return 0;
}
