// The zrx_ Tcl commands: the whole interface between the GUI script and the program. Each
// handler checks its arguments, calls the application or the kernel and returns text.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <memory>

#include <string>
#include <vector>

#include "environment/cpatternmatcher.h"
#include "environment/sharedlib.h"
#include "gui/inspectorfactory.h"
#include "gui/inspectorvisitors.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/carray.h"
#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cconfig.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cmsgheap.h"
#include "kernel/cpar.h"
#include "kernel/cqueue.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/cstruct.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/cwatch.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"
#include "stats/coutvector.h"
#include "stats/cstatistic.h"

namespace {

typedef int (*CmdFunc)(ClientData, Tcl_Interp*, int, const char**);

int error(Tcl_Interp* interp, const char* text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_ERROR;
}

int ok(Tcl_Interp* interp, const char* text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_OK;
}

int ok(Tcl_Interp* interp, const std::string& text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), (int)text.size()));
    return TCL_OK;
}

#define ARGCOUNT(cond)                                                                                                 \
    if (!(cond))                                                                                                       \
    return error(interp, "wrong argcount")

#define OBJECT_ARG(var, text)                                                                                          \
    cObject* var = strToPtr(text);                                                                                     \
    if (!var)                                                                                                          \
    return error(interp, "null or malformed pointer")

// Commands that would delete or finish the network cannot run nested inside an event, a run or
// a modal dialog: the code below them still holds the network.
#define NOT_WHILE_BUSY(app)                                                                                            \
    if ((app)->isBusy() || (app)->getSimulationState() == SIM_RUNNING || (app)->getSimulationState() == SIM_BUSY)      \
    return error(interp, "The simulation is busy: wait until the current event, run or dialog is over")

// Kernel exceptions become the command's error result.
template <class F> int guarded(Tcl_Interp* interp, F body)
{
    try {
        return body();
    }
    catch (cException* e) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(e->message(), -1));
        delete e;
        return TCL_ERROR;
    }
}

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
    app->newRun(atoi(argv[1]));
    return TCL_OK;
}

int createSnapshot_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    return guarded(interp, [&] {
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
    simtime_t untilTime = 0;
    long untilEvent = 0;
    if (argc == 4) {
        int code = guarded(interp, [&] {
            untilTime = strToSimtime(argv[2]);
            return TCL_OK;
        });
        if (code != TCL_OK)
            return code;
        if (untilTime < 0)
            return error(interp, "wrong until time argument");
        sscanf(argv[3], "%ld", &untilEvent);
    }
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
    getTkApplication()->setRunMode(mode);
    return TCL_OK;
}

int setRunUntil_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 1 || argc == 3);
    TZorvaTkApp* app = getTkApplication();
    if (argc == 1) {
        app->setRunUntil(0, 0);
        return TCL_OK;
    }
    return guarded(interp, [&] {
        simtime_t t = strToSimtime(argv[1]);
        if (t < 0)
            return error(interp, "wrong until time argument");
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

int getObjectFullName_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, obj->fullName());
}

int getObjectFullPath_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, obj->fullPath());
}

int getObjectClassName_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, obj->className());
}

int getObjectBaseClass_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    const char* base = dynamic_cast<cSimpleModule*>(obj)     ? "cSimpleModule"
                       : dynamic_cast<cCompoundModule*>(obj) ? "cCompoundModule"
                       : dynamic_cast<cMessage*>(obj)        ? "cMessage"
                       : dynamic_cast<cArray*>(obj)          ? "cArray"
                       : dynamic_cast<cQueue*>(obj)          ? "cQueue"
                       : dynamic_cast<cGate*>(obj)           ? "cGate"
                       : dynamic_cast<cPar*>(obj)            ? "cPar"
                       : dynamic_cast<cChannel*>(obj)        ? "cChannel"
                       : dynamic_cast<cOutVector*>(obj)      ? "cOutVector"
                       : dynamic_cast<cStatistic*>(obj)      ? "cStatistic"
                       : dynamic_cast<cMessageHeap*>(obj)    ? "cMessageHeap"
                       : dynamic_cast<cWatchBase*>(obj)      ? "cWatchBase"
                                                             : obj->className();
    return ok(interp, base);
}

