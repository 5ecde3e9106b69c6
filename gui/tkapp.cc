/*
 * Runs the simulator's user interface in a Tcl/Tk interpreter: setup() starts the interpreter and
 * its script, run() handles events until the user or a signal ends the program, and shutdown()
 * closes the windows and deletes the network. Kernel output, status texts and dialogs are turned
 * into Tcl commands, with standard output standing in for some of them when there is no
 * interpreter. Open inspectors are kept in one list, shared by lookup, update and deletion. Since
 * evaluating a script can run commands that open or close windows, code that holds an inspector
 * across such a call checks isOpen() before using it again.
 */
#include "gui/tkapp.h"

#include <tk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "environment/arglist.h"
#include "environment/zorvaapps.h"
#include "gui/guiscript.h"
#include "gui/inspectorfactory.h"
#include "gui/tinspector.h"
#include "gui/tkutil.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/zrxutil.h"

Register_ZorvaApp("Ridud", TZorvaTkApp, 20, "graphical user interface");

namespace {

const char* const SECTION = "Ridud";
const char* const RELEASE = "zorvane-3.3";
const char* const EDITION = "Open Edition";
// Longest text in bytes that sputn() inserts at once; the rest is dropped with a notice.
const int MAX_TEXT_CHUNK = 5000;
// How often the event loop looks whether a signal asked the program to end (ms).
const int INTERRUPT_POLL_MS = 100;

// Indexed directly by state value in simulationStateName(), so the names must keep the order of
// the SIM_ codes.
const char* const stateNames[] = {"SIM_NONET",      "SIM_NEW",   "SIM_RUNNING",      "SIM_READY",
                                  "SIM_TERMINATED", "SIM_ERROR", "SIM_FINISHCALLED", "SIM_BUSY"};

// Returning 0 tells Tk that the error has been dealt with, so it is printed and the program goes
// on instead of being ended by Xlib's default handler.
int xErrorHandler(ClientData, XErrorEvent* e)
{
    fprintf(stderr, "X protocol error: ");
    fprintf(stderr, "error=%d request=%d minor=%d\n", e->error_code, e->request_code, e->minor_code);
    return 0;
}

// The handler that was in place before initTk() installed onXConnectionLost(), kept for losses
// that no signal explains.
XIOErrorHandler lostXConnection = nullptr;

// The X connection is gone. When a signal has asked the program to end, the X server most likely
// went with the same request (a service manager ends every process of a job at once, a headless
// run's virtual X server among them): the run ends as that signal asks, with the stop reported and
// the result files flushed whole by exit(), instead of as a failure of the display. Otherwise it
// is the failure Xlib reports.
int onXConnectionLost(Display* display)
{
    if (int sig = TZorvaApp::interruptSignal()) {
        TZorvaApp::reportInterruptedRun();
        // The usual shell convention for a run ended by a signal: SIGTERM, 15, gives exit status
        // 143.
        exit(128 + sig);
    }
    return lostXConnection(display);
}

// A search path: the environment variable or the built-in default, after the configured entry.
std::string searchPath(const char* envVar, const char* builtin, const std::string& configured)
{
    // The variable replaces the built-in default instead of adding to it, even when it is set to
    // nothing. With "/a" configured, no variable and "./plugins" built in, the result is
    // "/a;./plugins".
    const char* env = getenv(envVar);
    std::string path = env ? env : builtin;
    return configured.empty() ? path : configured + ";" + path;
}

} // namespace

// The code is the position in the list, so "fast" gives 2. Null and unknown names give -1.
int runModeFromName(const char* name)
{
    static const char* const names[] = {"slow", "normal", "fast", "express"};
    for (int i = 0; i < 4; i++)
        if (name && strcmp(name, names[i]) == 0)
            return i;
    return -1;
}

const char* simulationStateName(int state)
{
    return state >= SIM_NONET && state <= SIM_BUSY ? stateNames[state] : nullptr;
}

// Null when the running application is of another type, so callers must check.
TZorvaTkApp* getTkApplication()
{
    return dynamic_cast<TZorvaTkApp*>(ev.app);
}

TZorvaTkApp::TZorvaTkApp(ArgList* args, cConfiguration* config) : TZorvaApp(args, config) {}

