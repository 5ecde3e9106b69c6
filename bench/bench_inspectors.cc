// The GUI's object search and its inspectors under load, without a display (the script's widgets
// are Tcl procedures that keep what they are given, so the program's side of each refresh is
// measured, Tk's drawing is not):
// - zrx_getsubobjectsfilt with a class pattern over a network of 100,000 modules (each with a
//   parameter and a gate), with the number of objects visited per second;
// - a run in fast mode with no inspector open and with 10 open (the network, modules, a
//   parameter, a gate, the event set, a message, ...), events per second of both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "environment/arglist.h"
#include "environment/cinifile.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/cvisitor.h"
#include "kernel/onstartup.h"

// Both benchmarks work on the global simulation object: a Gui puts its application into ev.app and
// evaluates Tcl commands, while buildNetwork assembles a flat network by hand. The search
// benchmark never runs the simulation; it times a Tcl query over the module tree. The other one
// installs a scheduler, starts a run, opens inspectors through the same Tcl path and times blocks
// of events. Each benchmark deletes its network before its Gui goes out of scope, so the next one
// can install its own.
std::mt19937 engine(7);
// The mean is 1, so 1,000 nodes produce about 1,000 events per unit of simulated time. The engine
// has a fixed seed but is shared, so the delays a benchmark draws depend on what ran before it.
std::exponential_distribution<double> expo(1.0);

// Outside the anonymous namespace: the search matches its class name.
class Node : public cSimpleModule {
protected:
    void initialize() override { scheduleAt(expo(engine), new cMessage("hold")); }
    // The same message is scheduled again each time, so a node always has one pending event: the
    // event set neither grows nor runs dry, and handling an event allocates no message.
    void handleMessage(cMessage* msg) override { scheduleAt(simTime() + expo(engine), msg); }
};

namespace {

// The setters are named through this derived class because C++ grants access to protected members
// of a base that way; the resulting member pointers can then be applied to a plain cModule.
class Placer : public cCompoundModule {
public:
    // A negative size means the module is not part of a vector, and a null parent makes it the
    // system module. Registration comes last and supplies the id, so ids follow the order of the
    // calls.
    static void place(cModule* mod, const char* name, cModule* parent, int index, int size)
    {
        mod->setName(name);
        if (size >= 0)
            (mod->*(&Placer::setIndex))(index, size);
        if (parent)
            (parent->*(&Placer::insertSubmodule))(mod);
        else
            simulation.setSystemModule(mod);
        (mod->*(&Placer::setId))(simulation.registerModule(mod));
    }
};

cModule* buildNetwork(int modules)
{
    cModule* net = new cCompoundModule();
    Placer::place(net, "net", nullptr, 0, -1);
    for (int i = 0; i < modules; i++) {
        cModule* mod = new Node();
        Placer::place(mod, "node", net, i, modules);
        mod->addPar("delay")->setDoubleValue(0.5);
        mod->addGate("out", 'O');
    }
    return net;
}

class Counter : public cVisitor {
public:
    long n = 0;
    // Counts the object, then descends into its children with the same visitor, so n covers the
    // whole subtree.
    void visit(cObject* obj) override
    {
        n++;
        obj->forEachChild(this);
    }
};

// Widget and list stand-ins: what the script does with the program's texts, minus Tk.
const char* const STANDINS = R"TCL(
proc unknown {args} {
    set w [lindex $args 0]
    switch -- [lindex $args 1] {
        config - configure {foreach {k v} [lrange $args 2 end] {set ::W($w,$k) $v}}
        delete {set ::W($w,text) ""}
        insert {append ::W($w,text) [lindex $args 3]}
        get {if {[info exists ::W($w,text)]} {return $::W($w,text)}}
    }
    return ""
}
proc multicolumnlistbox_insert {l rowid data icon} {lappend ::L($l) $data}
proc multicolumnlistbox_deleteall {l} {set ::L($l) {}}
proc multicolumnlistbox_adddummyline {l} {}
proc get_icon_for_object {ref} {return ""}
proc wm {args} {}
proc updateTreeManager {} {}
proc inspectorupdate_callback {} {}
proc redraw_timeline {} {}
proc destroy_inspector_toplevel {w} {}
proc update {args} {}
foreach p {create_objinspector create_containerinspector create_messageinspector create_watchinspector
           create_parinspector create_compoundmodinspector create_simplemodinspector create_gateinspector} {
    proc $p {args} {}
}
)TCL";

struct Gui {
    Tcl_Interp* interp;
    std::unique_ptr<TZorvaTkApp> app;
    TZorvaApp* previous;

