// The windows that show a module's inside: the graphical module window (submodules placed from
// their display strings or by the layouter, connections, messages on their way, the next-event
// marker), the graphical gate window (the path of one connection) and the module output window.
// The program decides the geometry, the order of drawing and the arguments; the script's
// procedures draw on the canvas.
#ifndef ZRX_GUI_MODINSP_H
#define ZRX_GUI_MODINSP_H

#include <tcl.h>

#include <map>
#include <string>

#include "gui/tinspector.h"

class cModule;
class cGate;
class cPar;

// The parameter a "$name" display-string argument refers to: the module's own, else (with
// searchParent) its parent's; throws cRuntimeError when neither has one.
cPar& resolveDispStrParam(cModule* mod, const char* parname, bool searchParent);
// A numeric display-string argument: the default when empty, the long value of the parameter
// for "$name" (the parent is searched too), else the number the text begins with.
long resolveNumericDispStrArg(const char* text, cModule* mod, long defaultValue);

// Positions and sizes handed to the script and to the layouter lie within +-maxCanvasCoord: far
// outside any canvas, and small enough that sums of a few of them never overflow an int.
constexpr int maxCanvasCoord = 1000000;

// The geometry of a submodule as its display string gives it.
struct SubmoduleCoords {
    bool explicitPos = false; // both coordinates given
    bool obeysLayout = false; // a layout word (row, ring, ...) places it relative to its vector's anchor
    int x = 0, y = 0;
    int sx = 0, sy = 0;
};
// interp finds the icon images (Tk) and shows the message box for an unknown layout word.
SubmoduleCoords getSubmoduleCoords(cModule* submod, Tcl_Interp* interp);

// Receives the module's text output and event banners in "<window>.main.text".
class TModuleWindow : public TInspector {
public:
    TModuleWindow(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
};

class TGraphicalModWindow : public TInspector {
protected:
    std::string canvas;
    bool needs_redraw = false;
    bool not_drawn = false;
    // The drawing shows parameter values: a display string of the module or of a submodule
    // has a "$name" argument.
    bool shows_params = false;
    int random_seed = 1; // the relayout counter; seeds the layouter
    struct Point {
        int x, y;
    };
    std::map<cModule*, Point> submodPosMap;

public:
    TGraphicalModWindow(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;

    // Sub-commands of the script.
    virtual int dispStrPar(Tcl_Interp* interp, int argc, const char** argv);
    virtual int submoduleCount(Tcl_Interp* interp, int argc, const char** argv);
    virtual int getSubmodQ(Tcl_Interp* interp, int argc, const char** argv);
    virtual int getSubmodQLen(Tcl_Interp* interp, int argc, const char** argv);

    // Both answer false when a dialog opened meanwhile closed this window or deleted modules it
    // shows: the caller then leaves the window alone.
    virtual bool relayout();
    virtual bool recalculateLayout();
    virtual void relayoutAndRedrawAll();
    virtual void redrawAll();
    virtual void redrawModules();
    virtual void redrawMessages();
    virtual void redrawNextEventMarker();
    virtual void updateSubmodules();

    // Changes of the module's inside; the drawing follows at the next update().
    virtual void submoduleCreated(cModule*) { needs_redraw = true; }
    virtual void submoduleDeleted(cModule* mod)
    {
        submodPosMap.erase(mod);
        needs_redraw = true;
    }
    virtual void connectionCreated(cGate*) { needs_redraw = true; }
    virtual void connectionRemoved(cGate*) { needs_redraw = true; }
    virtual void displayStringChanged(cGate*) { needs_redraw = true; }
    virtual void displayStringChanged(cModule*) { needs_redraw = true; }
    virtual void backgroundDisplayStringChanged() { needs_redraw = true; }
    virtual void bubble(cModule* mod, const char* text);
    // Names of the module, its ancestors (the frame shows its path) and its submodules, and
    // parameters while the drawing shows parameter values.
    void objectChanged(cObject* obj) override;

    const char* canvasName() const { return canvas.c_str(); }
    bool needsRedraw() const { return needs_redraw; }
    bool notDrawn() const { return not_drawn; }
    int relayoutCounter() const { return random_seed; }
    // The stored position of a submodule; false when it has none.
    bool submodulePosition(cModule* mod, int& x, int& y) const;
};

class TGraphicalGateWindow : public TInspector {
protected:
    std::string canvas;
    bool needs_redraw = false;

    // Whether the drawing shows something of the object: a gate of the path (name, display
    // string, channel), a module that holds one or an ancestor of it (their paths), a channel
    // parameter of the path or the parameter it refers to.
    bool shows(cObject* obj) const;

public:
    TGraphicalGateWindow(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    // Draws the path anew when something it shows has changed, else the messages on it.
    void update() override;
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;
    virtual void redraw();
    virtual void displayStringChanged(cGate* gate);
    void objectChanged(cObject* obj) override;
    const char* canvasName() const { return canvas.c_str(); }
    bool needsRedraw() const { return needs_redraw; }
};

#endif
