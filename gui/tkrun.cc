// Run control of the GUI: setting up networks and runs, single steps, the run loops and finish.
#include <sys/time.h>
#include <tk.h>

#include <cstring>

#include <memory>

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

// Keeps the user's input for later and lets the events that draw windows through.
Tk_RestrictAction deferInput(ClientData, XEvent* event)
{
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
        return TK_DEFER_EVENT;
    default:
        return TK_PROCESS_EVENT;
    }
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
    std::unique_ptr<cException> error;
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
        error.reset(e);
        simState = SIM_ERROR;
    }
    setupEnded(std::move(error), "");
}

void TZorvaTkApp::newRun(int run)
{
    BusyScope busy(this);
    std::unique_ptr<cException> error;
    std::string notFound;
    try {
        if (simState != SIM_NONET) {
            endRun();
            simulation.deleteNetwork();
            simState = SIM_NONET;
        }
        runNumber = run;
        readPerRunOptions(run);
        if (cNetworkType* network = findNetwork(networkName.c_str())) {
            TCL_EVAL_SCRIPT(interp, "clear_windows");
            simulation.setupNetwork(network, run);
            startRun();
            simState = SIM_NEW;
        }
        else {
            notFound = "Network '" + networkName + "' not found.";
        }
    }
    catch (cException* e) {
        error.reset(e);
        simState = SIM_ERROR;
    }
    setupEnded(std::move(error), notFound);
}

void TZorvaTkApp::setupEnded(std::unique_ptr<cException> error, const std::string& notFound)
{
    runFailed = simState != SIM_NEW;
    animating = false;
    updateNetworkRunDisplay();
    updateDisplays();
    if (!notFound.empty()) {
        drawDisplays();
        messageBox(notFound.c_str());
    }
    reportEnd(std::move(error), false);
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

// Runs the events of a step or a run and records in the state how they ended; returns the
// termination or error that ended them, which the caller reports once the displays show the end.
template <typename Events> std::unique_ptr<cException> TZorvaTkApp::executeGuarded(Events events)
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
        std::unique_ptr<cException> end(e);
        stoppedWithTerminationException(e);
        return end;
    }
    catch (cException* e) {
        simState = SIM_ERROR;
        runFailed = true;
        std::unique_ptr<cException> end(e);
        stoppedWithException(e);
        return end;
    }
    return nullptr;
}

void TZorvaTkApp::updateDisplays()
{
    updateNextModuleDisplay();
    updateStatusBar();
    updateInspectors();
}

void TZorvaTkApp::drawDisplays()
{
    Tk_Window mainWindow = interp ? Tk_MainWindow(interp) : nullptr;
    if (!mainWindow)
        return;
    // The idle redraws, then what the X server answers to windows whose size changed (their new
    // size, exposures) and the redraws that follow, until nothing is left to draw. The user's
    // input waits for the box, whose grab decides where it goes, and no timer runs meanwhile.
    ClientData previousArg;
    Tk_RestrictProc* previous = Tk_RestrictEvents(deferInput, nullptr, &previousArg);
    const int flags = TCL_WINDOW_EVENTS | TCL_IDLE_EVENTS | TCL_DONT_WAIT;
    do {
        while (Tcl_DoOneEvent(flags))
            ;
        XSync(Tk_Display(mainWindow), False);
    } while (Tcl_DoOneEvent(flags));
    Tk_RestrictEvents(previous, previousArg, &previousArg);
}

void TZorvaTkApp::reportEnd(std::unique_ptr<cException> end, bool terminated)
{
    if (!end)
        return;
    drawDisplays();
    if (terminated)
        displayMessage(end.get());
    else
        displayError(end.get());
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
    std::unique_ptr<cException> end = executeGuarded([this] {
        if (cSimpleModule* mod = simulation.selectNextModule()) {
            if (opt.printBanners)
                printEventBanner(mod);
            simulation.doOneEvent(mod);
        }
    });
    stopClock();
    updateDisplays();
    reportEnd(std::move(end), simState == SIM_TERMINATED);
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
    std::unique_ptr<cException> end = executeGuarded([this] {
        bool more;
        do {
            more = runMode == RUNMODE_EXPRESS ? runExpressLoop() : runNormalLoop();
        } while (more);
    });
    // Also after an error: a stop request may have cut the event short (a snapshot whose FIFO was
    // still waiting for its reader), and the program ends as that request asks.
    if (interrupted() && simState != SIM_TERMINATED)
        reportInterruptedRun();
    stopClock();
    animating = true;
    ev.disable_tracing = false;
    clearPerformanceDisplay();
    updateDisplays();
    reportEnd(std::move(end), simState == SIM_TERMINATED);
    stopSimulationFlag = false;
    if (simState == SIM_TERMINATED)
        finishSimulation();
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
    // After SIGINT, SIGTERM or SIGHUP the program is on its way out: no model code runs any more, so a
    // run ends as a user's stop ends it, whatever the start-up commands ask next.
    if (interrupted())
        return;
    BusyScope busy(this);
    if (opt.useMainWindow)
        insertMainText("** Calling finish() methods of modules\n", "event");
    for (TInspector* insp : inspectors)
        if (insp->getType() == INSP_MODULEOUTPUT)
            insertWindowText(insp, FINISH_TEXT, (int)strlen(FINISH_TEXT), "event");
    std::unique_ptr<cException> finishError, endError;
    try {
        simulation.callFinish();
        ev.flushlastline();
    }
    catch (cException* e) {
        finishError.reset(e);
    }
    try {
        endRun();
    }
    catch (cException* e) {
        endError.reset(e);
    }
    runFailed = runFailed || finishError || endError;
    simState = SIM_FINISHCALLED;
    updateDisplays();
    reportEnd(std::move(finishError), false);
    reportEnd(std::move(endError), false);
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
