// TInspector: one window that shows one object in one way. The application keeps the open
// inspectors in its list, refreshes them after events and passes them the script's sub-commands.
// This header also has the widget helpers that fill the script's entries, labels and lists, the
// panel base for embeddable parts of inspector windows, and the inspector type codes.
#ifndef ZRX_GUI_TINSPECTOR_H
#define ZRX_GUI_TINSPECTOR_H

#include <tcl.h>

#include <initializer_list>
#include <string>
#include <vector>

class cObject;
class cModule;

// Inspector types; the codes appear in window names.
enum { INSP_DEFAULT = 0, INSP_OBJECT = 1, INSP_GRAPHICAL = 2, INSP_MODULEOUTPUT = 3, NUM_INSPECTORTYPES = 4 };

// "(default)", "As Object", "As Graphics", "Module output"; null outside the table.
const char* insptypeNameFromCode(int code);
// The code of a type name (exact match), or -1.
int insptypeCodeFromName(const char* name);

// The object and type that an inspector window name stands for; false (and no object) when the
// name has no "-" or its middle part is not a reference to a live object.
bool splitInspectorName(const char* name, cObject*& object, int& type);

class TInspector {
protected:
    cObject* object;
    int type;
    void* data;
    // Texts are kept whole: a window name holds a 64-bit pointer, titles and paths any length.
    std::string windowname;
    std::string windowtitle;
    std::string geometry;
    bool toBeDeleted = false;

    Tcl_Interp* interp() const;
    // Evaluates "<proc> <window> <geometry> [extra words...]", the creation procedure of a window.
    void createWindowWithProc(const char* proc, const std::vector<const char*>& extra = {});
    // Path of a widget inside this window.
    std::string widget(const char* suffix) const { return windowname + suffix; }

public:
    TInspector(cObject* obj, int type, const char* geometry, void* data = nullptr);
    TInspector(const TInspector&) = delete;
    TInspector& operator=(const TInspector&) = delete;
    virtual ~TInspector();

    virtual cObject* getObject() const { return object; }
    virtual int getType() const { return type; }
    virtual const char* windowName() const { return windowname.c_str(); }
    virtual void hostObjectDeleted();
    virtual void markForDeletion() { toBeDeleted = true; }
    virtual bool isMarkedForDeletion() const { return toBeDeleted; }
    // Sets the window name; subclasses call it first and then their creation procedure.
    virtual void createWindow();
    // Title, info bar and owner button; subclasses add their own fields.
    virtual void update();
    virtual void writeBack() {}
    virtual int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv);
    // Another object was deleted (not the inspected one).
    virtual void objectDeleted(cObject*) {}
    // A write-back changed the object (its name, display string or value). A window that draws
    // something derived from it, which its update() alone does not draw anew, marks itself so
    // that its next update draws it again.
    virtual void objectChanged(cObject*) {}

    // Raises the existing window to the user.
    void showWindow();
    const char* windowTitle() const { return windowtitle.c_str(); }

    // Widget helpers; every path is the window name followed by the given suffix.
    void setEntry(const char* entry, const char* text);
    void setEntry(const char* entry, long value);
    void setEntry(const char* entry, double value);
    // A display string's text; the script shows the bytes that the text escapes as the
    // characters they encode.
    void setDisplayStringEntry(const char* entry, const char* text);
    void setLabel(const char* label, const char* text);
    void setLabel(const char* label, long value);
    void setLabel(const char* label, double value);
    // The entry's current text.
    std::string getEntry(const char* entry);
    void setInspectButton(const char* button, cObject* obj, int type);
    void setInspectLink(const char* prefix, cObject* obj, bool fullPath, int type);
    void deleteInspectorListbox(const char* listbox);
    void fillInspectorListbox(const char* listbox, cObject* obj, bool deep);
    void fillModuleListbox(const char* listbox, cModule* parent);
};

// An embeddable part of an inspector window, showing one object.
class TInspectorPanel {
protected:
    std::string widgetname;
    cObject* object;

public:
    TInspectorPanel(const char* widgetname, cObject* obj);
    TInspectorPanel(const TInspectorPanel&) = delete;
    TInspectorPanel& operator=(const TInspectorPanel&) = delete;
    virtual ~TInspectorPanel() {}
    virtual void setObject(cObject* obj) { object = obj; }
    cObject* getObject() const { return object; }
    const char* widgetName() const { return widgetname.c_str(); }
    virtual void update() = 0;
    virtual void writeBack() = 0;
    virtual int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) = 0;
};

// What a caller holds across code that may open a modal dialog, which lets other commands run
// meanwhile: an inspector (if the application lists it now) and objects, registered as live
// references. Afterwards, lost() tells whether a dialog ran and closed the inspector or deleted
// one of the objects; only pointers are compared, so it is safe to ask when they are gone.
class TLivenessCheck {
    const TInspector* insp;
    bool listed;
    unsigned long dialogs;
    std::vector<const cObject*> objects;

public:
    explicit TLivenessCheck(const TInspector* insp, std::initializer_list<cObject*> objs = {});
    TLivenessCheck& hold(cObject* obj);
    bool lost() const;
};

// After a write-back (or a command of the script) changed the object: every open window is told
// (objectChanged), and the status bar, which names the next event's module, is shown anew.
void notifyWrittenBack(cObject* obj);

// The script's multi-column object lists.
void insertIntoInspectorListbox(Tcl_Interp* interp, const char* listbox, cObject* obj, bool fullPath);
// Inserts the collected objects, except a module's own parameter and gate arrays.
void feedCollectionIntoInspectorListbox(const std::vector<cObject*>& objects, Tcl_Interp* interp, const char* listbox,
                                        bool fullPath);
// The object's direct children (full names), or with deep the object and everything below it
// (full paths), up to 100000; returns how many were collected before the arrays were left out.
int fillListboxWithChildObjects(cObject* obj, Tcl_Interp* interp, const char* listbox, bool deep);

#endif
