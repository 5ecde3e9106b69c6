/*
 * Draws modules and gate paths on Tk canvases by sending Tcl commands to the GUI script. For a
 * graphical module window, display strings are first turned into sizes and positions, the layouter
 * places the submodules, and submodPosMap keeps the result, from which the boxes get their
 * coordinates. Change notifications only raise needs_redraw; the next update() then does the full
 * drawing, and otherwise refreshes just what moves. Reading display strings may open dialogs that
 * run other commands, so the layout code checks that the window and modules still exist before it
 * goes on.
 */
#include "gui/modinsp.h"

#include <tk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "gui/arrowcoords.h"
#include "gui/basicspringembedderlayout.h"
#include "gui/inspectorfactory.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/cdispstr.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/cqueue.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"

namespace {

const char* dispStrText(cModule* mod)
{
    return mod->hasDisplayString() ? mod->displayString().getString() : "";
}

const char* bgDispStrText(cModule* mod)
{
    return mod->hasBackgroundDisplayString() ? mod->backgroundDisplayString().getString() : "";
}

const char* gateDispStrText(cGate* g)
{
    return g->hasDisplayString() ? g->displayString().getString() : "";
}

std::string intText(long v)
{
    return std::to_string(v);
}

// A position or size as the canvas and the layouter get it. Display strings and parameters give
// any long, and offsets, steps and radii multiply and add them, so the geometry is computed in
// double and only the result is narrowed, held within the canvas limit.
int canvasCoord(double v)
{
    // Without this test NaN would end at the upper limit, since comparisons with NaN are false.
    // Other values are cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (std::isnan(v))
        return 0;
    return (int)std::max<double>(-maxCanvasCoord, std::min<double>(maxCanvasCoord, v));
}

// A count or seed for the layouter: held within the range of its int.
int clampToInt(long v)
{
    return (int)std::max<long>(INT_MIN, std::min<long>(INT_MAX, v));
}

// Whether the parameter shown is par or reads its value through a chain of references (which
// cannot be circular).
bool readsParameter(const cPar* shown, const cPar* par)
{
    for (const cPar* p = shown; p; p = p->redirection())
        if (p == par)
            return true;
    return false;
}

// Width and height of the Tk image of that name; false when there is no Tk or no such image.
bool imageSize(Tcl_Interp* interp, const char* name, int& w, int& h)
{
    if (!interp || !name || !*name)
        return false;
    // Both lookups leave an error text in the interpreter when they fail; it is cleared so that it
    // does not show up as the result of the command being run.
    Tk_Window mainWin = Tk_MainWindow(interp);
    if (!mainWin) {
        Tcl_ResetResult(interp);
        return false;
    }
    Tk_Image img = Tk_GetImage(interp, mainWin, name, nullptr, nullptr);
    if (!img) {
        Tcl_ResetResult(interp);
        return false;
    }
    Tk_SizeOfImage(img, &w, &h);
    Tk_FreeImage(img);
    return true;
}

} // namespace

// Looks in the module itself first, so its own parameter hides one of the same name in the parent.
// The search goes up one level at most. The exceptions are thrown as pointers, and whoever catches
// one deletes it, as inspectorCommand() does.
cPar& resolveDispStrParam(cModule* mod, const char* parname, bool searchParent)
{
    int k = mod->findPar(parname);
    if (k >= 0)
        return mod->par(k);
    if (!searchParent)
        throw new cRuntimeError("module `%s' has no parameter `%s'", mod->fullPath().c_str(), parname);
    cModule* parent = mod->parentModule();
    if (parent) {
        k = parent->findPar(parname);
        if (k >= 0)
            return parent->par(k);
    }
    throw new cRuntimeError("module `%s' and its parent have no parameter `%s'", mod->fullPath().c_str(), parname);
}

// Turns one display string argument into a number. Missing or empty text gives the default;
// "$size" gives the value of the parameter size of the module or its parent; the rest goes through
// strtol, so "12px" gives 12 and "abc" gives 0, not the default.
long resolveNumericDispStrArg(const char* text, cModule* mod, long defaultValue)
{
    if (!text || !*text)
        return defaultValue;
    if (text[0] == '$')
        return resolveDispStrParam(mod, text + 1, true).longValue();
    return strtol(text, nullptr, 10); // unlike atol, defined for text beyond the range of long
}

