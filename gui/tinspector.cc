/*
 * Base behaviour of inspector windows and the helpers that fill their widgets. An inspector starts
 * without a window; createWindow() derives the window name from object and type,
 * createWindowWithProc() hands that name to a script procedure, and update() then refreshes title,
 * info bar and owner button. The setters and list fillers turn kernel objects into script
 * commands, passing objects as text references that the script can send back. TLivenessCheck lets
 * code that may open a dialog find out afterwards whether its inspector or objects have gone.
 * Everything reaches the interpreter through the application object, which may be absent.
 */
#include "gui/tinspector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/inspectorvisitors.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/carray.h"
#include "kernel/cmodule.h"
#include "kernel/cobject.h"

namespace {

// Indexed by the inspector type code; both lookups below depend on this order.
const char* const insptypes[NUM_INSPECTORTYPES] = {"(default)", "As Object", "As Graphics", "Module output"};

// Longer paths are shown by their last characters, so that the window title stays readable.
const size_t TITLE_PATH_LIMIT = 45;
// A path of 45 characters is shown whole, while one of 46 becomes "..." and its last 40, 43
// characters in all. The tail plus the dots must stay within the limit, or shortening would make
// the title longer.
const size_t TITLE_PATH_TAIL = 40;

// Upper bound given to the visitors, so that a huge object tree cannot flood a list box.
const int LISTBOX_LIMIT = 100000;

// 32 bytes are enough for any 64-bit value: the longest has 20 characters with its sign.
std::string formatLong(long value)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%ld", value);
    return buf;
}

// %g keeps six significant digits, so 1234567 appears as 1.23457e+06.
std::string formatDouble(double value)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%g", value);
    return buf;
}

} // namespace

const char* insptypeNameFromCode(int code)
{
    return code >= 0 && code < NUM_INSPECTORTYPES ? insptypes[code] : nullptr;
}

// Needs an exact match, including case and parentheses. A null name skips the loop and gives -1.
int insptypeCodeFromName(const char* name)
{
    for (int i = 0; name && i < NUM_INSPECTORTYPES; i++)
        if (strcmp(insptypes[i], name) == 0)
            return i;
    return -1;
}

// Reverses the naming in createWindow(): the leading dot is skipped, the text up to the first dash
// is the object reference and the number after it is the type, so ".REF-2" gives REF and 2. Both
// outputs are reset first, and the result is true only if the reference yields an object.
bool splitInspectorName(const char* name, cObject*& object, int& type)
{
    object = nullptr;
    type = 0;
    if (!name || !*name)
        return false;
    const char* dash = strchr(name + 1, '-');
    if (!dash)
        return false;
    std::string ref(name + 1, dash - (name + 1));
    object = strToPtr(ref.c_str());
    type = atoi(dash + 1);
    return object != nullptr;
}

// Only stores its arguments. The window name stays empty until createWindow(), which the
// destructor uses to tell whether there is a window to destroy.
TInspector::TInspector(cObject* obj, int typ, const char* geom, void* dat)
    : object(obj), type(typ), data(dat), geometry(geom ? geom : "")
{
}

TInspector::~TInspector()
{
    if (!windowname.empty() && interp())
        TCL_EVAL(interp(), TclCmd({"destroy_inspector_toplevel", windowname.c_str()}));
}

Tcl_Interp* TInspector::interp() const
{
    TZorvaTkApp* app = getTkApplication();
    return app ? app->getInterp() : nullptr;
}

// Must run before anything that uses windowname, createWindowWithProc() included. Object and type
// together form the name, so one object can have windows of several types open at once.
void TInspector::createWindow()
{
    char buf[64];
    snprintf(buf, sizeof(buf), "-%d", type);
    windowname = std::string(".") + ptrToStr(object) + buf;
}

void TInspector::createWindowWithProc(const char* proc, const std::vector<const char*>& extra)
{
    // Kept in a local because members must not be read once the script procedure has run.
    Tcl_Interp* in = interp();
    if (!in)
        return;
    TclCmd cmd({proc, windowname.c_str(), geometry.c_str()});
    for (const char* word : extra)
        cmd.add(word);
    // The procedure may close the window (and delete this inspector) before it returns.
    TCL_EVAL(in, cmd);
}