int getObjectId_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    cModule* mod = dynamic_cast<cModule*>(obj);
    return ok(interp, mod ? std::to_string(mod->id()) : std::string());
}

int getObjectInfoString_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return guarded(interp, [&] { return ok(interp, obj->info()); });
}

// The direct children of an object, in the order forEachChild gives them.
class ChildCollector : public cVisitor {
public:
    std::vector<cObject*> children;
    void visit(cObject* obj) override { children.push_back(obj); }
};

std::vector<cObject*> childrenOf(cObject* obj)
{
    ChildCollector collector;
    collector.processChildrenOf(obj);
    return collector.children;
}

int getChildObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    std::string list;
    for (cObject* child : childrenOf(obj))
        list += std::string(ptrToStr(child)) + " ";
    return ok(interp, list);
}

int getNumChildObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, std::to_string(childrenOf(obj).size()));
}

int hasChildObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, childrenOf(obj).empty() ? "0" : "1");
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
    bool TZorvaTkApp::Options::*field;
};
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
        opt.*(o->field) = value[0] != '0';
        return TCL_OK;
    }
    if (strcmp(name, "stepdelay") == 0) {
        return guarded(interp, [&] {
            simtime_t t = strToSimtime(value);
            if (t < 0)
                return error(interp, "wrong step delay argument");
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
        double speed = opt.animationSpeed;
        sscanf(value, "%lg", &speed);
        opt.animationSpeed = speed < 0 ? 0 : speed > 3 ? 3 : speed;
    }
    else
        return error(interp, "");
    return TCL_OK;
}

int moduleByPath_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    return guarded(interp, [&] { return ok(interp, ptrToStr(simulation.moduleByPath(argv[1]))); });
}

int fesMsgs_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    int n = atoi(argv[1]);
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < n && i < simulation.msgQueue.length(); i++)
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(ptrToStr(simulation.msgQueue.peek(i)), -1));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int sortFesAndGetRange_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    cMessageHeap& fes = simulation.msgQueue;
    fes.sort();
    if (fes.length() == 0)
        return ok(interp, "0 0");
    simtime_t now = simulation.simTime();
    simtime_t first = now;
    for (int i = 0; i < fes.length(); i++) {
        if (fes.peek(i)->arrivalTime() != now) {
            first = fes.peek(i)->arrivalTime();
            break;
        }
    }
    simtime_t last = fes.peek(fes.length() - 1)->arrivalTime();
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(interp, list, Tcl_NewDoubleObj(first - now));
    Tcl_ListObjAppendElement(interp, list, Tcl_NewDoubleObj(last - now));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int msgArrTimeFromNow_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    cMessage* msg = dynamic_cast<cMessage*>(obj);
    if (!msg)
        return error(interp, "object is not a message");
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(msg->arrivalTime() - simulation.simTime()));
    return TCL_OK;
}

int objectResult(Tcl_Interp* interp, int argc, cObject* obj)
{
    ARGCOUNT(argc == 1);
    return ok(interp, ptrToStr(obj));
}

int objectNullPointer_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, nullptr);
}
int objectSimulation_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, &simulation);
}
int objectSystemModule_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, simulation.systemModule());
}
int objectMessageQueue_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, &simulation.msgQueue);
}
int objectNetworks_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, networks.instance());
}
int objectModuleTypes_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, modtypes.instance());
}
int objectChannelTypes_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, channeltypes.instance());
}
int objectFunctions_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, functions.instance());
}
int objectClasses_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, classes.instance());
}

int loadNedFile_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 2)
        return error(interp, "1 arg expected");
    TZorvaTkApp* app = getTkApplication();
    // Loading replaces types that a network being built or run may still use.
    NOT_WHILE_BUSY(app);
    try {
        simulation.loadNedFile(argv[1]);
    }
    catch (cException* e) {
        app->displayError(e);
        delete e;
    }
    return TCL_OK;
}

int loadLib_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    return guarded(interp, [&] {
        loadSharedLibrary(argv[1]);
        return TCL_OK;
    });
}