// Works out a submodule's box size, and its position as far as the display string gives one. The p
// tag holds x, y, a layout word and, from index 3 on, that word's own arguments. An unknown "$"
// parameter ends the call with an exception.
SubmoduleCoords getSubmoduleCoords(cModule* submod, Tcl_Interp* interp)
{
    static const cDisplayString emptyDispStr;
    const cDisplayString& ds = submod->hasDisplayString() ? submod->displayString() : emptyDispStr;
    auto arg = [&](const char* tag, int i, long def) {
        return resolveNumericDispStrArg(ds.getTagArg(tag, i), submod, def);
    };
    SubmoduleCoords c;

    long bw = 0, bh = 0;
    // The defaults of 40 by 24 apply unless an icon is given without a box; then the icon alone
    // sets the size. With both, the larger value counts in each direction: a box of 60 by 20 and
    // an icon of 32 by 32 give 60 by 32.
    if (ds.existsTag("b") || !ds.existsTag("i")) {
        bw = arg("b", 0, 40);
        bh = arg("b", 1, 24);
    }
    int iw = 0, ih = 0;
    if (ds.existsTag("i")) {
        if (!imageSize(interp, ds.getTagArg("i", 0), iw, ih)) {
            iw = 32;
            ih = 32;
        }
    }
    c.sx = canvasCoord(std::max<double>(iw, bw));
    c.sy = canvasCoord(std::max<double>(ih, bh));

    // -1 means "not given" only as the number written, never as what a larger one wraps to.
    long px = arg("p", 0, -1);
    long py = arg("p", 1, -1);
    // A position is explicit only when both coordinates are given. A lone one still shifts the
    // start point: with x 100 and no y, the layouts below start from (100, 0).
    c.explicitPos = px != -1 && py != -1;
    double x = px == -1 ? 0 : px;
    double y = py == -1 ? 0 : py;
    c.x = canvasCoord(x);
    c.y = canvasCoord(y);

    const char* layout = ds.getTagArg("p", 2);
    c.obeysLayout = *layout != 0;
    if (!c.obeysLayout)
        return c;

    int index = submod->index();
    int n = submod->size();
    auto is = [layout](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (strcmp(layout, w) == 0)
                return true;
        return false;
    };
    if (is({"e", "x", "exact"})) {
        x += arg("p", 3, 0);
        y += arg("p", 4, 0);
    }
    else if (is({"r", "row"})) {
        // Start x 100 and spacing 60 put element 2 at 220. Without a spacing the step is the box
        // width, so neighbours of equal size touch.
        x += (double)arg("p", 3, c.sx) * index;
    }
    else if (is({"c", "col", "column"})) {
        y += (double)arg("p", 3, c.sy) * index;
    }
    else if (is({"m", "matrix"})) {
        long columns = arg("p", 3, 5);
        if (columns <= 0)
            columns = 1; // no division by zero: a matrix of one column
        // Elements fill row by row: with 5 columns, element 7 goes to column 2 of row 1. Columns
        // of 50 and rows of 30 then add 100 to x and 30 to y.
        x += (double)arg("p", 4, c.sx) * (index % columns);
        y += (double)arg("p", 5, c.sy) * (index / columns);
    }
    else if (is({"i", "ri", "ring"})) {
        // The start point is the top left corner of the ring's bounding box, not its centre. Eight
        // elements of 40 by 24 get a default radius of 8 * 64 / 4 = 128, and ry follows rx, which
        // makes a circle. Element 0 lands at the top, (128, 0) from the start; the next ones go
        // round to the left.
        long rx = arg("p", 3, (long)n * ((long)c.sx + c.sy) / 4);
        long ry = arg("p", 4, rx);
        double theta = 2 * M_PI * index / n;
        x += floor(rx - rx * sin(theta));
        y += floor(ry - ry * cos(theta));
    }
    else if (TZorvaTkApp* app = interp ? getTkApplication() : nullptr) {
        // An unknown word adds nothing to the start point, but obeysLayout stays true, so without
        // an explicit or stored position the submodule is still anchored to its group.
        std::string text = std::string("Error: invalid layout `") + layout + "' in `p' tag of display string \"" +
                           ds.getString() + "\"";
        app->messageBox("Error", text.c_str(), "error", "ok");
    }

    c.x = canvasCoord(x);
    c.y = canvasCoord(y);
    return c;
}

//----------------------------------------------------------------------------------------------

TModuleWindow::TModuleWindow(cObject* obj, int type, const char* geometry, void* data)
    : TInspector(obj, type, geometry, data)
{
}

