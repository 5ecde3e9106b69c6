// Run control of the GUI: setting up networks and runs, single steps, the run loops and finish.
#include <sys/time.h>

#include <cstring>

#include "environment/speedometer.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"

namespace {

const char* const FINISH_TEXT = "** Calling finish() method\n";

long long wallMillis()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return (long long)now.tv_sec * 1000 + now.tv_usec / 1000;
}

long long wallMicros()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return (long long)now.tv_sec * 1000000 + now.tv_usec;
}

// Whether mod is the module or lies below it.
bool isSameOrBelow(cModule* mod, cModule* ancestor)
{
    for (; mod; mod = mod->parentModule())
        if (mod == ancestor)
            return true;
    return false;
}

} // namespace

void TZorvaTkApp::newNetwork(const char* name)
{
    BusyScope busy(this);
    cNetworkType* network = findNetwork(name);
    if (!network) {
        // A network in place stays as it was, and so does what the exit status will say of it.
        if (simState == SIM_NONET)
            runFailed = true;
        messageBox((std::string("Network '") + name + "' not found.").c_str());
        return;
    }
    try {
        if (simState != SIM_NONET) {
            endRun();
            simulation.deleteNetwork();
            simState = SIM_NONET;
        }
        TCL_EVAL_SCRIPT(interp, "clear_windows");
        readPerRunOptions(0);
        networkName = network->name();
        simulation.setupNetwork(network, 0);
        startRun();
        simState = SIM_NEW;
    }
    catch (cException* e) {
        displayError(e);
        delete e;
        simState = SIM_ERROR;
    }
    runFailed = simState != SIM_NEW;
    animating = false;
    updateNetworkRunDisplay();
    updateNextModuleDisplay();
    updateStatusBar();
    updateInspectors();
}

void TZorvaTkApp::newRun(int run)
{
    BusyScope busy(this);
    try {
        if (simState != SIM_NONET) {
            endRun();
            simulation.deleteNetwork();
            simState = SIM_NONET;
        }
        runNumber = run;
        readPerRunOptions(run);
        cNetworkType* network = findNetwork(networkName.c_str());
        if (!network) {
            runFailed = true;
            messageBox((std::string("Network '") + networkName + "' not found.").c_str());
            return;
        }
        TCL_EVAL_SCRIPT(interp, "clear_windows");
        simulation.setupNetwork(network, run);
        startRun();
        simState = SIM_NEW;
    }
    catch (cException* e) {
        displayError(e);
        delete e;
        simState = SIM_ERROR;
    }
    runFailed = simState != SIM_NEW;
    animating = false;
    updateNetworkRunDisplay();
    updateNextModuleDisplay();
    updateStatusBar();
    updateInspectors();
}

void TZorvaTkApp::rebuild()
{
    if (simulation.runNumber() > 0)
        newRun(simulation.runNumber());
    else if (simulation.networkType())
        newNetwork(std::string(simulation.networkType()->name()).c_str());
    else
        messageBox("Choose File|New Network or File|New Run.");
    if (cModule* top = simulation.systemModule())
        inspect(top, 0, "", nullptr);
}

// Runs the events of a step or a run; the state records how they ended, and kernel errors
// reach the user as message boxes.
template <typename Events> void TZorvaTkApp::executeGuarded(Events events)
{
    try {
        events();
        simState = SIM_READY;
        if (outVectorManager)
            outVectorManager->flush();
        if (outScalarManager)
            outScalarManager->flush();
    }
    catch (cTerminationException* e) {
        simState = SIM_TERMINATED;
        stoppedWithTerminationException(e);
        displayMessage(e);
        delete e;
    }
    catch (cException* e) {
        simState = SIM_ERROR;
        runFailed = true;
        stoppedWithException(e);
        displayError(e);
        delete e;
    }
}

