// TZorvaTkApp: the graphical user interface, registered as "Ridud". It owns a Tcl interpreter
// with Tk, evaluates the embedded GUI script, registers the Tcl commands through which the
// script drives the simulation, and runs the simulation inside those commands: set-up of
// networks and runs, single steps and the run loops in slow, normal, fast and express mode.
#ifndef ZRX_GUI_TKAPP_H
#define ZRX_GUI_TKAPP_H

#include <tcl.h>

#include <list>
#include <memory>
#include <string>

#include "environment/tzorvaapp.h"

class Speedometer;
class cException;
class cSimpleModule;
class cModule;
class cObject;
class TInspector;
class TGraphicalModWindow;
class cMessage;
class cGate;
class TclCmd;

// Simulation states; their names are what zrx_getsimulationstate returns.
enum {
    SIM_NONET = 0,
    SIM_NEW = 1,
    SIM_RUNNING = 2,
    SIM_READY = 3,
    SIM_TERMINATED = 4,
    SIM_ERROR = 5,
    SIM_FINISHCALLED = 6,
    SIM_BUSY = 7
};

// Run modes.
enum { RUNMODE_SLOW = 0, RUNMODE_NORMAL = 1, RUNMODE_FAST = 2, RUNMODE_EXPRESS = 3 };

// "slow", "normal", "fast", "express" to their codes; -1 for anything else.
int runModeFromName(const char* name);
// The state's name ("SIM_NONET" ...), or null for a value outside the states.
const char* simulationStateName(int state);

class TZorvaTkApp : public TZorvaApp {
public:
    // The options of section "Ridud".
    struct Options {
        unsigned extraStackKb = 48;
        int defaultRun = 0;
        unsigned long stepDelay = 300; // ms
        unsigned updateFreqFast = 50;
        unsigned updateFreqExpress = 10000;
        bool bkptsEnabled = true;
        bool animationEnabled = true;
        bool nextEventMarkers = true;
        bool senddirectArrows = true;
        bool animMethodCalls = true;
        int methodCallsDelay = 200; // ms
        bool animationMsgNames = true;
        bool animationMsgClassNames = true;
        bool animationMsgColors = true;
        bool penguinMode = false;
        bool showLayouting = false;
        bool bubbles = true;
        double animationSpeed = 1.5;
        bool printBanners = true;
        bool useMainWindow = true;
        bool expressModeAutoupdate = true;
    };

    Options opt;
    // The longest delays, in seconds, that the option fields hold once in milliseconds (the step
    // delay is also waited for as a signed 64-bit count).
    static constexpr double maxStepDelay = 9223372036854774.0;
    static constexpr double maxMethodCallsDelay = 2147483.647;

protected:
    std::string bitmapPath;
    std::string pluginPath;
    bool animating = false;
    Tcl_Interp* interp = nullptr;
    bool ownsInterp = false;
    std::string windowTitlePrefix;
    int runNumber = 0;
    int simState = SIM_NONET;
    int runMode = RUNMODE_NORMAL;
    simtime_t runUntilTime = 0;
    long runUntilEvent = 0;
    cModule* runUntilModule = nullptr;
    bool breakpointHitFlag = false;
    bool stopSimulationFlag = false;
    bool exitFlag = false;
    // The network in place could not be set up or its run ended in an error, or with none in
    // place the last set-up failed: the program's exit status says so.
    bool runFailed = false;
    // Depth of the operations that hold the network (set-up, steps, runs, finish) and of the
    // modal dialogs; while it is above 0, commands that would delete or finish it are refused.
    int busyDepth = 0;
    // Dialogs opened so far, so that code holding objects across calls can tell whether one ran.
    unsigned long dialogCount = 0;
    // A timer that fires again and again while run() runs, also inside the nested event loop of a
    // dialog: a signal may reach any thread and wakes no loop, so it is looked for here.
    Tcl_TimerToken interruptPoll = nullptr;
    static void pollInterrupt(ClientData app);
    // Once SIGINT, SIGTERM or SIGHUP asked the program to end: the dialogs that wait get their
    // cautious answer, and later ones answer at once.
    void answerDialogsOnInterrupt();
    // Whether nobody is at the program (ridud::batch): no dialog waits, and nothing else may.
    bool inBatchMode();
    // The open inspector windows, in opening order (owned).
    std::list<TInspector*> inspectors;

    void initTk(int argc, char** argv);
    bool evalScript();
    void setLabel(const char* widget, const std::string& text);
    void insertMainText(const char* text, const char* tag);
    bool runNormalLoop();
    bool runExpressLoop();
    template <typename Events> std::unique_ptr<cException> executeGuarded(Events events);
    // Brings the status bars, the timeline, the run state and every inspector window to the
    // simulation's state.
    void updateDisplays();
    // Lets Tk draw the displays before a box opens over them: the user is to see the state that
    // the box reports when it appears.
    void drawDisplays();
    // The box that says how a set-up, a step, a run or finish ended (a termination as a message,
    // anything else as an error), once the displays are drawn; nothing without one.
    void reportEnd(std::unique_ptr<cException> end, bool terminated);
    // After a set-up, failed or not: the state's consequences, the displays, then the box of a
    // network that was not found or of the error.
    void setupEnded(std::unique_ptr<cException> error, const std::string& notFound);
    void insertWindowText(TInspector* window, const char* text, int length, const char* tag);
    // The open "As Graphics" window of a module, or of the module that holds a connection.
    TGraphicalModWindow* graphicalWindowOf(cModule* module);
    TGraphicalModWindow* graphicalWindowOfConnection(cGate* srcgate);
    void traceMessage(const char* prefix, cMessage* msg);
    void animateConnectionChain(cGate* g, cGate* finalGate, cMessage* msg);
    void animateDirectPath(cModule* src, cModule* dest, cMessage* msg);

public:
    TZorvaTkApp(ArgList* args, cConfiguration* config);
    ~TZorvaTkApp() override;

