// The bundled example: the point-to-point network "ppnet" (a burst source, an interface that
// queues and transmits frames at the data rate of its link, and a sink), built from ppnet.ned
// with the modules declared by the model's ppmodel.ned, and run without windows or prompts until
// the simulation time limit of ppnet.ini (3 s); then the modules' finish() runs. Everything the
// modules print through ev goes to standard output.
//
// The module parameters come from the [Parameters] section of ppnet.ini; any of them may be
// given on the command line as name=value instead, written as in an ini file:
//     ppnet sleepTime=2s sendIaTime=50ms frameCapacity=0
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>

#include "environment/cinifile.h"
#include "environment/tzorvaapp.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/defs.h"
#include "kernel/errmsg.h"
#include "kernel/onstartup.h"

namespace {

// The parameters that the command line may set, by name, with the module that has them.
const std::map<std::string, const char*> PARAMETER_MODULES = {{"sleepTime", "source"},
                                                              {"burstTime", "source"},
                                                              {"sendIaTime", "source"},
                                                              {"msgLength", "source"},
                                                              {"frameCapacity", "ppif"}};

// The environment object of the example: no windows and no prompts, all output to standard
// output (as ev does without one), and parameter values from the command line or ppnet.ini.
class ExampleEnvironment : public TZorvaApp {
    std::map<std::string, std::string> given; // full path -> value

public:
    explicit ExampleEnvironment(cConfiguration* ini) : TZorvaApp(nullptr, ini) {}

    // name=value for one of the parameters; false for any other argument.
    bool set(const char* arg)
    {
        const char* eq = strchr(arg, '=');
        if (!eq)
            return false;
        auto param = PARAMETER_MODULES.find(std::string(arg, eq - arg));
        if (param == PARAMETER_MODULES.end())
            return false;
        given[std::string("ppnet.") + param->second + "." + param->first] = eq + 1;
        return true;
    }
    std::string getParameter(int run, const char* fullPath) override
    {
        auto value = given.find(fullPath);
        return value != given.end() ? value->second : TZorvaApp::getParameter(run, fullPath);
    }
    simtime_t timeLimit() { return readTimeOption("General", nullptr, "sim-time-limit", 0, MAX_SIMTIME); }

    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char* text) override
    {
        printf("\n<!> %s\n\n", text);
        fflush(stdout);
    }
    void sputn(const char* text, int length) override { fwrite(text, 1, length, stdout); }
    void flush() override { fflush(stdout); }
    bool gets(const char*, char*, int) override { return true; } // nobody to ask: cancelled
    int askYesNo(const char*) override { return -1; }
};

// The NED and ini files sit next to the program (the build copies them there).
std::string fileNextToProgram(const char* argv0, const char* name)
{
    std::string exe;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0)
        exe.assign(buf, n);
    else if (argv0)
        exe = argv0;
    size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/" + name;
}

// Ends the run as the user interface's time limit does: after the first event at or past it
// (0: no limit).
void run(simtime_t timeLimit)
{
    for (;;) {
        cSimpleModule* mod = simulation.selectNextModule();
        if (!mod)
            return;
        simulation.doOneEvent(mod);
        if (timeLimit != 0 && simulation.simTime() >= timeLimit)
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
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    cIniFile* ini = new cIniFile;
    ExampleEnvironment environment(ini);
    int status = 0;
    try {
        ExecuteOnStartup::executeAll();
        ini->readFile(fileNextToProgram(argv0, "ppnet.ini").c_str());
        for (int i = 1; i < argc; i++)
            if (!environment.set(argv[i]))
                throw new cRuntimeError("Bad command line argument `%s' -- expected name=value with one of the "
                                        "parameters sleepTime, burstTime, sendIaTime, msgLength, frameCapacity",
                                        argv[i]);
        ev.app = &environment;
        // Refused before anything is built, as the user interfaces refuse it.
        simtime_t timeLimit = environment.timeLimit();
        simulation.loadNedFile(fileNextToProgram(argv0, "ppmodel.ned").c_str());
        simulation.loadNedFile(fileNextToProgram(argv0, "ppnet.ned").c_str());
        cNetworkType* network = findNetwork("ppnet");
        if (!network)
            throw new cRuntimeError("Network `ppnet' not found in ppnet.ned");
        simulation.setupNetwork(network, 0);
        simulation.startRun();
        try {
            run(timeLimit);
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
    ev.app = nullptr;
    return status;
}