// Every object below obj, obj first, depth first, up to a limit.
class SubObjectCollector : public cVisitor {
public:
    std::vector<cObject*> objects;
    size_t limit;
    explicit SubObjectCollector(size_t limit) : limit(limit) {}
    void visit(cObject* obj) override
    {
        if (objects.size() >= limit)
            throw EndTraversalException();
        objects.push_back(obj);
        obj->forEachChild(this);
    }
};

int getSubObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    OBJECT_ARG(obj, argv[1]);
    int maxCount = atoi(argv[2]);
    if (maxCount == 0)
        return error(interp, "maxcount must be a nonzero integer");
    SubObjectCollector collector(maxCount < 0 ? 0 : (size_t)maxCount);
    collector.process(obj);
    std::string list;
    for (cObject* o : collector.objects)
        list += std::string(ptrToStr(o)) + " ";
    return ok(interp, list);
}

int getStringHashCode_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    // 32-bit arithmetic that wraps, done unsigned so that the wrap is defined.
    uint32_t h = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(argv[1]);
    for (uint32_t i = 0; s[i]; i++)
        h += i * ((s[i] * 173u) % 256u);
    return ok(interp, std::to_string((long)(int32_t)h));
}

int hexByte(const char* s)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    int hi = digit(s[0]), lo = digit(s[1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

int hsbToRgb_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc >= 2);
    const char* text = argv[1];
    const char* malformed = "malformed HSB color, format is @hhssbb where h,s,b are hex digits";
    if (text[0] != '@' || strlen(text) != 7)
        return error(interp, malformed);
    int hb = hexByte(text + 1), sb = hexByte(text + 3), bb = hexByte(text + 5);
    if (hb < 0 || sb < 0 || bb < 0)
        return error(interp, malformed);
    double h = hb / 256.0, s = sb / 256.0, v = bb / 256.0;
    double r, g, b;
    if (v == 0) {
        r = g = b = 0;
    }
    else if (s == 0) {
        r = g = b = v;
    }
    else {
        double sector = h * 6;
        int i = (int)sector;
        double f = sector - i;
        double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    auto byte = [](double c) {
        double x = c * 256;
        return (unsigned)(x > 255 ? 255 : x);
    };
    char buf[16];
    snprintf(buf, sizeof(buf), "#%2.2x%2.2x%2.2x", byte(r), byte(g), byte(b));
    return ok(interp, buf);
}

int patMatch_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    return guarded(interp, [&] {
        cPatternMatcher matcher;
        matcher.setPattern(argv[2], false, true, true);
        return ok(interp, matcher.matches(argv[1]) ? "1" : "0");
    });
}

cModule* moduleArg(cObject* obj)
{
    return dynamic_cast<cModule*>(obj);
}

int getModulePar_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    OBJECT_ARG(obj, argv[1]);
    cModule* mod = moduleArg(obj);
    if (!mod)
        return error(interp, "object is not a module");
    return guarded(interp, [&] { return ok(interp, mod->par(argv[2]).getAsText()); });
}

int setModulePar_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 4);
    OBJECT_ARG(obj, argv[1]);
    cModule* mod = moduleArg(obj);
    if (!mod)
        return error(interp, "object is not a module");
    return guarded(interp, [&] {
        mod->par(argv[2]).setFromText(argv[3], '?');
        return TCL_OK;
    });
}

// Inspector type arguments: a decimal code when the text begins with a digit, else a type name.
int inspTypeArg(Tcl_Interp* interp, const char* text, int& type)
{
    type = isdigit((unsigned char)text[0]) ? atoi(text) : insptypeCodeFromName(text);
    if (type < 0 || !insptypeNameFromCode(type)) {
        error(interp, "unrecognized inspector type");
        return TCL_ERROR;
    }
    return TCL_OK;
}

// The open inspector that a window name stands for, or null with the error result set.
TInspector* inspectorArg(Tcl_Interp* interp, const char* name)
{
    cObject* obj;
    int type;
    if (!splitInspectorName(name, obj, type)) {
        error(interp, "wrong inspectorname string");
        return nullptr;
    }
    TInspector* insp = getTkApplication()->findInspector(obj, type);
    if (!insp)
        error(interp, "no such inspector window");
    return insp;
}