void TZorvaTkApp::oneStep()
{
    BusyScope busy(this);
    setLabel(".statusbar.nextlabel", "Running...");
    clearPerformanceDisplay();
    updateStatusBar();
    breakpointHitFlag = false;
    animating = true;
    simState = SIM_RUNNING;
    startClock();
    if (simulation.scheduler())
        simulation.scheduler()->executionResumed();
    executeGuarded([this] {
        if (cSimpleModule* mod = simulation.selectNextModule()) {
            if (opt.printBanners)
                printEventBanner(mod);
            simulation.doOneEvent(mod);
        }
        updateStatusBar();
        updateNextModuleDisplay();
        updateInspectors();
    });
    stopClock();
    stopSimulationFlag = false;
    if (simState == SIM_TERMINATED)
        finishSimulation();
}

void TZorvaTkApp::runSimulation(int mode, simtime_t untilTime, long untilEvent, cModule* untilModule)
{
    BusyScope busy(this);
    runMode = mode;
    runUntilTime = untilTime;
    runUntilEvent = untilEvent;
    runUntilModule = untilModule;
    breakpointHitFlag = false;
    stopSimulationFlag = false;

    setLabel(".statusbar.nextlabel", "Running...");
    clearPerformanceDisplay();
    updateStatusBar();
    TCL_EVAL_SCRIPT(interp, "update");

    simState = SIM_RUNNING;
    startClock();
    if (simulation.scheduler())
        simulation.scheduler()->executionResumed();
    executeGuarded([this] {
        bool more;
        do {
            more = runMode == RUNMODE_EXPRESS ? runExpressLoop() : runNormalLoop();
        } while (more);
    });
    if (interrupted() && simState == SIM_READY)
        reportInterruptedRun();
    stopClock();
    stopSimulationFlag = false;
    animating = true;
    ev.disable_tracing = false;
    if (simState == SIM_TERMINATED)
        finishSimulation();
    updateNextModuleDisplay();
    clearPerformanceDisplay();
    updateStatusBar();
    updateInspectors();
}

bool TZorvaTkApp::runNormalLoop()
{
    Speedometer speedometer;
    speedometer.start(simulation.simTime());
    ev.disable_tracing = false;
    if (runMode == RUNMODE_EXPRESS)
        return true;
    bool firstEvent = true;
    long long nextInspectorRefresh = 0;
    for (;;) {
        if (interrupted())
            return false;
        cSimpleModule* mod = simulation.selectNextModule();
        if (!mod)
            return false;
        bool reached = runUntilModule && isSameOrBelow(mod, runUntilModule);
        if (reached && !firstEvent)
            return false;
        bool frequent = runMode == RUNMODE_SLOW || runMode == RUNMODE_NORMAL;
        animating = frequent || reached;
        firstEvent = false;

        speedometer.addEvent(simulation.simTime());
        if (opt.printBanners)
            printEventBanner(mod);
        simulation.doOneEvent(mod);
        ev.flushlastline();

        // A frequency of 0 would mean never; it refreshes at every event instead.
        unsigned freq = opt.updateFreqFast ? opt.updateFreqFast : 1;
        if (frequent || simulation.eventNumber() % freq == 0) {
            updateStatusBar();
            if (speedometer.millisecsInThisInterval() > 1000) {
                speedometer.beginNewInterval();
                updatePerformanceDisplay(speedometer);
            }
            if (frequent || inspectors.empty()) {
                updateInspectors();
            }
            else if (wallMicros() >= nextInspectorRefresh) {
                // Open inspectors may cost far more than the events between two refreshes: after
                // a refresh that took t, the next one waits 2t, so that a fast run keeps at least
                // two thirds of its speed however many inspectors are open.
                long long start = wallMicros();
                updateInspectors();
                long long now = wallMicros();
                nextInspectorRefresh = now + 2 * (now - start);
            }
            TCL_EVAL_SCRIPT(interp, "update");
        }
        if (reached || breakpointHitFlag || stopSimulationFlag || interrupted())
            return false;
        if (runUntilTime > 0 && simulation.guessNextSimtime() >= runUntilTime)
            return false;
        if (runUntilEvent > 0 && simulation.eventNumber() >= runUntilEvent)
            return false;
        if (runMode == RUNMODE_SLOW) {
            long long start = wallMillis();
            while (wallMillis() - start < (long long)opt.stepDelay && !stopSimulationFlag && !interrupted())
                TCL_EVAL_SCRIPT(interp, "update");
        }
        checkTimeLimits();
        if (runMode == RUNMODE_EXPRESS)
            return true;
    }
}