void TModuleWindow::createWindow()
{
    TInspector::createWindow();
    cModule* mod = static_cast<cModule*>(object);
    createWindowWithProc(mod->isSimple() ? "create_simplemodulewindow" : "create_compoundmodulewindow");
}

//----------------------------------------------------------------------------------------------

TGraphicalModWindow::TGraphicalModWindow(cObject* obj, int type, const char* geometry, void* data)
    : TInspector(obj, type, geometry, data)
{
}

void TGraphicalModWindow::createWindow()
{
    TInspector::createWindow();
    canvas = windowname + ".c";
    createWindowWithProc("create_graphicalmodwindow");
}

void TGraphicalModWindow::update()
{
    TInspector::update();
    if (not_drawn)
        return;
    if (needs_redraw) {
        // The flag is cleared first because the redraw may let other commands run: a change they
        // report raises it again and is not lost. Afterwards the window may be gone and must not
        // be written to.
        needs_redraw = false;
        redrawAll();
    }
    else {
        redrawNextEventMarker();
        redrawMessages();
        updateSubmodules();
    }
}

void TGraphicalModWindow::objectChanged(cObject* obj)
{
    cModule* parent = static_cast<cModule*>(object);
    if (cModule* mod = dynamic_cast<cModule*>(obj)) {
        // A changed direct submodule alters the picture itself. The module shown and its ancestors
        // count because the enclosing box is drawn with the full path, which contains their names.
        if (mod->parentModule() == parent || isSelfOrAncestorOf(mod, parent))
            needs_redraw = true;
    }
    else if (dynamic_cast<cPar*>(obj)) {
        // A "$name" argument may reach the parameter through references and expressions, which
        // are not followed: any parameter counts.
        if (shows_params)
            needs_redraw = true;
    }
}

bool TGraphicalModWindow::submodulePosition(cModule* mod, int& x, int& y) const
{
    auto it = submodPosMap.find(mod);
    if (it == submodPosMap.end())
        return false;
    x = it->second.x;
    y = it->second.y;
    return true;
}

bool TGraphicalModWindow::relayout()
{
    submodPosMap.clear();
    return recalculateLayout();
}