// The order matters. The poll timer holds a pointer to this object and goes first; the inspectors
// are deleted while the interpreter they use still exists; the interpreter goes after them.
TZorvaTkApp::~TZorvaTkApp()
{
    if (interruptPoll)
        Tcl_DeleteTimerHandler(interruptPoll);
    closeInspectors();
    if (interp && ownsInterp) {
        // Scripts that run while the windows are destroyed find no command that reaches back here.
        deleteTkCommands(interp);
        Tcl_DeleteInterp(interp);
    }
    clearObjectReferences();
}

void TZorvaTkApp::readOptions()
{
    TZorvaApp::readOptions();
    cConfiguration* cfg = getConfig();
    opt.extraStackKb = (unsigned)cfg->getAsInt(SECTION, "extra-stack-kb", 48);
    opt.defaultRun = (int)cfg->getAsInt(SECTION, "default-run", 0);
    // The -r argument overrides the configured run. Text that does not start with a number counts
    // as 0.
    if (const char* r = args ? args->argValue('r', 0) : nullptr)
        opt.defaultRun = atoi(r);
    // Seconds become whole milliseconds; adding 0.5 makes the cut to an integer round to the
    // nearest, so 0.3 gives 300.
    opt.stepDelay = (unsigned long)(readTimeOption(SECTION, nullptr, "slowexec-delay", 0.3, maxStepDelay) * 1000 + 0.5);
    opt.updateFreqFast = (unsigned)cfg->getAsInt(SECTION, "update-freq-fast", 50);
    opt.updateFreqExpress = (unsigned)cfg->getAsInt(SECTION, "update-freq-express", 10000);
    opt.bkptsEnabled = cfg->getAsBool(SECTION, "breakpoints-enabled", true);
    opt.animationEnabled = cfg->getAsBool(SECTION, "animation-enabled", true);
    opt.nextEventMarkers = cfg->getAsBool(SECTION, "next-event-markers", true);
    opt.senddirectArrows = cfg->getAsBool(SECTION, "senddirect-arrows", true);
    opt.animMethodCalls = cfg->getAsBool(SECTION, "anim-methodcalls", true);
    opt.methodCallsDelay =
        (int)(readTimeOption(SECTION, nullptr, "methodcalls-delay", 0.2, maxMethodCallsDelay) * 1000 + 0.5);
    opt.animationMsgNames = cfg->getAsBool(SECTION, "animation-msgnames", true);
    opt.animationMsgClassNames = cfg->getAsBool(SECTION, "animation-msgclassnames", true);
    opt.animationMsgColors = cfg->getAsBool(SECTION, "animation-msgcolors", true);
    opt.penguinMode = cfg->getAsBool(SECTION, "penguin-mode", false);
    opt.showLayouting = cfg->getAsBool(SECTION, "show-layouting", false);
    opt.bubbles = cfg->getAsBool(SECTION, "show-bubbles", true);
    double speed = cfg->getAsDouble(SECTION, "animation-speed", 1.5);
    // Keeps the speed within 0 to 3, whatever the configuration holds.
    opt.animationSpeed = speed < 0 ? 0 : speed > 3 ? 3 : speed;
    opt.printBanners = cfg->getAsBool(SECTION, "print-banners", true);
    opt.useMainWindow = cfg->getAsBool(SECTION, "use-mainwindow", true);
    opt.expressModeAutoupdate = cfg->getAsBool(SECTION, "expressmode-autoupdate", true);
    // Just the configured entries so far; setup() adds the environment or built-in paths behind
    // them.
    bitmapPath = cfg->getAsFilename(SECTION, "bitmap-path", "");
    pluginPath = cfg->getAsFilename(SECTION, "plugin-path", "");
}

void TZorvaTkApp::readPerRunOptions(int run)
{
    TZorvaApp::readPerRunOptions(run);
}

