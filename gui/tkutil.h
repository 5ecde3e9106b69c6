// Helpers shared by the GUI's C++ side: object references as Tcl sees them ("ptr%p"), checked
// against the registry of objects handed to Tcl that still exist, walks up the module tree, and
// Tcl commands built as lists of words, so that names from models, NED and ini files are data
// and never code.
#ifndef ZRX_GUI_TKUTIL_H
#define ZRX_GUI_TKUTIL_H

#include <tcl.h>

#include <string>
#include <vector>

class cModule;
class cObject;

// "ptr%p" of the object, "ptr0" for null; the object is registered as live until it is
// deleted. The one-argument form returns a static buffer that the next call overwrites.
char* ptrToStr(cObject* obj, char* buf);
char* ptrToStr(cObject* obj);
// The object a reference denotes, or null when the text is not a reference to a live object
// that ptrToStr handed out.
cObject* strToPtr(const char* text);
// Registers the object as ptrToStr does, without making a text: code that holds an object across
// a modal dialog (which lets other commands run) registers it first and asks isLiveObject after.
void registerObjectReference(cObject* obj);
// Whether a registered object has not been deleted since.
bool isLiveObject(const cObject* obj);
// Called for every deleted object: its references stop resolving.
void forgetObjectReference(cObject* obj);
// Drops every registered reference (the GUI is gone).
void clearObjectReferences();

// Whether a is mod or one of its ancestors.
bool isSelfOrAncestorOf(const cModule* a, cModule* mod);
// The child of the ancestor on the way down to mod (mod itself when it is a child); null when
// mod is not below the ancestor.
cModule* childTowards(cModule* ancestor, cModule* mod);

// One Tcl command as a list of words.
class TclCmd {
    std::vector<Tcl_Obj*> words;

public:
    TclCmd() = default;
    TclCmd(std::initializer_list<const char*> ws);
    ~TclCmd();
    TclCmd(const TclCmd&) = delete;
    TclCmd& operator=(const TclCmd&) = delete;

    TclCmd& add(const char* word);
    TclCmd& add(const char* text, int length);
    TclCmd& add(const std::string& word) { return add(word.c_str(), (int)word.size()); }
    // Evaluates at global level; the result is left in the interpreter.
    int eval(Tcl_Interp* interp) const;
};

// Reports a failed evaluation on standard error as "<file>#<line>:<result>"; returns the code.
int tclReport(Tcl_Interp* interp, int code, const char* file, int line);

// Evaluates the words of a command and reports a failure with the caller's place.
#define TCL_EVAL(interp, cmd) tclReport(interp, (cmd).eval(interp), __FILE__, __LINE__)
// Evaluates a fixed script (never one that holds outside text) and reports a failure.
#define TCL_EVAL_SCRIPT(interp, script)                                                                                \
    tclReport(interp, Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL), __FILE__, __LINE__)

#endif
