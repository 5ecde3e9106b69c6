// Run control, configuration, file names and the simulation options.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "environment/sharedlib.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkcmd.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/zrxutil.h"
#include "ned/nederror.h"

namespace tkcmd {

namespace {

// Lines of the NED library shown in the error box; the rest are counted.
const size_t shownNedErrorLines = 10;

// The loader's error names the file only; the lines that the NED library wrote on standard
// error say where and what went wrong, and a GUI user does not see standard error: they follow
// the error in its box, after an empty line.
void displayNedLoadError(TZorvaTkApp* app, cException* e)
{
    const std::vector<std::string>& lines = keptErrorLines();
    // Without any kept lines there is nothing to add, and the error goes to the ordinary error
    // box.
    if (lines.empty()) {
        app->displayError(e);
        return;
    }
    std::string text = std::string("Error: ") + e->message() + ".\n";
    // The smaller of the two numbers keeps the loop inside the vector when fewer lines were kept
    // than may be shown.
    size_t shown = std::min(lines.size(), shownNedErrorLines);
    for (size_t i = 0; i < shown; i++)
        text += "\n" + lines[i];
    // The remainder comes from errorLineCount() and not from the size of the vector, so lines that
    // were written but not kept are counted too. With 10 shown out of 14, the box ends with "(4
    // more on standard error)".
    if (errorLineCount() > shown)
        text += "\n(" + std::to_string(errorLineCount() - shown) + " more on standard error)";
    // The text goes in as an argument, not as the format, because file names and source lines in
    // it may contain percent signs.
    ev.printfmsg("%s", text.c_str());
}

} // namespace

int newNetwork_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    TZorvaTkApp* app = getTkApplication();
    NOT_WHILE_BUSY(app);
    app->newNetwork(argv[1]);
    return TCL_OK;
}

int newRun_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    TZorvaTkApp* app = getTkApplication();
    NOT_WHILE_BUSY(app);
    // atoi turns text that is not a number into run 0.
    app->newRun(atoi(argv[1]));
    return TCL_OK;
}

int createSnapshot_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    return guarded(interp, [&] {
        // The snapshot starts at the simulation object itself. There is no busy test, so the
        // command is also accepted during a run.
        simulation.snapshot(&simulation, argv[1]);
        return TCL_OK;
    });
}

int exitZorvane_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    TZorvaTkApp* app = getTkApplication();
    // A run in progress stops first; the event loop ends once it has returned.
    app->setStopSimulationFlag();
    // Both calls only set flags and the command returns at once, so the script that called it
    // still goes on.
    app->setExitFlag();
    return TCL_OK;
}

int oneStep_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    TZorvaTkApp* app = getTkApplication();
    NOT_WHILE_BUSY(app);
    app->oneStep();
    return TCL_OK;
}

// Returns a negative value with the error result already set when the name is unknown, so callers
// need only return TCL_ERROR.
int modeArg(Tcl_Interp* interp, const char* text)
{
    int mode = runModeFromName(text);
    if (mode < 0)
        error(interp, "wrong mode argument, should be slow, normal, fast or express");
    return mode;
}

int run_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2 || argc == 4);
    TZorvaTkApp* app = getTkApplication();
    int mode = modeArg(interp, argv[1]);
    if (mode < 0)
        return TCL_ERROR;
    // With the mode alone, both limits stay 0 and are passed on like that.
    simtime_t untilTime = 0;
    long untilEvent = 0;
    if (argc == 4) {
        // The conversion can fail, and the lambda stores its value in the outer variable. A
        // failure leaves the command here with the error that guarded() has set.
        int code = guarded(interp, [&] {
            untilTime = strToSimtime(argv[2]);
            return TCL_OK;
        });
        if (code != TCL_OK)
            return code;
        if (untilTime < 0)
            return error(interp, "wrong until time argument");
        // If the text does not start with a number, sscanf leaves untilEvent at 0, its starting
        // value.
        sscanf(argv[3], "%ld", &untilEvent);
    }
    // The busy test stands after the argument checks, so a malformed command gets its own error
    // message even while a run is in progress.
    NOT_WHILE_BUSY(app);
    app->runSimulation(mode, untilTime, untilEvent, nullptr);
    return TCL_OK;
}