void TZorvaTkApp::setup()
{
    TZorvaApp::setup();
    if (!initialized)
        return;
    // The base class has succeeded, but the flag stays false until the interface is up as well. If
    // Tk or the script fails, run() returns 1 and shutdown() does nothing.
    initialized = false;

    bitmapPath = searchPath("ZORVANE_BITMAP_PATH", "./bitmaps;" ZRX_GUI_DATA_DIR "/bitmaps", bitmapPath);
    pluginPath = searchPath("ZORVANE_PLUGIN_PATH", "./plugins", pluginPath);

    initTk(args->argCount(), args->argVector());
    if (!interp)
        return;
    // The commands and variables must exist before evalScript(), which loads the script and starts
    // it.
    createTkCommands(interp);
    Tcl_SetVar(interp, "ZORVANE_BITMAP_PATH", bitmapPath.c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "ZORVANE_PLUGIN_PATH", pluginPath.c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "ZORVANE_RELEASE", RELEASE, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "ZORVANE_EDITION", EDITION, TCL_GLOBAL_ONLY);
    if (!evalScript()) {
        // With interp null again, output and questions go to standard output instead of to a
        // half-started interface.
        Tcl_DeleteInterp(interp);
        interp = nullptr;
        return;
    }
    // Tells the windows of a parallel run apart: process 0 of 2 gets the prefix "Proc 0/2 - ".
    if (getParsimNumPartitions() > 0) {
        char buf[64];
        snprintf(buf, sizeof(buf), "Proc %d/%d - ", getParsimProcId(), getParsimNumPartitions());
        windowTitlePrefix = buf;
    }
    initialized = true;
}

// On failure the error goes to standard error and interp is left null, which is what setup()
// checks.
void TZorvaTkApp::initTk(int, char** argv)
{
    interp = Tcl_CreateInterp();
    ownsInterp = true;
    Tcl_FindExecutable(argv && argv[0] ? argv[0] : nullptr);
    if (Tcl_Init(interp) == TCL_ERROR) {
        fprintf(stderr, "Tcl_Init failed: %s\n", Tcl_GetStringResult(interp));
        Tcl_DeleteInterp(interp);
        interp = nullptr;
        return;
    }
    if (Tk_Init(interp) == TCL_ERROR) {
        fprintf(stderr, "Tk_Init failed: %s\n", Tcl_GetStringResult(interp));
        Tcl_DeleteInterp(interp);
        interp = nullptr;
        return;
    }
    Tcl_StaticPackage(interp, "Tk", Tk_Init, nullptr);
    Tk_Window mainWindow = Tk_MainWindow(interp);
    Tk_SetAppName(mainWindow, "zorvane");
    Tk_SetClass(mainWindow, "Zorvane");
    // The three -1 values match any error, request and minor code, so X errors on this display
    // reach the handler.
    Tk_CreateErrorHandler(Tk_Display(mainWindow), -1, -1, -1, xErrorHandler, nullptr);
    // If the handler is already installed, it is not saved as its own predecessor; otherwise a
    // lost connection would make it call itself without end.
    XIOErrorHandler previous = XSetIOErrorHandler(onXConnectionLost);
    if (previous != onXConnectionLost)
        lostXConnection = previous;
    Tk_GeometryRequest(mainWindow, 200, 200);
}

bool TZorvaTkApp::evalScript()
{
    // Another program on the display must not be able to run commands in ours.
    Tcl_EvalEx(interp, "catch {rename send {}}", -1, TCL_EVAL_GLOBAL);
    // Closing the main window ends the event loop; the script may put its own handler in place.
    Tcl_EvalEx(interp, "wm protocol . WM_DELETE_WINDOW zrx_exitzorvane", -1, TCL_EVAL_GLOBAL);

    // The built-in script is stored with each byte inverted, and the loop turns it back into text.
    // Its length is given explicitly because the stored bytes are not a terminated string.
    std::string script(reinterpret_cast<const char*>(zrx_gui_script), zrx_gui_script_size);
    for (char& c : script)
        c = (char)~c;
    // start_ridud is tried just when the script itself loaded, and either failure leaves its
    // message in the interpreter for the report below.
    if (Tcl_EvalEx(interp, script.c_str(), (int)script.size(), TCL_EVAL_GLOBAL) == TCL_ERROR ||
        Tcl_EvalEx(interp, "start_ridud", -1, TCL_EVAL_GLOBAL) == TCL_ERROR) {
        fprintf(stderr, "\n<!> Error starting Ridud: %s\n", Tcl_GetStringResult(interp));
        return false;
    }
    return true;
}