#define INSPECTOR_ARG(var, text)                                                                                       \
    TInspector* var = inspectorArg(interp, text);                                                                      \
    if (!var)                                                                                                          \
    return TCL_ERROR

int inspect_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3 || argc == 4);
    OBJECT_ARG(obj, argv[1]);
    int type;
    if (inspTypeArg(interp, argv[2], type) != TCL_OK)
        return TCL_ERROR;
    void* data = argc == 4 ? const_cast<char*>(argv[3]) : nullptr;
    return guarded(interp, [&] {
        TInspector* insp = getTkApplication()->inspect(obj, type, "", data);
        return ok(interp, insp ? insp->windowName() : "");
    });
}

int supportedInspTypes_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    std::vector<int> types;
    cArray* list = inspectorfactories.instance();
    for (int i = 0; i < list->items(); i++) {
        cInspectorFactory* factory = static_cast<cInspectorFactory*>(list->get(i));
        if (!factory || !factory->supportsObject(obj))
            continue;
        int type = factory->inspectorType();
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
    for (int type : types)
        Tcl_ListObjAppendElement(interp, result, Tcl_NewStringObj(insptypeNameFromCode(type), -1));
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

int inspectByName_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 4 || argc == 5);
    int type;
    if (inspTypeArg(interp, argv[3], type) != TCL_OK)
        return TCL_ERROR;
    return guarded(interp, [&] {
        cInspectByNameVisitor visitor(argv[1], argv[2], type, argc == 5 ? argv[4] : "");
        visitor.process(&simulation);
        return ok(interp, "");
    });
}

int updateInspector_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    return guarded(interp, [&] {
        insp->update();
        return TCL_OK;
    });
}

int writeBackInspector_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    return guarded(interp, [&] {
        insp->writeBack();
        // The write-back may have deleted the object, and the inspector with it.
        if (TInspector* still = inspectorArg(interp, argv[1]))
            still->update();
        Tcl_ResetResult(interp);
        return TCL_OK;
    });
}

int deleteInspector_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    getTkApplication()->deleteInspector(insp);
    return TCL_OK;
}

int markInspectorForDeletion_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    insp->markForDeletion();
    return TCL_OK;
}

int inspMarkedForDeletion_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    return ok(interp, insp->isMarkedForDeletion() ? "1" : "0");
}

int updateInspectors_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    return guarded(interp, [&] {
        getTkApplication()->updateInspectors();
        return TCL_OK;
    });
}

int inspectorType_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    if (strcmp(argv[1], "all") == 0) {
        std::string all;
        for (int i = 0; i < NUM_INSPECTORTYPES; i++)
            all += std::string("{") + insptypeNameFromCode(i) + "} ";
        return ok(interp, all);
    }
    if (isdigit((unsigned char)argv[1][0])) {
        const char* name = insptypeNameFromCode(atoi(argv[1]));
        return name ? ok(interp, name) : error(interp, "unrecognized inspector type");
    }
    int code = insptypeCodeFromName(argv[1]);
    return code < 0 ? error(interp, "unrecognized inspector type") : ok(interp, std::to_string(code));
}

int inspectorCommand_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc >= 2);
    INSPECTOR_ARG(insp, argv[1]);
    Tcl_ResetResult(interp);
    return guarded(interp, [&] { return insp->inspectorCommand(interp, argc - 2, argv + 2); });
}

int hasDescriptor_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    std::unique_ptr<cStructDescriptor> desc(insp->getObject()->createDescriptor());
    return ok(interp, desc ? "1" : "0");
}

struct Command {
    const char* name;
    CmdFunc func;
};