// Leaves the reaction to the script, which finds the window by its name.
void TInspector::hostObjectDeleted()
{
    if (interp())
        TCL_EVAL(interp(), TclCmd({"inspector_hostobjectdeleted", windowname.c_str()}));
}

void TInspector::showWindow()
{
    if (!interp())
        return;
    TCL_EVAL(interp(), TclCmd({"wm", "deiconify", windowname.c_str()}));
    TCL_EVAL(interp(), TclCmd({"raise", windowname.c_str()}));
    TCL_EVAL(interp(), TclCmd({"focus", windowname.c_str()}));
}

// Requires a live object, since its path and class name are read without a null check.
void TInspector::update()
{
    if (!interp())
        return;
    TZorvaTkApp* app = getTkApplication();
    std::string path = object->fullPath();
    // Only the title gets the shortened class name; the info bar below shows class and path in
    // full.
    std::string className = std::string(object->className()).substr(0, 40);
    std::string title = app->getWindowTitlePrefix() + "(" + className + ") ";
    if (path.size() > TITLE_PATH_LIMIT)
        title += "..." + path.substr(path.size() - TITLE_PATH_TAIL);
    else
        title += path;
    // The last title is remembered so that frequent updates do not set an unchanged title again.
    if (title != windowtitle) {
        windowtitle = title;
        TCL_EVAL(interp(), TclCmd({"wm", "title", windowname.c_str()}).add(title));
    }

    char ref[32];
    ptrToStr(object, ref);
    std::string info = std::string("(") + object->className() + ") " + path;
    cModule* mod = dynamic_cast<cModule*>(object);
    if (mod)
        info += "  (id=" + std::to_string(mod->id()) + ")";
    info += std::string("  (") + ref + ")";
    TCL_EVAL(interp(), TclCmd({widget(".infobar.name").c_str(), "config", "-text"}).add(info));

    // For a module the button leads to its parent module, for other objects to the owner. At the
    // top of the tree this is null, which disables the button.
    setInspectButton(".toolbar.owner", mod ? mod->parentModule() : object->owner(), INSP_DEFAULT);
}

// The base class knows no commands; inspectors that answer the script override this.
int TInspector::inspectorCommand(Tcl_Interp*, int, const char**)
{
    return TCL_ERROR;
}

// Inserting alone would add to the present content, so the entry is emptied first. A null text
// just leaves it empty.
void TInspector::setEntry(const char* entry, const char* text)
{
    std::string path = widget(entry);
    TCL_EVAL(interp(), TclCmd({path.c_str(), "delete", "0", "end"}));
    TCL_EVAL(interp(), TclCmd({path.c_str(), "insert", "0", text ? text : ""}));
}

void TInspector::setEntry(const char* entry, long value)
{
    setEntry(entry, formatLong(value).c_str());
}

void TInspector::setEntry(const char* entry, double value)
{
    setEntry(entry, formatDouble(value).c_str());
}

void TInspector::setDisplayStringEntry(const char* entry, const char* text)
{
    TCL_EVAL(interp(), TclCmd({"ridud::insp::setdispstr", widget(entry).c_str(), text ? text : ""}));
}

void TInspector::setLabel(const char* label, const char* text)
{
    TCL_EVAL(interp(), TclCmd({widget(label).c_str(), "config", "-text", text ? text : ""}));
}

void TInspector::setLabel(const char* label, long value)
{
    setLabel(label, formatLong(value).c_str());
}

void TInspector::setLabel(const char* label, double value)
{
    setLabel(label, formatDouble(value).c_str());
}

// A failed command and an empty entry both give "". The result is copied out at once, as the next
// command would replace it.
std::string TInspector::getEntry(const char* entry)
{
    if (TCL_EVAL(interp(), TclCmd({widget(entry).c_str(), "get"})) != TCL_OK)
        return "";
    return Tcl_GetStringResult(interp());
}

