// Loaded with "-l" into the GUI by its tests: a module that hits a breakpoint at every third
// tick, a network whose name and module name hold Tcl metacharacters, a network whose module
// ends the run with an error at its third tick, a module after whose fifth tick no event is left
// (declared in NED by the tests that use it), a point-to-point sink that also fills two
// density estimators, for the histogram windows, and a module holding a queue whose name is not
// ASCII (declared in NED likewise).
#include <vector>

#include "kernel/cenvir.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cqueue.h"
#include "kernel/csimplemodule.h"
#include "kernel/cstlwatch.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "model/ppsink.h"
#include "stats/cksplit.h"
#include "stats/cpsquare.h"

// Outside the anonymous namespace: its class name shows in the GUI.
class BkptTicker : public cSimpleModule {
    int ticks = 0;
    // The last ticks, watched: a watch whose fields the inspectors dump through a descriptor.
    std::vector<int> recent;

protected:
    void initialize() override
    {
        WATCH_VECTOR(recent);
        scheduleAt(1, new cMessage("tick"));
    }
    void handleMessage(cMessage* msg) override
    {
        ticks++;
        recent.push_back(ticks);
        if (recent.size() > 4)
            recent.erase(recent.begin());
        ev << "tick " << ticks << "\n";
        if (ticks % 3 == 0)
            breakpoint("third tick");
        scheduleAt(simTime() + 1, msg);
    }
};

class ErrTicker : public cSimpleModule {
    int ticks = 0;

protected:
    void initialize() override { scheduleAt(1, new cMessage("tick")); }
    void handleMessage(cMessage* msg) override
    {
        if (++ticks == 3)
            error("third tick refused");
        scheduleAt(simTime() + 1, msg);
    }
};

// Its fifth tick schedules nothing more: the run ends with the event list.
class EndTicker : public cSimpleModule {
    int ticks = 0;

protected:
    void initialize() override { scheduleAt(1, new cMessage("tick")); }
    void handleMessage(cMessage* msg) override
    {
        if (++ticks == 5) {
            delete msg;
            return;
        }
        scheduleAt(simTime() + 1, msg);
    }
};

// The sink of the point-to-point example, whose queueing times also go into a k-split histogram
// (its range set up from the first 10 values) and a P-squared estimator.
class HistSink : public PPSink {
    cKSplit histogram;
    cPSquare quantiles;

protected:
    void initialize() override
    {
        PPSink::initialize();
        histogram.setName("queueing time histogram");
        histogram.setRangeAuto(10, 1.5);
        quantiles.setName("queueing time quantiles");
    }
    void handleMessage(cMessage* msg) override
    {
        double d = simTime() - msg->timestamp();
        histogram.collect(d);
        quantiles.collect(d);
        PPSink::handleMessage(msg);
    }
};

// Holds two jobs in a queue named in letters with diacritics and a symbol, which its display
// string's "q" tag names.
class QueueHolder : public cSimpleModule {
    cQueue jobs;

protected:
    void initialize() override
    {
        jobs.setName("Aufträge ✓");
        jobs.insert(new cMessage("job1"));
        jobs.insert(new cMessage("job2"));
    }
};

namespace {

const cModuleInterface::DeclarationItem tickerDecl[] = {{'E', nullptr, nullptr, 0}};

// Names that Tcl would run or substitute if they were ever evaluated as code.
const char* const TRICKY_NETWORK = "{net}[exec touch pwned]$x";
const char* const TRICKY_MODULE = "[exec touch hacked]{m}$y";

class TrickyNetwork : public cNetworkType {
public:
    TrickyNetwork() : cNetworkType(TRICKY_NETWORK) {}
    cPolymorphic* dup() const override { return new TrickyNetwork(*this); }
    void setupNetwork() override
    {
        cModule* top = findModuleType("BkptTicker")->create(TRICKY_MODULE, nullptr);
        top->buildInside();
    }
};

class ErrNetwork : public cNetworkType {
public:
    ErrNetwork() : cNetworkType("errnet") {}
    cPolymorphic* dup() const override { return new ErrNetwork(*this); }
    void setupNetwork() override
    {
        cModule* top = findModuleType("ErrTicker")->create("errnet", nullptr);
        top->buildInside();
    }
};

} // namespace

Define_Module(BkptTicker);
Define_Module(EndTicker);
Define_Module(HistSink);
Define_Module(QueueHolder);
Register_ModuleInterface(BkptTicker, tickerDecl);
EXECUTE_ON_STARTUP(networks.instance()->add(new TrickyNetwork));
Define_Module(ErrTicker);
Register_ModuleInterface(ErrTicker, tickerDecl);
EXECUTE_ON_STARTUP(networks.instance()->add(new ErrNetwork));