const Command commands[] = {
    {"zrx_newnetwork", newNetwork_cmd},
    {"zrx_newrun", newRun_cmd},
    {"zrx_createsnapshot", createSnapshot_cmd},
    {"zrx_exitzorvane", exitZorvane_cmd},
    {"zrx_onestep", oneStep_cmd},
    {"zrx_run", run_cmd},
    {"zrx_set_run_mode", setRunMode_cmd},
    {"zrx_set_run_until", setRunUntil_cmd},
    {"zrx_rebuild", rebuild_cmd},
    {"zrx_start_all", startAll_cmd},
    {"zrx_finish_simulation", finishSimulation_cmd},
    {"zrx_loadlib", loadLib_cmd},
    {"zrx_getrunnumber", getRunNumber_cmd},
    {"zrx_getnetworktype", getNetworkType_cmd},
    {"zrx_getinisectionnames", getIniSectionNames_cmd},
    {"zrx_getinientryasstring", getIniEntryAsString_cmd},
    {"zrx_getfilename", getFileName_cmd},
    {"zrx_getobjectfullname", getObjectFullName_cmd},
    {"zrx_getobjectfullpath", getObjectFullPath_cmd},
    {"zrx_getobjectclassname", getObjectClassName_cmd},
    {"zrx_getobjectbaseclass", getObjectBaseClass_cmd},
    {"zrx_getobjectid", getObjectId_cmd},
    {"zrx_getobjectinfostring", getObjectInfoString_cmd},
    {"zrx_getchildobjects", getChildObjects_cmd},
    {"zrx_getnumchildobjects", getNumChildObjects_cmd},
    {"zrx_haschildobjects", hasChildObjects_cmd},
    {"zrx_getsubobjects", getSubObjects_cmd},
    {"zrx_getsimulationstate", getSimulationState_cmd},
    {"zrx_stopsimulation", stopSimulation_cmd},
    {"zrx_simulationisstopping", simulationIsStopping_cmd},
    {"zrx_getsimoption", getSimOption_cmd},
    {"zrx_setsimoption", setSimOption_cmd},
    {"zrx_getstringhashcode", getStringHashCode_cmd},
    {"zrx_hsb_to_rgb", hsbToRgb_cmd},
    {"zrx_modulebypath", moduleByPath_cmd},
    {"zrx_getmodulepar", getModulePar_cmd},
    {"zrx_setmodulepar", setModulePar_cmd},
    {"zrx_fesmsgs", fesMsgs_cmd},
    {"zrx_sortfesandgetrange", sortFesAndGetRange_cmd},
    {"zrx_msgarrtimefromnow", msgArrTimeFromNow_cmd},
    {"zrx_patmatch", patMatch_cmd},
    {"zrx_inspect", inspect_cmd},
    {"zrx_supported_insp_types", supportedInspTypes_cmd},
    {"zrx_inspectbyname", inspectByName_cmd},
    {"zrx_updateinspector", updateInspector_cmd},
    {"zrx_writebackinspector", writeBackInspector_cmd},
    {"zrx_deleteinspector", deleteInspector_cmd},
    {"zrx_markinspectorfordeletion", markInspectorForDeletion_cmd},
    {"zrx_inspmarkedfordeletion", inspMarkedForDeletion_cmd},
    {"zrx_updateinspectors", updateInspectors_cmd},
    {"zrx_inspectortype", inspectorType_cmd},
    {"zrx_inspectorcommand", inspectorCommand_cmd},
    {"zrx_hasdescriptor", hasDescriptor_cmd},
    {"zrx_object_nullpointer", objectNullPointer_cmd},
    {"zrx_object_simulation", objectSimulation_cmd},
    {"zrx_object_systemmodule", objectSystemModule_cmd},
    {"zrx_object_messagequeue", objectMessageQueue_cmd},
    {"zrx_object_networks", objectNetworks_cmd},
    {"zrx_object_moduletypes", objectModuleTypes_cmd},
    {"zrx_object_channeltypes", objectChannelTypes_cmd},
    {"zrx_object_functions", objectFunctions_cmd},
    {"zrx_object_classes", objectClasses_cmd},
    {"zrx_loadnedfile", loadNedFile_cmd},
    {nullptr, nullptr},
};

} // namespace

void createTkCommands(Tcl_Interp* interp)
{
    for (const Command* c = commands; c->name; c++)
        Tcl_CreateCommand(interp, c->name, c->func, nullptr, nullptr);
}

void deleteTkCommands(Tcl_Interp* interp)
{
    for (const Command* c = commands; c->name; c++)
        Tcl_DeleteCommand(interp, c->name);
}