// Places the submodules and stores the result in submodPosMap. Answers false when the window or a
// module in use went away during a dialog; the caller must then return without touching the
// window.
bool TGraphicalModWindow::recalculateLayout()
{
    cModule* parent = static_cast<cModule*>(object);
    Tcl_Interp* in = interp();
    BasicSpringEmbedderLayout layouter;
    TZorvaTkApp* app = getTkApplication();
    // A "$" argument may ask for its parameter's value and an unknown layout word opens a message
    // box: other commands run while such a dialog is open, and may close this window or delete
    // modules.
    TLivenessCheck held(this, {parent});
    // The layout is shown evolving only when it starts from an empty map, as after relayout().
    // Otherwise the stored positions go in as fixed nodes and there is little to watch.
    if (submodPosMap.empty() && app && app->opt.showLayouting && in)
        layouter.setCanvas(in, canvas.c_str());

    static const cDisplayString emptyDispStr;
    const cDisplayString& bg = parent->hasBackgroundDisplayString() ? parent->backgroundDisplayString() : emptyDispStr;
    int width = canvasCoord(resolveNumericDispStrArg(bg.getTagArg("b", 0), parent, 740));
    int height = canvasCoord(resolveNumericDispStrArg(bg.getTagArg("b", 1), parent, 500));
    layouter.setScaleToArea(width, height, 50);

    // The default -1 marks an argument that was not given. Only values above 0 are passed on, so a
    // missing, zero or negative one leaves the setting made before it in place.
    long repulsion = resolveNumericDispStrArg(bg.getTagArg("l", 0), parent, -1);
    long attraction = resolveNumericDispStrArg(bg.getTagArg("l", 1), parent, -1);
    long edgeLen = resolveNumericDispStrArg(bg.getTagArg("l", 2), parent, -1);
    long maxIter = resolveNumericDispStrArg(bg.getTagArg("l", 3), parent, -1);
    long seed = resolveNumericDispStrArg(bg.getTagArg("l", 4), parent, -1);
    if (held.lost())
        return false;
    // The window's own seed goes in first, and a positive seed from the display string replaces
    // it. With such a seed an unchanged module gets the same picture at each relayout; without
    // one, relayoutAndRedrawAll() varies it by raising random_seed.
    layouter.setSeed(random_seed);
    if (repulsion > 0)
        layouter.setRepulsion(repulsion);
    if (attraction > 0)
        layouter.setAttraction(attraction);
    if (edgeLen > 0)
        layouter.setDefaultEdgeLength(canvasCoord(edgeLen));
    if (maxIter > 0)
        layouter.setMaxIterations(clampToInt(maxIter));
    if (seed > 0)
        layouter.setSeed(clampToInt(seed));

    for (cSubModIterator it(parent); !it.end(); it++) {
        cModule* sub = it();
        // The submodule is held before its display string is read, and the check comes before it
        // or the iterator is used again, because a dialog may have deleted it.
        held.hold(sub);
        SubmoduleCoords c = getSubmoduleCoords(sub, in);
        if (held.lost())
            return false;
        auto stored = submodPosMap.find(sub);
        // The order of these tests is the precedence. An explicit position beats the stored one,
        // so an edited display string takes effect at the next redraw. A stored position beats the
        // group layout, which keeps old submodules in place. For a group, c.x and c.y are offsets,
        // and submodules with the same name() share one anchor.
        if (c.explicitPos)
            layouter.addFixedNode(sub, c.x, c.y, c.sx, c.sy);
        else if (stored != submodPosMap.end())
            layouter.addFixedNode(sub, stored->second.x, stored->second.y, c.sx, c.sy);
        else if (c.obeysLayout)
            layouter.addAnchoredNode(sub, sub->name(), c.x, c.y, c.sx, c.sy);
        else
            layouter.addMovableNode(sub, c.sx, c.sy);
    }

    // Each connection is entered from its sending side, so it counts once. One that leads from a
    // submodule back to itself is left out. Length 0 selects the default edge length.
    for (cSubModIterator it(parent); !it.end(); it++) {
        cModule* sub = it();
        for (int i = 0; i < sub->gates(); i++) {
            cGate* g = sub->gate(i);
            if (!g || g->type() != 'O' || !g->toGate())
                continue;
            cModule* other = g->toGate()->ownerModule();
            if (other == parent)
                layouter.addEdgeToBorder(sub, 0);
            else if (other != sub)
                layouter.addEdge(sub, other, 0);
        }
    }
    for (int i = 0; i < parent->gates(); i++) {
        cGate* g = parent->gate(i);
        if (!g || g->type() != 'I' || !g->toGate())
            continue;
        if (g->toGate()->ownerModule()->parentModule() == parent)
            layouter.addEdgeToBorder(g->toGate()->ownerModule(), 0);
    }

    layouter.execute();
    // Rebuilding the map drops the entries of submodules that no longer exist. Later redraws take
    // these positions as fixed until relayout() clears them.
    submodPosMap.clear();
    for (cSubModIterator it(parent); !it.end(); it++) {
        int x, y;
        layouter.getNodePosition(it(), x, y);
        submodPosMap[it()] = Point{canvasCoord(x), canvasCoord(y)};
    }
    return true;
}

void TGraphicalModWindow::relayoutAndRedrawAll()
{
    cModule* mod = static_cast<cModule*>(object);
    int submodcount = 0, gatecount = mod->gates();
    for (cSubModIterator it(mod); !it.end(); it++) {
        submodcount++;
        gatecount += it()->gates();
    }
    Tcl_Interp* in = interp();
    TZorvaTkApp* app = getTkApplication();
    if ((submodcount > 1000 || gatecount > 4000) && in && app) {
        std::string reason =
            submodcount > 1000 ? "contains more than 1000 submodules (exactly " + intText(submodcount) + ")"
                               : std::string("may contain a lot of connections (modules have a large number of gates)");
        std::string question =
            std::string("Module '") + mod->fullName() + "' " + reason +
            ", it may take a long time to display the graphics. Do you want to proceed with drawing?";
        TclCmd ask({"tk_messageBox", "-parent", windowname.c_str(), "-type", "yesno", "-title", "Warning", "-icon",
                    "question", "-message", question.c_str()});
        TLivenessCheck held(this, {mod});
        bool yes = app->runDialog(ask) == TCL_OK && Tcl_GetStringResult(in)[0] == 'y';
        if (held.lost())
            return;
        if (!yes) {
            // update() leaves the window alone while this is set, so the canvas stays empty until
            // a later relayout goes through.
            not_drawn = true;
            TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "all"}));
            return;
        }
    }
    not_drawn = false;
    random_seed++;
    if (!relayout())
        return;
    redrawModules();
    redrawNextEventMarker();
    redrawMessages();
    updateSubmodules();
}