int TZorvaTkApp::run()
{
    if (!initialized)
        return 1;
    // What the program printed so far comes before what the start-up commands print.
    fflush(stdout);
    // Started before the start-up commands, so that a signal arriving during a dialog they open is
    // noticed too.
    interruptPoll = Tcl_CreateTimerHandler(INTERRUPT_POLL_MS, pollInterrupt, this);
    if (Tcl_EvalEx(interp, "startup_commands", -1, TCL_EVAL_GLOBAL) == TCL_ERROR) {
        if (inBatchMode()) {
            // Nobody is there to read the error or to close the window: waiting would be for ever.
            fprintf(stderr, "\n<!> Error in the start-up commands: %s\n", Tcl_GetStringResult(interp));
            runFailed = true;
            exitFlag = true;
        }
        else {
            tclReport(interp, TCL_ERROR, __FILE__, __LINE__);
        }
    }
    // The loop also ends when the main window is gone, whoever destroyed it, and on SIGINT,
    // SIGTERM or SIGHUP: a run in progress stops first, in its own loop, and dialogs are
    // answered. The poll timer wakes the loop up.
    while (!exitFlag && !interrupted() && Tk_GetNumMainWindows() > 0)
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
    // Cleared as well as deleted, so that the destructor does not delete the timer a second time.
    Tcl_DeleteTimerHandler(interruptPoll);
    interruptPoll = nullptr;
    return runFailed ? 1 : 0;
}

// False when the variable is missing or not a boolean. The null interpreter keeps a failed
// conversion from replacing the current result, which run() prints right after this call.
bool TZorvaTkApp::inBatchMode()
{
    Tcl_Obj* batch = Tcl_GetVar2Ex(interp, "ridud::batch", nullptr, TCL_GLOBAL_ONLY);
    int on = 0;
    return batch && Tcl_GetBooleanFromObj(nullptr, batch, &on) == TCL_OK && on;
}

void TZorvaTkApp::pollInterrupt(ClientData data)
{
    TZorvaTkApp* app = static_cast<TZorvaTkApp*>(data);
    // A Tcl timer fires once, so the next one is set up each time. This comes before the dialogs
    // are answered, since that runs script code, and keeps interruptPoll naming the pending timer.
    app->interruptPoll = Tcl_CreateTimerHandler(INTERRUPT_POLL_MS, pollInterrupt, app);
    if (interrupted())
        app->answerDialogsOnInterrupt();
}

void TZorvaTkApp::answerDialogsOnInterrupt()
{
    // The timer fires inside other evaluations (a dialog's wait, an "update"): their result stays.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    TCL_EVAL(interp, TclCmd({"ridud::dlg::interrupt"}));
    // Restoring also frees the saved state, so each save needs exactly one restore or discard.
    Tcl_RestoreInterpState(interp, state);
}

void TZorvaTkApp::shutdown()
{
    if (!initialized)
        return;
    // Windows close before the network goes, so none is left showing an object that is being
    // deleted.
    closeInspectors();
    // The error arrives as a pointer that this method must delete after showing it. Catching it
    // lets the base class shut down all the same.
    try {
        simulation.deleteNetwork();
    }
    catch (cException* e) {
        displayError(e);
        delete e;
    }
    TZorvaApp::shutdown();
}

void TZorvaTkApp::printUserInterfaceHelp()
{
    ev.printf("Ridud-specific options:\n");
    ev.printf("  -r <run>      Set up the given run, specified in a [Run n] section of\n");
    ev.printf("                the ini file.\n");
    ev.printf("\n");
}

void TZorvaTkApp::objectDeleted(cObject* obj)
{
    // Comes before the early return below, because references and the run-until module must be
    // dropped even when no window is open.
    forgetObjectReference(obj);
    if (obj == runUntilModule)
        runUntilModule = nullptr;
    if (inspectors.empty())
        return;
    // A snapshot: closing a window runs script code that may open or close others.
    std::vector<TInspector*> open(inspectors.begin(), inspectors.end());
    for (TInspector* insp : open) {
        // isOpen() compares pointers without following them, so it can be asked about a window
        // that an earlier round has already deleted.
        if (!isOpen(insp))
            continue;
        if (insp->getObject() == obj) {
            // Taken off the list before it is destroyed, so that script code running meanwhile
            // cannot find it there.
            inspectors.remove(insp);
            insp->hostObjectDeleted();
            delete insp;
        }
        else {
            insp->objectDeleted(obj);
        }
    }
}

void TZorvaTkApp::messageBox(const char* text)
{
    if (!interp) {
        printf("\n<!> %s\n\n", text);
        fflush(stdout);
        return;
    }
    messageBox("Confirm", text, "info", "ok");
}

int TZorvaTkApp::runDialog(const TclCmd& dialog)
{
    BusyScope busy(this);
    // Counted before the dialog opens, so code that noted the count earlier can tell that other
    // commands may have run meanwhile.
    dialogCount++;
    // Without waiting for the next poll.
    if (interrupted())
        answerDialogsOnInterrupt();
    return TCL_EVAL(interp, dialog);
}