int setRunMode_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    int mode = modeArg(interp, argv[1]);
    if (mode < 0)
        return TCL_ERROR;
    // Without a busy test the mode can be changed while a simulation is running, unlike in
    // run_cmd.
    getTkApplication()->setRunMode(mode);
    return TCL_OK;
}

int oneStepInModule_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2 || argc == 3);
    cModule* mod = moduleOfWindowArg(interp, argv[1]);
    if (!mod)
        return TCL_ERROR;
    int mode = RUNMODE_NORMAL;
    // The assignment inside the condition is reached only if a third word was given; otherwise the
    // normal mode set above stands.
    if (argc == 3 && (mode = modeArg(interp, argv[2])) < 0)
        return TCL_ERROR;
    TZorvaTkApp* app = getTkApplication();
    NOT_WHILE_BUSY(app);
    // Both limits are 0, and the module takes the place of the null pointer that run_cmd passes.
    app->runSimulation(mode, 0, 0, mod);
    return TCL_OK;
}

int setRunUntilModule_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 1 || argc == 2);
    // Without an argument the command removes the module set earlier.
    if (argc == 1) {
        getTkApplication()->setRunUntilModule(nullptr);
        return TCL_OK;
    }
    cModule* mod = moduleOfWindowArg(interp, argv[1]);
    if (!mod)
        return TCL_ERROR;
    getTkApplication()->setRunUntilModule(mod);
    return TCL_OK;
}

// Only the object part of the window name is used, and no open inspector is looked up. The name
// can therefore belong to a window that is not open, which inspectorArg would refuse. A null
// object fails the cast and gets the same error as an object that is not a module.
cModule* moduleOfWindowArg(Tcl_Interp* interp, const char* name)
{
    cObject* obj;
    int type;
    if (!splitInspectorName(name, obj, type)) {
        error(interp, "wrong inspectorname string");
        return nullptr;
    }
    cModule* mod = dynamic_cast<cModule*>(obj);
    if (!mod)
        error(interp, "object is not a module");
    return mod;
}

int setRunUntil_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 1 || argc == 3);
    TZorvaTkApp* app = getTkApplication();
    // Without arguments both limits go back to 0. Otherwise time and event number must come
    // together; a single one is refused by the argument count.
    if (argc == 1) {
        app->setRunUntil(0, 0);
        return TCL_OK;
    }
    return guarded(interp, [&] {
        simtime_t t = strToSimtime(argv[1]);
        if (t < 0)
            return error(interp, "wrong until time argument");
        // atol gives 0 for text that is not a number, so such an event number counts as 0.
        app->setRunUntil(t, atol(argv[2]));
        return TCL_OK;
    });
}

int rebuild_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    TZorvaTkApp* app = getTkApplication();
    NOT_WHILE_BUSY(app);
    app->rebuild();
    return TCL_OK;
}

int startAll_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    getTkApplication()->messageBox("Not implemented");
    // Not the box's answer: the command has no result.
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int finishSimulation_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    TZorvaTkApp* app = getTkApplication();
    NOT_WHILE_BUSY(app);
    app->finishSimulation();
    return TCL_OK;
}

int getRunNumber_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    return ok(interp, std::to_string(simulation.runNumber()));
}

int getNetworkType_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    cNetworkType* network = simulation.networkType();
    // Before a network is set up there is no type to name, and the script gets an empty string.
    return ok(interp, network ? network->name() : "");
}

int getIniSectionNames_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    cConfiguration* cfg = getTkApplication()->getConfig();
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < cfg->getNumSections(); i++)
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(cfg->getSectionName(i), -1));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int getIniEntryAsString_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    return guarded(interp, [&] {
        // The empty string is the fallback for an entry that is not there. The null test after it
        // keeps a null pointer out of ok().
        const char* value = getTkApplication()->getConfig()->getAsString(argv[1], argv[2], "");
        return ok(interp, value ? value : "");
    });
}