// Unlike relayoutAndRedrawAll(), this keeps the stored positions, so submodules added since the
// last layout find their place among the old ones.
void TGraphicalModWindow::redrawAll()
{
    if (!recalculateLayout())
        return;
    redrawModules();
    redrawNextEventMarker();
    redrawMessages();
    updateSubmodules();
}

void TGraphicalModWindow::redrawModules()
{
    Tcl_Interp* in = interp();
    if (!in)
        return;
    cModule* parent = static_cast<cModule*>(object);
    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "dx"}));

    // objectChanged() uses this flag to ignore parameter changes when neither the background nor a
    // submodule's display string contains a "$". It is worked out again at each drawing, since the
    // strings may have changed.
    shows_params = strchr(bgDispStrText(parent), '$') != nullptr;
    for (cSubModIterator it(parent); !it.end(); it++) {
        cModule* sub = it();
        shows_params = shows_params || strchr(dispStrText(sub), '$') != nullptr;
        int x = 0, y = 0;
        submodulePosition(sub, x, y);
        char ref[32];
        ptrToStr(sub, ref);
        TCL_EVAL(in, TclCmd({"draw_submod", canvas.c_str(), ref, intText(x).c_str(), intText(y).c_str(),
                             sub->fullName(), dispStrText(sub)}));
    }
    char ref[32];
    ptrToStr(parent, ref);
    TCL_EVAL(in, TclCmd({"draw_enclosingmod", canvas.c_str(), ref, parent->fullPath().c_str(), bgDispStrText(parent)}));

    // The gate passed in must have a toGate(), which both loops below check. They start from
    // output gates of submodules and input gates of the enclosing module, the sending ends inside
    // this window, so each connection is drawn once.
    auto drawConnection = [&](cGate* g) {
        cGate* next = g->toGate();
        char gref[32], fromref[32], toref[32];
        ptrToStr(g, gref);
        ptrToStr(g->ownerModule(), fromref);
        ptrToStr(next->ownerModule(), toref);
        TCL_EVAL(in, TclCmd({"draw_connection", canvas.c_str(), gref, gateDispStrText(g), fromref, toref,
                             intText(g->index()).c_str(), intText(g->size()).c_str(), intText(next->index()).c_str(),
                             intText(next->size()).c_str()}));
    };
    for (cSubModIterator it(parent); !it.end(); it++) {
        cModule* sub = it();
        for (int i = 0; i < sub->gates(); i++) {
            cGate* g = sub->gate(i);
            if (g && g->type() == 'O' && g->toGate())
                drawConnection(g);
        }
    }
    for (int i = 0; i < parent->gates(); i++) {
        cGate* g = parent->gate(i);
        if (g && g->type() == 'I' && g->toGate())
            drawConnection(g);
    }
    // Tk puts new items on top, so an open bubble has to be raised above what was just drawn.
    TCL_EVAL(in, TclCmd({canvas.c_str(), "raise", "bubble"}));
}

void TGraphicalModWindow::redrawMessages()
{
    Tcl_Interp* in = interp();
    if (!in)
        return;
    // The old messages go before the animation test, so none stay behind on the canvas once
    // animation is off.
    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "msg", "msgname"}));
    TZorvaTkApp* app = getTkApplication();
    if (!app || !app->isAnimating())
        return;
    cModule* parent = static_cast<cModule*>(object);
    for (int i = 0; i < simulation.msgQueue.length(); i++) {
        cMessage* msg = simulation.msgQueue.peek(i);
        cModule* arrival = simulation.module(msg->arrivalModuleId());
        if (!arrival || arrival->parentModule() != parent || msg->arrivalGateId() < 0)
            continue;
        cGate* ag = msg->arrivalGate();
        char mref[32], msgref[32];
        ptrToStr(msg, msgref);
        // A message that comes over a connection is drawn on it, named by the gate at its sending
        // end; the others appear at the module itself.
        if (ag && ag->fromGate()) {
            ptrToStr(ag->fromGate(), mref);
            TCL_EVAL(in, TclCmd({"graphmodwin_draw_message_on_gate", canvas.c_str(), mref, msgref}));
        }
        else {
            ptrToStr(arrival, mref);
            TCL_EVAL(in, TclCmd({"graphmodwin_draw_message_on_module", canvas.c_str(), mref, msgref}));
        }
    }
    TCL_EVAL(in, TclCmd({canvas.c_str(), "raise", "bubble"}));
}

