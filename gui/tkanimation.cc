// The application's answers to the kernel's notifications: message traces into the message
// window, animation of messages and method calls on the open graphical module windows, and
// redraw marks when the module tree, the connections or the display strings change.
#include "gui/tkanimation.h"

#include <string>

#include "gui/modinsp.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"

namespace {

// Text form of an object reference, kept in its own buffer. A temporary Ref lives until the end of
// the full expression, so its text stays valid while the command naming it is put together.
struct Ref {
    char buf[32];
    explicit Ref(cObject* obj) { ptrToStr(obj, buf); }
    operator const char*() const { return buf; }
};

} // namespace

// Take net with submodules a and b, where a holds a1 and b holds b1. From a1 to b1 the lowest
// common module is net and the steps are (a1, null), (a, b), (null, b1). From a1 to net they are
// (a1, null), (a, null), and from net to b1 they are (null, b), (null, b1). A module to itself
// gives an empty path, so nothing is animated.
std::vector<DirectPathStep> findDirectPath(cModule* src, cModule* dest)
{
    std::vector<DirectPathStep> path;
    cModule* common = src;
    while (common && !isSelfOrAncestorOf(common, dest))
        common = common->parentModule();
    if (!common)
        return path;

    if (src != common) {
        cModule* m = src;
        // The climb stops one level below common, because the last move there goes sideways. When
        // dest is common itself there is no sibling to cross to, and the loop goes on until m
        // reaches common.
        while (m->parentModule() != common || dest == common) {
            path.push_back({m, nullptr});
            m = m->parentModule();
            if (m == common)
                break;
        }
        if (m != common && dest != common)
            path.push_back({m, childTowards(common, dest)});
    }

    if (dest == common)
        return path;
    // When src lies below common, the sideways step has already led into this child, so the
    // descent starts one level deeper. The loop relies on childTowards giving null once k is dest.
    cModule* k = childTowards(common, dest);
    if (src != common)
        k = childTowards(k, dest);
    while (k) {
        path.push_back({nullptr, k});
        k = childTowards(k, dest);
    }
    return path;
}

// Null for a null module, such as the parent of a top-level one, and when the module has no open
// graphical window, so callers can pass parentModule() unchecked.
TGraphicalModWindow* TZorvaTkApp::graphicalWindowOf(cModule* module)
{
    if (!module || inspectors.empty())
        return nullptr;
    return dynamic_cast<TGraphicalModWindow*>(findInspector(module, INSP_GRAPHICAL));
}

TGraphicalModWindow* TZorvaTkApp::graphicalWindowOfConnection(cGate* srcgate)
{
    cModule* owner = srcgate->ownerModule();
    // A connection that starts at an input gate runs inside the gate's owner and is drawn in the
    // owner's own window. One that starts at another gate runs outside the owner and is drawn in
    // its parent's window.
    return graphicalWindowOf(srcgate->type() == 'I' ? owner : owner->parentModule());
}

// Animation commands refer to modules and gates by reference, so pending redraws are carried out
// first; windows without one are left as they are.
void TZorvaTkApp::updateGraphicalInspectorsBeforeAnimation()
{
    std::vector<TInspector*> open(inspectors.begin(), inspectors.end());
    for (TInspector* insp : open) {
        auto* w = dynamic_cast<TGraphicalModWindow*>(insp);
        if (w && isOpen(insp) && w->needsRedraw())
            w->update();
    }
}

void TZorvaTkApp::traceMessage(const char* prefix, cMessage* msg)
{
    // Without the message window the trace would show nowhere: it is not built at all, which
    // keeps fast runs free of it.
    Tcl_CmdInfo window;
    if (!interp || !Tcl_GetCommandInfo(interp, ".messagewindow.main.text", &window))
        return;
    // Names and info are made list elements, so that whatever a model puts into them is data;
    // two blanks keep the name apart from the info that follows it on the line.
    std::string head = std::string(prefix) + "\t (" + msg->className() + ")" + msg->fullName();
    std::string info = msg->info();
    // The string form of a one-element list is its element quoted as a single Tcl word, so a
    // message named "job 1" stays one argument of the insert command. The list holds its own
    // reference to the element, so releasing the list later frees both.
    Tcl_Obj* headObj = Tcl_NewStringObj(head.data(), (int)head.size());
    Tcl_Obj* infoObj = Tcl_NewStringObj(info.data(), (int)info.size());
    Tcl_Obj* headList = Tcl_NewListObj(1, &headObj);
    Tcl_Obj* infoList = Tcl_NewListObj(1, &infoObj);
    Tcl_IncrRefCount(headList);
    Tcl_IncrRefCount(infoList);
    // Tcl_GetString returns memory that belongs to the list object, so both texts are copied into
    // the script before the lists are released. The catch keeps a failed insert from being
    // reported as an error.
    std::string script = std::string("catch {\n .messagewindow.main.text insert end ") + Tcl_GetString(headList) +
                         "\n .messagewindow.main.text insert end {  }\n .messagewindow.main.text insert end " +
                         Tcl_GetString(infoList) +
                         "\n .messagewindow.main.text insert end {\n}\n .messagewindow.main.text see end\n}\n";
    Tcl_DecrRefCount(headList);
    Tcl_DecrRefCount(infoList);
    TCL_EVAL_SCRIPT(interp, script.c_str());
}

