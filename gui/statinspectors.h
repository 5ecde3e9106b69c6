// The windows that show statistics: the statistic inspector lists a collector's summary values,
// the histogram window draws a density estimator's cells as bars, and the output-vector window
// plots the last samples recorded into a vector while the simulation runs. The program draws
// plain canvas items; the script builds the windows around them.
#ifndef ZRX_GUI_STATINSPECTORS_H
#define ZRX_GUI_STATINSPECTORS_H

#include <string>
#include <vector>

#include "gui/tinspector.h"
#include "kernel/defs.h"

class cStatistic;
class cDensityEstBase;
class cOutVector;

class TStatisticInspector : public TInspector {
public:
    TStatisticInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
};

class THistogramWindow : public TInspector {
    std::string canvas;

    cDensityEstBase* estimator() const;

public:
    THistogramWindow(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;

    // "(collecting initial values, N=...)" or "Histogram: (lower...upper)  N=...  #cells=...".
    std::string generalInfo() const;
    // "Cell #k:  (lower...upper)  n=...  PDF=..." of a cell that exists.
    std::string cellInfo(int k) const;
};

// The drawing modes of the output-vector window, in code order.
enum { DRAW_DOTS = 0, DRAW_BARS, DRAW_PINS, DRAW_SAMPLEHOLD, DRAW_LINES, NUM_DRAWINGMODES };

class TOutVectorWindow : public TInspector {
public:
    struct Sample {
        simtime_t t = 0;
        double value1 = 0;
        double value2 = 0;
    };

private:
    std::string canvas;
    // The last samples recorded since the window opened; the newest at index newest.
    std::vector<Sample> ring;
    int count = 0;
    int newest = 0;
    bool autoscale = true;
    int drawingMode = DRAW_LINES;
    double miny = 0;
    double maxy = 10;
    double timeScale = 1.0; // simulation seconds per pixel
    simtime_t markerTime = 0;
    // Set once the vector is being deleted: it must not be touched any more.
    bool vectorGone = false;

    cOutVector* vector() const;
    // Whether a ring index holds one of the samples recorded since the window opened.
    bool holdsSample(int index) const;
    std::string sampleText(const Sample& s) const;

public:
    TOutVectorWindow(cObject* obj, int type, const char* geometry, void* data, int ringSize);
    ~TOutVectorWindow() override;
    void createWindow() override;
    void update() override;
    void hostObjectDeleted() override;
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;

    // The vector's record callback; data is the window.
    static void recordCallback(void* data, simtime_t t, double value1, double value2);
    void addSample(simtime_t t, double value1, double value2);

    // "(no write since opening window)" or "Last value: t=...  value=..." (val1, val2 for pairs).
    std::string lastValueText() const;

    int ringSize() const { return (int)ring.size(); }
    int samplesHeld() const { return count; }
    int newestIndex() const { return newest; }
    const Sample& sampleAt(int index) const { return ring[index]; }
    double timeScaleValue() const { return timeScale; }
    double minY() const { return miny; }
    double maxY() const { return maxy; }
    int mode() const { return drawingMode; }
    bool isAutoscale() const { return autoscale; }
    simtime_t marker() const { return markerTime; }
};

// "dots", "bars", "pins", "sample-hold", "lines"; null outside the modes.
const char* drawingModeName(int mode);
// The mode of a name (exact match), or -1.
int drawingModeFromName(const char* name);

// Equal bounds of a value range are moved apart, so that a range always has a width: both 0
// become -0.5 and 0.5, otherwise each moves out by a third of its own size.
void widenEqualRange(double& lower, double& upper);

#endif