void TGraphicalModWindow::redrawNextEventMarker()
{
    Tcl_Interp* in = interp();
    if (!in)
        return;
    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "nexteventmarker"}));
    TZorvaTkApp* app = getTkApplication();
    if (!app || !app->isAnimating() || !app->opt.nextEventMarkers)
        return;
    cModule* next = simulation.guessNextModule();
    cModule* shown = childTowards(static_cast<cModule*>(object), next);
    if (!shown)
        return;
    char ref[32];
    ptrToStr(shown, ref);
    // The last argument is 2 when the box is the next module itself, and 1 when that module lies
    // deeper inside it.
    TCL_EVAL(in, TclCmd({"graphmodwin_draw_nexteventmarker", canvas.c_str(), ref, shown == next ? "2" : "1"}));
}

void TGraphicalModWindow::updateSubmodules()
{
    Tcl_Interp* in = interp();
    if (!in)
        return;
    for (cSubModIterator it(static_cast<cModule*>(object)); !it.end(); it++) {
        char ref[32];
        ptrToStr(it(), ref);
        TCL_EVAL(in, TclCmd({"graphmodwin_update_submod", canvas.c_str(), ref}));
    }
}

void TGraphicalModWindow::bubble(cModule* mod, const char* text)
{
    if (Tcl_Interp* in = interp()) {
        char ref[32];
        ptrToStr(mod, ref);
        TCL_EVAL(in, TclCmd({"graphmodwin_bubble", canvas.c_str(), ref, text ? text : ""}));
    }
}

int TGraphicalModWindow::inspectorCommand(Tcl_Interp* in, int argc, const char** argv)
{
    if (argc < 1) {
        Tcl_SetResult(in, const_cast<char*>("wrong number of args"), TCL_STATIC);
        return TCL_ERROR;
    }
    const char* cmd = argv[0];
    if (strcmp(cmd, "arrowcoords") == 0)
        return arrowcoords(in, argc, argv);
    if (strcmp(cmd, "relayout") == 0) {
        // The exception becomes a Tcl error here, and its message is copied into a Tcl object
        // before it is deleted. The window may be gone after the call, so nothing that follows
        // uses a member.
        try {
            relayoutAndRedrawAll();
        }
        catch (cException* e) {
            Tcl_SetObjResult(in, Tcl_NewStringObj(e->message(), -1));
            delete e;
            return TCL_ERROR;
        }
        return TCL_OK;
    }
    if (strcmp(cmd, "dispstrpar") == 0)
        return dispStrPar(in, argc, argv);
    if (strcmp(cmd, "submodulecount") == 0)
        return submoduleCount(in, argc, argv);
    if (strcmp(cmd, "getsubmodq") == 0)
        return getSubmodQ(in, argc, argv);
    if (strcmp(cmd, "getsubmodqlen") == 0)
        return getSubmodQLen(in, argc, argv);
    Tcl_ResetResult(in);
    return TCL_ERROR;
}

int TGraphicalModWindow::dispStrPar(Tcl_Interp* in, int argc, const char** argv)
{
    if (argc != 4) {
        Tcl_SetResult(in, const_cast<char*>("wrong number of args"), TCL_STATIC);
        return TCL_ERROR;
    }
    cModule* mod = dynamic_cast<cModule*>(strToPtr(argv[1]));
    if (!mod) {
        Tcl_SetResult(in, const_cast<char*>("null or malformed pointer"), TCL_STATIC);
        return TCL_ERROR;
    }
    try {
        cPar& p = resolveDispStrParam(mod, argv[2], atoi(argv[3]) != 0);
        if (p.type() == 'S') {
            Tcl_SetObjResult(in, Tcl_NewStringObj(p.stringValue(), -1));
        }
        else {
            char buf[64];
            // %g keeps six significant digits: 1234567 becomes 1.23457e+06.
            snprintf(buf, sizeof buf, "%g", p.doubleValue());
            Tcl_SetObjResult(in, Tcl_NewStringObj(buf, -1));
        }
    }
    catch (cException* e) {
        Tcl_SetObjResult(in, Tcl_NewStringObj(e->message(), -1));
        delete e;
        return TCL_ERROR;
    }
    return TCL_OK;
}

int TGraphicalModWindow::submoduleCount(Tcl_Interp* in, int, const char**)
{
    int count = 0;
    for (cSubModIterator it(static_cast<cModule*>(object)); !it.end(); it++)
        count++;
    Tcl_SetObjResult(in, Tcl_NewStringObj(intText(count).c_str(), -1));
    return TCL_OK;
}

