// The zrx_ Tcl commands: the whole interface between the GUI script and the program, registered
// from this one table. The handlers live in files by concern (tkcmd_run.cc, tkcmd_objects.cc,
// tkcmd_inspectors.cc, tkcmd_dispstr.cc); each checks its arguments, calls the application, the
// inspectors or the kernel, and returns text.
#include "gui/tkcmd.h"
#include "gui/tkapp.h"

using namespace tkcmd;

namespace {

// The shape Tcl expects of a string-based command: unused client data, the interpreter, then the
// argument count and words. argv[0] is the command's own name, so a handler that takes one
// argument checks for argc == 2. It returns TCL_OK or TCL_ERROR and leaves its text as the
// interpreter's result.
typedef int (*CmdFunc)(ClientData, Tcl_Interp*, int, const char**);

// Pairs the name the script calls with its handler. Both pointers refer to static data, so a row
// owns nothing.
struct Command {
    const char* name;
    CmdFunc func;
};

// Both loops below stop at the first null name, so the closing null row has to stay last: without
// it they would read past the array, and rows after it would not be registered. A new command
// needs a declaration in tkcmd.h, its definition and a row here. Names must be unique, because Tcl
// replaces an existing command of the same name and the later row would win.
const Command commands[] = {
    {"zrx_newnetwork", newNetwork_cmd},
    {"zrx_newrun", newRun_cmd},
    {"zrx_createsnapshot", createSnapshot_cmd},
    {"zrx_exitzorvane", exitZorvane_cmd},
    {"zrx_onestep", oneStep_cmd},
    {"zrx_run", run_cmd},
    {"zrx_onestepinmodule", oneStepInModule_cmd},
    {"zrx_set_run_mode", setRunMode_cmd},
    {"zrx_set_run_until", setRunUntil_cmd},
    {"zrx_set_run_until_module", setRunUntilModule_cmd},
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
    {"zrx_getobjectfield", getObjectField_cmd},
    {"zrx_getchildobjects", getChildObjects_cmd},
    {"zrx_getnumchildobjects", getNumChildObjects_cmd},
    {"zrx_haschildobjects", hasChildObjects_cmd},
    {"zrx_getsubobjects", getSubObjects_cmd},
    {"zrx_getsubobjectsfilt", getSubObjectsFilt_cmd},
    {"zrx_getsimulationstate", getSimulationState_cmd},
    {"zrx_stopsimulation", stopSimulation_cmd},
    {"zrx_simulationisstopping", simulationIsStopping_cmd},
    {"zrx_getsimoption", getSimOption_cmd},
    {"zrx_setsimoption", setSimOption_cmd},
    {"zrx_getstringhashcode", getStringHashCode_cmd},
    {"zrx_displaystring", displayString_cmd},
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
    {"zrx_colorizeimage", colorizeImage_cmd},
    {nullptr, nullptr},
};

} // namespace

// Needs a live interpreter. Calling it again on the same one just replaces the commands with
// themselves.
void createTkCommands(Tcl_Interp* interp)
{
    // Client data and delete callback are null: handlers get no context from the registration and
    // have to find the application by themselves, and nothing has to be released when a command
    // goes.
    for (const Command* c = commands; c->name; c++)
        Tcl_CreateCommand(interp, c->name, c->func, nullptr, nullptr);
}

// Walks the same table as the registration, so a new row is covered here without further change.
// The interpreter must still exist.
void deleteTkCommands(Tcl_Interp* interp)
{
    // Tcl looks the command up by its current name. For a name that is already gone it only
    // returns -1, which is ignored, so the loop carries on with the rest.
    for (const Command* c = commands; c->name; c++)
        Tcl_DeleteCommand(interp, c->name);
}