namespace {

// "zrx_inspect <reference> <type>" as one command word list, for a -command option.
std::string inspectCommand(cObject* obj, int type)
{
    char ref[32];
    ptrToStr(obj, ref);
    // Building a list object rather than joining strings lets Tcl quote the words, so the text
    // splits back into exactly three.
    Tcl_Obj* words[3] = {Tcl_NewStringObj("zrx_inspect", -1), Tcl_NewStringObj(ref, -1), Tcl_NewIntObj(type)};
    Tcl_Obj* list = Tcl_NewListObj(3, words);
    // New Tcl objects start with a count of zero. The list holds references to its words, so
    // releasing the list frees them as well, and its string must be copied before that.
    Tcl_IncrRefCount(list);
    std::string text = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return text;
}

} // namespace

// Enabling sets state and command together, so an enabled button leads to the object given last.
// Disabling changes the state alone.
void TInspector::setInspectButton(const char* button, cObject* obj, int typ)
{
    std::string path = widget(button);
    if (obj)
        TCL_EVAL(interp(),
                 TclCmd({path.c_str(), "config", "-state", "normal", "-command"}).add(inspectCommand(obj, typ)));
    else
        TCL_EVAL(interp(), TclCmd({path.c_str(), "config", "-state", "disabled"}));
}

void TInspector::setInspectLink(const char* prefix, cObject* obj, bool fullPath, int typ)
{
    std::string path = widget(prefix) + ".e";
    if (!obj) {
        TCL_EVAL(interp(), TclCmd({path.c_str(), "config", "-state", "disabled", "-text", "n/a"}));
        return;
    }
    std::string text = std::string("(") + obj->className() + ") " + (fullPath ? obj->fullPath() : obj->fullName());
    if (cModule* mod = dynamic_cast<cModule*>(obj))
        text += " (id=" + std::to_string(mod->id()) + ")";
    TCL_EVAL(interp(), TclCmd({path.c_str(), "config", "-state", "normal", "-text"})
                           .add(text)
                           .add("-command")
                           .add(inspectCommand(obj, typ)));
}

void TInspector::deleteInspectorListbox(const char* listbox)
{
    TCL_EVAL(interp(), TclCmd({"multicolumnlistbox_deleteall", (widget(listbox) + ".main.list").c_str()}));
}

// Adds rows without removing old ones, so a refill needs deleteInspectorListbox() first. An empty
// result gets a dummy line instead of rows.
void TInspector::fillInspectorListbox(const char* listbox, cObject* obj, bool deep)
{
    std::string list = widget(listbox) + ".main.list";
    int n = fillListboxWithChildObjects(obj, interp(), list.c_str(), deep);
    if (n == 0)
        TCL_EVAL(interp(), TclCmd({"multicolumnlistbox_adddummyline", list.c_str()}));
    setLabel((std::string(listbox) + ".label").c_str(), (std::to_string(n) + " objects").c_str());
}

// Lists the submodules the iterator yields for parent, by name without path, and counts them as it
// goes.
void TInspector::fillModuleListbox(const char* listbox, cModule* parent)
{
    std::string list = widget(listbox) + ".main.list";
    int n = 0;
    for (cSubModIterator it(parent); !it.end(); it++, n++)
        insertIntoInspectorListbox(interp(), list.c_str(), it(), false);
    setLabel((std::string(listbox) + ".label").c_str(), (std::to_string(n) + " modules").c_str());
}

// Takes a snapshot before code that might open a dialog: whether the inspector is open now, and
// how many dialogs have been opened so far. lost() compares against both later.
TLivenessCheck::TLivenessCheck(const TInspector* in, std::initializer_list<cObject*> objs) : insp(in)
{
    TZorvaTkApp* app = getTkApplication();
    // An inspector that was not open at this point is not reported as lost for being absent later.
    listed = insp && app && app->isOpen(insp);
    dialogs = app ? app->dialogsOpened() : 0;
    for (cObject* obj : objs)
        hold(obj);
}

// Registers the object so that isLiveObject() can be asked about it later. Null is skipped, and
// returning the check itself allows calls to be chained.
TLivenessCheck& TLivenessCheck::hold(cObject* obj)
{
    if (obj) {
        registerObjectReference(obj);
        objects.push_back(obj);
    }
    return *this;
}