namespace {

// Finds the queue named argv[2] in the module given by argv[1]. A null answer has two meanings:
// with bad true the arguments were wrong and the error text is already set; with bad false there
// is no such queue, which is no error.
cQueue* findSubmodQueue(Tcl_Interp* in, int argc, const char** argv, bool& bad)
{
    bad = false;
    if (argc != 3) {
        Tcl_SetResult(in, const_cast<char*>("wrong number of args"), TCL_STATIC);
        bad = true;
        return nullptr;
    }
    cModule* mod = dynamic_cast<cModule*>(strToPtr(argv[1]));
    if (!mod) {
        Tcl_SetResult(in, const_cast<char*>("null or malformed pointer"), TCL_STATIC);
        bad = true;
        return nullptr;
    }
    return dynamic_cast<cQueue*>(mod->findObject(argv[2], true));
}

} // namespace

int TGraphicalModWindow::getSubmodQ(Tcl_Interp* in, int argc, const char** argv)
{
    bool bad;
    cQueue* q = findSubmodQueue(in, argc, argv, bad);
    if (bad)
        return TCL_ERROR;
    Tcl_SetObjResult(in, Tcl_NewStringObj(ptrToStr(q), -1));
    return TCL_OK;
}

int TGraphicalModWindow::getSubmodQLen(Tcl_Interp* in, int argc, const char** argv)
{
    bool bad;
    cQueue* q = findSubmodQueue(in, argc, argv, bad);
    if (bad)
        return TCL_ERROR;
    // An empty answer means no queue, while a queue without messages gives "0".
    Tcl_SetObjResult(in, Tcl_NewStringObj(q ? intText(q->length()).c_str() : "", -1));
    return TCL_OK;
}

//----------------------------------------------------------------------------------------------

TGraphicalGateWindow::TGraphicalGateWindow(cObject* obj, int type, const char* geometry, void* data)
    : TInspector(obj, type, geometry, data)
{
}

void TGraphicalGateWindow::createWindow()
{
    TInspector::createWindow();
    canvas = windowname + ".c";
    createWindowWithProc("create_graphicalgatewindow");
}

int TGraphicalGateWindow::inspectorCommand(Tcl_Interp* in, int argc, const char** argv)
{
    if (argc < 1) {
        Tcl_SetResult(in, const_cast<char*>("wrong number of args"), TCL_STATIC);
        return TCL_ERROR;
    }
    if (strcmp(argv[0], "redraw") == 0) {
        redraw();
        return TCL_OK;
    }
    Tcl_SetResult(in, const_cast<char*>("invalid arg: must be 'redraw'"), TCL_STATIC);
    return TCL_ERROR;
}

// Draws the path through the gate from its source to its destination, then calls update() for the
// messages. The first pass draws the gates with their modules, the second the connections, which
// name gates drawn by the first.
void TGraphicalGateWindow::redraw()
{
    // This must be cleared before the update() at the end, which would otherwise call redraw()
    // again without end.
    needs_redraw = false;
    Tcl_Interp* in = interp();
    if (!in)
        return;
    cGate* gate = static_cast<cGate*>(object);
    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "all"}));

    int number = 0, level = 0;
    char prevType = 0;
    for (cGate* g = gate->sourceGate(); g; g = g->toGate(), number++) {
        if (prevType && g->type() == prevType)
            level += g->type() == 'O' ? 1 : -1;
        prevType = g->type();
        char modref[32], gref[32];
        ptrToStr(g->ownerModule(), modref);
        ptrToStr(g, gref);
        char type[2] = {g->type(), 0};
        TCL_EVAL(in,
                 TclCmd({"draw_module_gate", canvas.c_str(), modref, gref, g->ownerModule()->fullPath().c_str(),
                         g->fullName(), intText(number).c_str(), intText(level).c_str(), type, g == gate ? "1" : "0"}));
    }

    for (cGate* g = gate->sourceGate(); g; g = g->toGate()) {
        if (!g->toGate())
            continue;
        std::string channel;
        // Attributes that are absent or zero are left out, so a plain connection gets an empty
        // text.
        if (cPar* p = g->datarate(); p && p->doubleValue() != 0)
            channel += "datarate " + p->getAsText() + "bps  ";
        if (cPar* p = g->delay(); p && p->doubleValue() != 0)
            channel += "delay " + p->getAsText() + "s  ";
        if (cPar* p = g->error(); p && p->doubleValue() != 0)
            channel += "error " + p->getAsText() + "  ";
        char gref[32], nref[32];
        ptrToStr(g, gref);
        ptrToStr(g->toGate(), nref);
        TCL_EVAL(in, TclCmd({"draw_conn", canvas.c_str(), gref, nref, channel.c_str(), gateDispStrText(g)}));
    }
    update();
}