// Returns the script's answer, such as the chosen button, or an empty string when there is no
// interpreter or the dialog failed.
std::string TZorvaTkApp::messageBox(const char* title, const char* text, const char* icon, const char* type)
{
    if (!interp || runDialog(TclCmd({"messagebox", title, text, icon, type})) != TCL_OK)
        return "";
    return Tcl_GetStringResult(interp);
}

int TZorvaTkApp::askYesNo(const char* question)
{
    if (!interp) {
        printf("\n<!> %s\n\n", question);
        return 0;
    }
    // For an empty answer [0] is the terminating null character, so a failed dialog counts as no.
    return messageBox("Warning", question, "question", "yesno")[0] == 'y' ? 1 : 0;
}

// True means no answer: no interpreter, a failed dialog or a cancelled one, and the buffer then
// keeps its text. The buffer is also input, as its text is what the dialog starts with.
bool TZorvaTkApp::gets(const char* prompt, char* buffer, int size)
{
    if (!interp)
        return true;
    // The title names the module that asks, or else the network, cut to 69 bytes.
    std::string title;
    if (cModule* mod = simulation.contextModule())
        title = mod->fullPath();
    else if (simulation.networkType())
        title = simulation.networkType()->name();
    if (title.size() > 69)
        title.resize(69);
    Tcl_SetVar2(interp, "zrx", "result", buffer, TCL_GLOBAL_ONLY);
    if (runDialog(TclCmd({"inputbox", title.c_str(), prompt, "zrx(result)"})) != TCL_OK ||
        Tcl_GetStringResult(interp)[0] == '0')
        return true;
    const char* answer = Tcl_GetVar2(interp, "zrx", "result", TCL_GLOBAL_ONLY);
    // An answer longer than the buffer is cut to size - 1 bytes and still terminated.
    snprintf(buffer, size, "%s", answer ? answer : "");
    return false;
}

void TZorvaTkApp::sputn(const char* text, int length)
{
    if (!interp) {
        fwrite(text, 1, length, stdout);
        return;
    }
    // A text of 12000 bytes becomes its first 5000 and the notice, each through a call of its own.
    // Both are within the limit, so the recursion goes no deeper. Standard output, above, gets the
    // text whole.
    if (length > MAX_TEXT_CHUNK) {
        sputn(text, MAX_TEXT_CHUNK);
        const char* more = "... [line too long, truncated]\n";
        sputn(more, (int)strlen(more));
        return;
    }
    cModule* mod = simulation.contextModule();
    // Text written outside any module goes to the main window in any case, tagged "log"; a
    // module's text goes there just when the option allows it.
    if (!mod || opt.useMainWindow) {
        TclCmd insert({".main.text", "insert", "end"});
        insert.add(text, length).add(mod ? "" : "log");
        TCL_EVAL(interp, insert);
        TCL_EVAL(interp, TclCmd({".main.text", "see", "end"}));
    }
    // The module output windows of the module and of its ancestors.
    for (cModule* m = mod; m && !inspectors.empty(); m = m->parentModule()) {
        // Output of net.b.b1 thus reaches the output windows of b1, b and net, as far as they are
        // open.
        if (TInspector* window = findInspector(m, INSP_MODULEOUTPUT))
            insertWindowText(window, text, length, mod ? "" : "log");
    }
}

void TZorvaTkApp::insertWindowText(TInspector* window, const char* text, int length, const char* tag)
{
    std::string widget = std::string(window->windowName()) + ".main.text";
    TclCmd insert({widget.c_str(), "insert", "end"});
    insert.add(text, length).add(tag);
    TCL_EVAL(interp, insert);
    TCL_EVAL(interp, TclCmd({widget.c_str(), "see", "end"}));
}

void TZorvaTkApp::insertMainText(const char* text, const char* tag)
{
    TCL_EVAL(interp, TclCmd({".main.text", "insert", "end", text, tag}));
    TCL_EVAL(interp, TclCmd({".main.text", "see", "end"}));
}