// With 3 dialogs counted at the start and still 3 now, the answer is false without a look at the
// objects. At 4 the inspector and each held object are checked, and one missing is enough for
// true. Callers must ask before touching those pointers again.
bool TLivenessCheck::lost() const
{
    TZorvaTkApp* app = getTkApplication();
    // Without a dialog nothing else ran.
    if (!app || app->dialogsOpened() == dialogs)
        return false;
    if (listed && !app->isOpen(insp))
        return true;
    for (const cObject* obj : objects)
        if (!isLiveObject(obj))
            return true;
    return false;
}

// Tells the open inspectors that obj was changed, then refreshes the main window's displays. The
// marks are set even without an interpreter; only the display part needs one.
void notifyWrittenBack(cObject* obj)
{
    TZorvaTkApp* app = getTkApplication();
    if (!app || !obj)
        return;
    // Marks only: nothing here runs script code, so the list stays as it is.
    for (TInspector* insp : app->getInspectors())
        insp->objectChanged(obj);
    if (!app->getInterp())
        return;
    app->updateNextModuleDisplay();
    app->updateStatusBar();
}

TInspectorPanel::TInspectorPanel(const char* name, cObject* obj) : widgetname(name ? name : ""), object(obj) {}

void insertIntoInspectorListbox(Tcl_Interp* interp, const char* listbox, cObject* obj, bool fullPath)
{
    char ref[32];
    ptrToStr(obj, ref);
    std::string icon;
    // If the script has no answer, the icon stays empty and the row is still inserted.
    if (TCL_EVAL(interp, TclCmd({"get_icon_for_object", ref})) == TCL_OK)
        icon = Tcl_GetStringResult(interp);
    std::string name = fullPath ? obj->fullPath() : obj->fullName();
    std::string info = obj->info();
    // The row is a flat list of alternating keys and values, so each key must stay directly before
    // its value.
    Tcl_Obj* fields[8] = {Tcl_NewStringObj("ptr", -1),   Tcl_NewStringObj(ref, -1),
                          Tcl_NewStringObj("name", -1),  Tcl_NewStringObj(name.data(), (int)name.size()),
                          Tcl_NewStringObj("class", -1), Tcl_NewStringObj(obj->className(), -1),
                          Tcl_NewStringObj("info", -1),  Tcl_NewStringObj(info.data(), (int)info.size())};
    Tcl_Obj* row = Tcl_NewListObj(8, fields);
    Tcl_IncrRefCount(row);
    TclCmd cmd({"multicolumnlistbox_insert", listbox, ref});
    // The string belongs to row, so it has to be added to the command before row is released.
    cmd.add(Tcl_GetString(row)).add(icon);
    Tcl_DecrRefCount(row);
    TCL_EVAL(interp, cmd);
}

void feedCollectionIntoInspectorListbox(const std::vector<cObject*>& objects, Tcl_Interp* interp, const char* listbox,
                                        bool fullPath)
{
    for (cObject* obj : objects) {
        // The cast gives null for an object without an owner or with one that is not a module;
        // such objects are always listed. A module's own parameter and gate arrays are left out.
        cModule* owner = dynamic_cast<cModule*>(obj->owner());
        if (owner && (obj == owner->paramArray() || obj == owner->gateArray()))
            continue;
        insertIntoInspectorListbox(interp, listbox, obj, fullPath);
    }
}

// A deep search lists full paths, since equal names can occur at different levels; otherwise plain
// names are enough. The limit has to be set before process(), which does the collecting.
int fillListboxWithChildObjects(cObject* obj, Tcl_Interp* interp, const char* listbox, bool deep)
{
    if (deep) {
        cCollectObjectsVisitor visitor;
        visitor.setSizeLimit(LISTBOX_LIMIT);
        visitor.process(obj);
        feedCollectionIntoInspectorListbox(visitor.getObjects(), interp, listbox, true);
        return visitor.getArraySize();
    }
    cCollectChildrenVisitor visitor(obj);
    visitor.setSizeLimit(LISTBOX_LIMIT);
    visitor.process(obj);
    feedCollectionIntoInspectorListbox(visitor.getObjects(), interp, listbox, false);
    return visitor.getArraySize();
}
