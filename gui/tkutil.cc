/*
 * Turns object pointers into text for Tcl scripts and back, and runs Tcl commands from word lists.
 * ptrToStr enters the object in one process-wide set, and strToPtr returns a parsed address only
 * while that set holds it, so deletions have to pass through forgetObjectReference. TclCmd
 * collects reference-counted words for eval, and tclReport prints a failure and hands the code on.
 */
#include "gui/tkutil.h"

#include <cstdio>
#include <cstring>

#include <unordered_set>

#include "kernel/cmodule.h"
#include "kernel/cobject.h"

namespace {

// The objects whose references Tcl holds; an entry goes when its object is deleted, so a stale
// or forged reference never reaches the program as a pointer.
std::unordered_set<const cObject*>& liveReferences()
{
    static std::unordered_set<const cObject*> refs;
    return refs;
}

} // namespace

void registerObjectReference(cObject* obj)
{
    if (obj)
        liveReferences().insert(obj);
}

bool isLiveObject(const cObject* obj)
{
    return obj && liveReferences().count(obj) > 0;
}

char* ptrToStr(cObject* obj, char* buf)
{
    if (!obj) {
        strcpy(buf, "ptr0");
        return buf;
    }
    registerObjectReference(obj);
    sprintf(buf, "ptr%p", (void*)obj);
    return buf;
}

char* ptrToStr(cObject* obj)
{
    static char buf[32];
    return ptrToStr(obj, buf);
}

cObject* strToPtr(const char* text)
{
    if (!text || strncmp(text, "ptr", 3) != 0)
        return nullptr;
    void* p = nullptr;
    char rest;
    // The %c catches trailing text: "ptr0x1f" converts one item and goes on, "ptr0x1fz" converts
    // two and is refused.
    if (sscanf(text + 3, "%p%c", &p, &rest) != 1 || !p)
        return nullptr;
    // Compared as an address only: nothing is read through it unless it is registered.
    const cObject* obj = static_cast<const cObject*>(p);
    return isLiveObject(obj) ? const_cast<cObject*>(obj) : nullptr;
}

void forgetObjectReference(cObject* obj)
{
    auto& refs = liveReferences();
    if (!refs.empty())
        refs.erase(obj);
}

void clearObjectReferences()
{
    liveReferences().clear();
}

TclCmd::TclCmd(std::initializer_list<const char*> ws)
{
    for (const char* w : ws)
        add(w);
}

TclCmd::~TclCmd()
{
    for (Tcl_Obj* w : words)
        Tcl_DecrRefCount(w);
}

TclCmd& TclCmd::add(const char* word)
{
    // Null becomes an empty word, so the words after it keep their positions; -1 lets Tcl measure
    // the text.
    return add(word ? word : "", -1);
}

TclCmd& TclCmd::add(const char* text, int length)
{
    Tcl_Obj* w = Tcl_NewStringObj(text, length);
    // A new Tcl object has a count of zero; this reference keeps it alive across evaluations until
    // the destructor.
    Tcl_IncrRefCount(w);
    words.push_back(w);
    return *this;
}

int TclCmd::eval(Tcl_Interp* interp) const
{
    // The words arrive already split, so spaces, brackets or dollar signs inside one are not
    // substituted.
    return Tcl_EvalObjv(interp, (int)words.size(), const_cast<Tcl_Obj**>(words.data()), TCL_EVAL_GLOBAL);
}

int tclReport(Tcl_Interp* interp, int code, const char* file, int line)
{
    if (code == TCL_ERROR) {
        const char* base = strrchr(file, '/');
        base = base ? base + 1 : file;
        const char* dot = strrchr(base, '.');
        // "gui/tkrun.cc" is printed as "tkrun".
        int len = dot ? (int)(dot - base) : (int)strlen(base);
        fprintf(stderr, "%.*s#%d:%s\n", len, base, line, Tcl_GetStringResult(interp));
    }
    return code;
}

bool isSelfOrAncestorOf(const cModule* a, cModule* mod)
{
    for (cModule* m = mod; m; m = m->parentModule())
        if (m == a)
            return true;
    return false;
}

cModule* childTowards(cModule* ancestor, cModule* mod)
{
    // For c in a.b.c and ancestor a, the walk stops at b, whose parent is a. A null ancestor gives
    // the topmost module.
    for (cModule* m = mod; m; m = m->parentModule())
        if (m->parentModule() == ancestor)
            return m;
    return nullptr;
}