int getFileName_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    TZorvaTkApp* app = getTkApplication();
    const char* which = argv[1];
    const char* name;
    // Every branch either sets name or returns, so it needs no starting value. An unknown keyword
    // fails with an empty error text, and the script can recognize it only by the error code. A
    // file name that is null comes back as an empty string.
    if (strcmp(which, "ini") == 0)
        name = app->getConfig()->fileName();
    else if (strcmp(which, "outvector") == 0)
        name = app->getOutVectorFileName();
    else if (strcmp(which, "outscalar") == 0)
        name = app->getOutScalarFileName();
    else if (strcmp(which, "snapshot") == 0)
        name = app->getSnapshotFileName();
    else
        return error(interp, "");
    return ok(interp, name ? name : "");
}

int getSimulationState_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    const char* name = simulationStateName(getTkApplication()->getSimulationState());
    if (!name)
        return error(interp, "invalid simulation state");
    return ok(interp, name);
}

int stopSimulation_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    // This only raises the flag, so the run may still be going on when the command returns.
    // simulationIsStopping_cmd reads the same flag.
    getTkApplication()->setStopSimulationFlag();
    return TCL_OK;
}

int simulationIsStopping_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    return ok(interp, getTkApplication()->getStopSimulationFlag() ? "1" : "0");
}

// The options that zrx_getsimoption and zrx_setsimoption reach, by their Tcl names.
struct BoolOption {
    const char* name;
    // A pointer to member names a field without needing an object; it is applied to the
    // application's options as opt.*(o->field). This lets one table serve both reading and
    // writing.
    bool TZorvaTkApp::Options::*field;
};
// A row added here makes an option available to both commands at once. Names must be unique, as
// the search returns the first match, and must differ from those the two commands handle
// themselves, since this table is searched before them.
const BoolOption boolOptions[] = {
    {"bkpts_enabled", &TZorvaTkApp::Options::bkptsEnabled},
    {"animation_enabled", &TZorvaTkApp::Options::animationEnabled},
    {"nexteventmarkers", &TZorvaTkApp::Options::nextEventMarkers},
    {"senddirect_arrows", &TZorvaTkApp::Options::senddirectArrows},
    {"anim_methodcalls", &TZorvaTkApp::Options::animMethodCalls},
    {"animation_msgnames", &TZorvaTkApp::Options::animationMsgNames},
    {"animation_msgclassnames", &TZorvaTkApp::Options::animationMsgClassNames},
    {"animation_msgcolors", &TZorvaTkApp::Options::animationMsgColors},
    {"penguin_mode", &TZorvaTkApp::Options::penguinMode},
    {"showlayouting", &TZorvaTkApp::Options::showLayouting},
    {"bubbles", &TZorvaTkApp::Options::bubbles},
    {"print_banners", &TZorvaTkApp::Options::printBanners},
    {"use_mainwindow", &TZorvaTkApp::Options::useMainWindow},
    {"expressmode_autoupdate", &TZorvaTkApp::Options::expressModeAutoupdate},
};

const BoolOption* findBoolOption(const char* name)
{
    // The pointer returned is to a row of the constant table, so it stays valid and must not be
    // freed. Null sends the caller on to the options that are not of type bool.
    for (const BoolOption& o : boolOptions)
        if (strcmp(o.name, name) == 0)
            return &o;
    return nullptr;
}

