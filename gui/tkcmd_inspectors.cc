// Inspector windows: opening, refreshing, writing back, closing, and their sub-commands.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/inspectorfactory.h"
#include "gui/inspectorvisitors.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkcmd.h"
#include "kernel/carray.h"
#include "kernel/cobject.h"
#include "kernel/csimul.h"
#include "kernel/cstruct.h"

namespace tkcmd {

namespace {

// Inspector type arguments: a decimal code when the text begins with a digit, else a type name.
// Any code goes on to the factories, which tell the user when none serves it; only a name must
// be one of the table's.
int inspTypeArg(Tcl_Interp* interp, const char* text, int& type)
{
    // The cast keeps isdigit's argument in range where char is signed. "12" takes this path; "-1"
    // and an empty text do not, and are looked up as names.
    if (isdigit((unsigned char)text[0])) {
        type = atoi(text);
        return TCL_OK;
    }
    type = insptypeCodeFromName(text);
    if (type < 0) {
        error(interp, "unrecognized inspector type");
        return TCL_ERROR;
    }
    return TCL_OK;
}

// The open inspector that a window name stands for, or null with the error result set.
} // namespace

// The name is taken apart into an object and a type, and the application is then asked for the
// open inspector of that pair. Each of the two steps has its own error text.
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

int inspect_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3 || argc == 4);
    OBJECT_ARG(obj, argv[1]);
    int type;
    if (inspTypeArg(interp, argv[2], type) != TCL_OK)
        return TCL_ERROR;
    // argv belongs to Tcl and is valid only during this call, so the optional text goes on as a
    // borrowed pointer.
    void* data = argc == 4 ? const_cast<char*>(argv[3]) : nullptr;
    return guarded(interp, [&] {
        TInspector* insp = getTkApplication()->inspect(obj, type, "", data);
        // Getting no inspector is not an error here: the script receives an empty string and has
        // to test for it.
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
        // Several factories may serve one type, so a type is kept once, in the order in which it
        // is first met: 2, 0, 2 becomes 2, 0.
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
        // Opening is a separate step after the walk over the simulation, and the result is empty
        // whatever was opened.
        visitor.openInspectors();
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
    // The object is fetched now because the inspector may no longer exist once writeBack() has
    // returned.
    cObject* obj = insp->getObject();
    // A message box of the write-back lets other commands run: they may close the window and
    // delete the object.
    TLivenessCheck held(insp, {obj});
    int code = guarded(interp, [&] {
        insp->writeBack();
        // Drops whatever result the scripts run during the write-back left behind, so that success
        // returns an empty one.
        Tcl_ResetResult(interp);
        return TCL_OK;
    });
    // If either of the two is gone, neither pointer may be used again, and the write-back's own
    // code and result are returned as they stand.
    if (held.lost())
        return code;
    // Even a refused write-back may have changed part of the object. The windows told of it
    // evaluate script code, which leaves the write-back's own result and error as they are.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, code);
    notifyWrittenBack(obj);
    // This update() runs only after a successful write-back. If it fails, its error has to replace
    // the saved success, so the saved state is discarded instead of restored. A saved state must
    // end in exactly one of these two calls, or it leaks.
    if (code == TCL_OK && guarded(interp, [&] {
                              insp->update();
                              return TCL_OK;
                          }) != TCL_OK) {
        Tcl_DiscardInterpState(state);
        return TCL_ERROR;
    }
    return Tcl_RestoreInterpState(interp, state);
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
        // The braces keep a name that contains blanks together as one list element.
        for (int i = 0; i < NUM_INSPECTORTYPES; i++)
            all += std::string("{") + insptypeNameFromCode(i) + "} ";
        return ok(interp, all);
    }
    // A code is turned into a name here and a name into a code below. Unlike in inspTypeArg, a
    // code that has no name is an error.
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
    // The result is emptied first, so a sub-command that sets none leaves none. The inspector sees
    // only what follows the window name: with four words in the command it gets argc 2, and its
    // argv[0] is the third word.
    Tcl_ResetResult(interp);
    return guarded(interp, [&] { return insp->inspectorCommand(interp, argc - 2, argv + 2); });
}

int hasDescriptor_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    INSPECTOR_ARG(insp, argv[1]);
    // The descriptor is created only to see whether there is one; the unique_ptr frees it when the
    // command returns.
    std::unique_ptr<cStructDescriptor> desc(insp->getObject()->createDescriptor());
    return ok(interp, desc ? "1" : "0");
}

} // namespace tkcmd
