// The bundled example: the point-to-point network "ppnet" (a burst source, an interface that
// queues and transmits frames at the data rate of its link, and a sink), built from ppnet.ned
// and run without a user interface until the simulation time limit of 3 s; then the modules'
// finish() runs. Everything the modules print through ev goes to standard output.
//
// Module parameters may be given on the command line as name=value, written as in an ini file:
//     ppnet sleepTime=2s sendIaTime=50ms frameCapacity=0
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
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
const char* const NED_FILE = "ppnet.ned";

struct Parameter {
    const char* module;
    const char* name;
    std::string value; // as in an ini file
    bool given;
};

// Module parameters that the command line may set, applied over the values of the NED file.
class ParameterSettings {
    std::vector<Parameter> params{{"source", "sleepTime", "", false},
                                  {"source", "burstTime", "", false},
                                  {"source", "sendIaTime", "", false},
                                  {"source", "msgLength", "", false},
                                  {"ppif", "frameCapacity", "", false}};

public:
    // name=value for one of the parameters; false for any other argument.
    bool set(const char* arg)
    {
        const char* eq = strchr(arg, '=');
        if (!eq)
            return false;
        std::string name(arg, eq - arg);
        for (Parameter& p : params) {
            if (name == p.name) {
                p.value = eq + 1;
                p.given = true;
                return true;
            }
        }
        return false;
    }

    // Before the run starts, so that the modules read the new values in initialize().
    void applyTo(cModule* network) const
    {
        for (const Parameter& p : params) {
            if (!p.given)
                continue;
            cModule* mod = network->submodule(p.module);
            if (!mod)
                throw new cRuntimeError("Module `%s' not found in network `%s'", p.module, network->fullPath().c_str());
            cPar& par = mod->par(p.name);
            if (!par.setFromText(p.value.c_str(), '?'))
                throw new cRuntimeError("Wrong value `%s' for parameter `%s'", p.value.c_str(), par.fullPath().c_str());
        }
    }
};

// The NED file sits next to the program (the build copies it there).
std::string nedFilePath(const char* argv0)
{
    std::string exe;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0)
        exe.assign(buf, n);
    else if (argv0)
        exe = argv0;
    size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/" + NED_FILE;
}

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

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    simulation.init();
    cSequentialScheduler scheduler;
    scheduler.setSimulation(&simulation);
    simulation.setScheduler(&scheduler);
    ParameterSettings settings;
    int status = 0;
    try {
        ExecuteOnStartup::executeAll();
        for (int i = 1; i < argc; i++)
            if (!settings.set(argv[i]))
                throw new cRuntimeError("Bad command line argument `%s' -- expected name=value with one of the "
                                        "parameters sleepTime, burstTime, sendIaTime, msgLength, frameCapacity",
                                        argv[i]);
        simulation.loadNedFile(nedFilePath(argc > 0 ? argv[0] : nullptr).c_str());
        cNetworkType* network = findNetwork("ppnet");
        if (!network)
            throw new cRuntimeError("Network `ppnet' not found in %s", NED_FILE);
        simulation.setupNetwork(network, 0);
        settings.applyTo(simulation.systemModule());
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