// Walks the links from g onwards, each in the window that draws it, and skips links with no open
// window. With gates g1 to g2 to g3 and g3 final, the first link is played as "thru" and the
// second as "beg"; messageDelivered() later plays "end" on that last link. A null g animates
// nothing.
void TZorvaTkApp::animateConnectionChain(cGate* g, cGate* finalGate, cMessage* msg)
{
    Ref msgref(msg);
    for (; g && g->toGate(); g = g->toGate()) {
        if (TGraphicalModWindow* w = graphicalWindowOfConnection(g)) {
            const char* mode = g->toGate() == finalGate ? "beg" : "thru";
            TCL_EVAL(interp, TclCmd({"graphmodwin_animate_on_conn", w->canvasName(), Ref(g), msgref, mode}));
        }
    }
}

void TZorvaTkApp::animateDirectPath(cModule* src, cModule* dest, cMessage* msg)
{
    if (!src || !dest)
        return;
    // A step is played as "beg" just when it ends at the arrival module. If the target gate leads
    // on through connections, the arrival module is elsewhere, so the last step here is "thru" and
    // the connection chain carries on.
    cModule* arrival = simulation.module(msg->arrivalModuleId());
    Ref msgref(msg);
    std::vector<DirectPathStep> path = findDirectPath(src, dest);
    for (const DirectPathStep& s : path) {
        if (s.from && s.to) {
            if (TGraphicalModWindow* w = graphicalWindowOf(s.from->parentModule()))
                TCL_EVAL(interp, TclCmd({"graphmodwin_animate_senddirect_horiz", w->canvasName(), Ref(s.from),
                                         Ref(s.to), msgref, s.to == arrival ? "beg" : "thru"}));
        }
        else if (s.to) {
            if (TGraphicalModWindow* w = graphicalWindowOf(s.to->parentModule()))
                TCL_EVAL(interp,
                         TclCmd({"graphmodwin_animate_senddirect_descent", w->canvasName(), Ref(s.to->parentModule()),
                                 Ref(s.to), msgref, s.to == arrival ? "beg" : "thru"}));
        }
        else {
            if (TGraphicalModWindow* w = graphicalWindowOf(s.from->parentModule()))
                TCL_EVAL(interp, TclCmd({"graphmodwin_animate_senddirect_ascent", w->canvasName(),
                                         Ref(s.from->parentModule()), Ref(s.from), msgref, "thru"}));
        }
    }
    // Cleanup waits until the whole path has been played. Windows are looked up again because the
    // scripts above may have closed some.
    for (const DirectPathStep& s : path) {
        cModule* m = s.from ? s.from : s.to;
        if (TGraphicalModWindow* w = graphicalWindowOf(m->parentModule()))
            TCL_EVAL(interp, TclCmd({"graphmodwin_animate_senddirect_cleanup", w->canvasName()}));
    }
}

void TZorvaTkApp::messageSent(cMessage* msg, cGate* directToGate)
{
    // The trace does not depend on animation, so it comes before the checks that end the method.
    traceMessage("SENT:", msg);
    if (!animating || !opt.animationEnabled || !interp)
        return;
    updateGraphicalInspectorsBeforeAnimation();
    // A direct send first moves through the module tree to the owner of the target gate, then
    // along the connections that start at that gate.
    if (directToGate) {
        animateDirectPath(simulation.module(msg->senderModuleId()), directToGate->ownerModule(), msg);
        animateConnectionChain(directToGate, msg->arrivalGate(), msg);
    }
    else {
        animateConnectionChain(msg->senderGate(), msg->arrivalGate(), msg);
    }
}

void TZorvaTkApp::messageDelivered(cMessage* msg)
{
    traceMessage("DELIVD:", msg);
    if (!animating || !opt.animationEnabled || !interp)
        return;
    cGate* arrivalGate = msg->arrivalGate();
    if (!arrivalGate)
        return;
    updateGraphicalInspectorsBeforeAnimation();
    // With an incoming connection, the last link is finished in the window where messageSent()
    // began it. Without one the message came by a direct send, and the delivery is shown at the
    // arrival module.
    if (cGate* p = arrivalGate->fromGate()) {
        if (TGraphicalModWindow* w = graphicalWindowOfConnection(p))
            TCL_EVAL(interp, TclCmd({"graphmodwin_animate_on_conn", w->canvasName(), Ref(p), Ref(msg), "end"}));
    }
    else {
        cModule* arrival = arrivalGate->ownerModule();
        if (TGraphicalModWindow* w = graphicalWindowOf(arrival->parentModule()))
            TCL_EVAL(interp,
                     TclCmd({"graphmodwin_animate_senddirect_delivery", w->canvasName(), Ref(arrival), Ref(msg)}));
    }
}