    Gui()
    {
        Tcl_FindExecutable(nullptr);
        interp = Tcl_CreateInterp();
        static const char* argv[] = {"bench"};
        app.reset(new TZorvaTkApp(new ArgList(1, const_cast<char**>(argv)), new cIniFile()));
        app->readOptions();
        app->opt.printBanners = false;
        app->setInterp(interp);
        previous = ev.app;
        ev.app = app.get();
        createTkCommands(interp);
        Tcl_Eval(interp, STANDINS);
    }
    // Order matters: inspectors are deleted while the application still has its interpreter, and
    // the interpreter goes last. The loop relies on deleteInspector taking the front entry off the
    // list.
    ~Gui()
    {
        while (!app->getInspectors().empty())
            app->deleteInspector(app->getInspectors().front());
        ev.app = previous;
        app->setInterp(nullptr);
        app.reset();
        Tcl_DeleteInterp(interp);
    }
    // After a script error the returned string is the error message, which has also been printed.
    std::string eval(const std::string& script)
    {
        if (Tcl_Eval(interp, script.c_str()) != TCL_OK)
            fprintf(stderr, "%s: %s\n", script.c_str(), Tcl_GetStringResult(interp));
        return Tcl_GetStringResult(interp);
    }
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_FilteredSearch(benchmark::State& state)
{
    Gui gui;
    cModule* net = buildNetwork(100000);
    Counter counter;
    // Counted once outside the timed loop; the tree does not change between iterations.
    counter.process(net);
    std::string cmd = std::string("zrx_getsubobjectsfilt ") + ptrToStr(net) + " a Node {} 1000000 {}";
    size_t found = 0;
    double worst = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::string result = gui.eval(cmd);
        worst = std::max(worst, seconds(start));
        found = std::count(result.begin(), result.end(), ' ');
    }
    // The library multiplies the count by the number of iterations before dividing by the time, so
    // five searches count as 5 * n visits.
    state.counters["visited/s"] = benchmark::Counter(double(counter.n), benchmark::Counter::kIsIterationInvariantRate);
    printf("zrx_getsubobjectsfilt over 100,000 modules (class pattern \"Node\"): %zu found, %ld objects visited, "
           "slowest call %.3f s\n",
           found, counter.n, worst);
    simulation.deleteNetwork();
}
BENCHMARK(BM_FilteredSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// Events per second of a fast run of n events with the given inspectors open.
double fastRunRate(Gui& gui, long events)
{
    // The limit passed to runSimulation is an absolute event number: starting at 2,000 with
    // 200,000 events, it is 202,000. The rate uses the events actually executed.
    long start = simulation.eventNumber();
    auto t0 = std::chrono::steady_clock::now();
    gui.app->runSimulation(RUNMODE_FAST, 0, start + events, nullptr);
    return (simulation.eventNumber() - start) / seconds(t0);
}

void BM_FastRunWithInspectors(benchmark::State& state)
{
    Gui gui;
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    cModule* net = buildNetwork(1000);
    simulation.startRun();
    // Warm-up before any inspector is open, so it is the same for both arguments.
    gui.app->runSimulation(RUNMODE_EXPRESS, 0, 2000, nullptr);
    int open = (int)state.range(0);
    auto inspect = [&](cObject* obj) {
        std::string w = gui.eval(std::string("zrx_inspect ") + ptrToStr(obj) + " 0");
        if (w.empty())
            fprintf(stderr, "no inspector for %s\n", obj->fullPath().c_str());
    };
    // Any non-zero argument opens the same ten inspectors, so the argument has to be 10 for the
    // check below to agree. The offsets from the network's id rely on buildNetwork registering the
    // nodes right after it.
    if (open) {
        cModule* node = simulation.module(net->id() + 1);
        inspect(net);
        inspect(node);
        inspect(simulation.module(net->id() + 2));
        inspect(simulation.module(net->id() + 3));
        inspect(&node->par("delay"));
        inspect(node->gate("out"));
        inspect(&simulation.msgQueue);
        inspect(&simulation);
        // This message can stay under inspection during the run because its node reschedules it
        // instead of deleting it.
        inspect(simulation.msgQueue.peek(0));
        inspect(simulation.module(net->id() + 4));
    }
    if (open && gui.app->getInspectors().size() != (size_t)open)
        fprintf(stderr, "only %zu inspectors opened: %s\n", gui.app->getInspectors().size(),
                Tcl_GetStringResult(gui.interp));
    double rate = 0;
    // Each iteration overwrites the rate, so the last of the three is reported.
    for (auto _ : state)
        rate = fastRunRate(gui, 200000);
    state.counters["events/s"] = rate;
    // Static, to carry the rate from the run without inspectors to the later one. If a filter
    // leaves that run out it stays 0 and no percentage is printed. Example: 2,000,000 without and
    // 1,500,000 with inspectors gives 75%.
    static double withNone = 0;
    printf("fast run with %zu inspectors open: %.0f events/s\n", gui.app->getInspectors().size(), rate);
    if (open == 0)
        withNone = rate;
    else if (withNone > 0)
        printf("with %d inspectors open the run keeps %.0f%% of its events per second\n", open, 100 * rate / withNone);
    // Inspectors are closed first, so that none outlives the module, gate or message it shows.
    while (!gui.app->getInspectors().empty())
        gui.app->deleteInspector(gui.app->getInspectors().front());
    simulation.deleteNetwork();
    // The scheduler is a local variable, so the global simulation must drop its pointer before
    // this function returns.
    simulation.setScheduler(nullptr);
}
BENCHMARK(BM_FastRunWithInspectors)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    // The inspector factories register at start-up.
    ExecuteOnStartup::executeAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