void TZorvaTkApp::printEventBanner(cSimpleModule* module)
{
    // Longer banners are cut by snprintf, which can cost the end of a long path and the line
    // break.
    char buf[1024];
    std::string path = module->fullPath();
    const char* phase = module->phase();
    if (phase && *phase)
        snprintf(buf, sizeof(buf), "** Event #%ld.  T=%s.  Module `%s' (id=%u). Phase `%s'.\n",
                 (long)simulation.eventNumber(), simtimeToStr(simulation.simTime()), path.c_str(),
                 (unsigned)module->id(), phase);
    else
        snprintf(buf, sizeof(buf), "** Event #%ld.  T=%s.  Module #%u `%s'\n", (long)simulation.eventNumber(),
                 simtimeToStr(simulation.simTime()), (unsigned)module->id(), path.c_str());
    if (opt.useMainWindow)
        TCL_EVAL(interp, TclCmd({".main.text", "insert", "end", buf, "event"}));
    // The message window is optional.
    TclCmd({".messagewindow.main.text", "insert", "end", buf, "event"}).eval(interp);
    // The same walk up the tree as in sputn(), so a compound module's window also shows the events
    // of what it contains.
    for (cModule* m = module; m && !inspectors.empty(); m = m->parentModule()) {
        if (TInspector* window = findInspector(m, INSP_MODULEOUTPUT))
            insertWindowText(window, buf, (int)strlen(buf), "event");
    }
}

void TZorvaTkApp::setLabel(const char* widget, const std::string& text)
{
    TCL_EVAL(interp, TclCmd({widget, "config", "-text"}).add(text));
}

void TZorvaTkApp::updateNetworkRunDisplay()
{
    char run[32];
    // Run numbers of 0 or below show as "?". For process 0 of 2 and a network called net, the
    // window title reads "Zorvane/Ridud - Proc 0/2 - net".
    if (simulation.runNumber() > 0)
        snprintf(run, sizeof(run), "%d", simulation.runNumber());
    else
        strcpy(run, "?");
    std::string network = simulation.networkType() ? simulation.networkType()->name() : "(no network)";
    setLabel(".statusbar.networklabel", std::string("Run #") + run + ": " + network);
    TCL_EVAL(interp, TclCmd({"wm", "title", "."}).add("Zorvane/Ridud - " + windowTitlePrefix + network));
}

void TZorvaTkApp::updateStatusBar()
{
    char buf[64];
    snprintf(buf, sizeof(buf), "Event #%lu", (unsigned long)simulation.eventNumber());
    setLabel(".statusbar.eventlabel", buf);
    // This is the expected time of the next event, not the time of the last one.
    setLabel(".statusbar.timelabel", std::string("T=") + simtimeToStr(simulation.guessNextSimtime()));
    snprintf(buf, sizeof(buf), "Msgs scheduled: %u", (unsigned)simulation.msgQueue.length());
    setLabel(".statusbar2.feslength", buf);
    snprintf(buf, sizeof(buf), "Msgs created: %lu", (unsigned long)cMessage::totalMessageCount());
    setLabel(".statusbar2.totalmsgs", buf);
    snprintf(buf, sizeof(buf), "Msgs present: %lu", (unsigned long)cMessage::liveMessageCount());
    setLabel(".statusbar2.livemsgs", buf);
    TCL_EVAL_SCRIPT(interp, "redraw_timeline");
}

void TZorvaTkApp::clearPerformanceDisplay()
{
    setLabel(".statusbar3.simsecpersec", "Simsec/sec: n/a");
    setLabel(".statusbar3.eventspersec", "Ev/sec: n/a");
    setLabel(".statusbar3.eventspersimsec", "Ev/simsec: n/a");
}

void TZorvaTkApp::updateNextModuleDisplay()
{
    // In other states, such as after an error or while SIM_BUSY, no next module is asked for and
    // the label reads "n/a". Otherwise it reads like "Next: net.b (id=7)".
    cModule* next = nullptr;
    if (simState == SIM_NEW || simState == SIM_RUNNING || simState == SIM_READY)
        next = simulation.guessNextModule();
    std::string text = "Next: ";
    if (next) {
        char id[32];
        snprintf(id, sizeof(id), " (id=%u)", (unsigned)next->id());
        text += next->fullPath() + id;
    }
    else {
        text += "n/a";
    }
    setLabel(".statusbar.nextlabel", text);
}

bool TZorvaTkApp::isOpen(const TInspector* insp) const
{
    for (TInspector* i : inspectors)
        if (i == insp)
            return true;
    return false;
}