// Unlike the message handlers, this one depends on animMethodCalls and not on animationEnabled.
// The steps of the path are drawn first, followed by one common wait and then the cleanup.
void TZorvaTkApp::moduleMethodCalled(cModule* from, cModule* to, const char* method)
{
    if (!animating || !opt.animMethodCalls || !interp || !from || !to)
        return;
    updateGraphicalInspectorsBeforeAnimation();
    const char* text = method ? method : "";
    std::vector<DirectPathStep> path = findDirectPath(from, to);
    bool any = false;
    for (const DirectPathStep& s : path) {
        if (s.from && s.to) {
            if (TGraphicalModWindow* w = graphicalWindowOf(s.from->parentModule())) {
                TCL_EVAL(interp, TclCmd({"graphmodwin_animate_methodcall_horiz", w->canvasName(), Ref(s.from),
                                         Ref(s.to), text}));
                any = true;
            }
        }
        else if (s.to) {
            if (TGraphicalModWindow* w = graphicalWindowOf(s.to->parentModule())) {
                TCL_EVAL(interp, TclCmd({"graphmodwin_animate_methodcall_descent", w->canvasName(),
                                         Ref(s.to->parentModule()), Ref(s.to), text}));
                any = true;
            }
        }
        else {
            if (TGraphicalModWindow* w = graphicalWindowOf(s.from->parentModule())) {
                TCL_EVAL(interp, TclCmd({"graphmodwin_animate_methodcall_ascent", w->canvasName(),
                                         Ref(s.from->parentModule()), Ref(s.from), text}));
                any = true;
            }
        }
    }
    // With no step drawn, the wait is skipped, so calls between modules without open windows cost
    // no delay.
    if (!any)
        return;
    TCL_EVAL_SCRIPT(interp, "graphmodwin_animate_methodcall_wait");
    for (const DirectPathStep& s : path) {
        cModule* m = s.from ? s.from : s.to;
        if (TGraphicalModWindow* w = graphicalWindowOf(m->parentModule()))
            TCL_EVAL(interp, TclCmd({"graphmodwin_animate_methodcall_cleanup", w->canvasName()}));
    }
}

// A submodule appears in its parent's window, so the parent's window is told.
void TZorvaTkApp::moduleCreated(cModule* module)
{
    if (TGraphicalModWindow* w = graphicalWindowOf(module->parentModule()))
        w->submoduleCreated(module);
}

void TZorvaTkApp::moduleDeleted(cModule* module)
{
    if (TGraphicalModWindow* w = graphicalWindowOf(module->parentModule()))
        w->submoduleDeleted(module);
}

// Must be called when parentModule() already gives the new parent; the old one is known just from
// the argument. Either may be null or have no window.
void TZorvaTkApp::moduleReparented(cModule* module, cModule* oldParent)
{
    if (TGraphicalModWindow* w = graphicalWindowOf(oldParent))
        w->submoduleDeleted(module);
    if (TGraphicalModWindow* w = graphicalWindowOf(module->parentModule()))
        w->submoduleCreated(module);
}

void TZorvaTkApp::connectionCreated(cGate* srcgate)
{
    if (TGraphicalModWindow* w = graphicalWindowOfConnection(srcgate))
        w->connectionCreated(srcgate);
}

// The window follows from the gate's type and owner, not from its far end.
void TZorvaTkApp::connectionRemoved(cGate* srcgate)
{
    if (TGraphicalModWindow* w = graphicalWindowOfConnection(srcgate))
        w->connectionRemoved(srcgate);
}

void TZorvaTkApp::displayStringChanged(cGate* gate)
{
    // Without a far end there is no connection whose look could change.
    if (!gate->toGate() || inspectors.empty())
        return;
    if (TGraphicalModWindow* w = graphicalWindowOfConnection(gate))
        w->displayStringChanged(gate);
    // Gate windows are told whichever gate they show. The list is walked directly, so a callee
    // must not close windows.
    for (TInspector* insp : inspectors)
        if (auto* gw = dynamic_cast<TGraphicalGateWindow*>(insp))
            gw->displayStringChanged(gate);
}

void TZorvaTkApp::displayStringChanged(cModule* module)
{
    if (TGraphicalModWindow* w = graphicalWindowOf(module->parentModule()))
        w->displayStringChanged(module);
}

// The background belongs to the module's own window, whereas its icon, handled above, belongs to
// the parent's.
void TZorvaTkApp::backgroundDisplayStringChanged(cModule* module)
{
    if (TGraphicalModWindow* w = graphicalWindowOf(module))
        w->backgroundDisplayStringChanged();
}

void TZorvaTkApp::bubble(cModule* module, const char* text)
{
    if (!opt.bubbles)
        return;
    if (TGraphicalModWindow* w = graphicalWindowOf(module->parentModule()))
        w->bubble(module, text);
}
