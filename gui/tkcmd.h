// What the zrx_ command handlers share: result helpers, argument checks, and the handlers
// themselves, which live in files by concern (run control, objects and lists, inspectors,
// display strings and colours) and are registered from the one table in tkcmd.cc.
#ifndef ZRX_GUI_TKCMD_H
#define ZRX_GUI_TKCMD_H

#include <tcl.h>

#include <string>

#include "gui/tkutil.h"
#include "kernel/cexception.h"

class TInspector;
class cModule;

namespace tkcmd {

inline int error(Tcl_Interp* interp, const char* text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_ERROR;
}

inline int ok(Tcl_Interp* interp, const char* text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_OK;
}

inline int ok(Tcl_Interp* interp, const std::string& text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), (int)text.size()));
    return TCL_OK;
}

// Kernel exceptions become the command's error result.
template <class F> int guarded(Tcl_Interp* interp, F body)
{
    try {
        return body();
    }
    catch (cException* e) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(e->message() ? e->message() : "", -1));
        delete e;
        return TCL_ERROR;
    }
}

// The open inspector that a window name stands for, or null with the error result set.
TInspector* inspectorArg(Tcl_Interp* interp, const char* name);
// The module of an inspector window, or null with the error result set.
cModule* moduleOfWindowArg(Tcl_Interp* interp, const char* name);
// A run mode name, or -1 with the error result set.
int modeArg(Tcl_Interp* interp, const char* text);

#define ZRX_TKCMD(name) int name(ClientData, Tcl_Interp* interp, int argc, const char** argv)

// Run control, configuration and options (tkcmd_run.cc).
ZRX_TKCMD(newNetwork_cmd);
ZRX_TKCMD(newRun_cmd);
ZRX_TKCMD(createSnapshot_cmd);
ZRX_TKCMD(exitZorvane_cmd);
ZRX_TKCMD(oneStep_cmd);
ZRX_TKCMD(run_cmd);
ZRX_TKCMD(oneStepInModule_cmd);
ZRX_TKCMD(setRunMode_cmd);
ZRX_TKCMD(setRunUntil_cmd);
ZRX_TKCMD(setRunUntilModule_cmd);
ZRX_TKCMD(rebuild_cmd);
ZRX_TKCMD(startAll_cmd);
ZRX_TKCMD(finishSimulation_cmd);
ZRX_TKCMD(loadLib_cmd);
ZRX_TKCMD(getRunNumber_cmd);
ZRX_TKCMD(getNetworkType_cmd);
ZRX_TKCMD(getIniSectionNames_cmd);
ZRX_TKCMD(getIniEntryAsString_cmd);
ZRX_TKCMD(getFileName_cmd);
ZRX_TKCMD(getSimulationState_cmd);
ZRX_TKCMD(stopSimulation_cmd);
ZRX_TKCMD(simulationIsStopping_cmd);
ZRX_TKCMD(getSimOption_cmd);
ZRX_TKCMD(setSimOption_cmd);
ZRX_TKCMD(loadNedFile_cmd);

// Objects and lists of objects (tkcmd_objects.cc).
ZRX_TKCMD(getObjectFullName_cmd);
ZRX_TKCMD(getObjectFullPath_cmd);
ZRX_TKCMD(getObjectClassName_cmd);
ZRX_TKCMD(getObjectBaseClass_cmd);
ZRX_TKCMD(getObjectId_cmd);
ZRX_TKCMD(getObjectInfoString_cmd);
ZRX_TKCMD(getObjectField_cmd);
ZRX_TKCMD(getChildObjects_cmd);
ZRX_TKCMD(getNumChildObjects_cmd);
ZRX_TKCMD(hasChildObjects_cmd);
ZRX_TKCMD(getSubObjects_cmd);
ZRX_TKCMD(getSubObjectsFilt_cmd);
ZRX_TKCMD(moduleByPath_cmd);
ZRX_TKCMD(getModulePar_cmd);
ZRX_TKCMD(setModulePar_cmd);
ZRX_TKCMD(fesMsgs_cmd);
ZRX_TKCMD(sortFesAndGetRange_cmd);
ZRX_TKCMD(msgArrTimeFromNow_cmd);
ZRX_TKCMD(patMatch_cmd);
ZRX_TKCMD(objectNullPointer_cmd);
ZRX_TKCMD(objectSimulation_cmd);
ZRX_TKCMD(objectSystemModule_cmd);
ZRX_TKCMD(objectMessageQueue_cmd);
ZRX_TKCMD(objectNetworks_cmd);
ZRX_TKCMD(objectModuleTypes_cmd);
ZRX_TKCMD(objectChannelTypes_cmd);
ZRX_TKCMD(objectFunctions_cmd);
ZRX_TKCMD(objectClasses_cmd);

// Inspector windows (tkcmd_inspectors.cc).
ZRX_TKCMD(inspect_cmd);
ZRX_TKCMD(supportedInspTypes_cmd);
ZRX_TKCMD(inspectByName_cmd);
ZRX_TKCMD(updateInspector_cmd);
ZRX_TKCMD(writeBackInspector_cmd);
ZRX_TKCMD(deleteInspector_cmd);
ZRX_TKCMD(markInspectorForDeletion_cmd);
ZRX_TKCMD(inspMarkedForDeletion_cmd);
ZRX_TKCMD(updateInspectors_cmd);
ZRX_TKCMD(inspectorType_cmd);
ZRX_TKCMD(inspectorCommand_cmd);
ZRX_TKCMD(hasDescriptor_cmd);

// Display strings and colours (tkcmd_dispstr.cc).
ZRX_TKCMD(getStringHashCode_cmd);
ZRX_TKCMD(displayString_cmd);
ZRX_TKCMD(hsbToRgb_cmd);
ZRX_TKCMD(colorizeImage_cmd);

#undef ZRX_TKCMD

} // namespace tkcmd

#define ARGCOUNT(cond)                                                                                                 \
    if (!(cond))                                                                                                       \
    return ::tkcmd::error(interp, "wrong argcount")

#define OBJECT_ARG(var, text)                                                                                          \
    cObject* var = strToPtr(text);                                                                                     \
    if (!var)                                                                                                          \
    return ::tkcmd::error(interp, "null or malformed pointer")

#define INSPECTOR_ARG(var, text)                                                                                       \
    TInspector* var = ::tkcmd::inspectorArg(interp, text);                                                             \
    if (!var)                                                                                                          \
    return TCL_ERROR

// Commands that would delete or finish the network cannot run nested inside an event, a run or
// a modal dialog: the code below them still holds the network.
#define NOT_WHILE_BUSY(app)                                                                                            \
    if ((app)->isBusy() || (app)->getSimulationState() == SIM_RUNNING || (app)->getSimulationState() == SIM_BUSY)      \
    return ::tkcmd::error(interp, "The simulation is busy: wait until the current event, run or dialog is over")

#endif