    void setup() override;
    int run() override;
    void shutdown() override;
    void printUserInterfaceHelp() override;
    void readOptions() override;
    void readPerRunOptions(int run) override;

    void objectDeleted(cObject* obj) override;
    // Notifications that trace, animate and mark the graphical windows (tkanimation.cc).
    void messageSent(cMessage* msg, cGate* directToGate) override;
    void messageDelivered(cMessage* msg) override;
    void moduleMethodCalled(cModule* from, cModule* to, const char* method) override;
    void moduleCreated(cModule* module) override;
    void moduleDeleted(cModule* module) override;
    void moduleReparented(cModule* module, cModule* oldParent) override;
    void connectionCreated(cGate* srcgate) override;
    void connectionRemoved(cGate* srcgate) override;
    void displayStringChanged(cGate* gate) override;
    void displayStringChanged(cModule* module) override;
    void backgroundDisplayStringChanged(cModule* module) override;
    void bubble(cModule* module, const char* text) override;
    // Brings every graphical module window that waits for a redraw up to date.
    void updateGraphicalInspectorsBeforeAnimation();
    void breakpointHit(const char* label, cModule* module) override;
    bool isGUI() override { return true; }
    void messageBox(const char* text) override;
    // The one way the program opens the script's modal dialogs ("messagebox", "inputbox",
    // "tk_messageBox"). A dialog runs the event loop, so other commands run while it is open:
    // the program counts as busy meanwhile, which refuses those that would delete the network.
    // Returns the evaluation's code and leaves the answer as the interpreter's result. Whoever
    // holds an inspector or an object across a dialog checks it afterwards (isOpen, isLiveObject).
    int runDialog(const TclCmd& dialog);
    unsigned long dialogsOpened() const { return dialogCount; }
    // "messagebox <title> <text> <icon> <type>": the pressed button's name, or "" when no box
    // could be shown.
    std::string messageBox(const char* title, const char* text, const char* icon, const char* type);
    void sputn(const char* text, int length) override;
    void flush() override {}
    bool gets(const char* prompt, char* buffer, int size) override;
    int askYesNo(const char* question) override;
    unsigned extraStackForEnvir() override { return opt.extraStackKb * 1024; }
    bool idle() override;

    // Run control.
    void newNetwork(const char* name);
    void newRun(int run);
    void rebuild();
    void oneStep();
    void runSimulation(int mode, simtime_t untilTime, long untilEvent, cModule* untilModule);
    void setRunMode(int mode) { runMode = mode; }
    void setRunUntil(simtime_t t, long event)
    {
        runUntilTime = t;
        runUntilEvent = event;
    }
    void setRunUntilModule(cModule* module) { runUntilModule = module; }
    void finishSimulation();

    // Displays.
    void updateStatusBar();
    void updateNextModuleDisplay();
    void updateNetworkRunDisplay();
    void clearPerformanceDisplay();
    void updatePerformanceDisplay(Speedometer& speedometer);
    void printEventBanner(cSimpleModule* module);
    // Inspector windows. inspect() shows the open inspector of the object and type, or opens one
    // from the best factory; null (after telling the user) when there is none.
    TInspector* inspect(cObject* obj, int type, const char* geometry, void* data);
    TInspector* findInspector(cObject* obj, int type);
    // Whether the inspector is still in the list (the pointer is only compared).
    bool isOpen(const TInspector* insp) const;
    // The inspector whose window has this name, or null (also for a stale or forged name).
    TInspector* findInspectorByWindow(const char* windowName);
    void deleteInspector(TInspector* insp);
    // Deletes every inspector (their windows go too).
    void closeInspectors();
    // Refreshes every inspector (removing those marked for deletion) and the script's views.
    void updateInspectors();
    const std::list<TInspector*>& getInspectors() const { return inspectors; }
    bool isAnimating() const { return animating; }
    const std::string& getWindowTitlePrefix() const { return windowTitlePrefix; }

    Tcl_Interp* getInterp() const { return interp; }
    // For tests that drive the object with an interpreter of their own (not owned).
    void setInterp(Tcl_Interp* in) { interp = in; }
    int getSimulationState() const { return simState; }
    int getRunMode() const { return runMode; }
    simtime_t getRunUntilTime() const { return runUntilTime; }
    long getRunUntilEvent() const { return runUntilEvent; }
    void setStopSimulationFlag() { stopSimulationFlag = true; }
    bool getStopSimulationFlag() const { return stopSimulationFlag; }
    void setExitFlag() { exitFlag = true; }
    bool isBusy() const { return busyDepth > 0; }
    // Marks an operation that holds the network or a modal dialog, for its scope.
    struct BusyScope {
        TZorvaTkApp* app;
        explicit BusyScope(TZorvaTkApp* a) : app(a) { app->busyDepth++; }
        ~BusyScope() { app->busyDepth--; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

    const char* getOutVectorFileName() const;
    const char* getOutScalarFileName() const;
    const char* getSnapshotFileName() const;
};

// The active user interface as the GUI, or null when it is not one.
TZorvaTkApp* getTkApplication();

// Registers the zrx_ commands in the interpreter, and removes them.
void createTkCommands(Tcl_Interp* interp);
void deleteTkCommands(Tcl_Interp* interp);

#endif