int getSimOption_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    TZorvaTkApp::Options& opt = getTkApplication()->opt;
    const char* name = argv[1];
    char buf[64];
    // Options of type bool come out as 0 or 1, the step delay with its unit, such as "300 ms".
    // "default-run" can only be read: setSimOption_cmd has no branch for it and answers with an
    // error.
    if (const BoolOption* o = findBoolOption(name))
        snprintf(buf, sizeof(buf), "%d", opt.*(o->field) ? 1 : 0);
    else if (strcmp(name, "stepdelay") == 0)
        snprintf(buf, sizeof(buf), "%lu ms", opt.stepDelay);
    else if (strcmp(name, "default-run") == 0)
        snprintf(buf, sizeof(buf), "%d", opt.defaultRun);
    else if (strcmp(name, "methodcalls_delay") == 0)
        snprintf(buf, sizeof(buf), "%d", opt.methodCallsDelay);
    else if (strcmp(name, "animation_speed") == 0)
        snprintf(buf, sizeof(buf), "%g", opt.animationSpeed);
    else if (strcmp(name, "updatefreq_fast") == 0)
        snprintf(buf, sizeof(buf), "%u", opt.updateFreqFast);
    else if (strcmp(name, "updatefreq_express") == 0)
        snprintf(buf, sizeof(buf), "%u", opt.updateFreqExpress);
    else
        return error(interp, "");
    return ok(interp, buf);
}

int setSimOption_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    TZorvaTkApp::Options& opt = getTkApplication()->opt;
    const char* name = argv[1];
    const char* value = argv[2];
    if (const BoolOption* o = findBoolOption(name)) {
        // Only a value that begins with '0' turns the option off; any other text turns it on, the
        // empty one included.
        opt.*(o->field) = value[0] != '0';
        return TCL_OK;
    }
    if (strcmp(name, "stepdelay") == 0) {
        return guarded(interp, [&] {
            simtime_t t = strToSimtime(value);
            // The test is written as the negation of the valid range so that a NaN is refused as
            // well, since each comparison with it is false. It must come before the conversion to
            // an unsigned integer, which is not defined for negative or oversized values.
            if (!(t >= 0 && t <= TZorvaTkApp::maxStepDelay))
                return error(interp, "wrong step delay argument");
            // The argument is in seconds and the option in milliseconds. Adding 0.5 rounds to the
            // nearest one instead of cutting off: 0.0296 gives 29.6, then 30.1, and is stored as
            // 30.
            opt.stepDelay = (unsigned long)(t * 1000 + 0.5);
            return TCL_OK;
        });
    }
    if (strcmp(name, "methodcalls_delay") == 0)
        opt.methodCallsDelay = atoi(value);
    else if (strcmp(name, "updatefreq_fast") == 0)
        opt.updateFreqFast = (unsigned)atoi(value);
    else if (strcmp(name, "updatefreq_express") == 0)
        opt.updateFreqExpress = (unsigned)atoi(value);
    else if (strcmp(name, "animation_speed") == 0) {
        // The present speed is the starting value, so text that sscanf cannot read leaves the
        // option unchanged.
        double speed = opt.animationSpeed;
        sscanf(value, "%lg", &speed);
        // Values outside 0 to 3 are moved to the nearer end and not refused: 5 becomes 3, and -1
        // becomes 0.
        opt.animationSpeed = speed < 0 ? 0 : speed > 3 ? 3 : speed;
    }
    else
        return error(interp, "");
    return TCL_OK;
}

int loadNedFile_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 2)
        return error(interp, "1 arg expected");
    TZorvaTkApp* app = getTkApplication();
    // Loading replaces types that a network being built or run may still use.
    NOT_WHILE_BUSY(app);
    // Lines kept from earlier work are dropped, so the error box shows only those that this load
    // produced. The second call below empties the store again once they have been shown.
    clearErrors();
    try {
        simulation.loadNedFile(argv[1]);
    }
    catch (cException* e) {
        // The exception arrives as a pointer that this handler owns, so it is deleted after its
        // message has been used. The user sees the error in a box and the command still returns
        // TCL_OK, so a script cannot tell from the return code that the load failed.
        displayNedLoadError(app, e);
        delete e;
    }
    clearErrors();
    return TCL_OK;
}

int loadLib_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    // Unlike loadNedFile_cmd, a failure here is reported to the script through the code and result
    // of guarded(), without a box from this command.
    return guarded(interp, [&] {
        loadSharedLibrary(argv[1]);
        return TCL_OK;
    });
}

} // namespace tkcmd
