// GraphLayouter: the interface through which the graphical module window places submodules.
// The caller adds nodes (movable, fixed, or anchored to a named group that moves as one) with
// their box sizes and the edges between them, runs execute() once, and reads the positions
// back. The base keeps the settings common to every layouter: the default edge length, the
// drawing area, an optional Tk canvas for watching the layout evolve, and the state of the
// layouter's own random generator, so that a given seed always gives the same layout.
#ifndef ZRX_GUI_GRAPHLAYOUTER_H
#define ZRX_GUI_GRAPHLAYOUTER_H

#include <tcl.h>

#include <cstdint>
#include <string>

class GraphLayouter {
public:
    enum AreaMode { AREA_NONE = 0, AREA_CONFINE = 1, AREA_SCALE = 2 };

protected:
    int defaultEdgeLength = 40;
    int width = 0, height = 0, border = 0;
    AreaMode areaMode = AREA_NONE;
    Tcl_Interp* interp = nullptr;
    std::string canvas;
    int32_t randomState = 1;

    // Minimal standard generator (multiplier 16807, modulus 2^31-1); a number in (0, 1).
    double privRand01();

public:
    GraphLayouter() = default;
    GraphLayouter(const GraphLayouter&) = delete;
    GraphLayouter& operator=(const GraphLayouter&) = delete;
    virtual ~GraphLayouter() = default;

    // A seed that is a multiple of 2^31-1 would hold the generator on one value for good,
    // so it is taken as 1.
    void setSeed(int32_t seed);
    void setDefaultEdgeLength(int length) { defaultEdgeLength = length; }
    void setConfineToArea(int width, int height, int border);
    void setScaleToArea(int width, int height, int border);
    // Intermediate states are drawn on this canvas while execute() runs.
    void setCanvas(Tcl_Interp* interp, const char* canvas);

    // Keys are the caller's objects; they are only compared, never dereferenced.
    virtual void addMovableNode(const void* key, int width, int height) = 0;
    virtual void addFixedNode(const void* key, int x, int y, int width, int height) = 0;
    virtual void addAnchoredNode(const void* key, const char* anchorname, int offx, int offy, int width,
                                 int height) = 0;
    // False (and nothing added) when a key has no node.
    virtual bool addEdge(const void* key1, const void* key2, int length) = 0;
    virtual void addEdgeToBorder(const void* key, int length) = 0;
    virtual void execute() = 0;
    // The position truncated towards zero; false, with (0, 0), for a key that has no node.
    virtual bool getNodePosition(const void* key, int& x, int& y) = 0;
};

#endif