// Both object and type must match, so one object can have several windows of different types.
TInspector* TZorvaTkApp::findInspector(cObject* obj, int type)
{
    for (TInspector* insp : inspectors)
        if (insp->getObject() == obj && insp->getType() == type)
            return insp;
    return nullptr;
}

TInspector* TZorvaTkApp::findInspectorByWindow(const char* windowName)
{
    for (TInspector* insp : inspectors)
        if (strcmp(insp->windowName(), windowName) == 0)
            return insp;
    return nullptr;
}

// Shows an object's window, raising an open one or else creating it. The result is null when no
// inspector fits or when the new window is closed again while it is being set up, so callers must
// check it.
TInspector* TZorvaTkApp::inspect(cObject* obj, int type, const char* geometry, void* data)
{
    if (TInspector* open = findInspector(obj, type)) {
        open->showWindow();
        return open;
    }
    cInspectorFactory* factory = findInspectorFactoryFor(obj, type);
    if (!factory) {
        messageBox((std::string("Class `") + obj->className() + "' has no associated inspectors.").c_str());
        return nullptr;
    }
    // The factory may settle on another type than the one asked for, hence the second lookup. If
    // INSP_DEFAULT leads to a factory for INSP_GRAPHICAL, the first lookup finds nothing and the
    // second one finds an open graphical window, which avoids a duplicate.
    int actualType = factory->inspectorType();
    if (TInspector* open = findInspector(obj, actualType)) {
        open->showWindow();
        return open;
    }
    TInspector* insp = factory->createInspectorFor(obj, actualType, geometry, data);
    if (!insp) {
        const char* typeName = insptypeNameFromCode(type);
        messageBox(
            (std::string("Class `") + obj->className() + "' has no `" + (typeName ? typeName : "?") + "' inspector.")
                .c_str());
        return nullptr;
    }
    // Listed before the window is created, because commands that its script runs look the
    // inspector up in this list.
    inspectors.push_back(insp);
    // The window's script runs commands (a graphical window draws itself at once), and a message
    // box among them lets others run, which may close the window again.
    insp->createWindow();
    if (!isOpen(insp))
        return nullptr;
    insp->update();
    return isOpen(insp) ? insp : nullptr;
}

void TZorvaTkApp::deleteInspector(TInspector* insp)
{
    // Off the list first, so that lookups made while it is being destroyed do not return it.
    inspectors.remove(insp);
    delete insp;
}

void TZorvaTkApp::closeInspectors()
{
    // Takes the front entry afresh each round instead of keeping an iterator, so the list may
    // change while a window is destroyed.
    while (!inspectors.empty()) {
        TInspector* insp = inspectors.front();
        inspectors.pop_front();
        delete insp;
    }
}

void TZorvaTkApp::updateInspectors()
{
    // A snapshot: an update runs script code, which may close or open windows.
    std::vector<TInspector*> open(inspectors.begin(), inspectors.end());
    for (TInspector* insp : open) {
        if (!isOpen(insp))
            continue;
        // A window can mark itself while its own code is running; the actual deletion waits until
        // here, or until the windows are closed altogether.
        if (insp->isMarkedForDeletion())
            deleteInspector(insp);
        else
            insp->update();
    }
    TCL_EVAL_SCRIPT(interp, "updateTreeManager");
    TCL_EVAL_SCRIPT(interp, "inspectorupdate_callback");
}

// Lets pending user interface events run during a simulation and tells the caller whether to stop.
// Without an interpreter it returns false.
bool TZorvaTkApp::idle()
{
    if (!interp)
        return false;
    int oldState = simState;
    // Script commands that run during the update see SIM_BUSY instead of the real state, which is
    // put back afterwards.
    simState = SIM_BUSY;
    TCL_EVAL_SCRIPT(interp, "update");
    simState = oldState;
    // A stop request is reported once and then cleared, while a signal keeps the answer true on
    // later calls.
    bool stop = stopSimulationFlag;
    stopSimulationFlag = false;
    return stop || interrupted();
}

// An empty string, not null, when there is no manager; the two methods below do the same.
const char* TZorvaTkApp::getOutVectorFileName() const
{
    return outVectorManager ? outVectorManager->fileName() : "";
}

const char* TZorvaTkApp::getOutScalarFileName() const
{
    return outScalarManager ? outScalarManager->fileName() : "";
}

const char* TZorvaTkApp::getSnapshotFileName() const
{
    return snapshotManager ? snapshotManager->fileName() : "";
}