// Whether a change of the object can alter this picture. Modules count when they own a gate on the
// path or contain its owner, as full paths are drawn. The path is followed anew at each call, so
// it reflects the present connections.
bool TGraphicalGateWindow::shows(cObject* obj) const
{
    cModule* mod = dynamic_cast<cModule*>(obj);
    cPar* par = dynamic_cast<cPar*>(obj);
    for (cGate* g = static_cast<cGate*>(object)->sourceGate(); g; g = g->toGate()) {
        if (g == obj || (mod && isSelfOrAncestorOf(mod, g->ownerModule())))
            return true;
        if (par &&
            (readsParameter(g->datarate(), par) || readsParameter(g->delay(), par) || readsParameter(g->error(), par)))
            return true;
    }
    return false;
}

void TGraphicalGateWindow::displayStringChanged(cGate* gate)
{
    if (shows(gate))
        needs_redraw = true;
}

void TGraphicalGateWindow::objectChanged(cObject* obj)
{
    // Only the flag is set, so several changes before the next update() cost one redraw.
    if (shows(obj))
        needs_redraw = true;
}

void TGraphicalGateWindow::update()
{
    if (needs_redraw) {
        redraw(); // which ends with an update
        return;
    }
    TInspector::update();
    Tcl_Interp* in = interp();
    if (!in)
        return;
    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "msg", "msgname"}));
    // Only messages due at the end of the path are shown, on its last connection. A path of a
    // single gate has no connection to draw on and shows none.
    cGate* d = static_cast<cGate*>(object)->destinationGate();
    for (int i = 0; i < simulation.msgQueue.length(); i++) {
        cMessage* msg = simulation.msgQueue.peek(i);
        cGate* ag = msg->arrivalGate();
        if (!ag || ag != d || !ag->fromGate())
            continue;
        char pref[32], mref[32];
        ptrToStr(ag->fromGate(), pref);
        ptrToStr(msg, mref);
        TCL_EVAL(in, TclCmd({"graphmodwin_draw_message_on_gate", canvas.c_str(), pref, mref}));
    }
}

//----------------------------------------------------------------------------------------------

namespace {

class TGraphicalGateWindowFactory : public cInspectorFactory {
public:
    explicit TGraphicalGateWindowFactory(const char* name) : cInspectorFactory(name) {}
    // The window casts its object to cGate without a test and relies on this answer for it.
    bool supportsObject(cObject* obj) override { return dynamic_cast<cGate*>(obj) != nullptr; }
    int inspectorType() override { return INSP_GRAPHICAL; }
    double qualityAsDefault(cObject*) override { return 3.0; }
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new TGraphicalGateWindow(obj, type, geometry, data);
    }
};

class TGraphicalModWindowFactory : public cInspectorFactory {
public:
    explicit TGraphicalModWindowFactory(const char* name) : cInspectorFactory(name) {}
    bool supportsObject(cObject* obj) override { return dynamic_cast<cModule*>(obj) != nullptr; }
    int inspectorType() override { return INSP_GRAPHICAL; }
    double qualityAsDefault(cObject*) override { return 3.0; }
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new TGraphicalModWindow(obj, type, geometry, data);
    }
};

class TModuleWindowFactory : public cInspectorFactory {
public:
    explicit TModuleWindowFactory(const char* name) : cInspectorFactory(name) {}
    bool supportsObject(cObject* obj) override { return dynamic_cast<cModule*>(obj) != nullptr; }
    int inspectorType() override { return INSP_MODULEOUTPUT; }
    // Slightly below the 3.0 of the graphical window, so of these two the graphical one is chosen
    // for a module when no type is asked for.
    double qualityAsDefault(cObject*) override { return 2.9; }
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new TModuleWindow(obj, type, geometry, data);
    }
};

} // namespace

// The place, not the order of these lines, decides where a factory stands in the list, and with it
// which one wins when two claim equal quality.
Register_InspectorFactory(TGraphicalGateWindowFactory, INSPFACTORY_GRAPHICALGATE);
Register_InspectorFactory(TGraphicalModWindowFactory, INSPFACTORY_GRAPHICALMOD);
Register_InspectorFactory(TModuleWindowFactory, INSPFACTORY_MODULEWINDOW);