bool TZorvaTkApp::runExpressLoop()
{
    if (opt.useMainWindow)
        insertMainText("...running in Express mode...\n", "event");
    TCL_EVAL_SCRIPT(interp, "update");
    Speedometer speedometer;
    speedometer.start(simulation.simTime());
    ev.disable_tracing = true;
    animating = false;
    for (;;) {
        if (interrupted())
            return false;
        cSimpleModule* mod = simulation.selectNextModule();
        if (!mod)
            return false;
        speedometer.addEvent(simulation.simTime());
        simulation.doOneEvent(mod);

        unsigned freq = opt.updateFreqExpress ? opt.updateFreqExpress : 1;
        if (simulation.eventNumber() % freq == 0) {
            updateStatusBar();
            if (speedometer.millisecsInThisInterval() > 1000) {
                speedometer.beginNewInterval();
                updatePerformanceDisplay(speedometer);
            }
            if (opt.expressModeAutoupdate)
                updateInspectors();
            TCL_EVAL_SCRIPT(interp, "update");
            if (runMode != RUNMODE_EXPRESS)
                return true;
        }
        checkTimeLimits();
        if (breakpointHitFlag || stopSimulationFlag || interrupted())
            return false;
        if (runUntilTime > 0 && simulation.guessNextSimtime() >= runUntilTime)
            return false;
        if (runUntilEvent > 0 && simulation.eventNumber() >= runUntilEvent)
            return false;
    }
}

void TZorvaTkApp::finishSimulation()
{
    // After SIGINT or SIGTERM the program is on its way out: no model code runs any more, so a
    // run ends as a user's stop ends it, whatever the start-up commands ask next.
    if (interrupted())
        return;
    BusyScope busy(this);
    if (opt.useMainWindow)
        insertMainText("** Calling finish() methods of modules\n", "event");
    for (TInspector* insp : inspectors)
        if (insp->getType() == INSP_MODULEOUTPUT)
            insertWindowText(insp, FINISH_TEXT, (int)strlen(FINISH_TEXT), "event");
    try {
        simulation.callFinish();
        ev.flushlastline();
    }
    catch (cException* e) {
        runFailed = true;
        displayError(e);
        delete e;
    }
    try {
        endRun();
    }
    catch (cException* e) {
        runFailed = true;
        displayError(e);
        delete e;
    }
    simState = SIM_FINISHCALLED;
    updateStatusBar();
    updateNextModuleDisplay();
    updateInspectors();
}

void TZorvaTkApp::breakpointHit(const char* label, cModule* module)
{
    if (!opt.bkptsEnabled)
        return;
    updateStatusBar();
    cSimpleModule* simple = dynamic_cast<cSimpleModule*>(module);
    bool activity = simple && simple->usesActivity();
    char buf[1024];
    snprintf(buf, sizeof(buf), "Breakpoint \"%s\" hit in module %s (id=%d).%s", label, module->fullPath().c_str(),
             (int)module->id(),
             activity ? ""
                      : " Break will occur after completing current event, ie. after module's handleMessage() "
                        "returns.");
    messageBox(buf);
    breakpointHitFlag = true;
    if (activity)
        simple->pause();
}

void TZorvaTkApp::updatePerformanceDisplay(Speedometer& speedometer)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "Simsec/sec: %g", speedometer.simSecPerSec());
    setLabel(".statusbar3.simsecpersec", buf);
    snprintf(buf, sizeof(buf), "Ev/sec: %g", speedometer.eventsPerSec());
    setLabel(".statusbar3.eventspersec", buf);
    snprintf(buf, sizeof(buf), "Ev/simsec: %g", speedometer.eventsPerSimSec());
    setLabel(".statusbar3.eventspersimsec", buf);
}
