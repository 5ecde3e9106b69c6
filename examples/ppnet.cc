// The bundled example: the point-to-point network "ppnet" (a burst source, an interface that
// queues and transmits frames at the data rate of its link, and a sink), built in code and run
// without a user interface until the simulation time limit of 3 s; then the modules' finish()
// runs. Everything the modules print through ev goes to standard output.
//
// Module parameters may be given on the command line as name=value, written as in an ini file:
//     ppnet sleepTime=2s sendIaTime=50ms frameCapacity=0
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cobject.h"
#include "kernel/cpar.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/errmsg.h"
#include "kernel/onstartup.h"

namespace {

const simtime_t TIME_LIMIT = 3;
const double DATARATE = 2000; // bit/s

struct Parameter {
    const char* module;
    const char* name;
    std::string value; // as in an ini file
};

// The network's top module; it only contains the others.
class PPNet : public cCompoundModule {};

const cModuleInterface::DeclarationItem ppNetDeclaration[] = {{'E', nullptr, nullptr, 0}};

// Builds ppnet: source.out --> ppif.in; ppif.lineOut --> (2000 bit/s) --> sink.in.
class PPNetwork : public cNetworkType {
    std::vector<Parameter> params;

    cModule* create(const char* type, const char* name, cModule* parent)
    {
        cModuleType* moduleType = findModuleType(type);
        if (!moduleType)
            throw new cRuntimeError("Module type `%s' not found", type);
        cModule* mod = moduleType->create(name, parent);
        for (const Parameter& p : params) {
            if (strcmp(p.module, name) != 0)
                continue;
            cPar& par = mod->par(p.name);
            if (!par.setFromText(p.value.c_str(), '?'))
                throw new cRuntimeError("Wrong value `%s' for parameter `%s'", p.value.c_str(), par.fullPath().c_str());
        }
        return mod;
    }

public:
    PPNetwork()
        : cNetworkType("ppnet"), params{{"source", "sleepTime", "1s"},
                                        {"source", "burstTime", "0.5s"},
                                        {"source", "sendIaTime", "0.125s"},
                                        {"source", "msgLength", "1000"},
                                        {"ppif", "frameCapacity", "1"}}
    {
    }

    // name=value for one of the parameters; false for any other argument.
    bool setParameter(const char* arg)
    {
        const char* eq = strchr(arg, '=');
        if (!eq)
            return false;
        std::string name(arg, eq - arg);
        for (Parameter& p : params) {
            if (name == p.name) {
                p.value = eq + 1;
                return true;
            }
        }
        return false;
    }

    void setupNetwork() override
    {
        cModule* net = create("PPNet", "ppnet", nullptr);
        cModule* source = create("PPSource", "source", net);
        cModule* ppif = create("PointToPointIF", "ppif", net);
        cModule* sink = create("PPSink", "sink", net);
        source->gate("out")->connectTo(ppif->gate("in"));
        cBasicChannel* link = new cBasicChannel("channel");
        link->setDatarate(DATARATE);
        ppif->gate("lineOut")->connectTo(sink->gate("in"), link);
        net->buildInside();
        for (cModule* mod : {source, ppif, sink})
            mod->buildInside();
    }
};

// Ends the run as the user interface's time limit does: after the first event at or past it.
void run()
{
    for (;;) {
        cSimpleModule* mod = simulation.selectNextModule();
        if (!mod)
            return;
        simulation.doOneEvent(mod);
        if (simulation.simTime() >= TIME_LIMIT)
            throw new cTerminationException(eSIMTIME);
    }
}

// Shown as the user interface shows the end of a run and errors.
void report(cException* e, bool isError)
{
    if (e->moduleID() == -1 && isError)
        ev.printfmsg("Error: %s.", e->message());
    else if (e->moduleID() == -1)
        ev.printfmsg("%s.", e->message());
    else if (isError)
        ev.printfmsg("Error in module (%s) %s: %s.", e->moduleClassName(), e->moduleFullPath(), e->message());
    else
        ev.printfmsg("Module (%s) %s: %s.", e->moduleClassName(), e->moduleFullPath(), e->message());
}

} // namespace

Register_ModuleInterface(PPNet, ppNetDeclaration);
Define_Module(PPNet);

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    PPNetwork network;
    int status = 0;
    try {
        ExecuteOnStartup::executeAll();
        for (int i = 1; i < argc; i++)
            if (!network.setParameter(argv[i]))
                throw new cRuntimeError("Bad command line argument `%s' -- expected name=value with one of the "
                                        "parameters sleepTime, burstTime, sendIaTime, msgLength, frameCapacity",
                                        argv[i]);
        simulation.setupNetwork(&network, 0);
        simulation.startRun();
        try {
            run();
        }
        catch (cTerminationException* e) {
            report(e, false);
            delete e;
        }
        simulation.callFinish();
        simulation.endRun();
    }
    catch (cException* e) {
        report(e, true);
        delete e;
        status = 1;
    }
    catch (std::exception& e) {
        ev.printfmsg("Error: %s.", e.what());
        status = 1;
    }
    catch (...) {
        ev.printfmsg("Error: unknown exception.");
        status = 1;
    }
    ev.flushlastline();
    simulation.shutdown();
    return status;
}
