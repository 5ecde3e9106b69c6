/*
 * Draws live inspector windows for statistics: a field table for collected statistics, a bar chart
 * for density estimates and a scrolling plot for output vectors. The factories at the end choose
 * objects by dynamic_cast, and the windows rely on that for their unchecked downcasts. The table
 * and the histogram read the object afresh at each update, while the output-vector window collects
 * samples through a recording callback into a ring that update, the value query and the statistics
 * share. createWindow sets the canvas path that update draws on, so it must run first. Script
 * commands reach the two graphical windows through inspectorCommand.
 */
#include "gui/statinspectors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/inspectorfactory.h"
#include "gui/tkutil.h"
#include "kernel/cexception.h"
#include "kernel/csimul.h"
#include "kernel/zrxutil.h"
#include "stats/cdensityestbase.h"
#include "stats/coutvector.h"
#include "stats/cstatistic.h"

namespace {

// The position in this table is the mode number, and the texts are the words the config command
// reads and prints. A missing entry would leave a null pointer that drawingModeFromName hands to
// strcmp.
const char* const drawingModes[NUM_DRAWINGMODES] = {"dots", "bars", "pins", "sample-hold", "lines"};

// Number of samples an output-vector window keeps. Ring indices run from 0 to 99, and once the
// ring is full a new sample overwrites the oldest.
const int OUTVECTOR_RING_SIZE = 100;

// Canvas coordinates as integers. A far-off value (a huge or infinite sample, a zero base line
// outside the value range) must not overflow the conversion: it is held well outside any canvas.
int px(double v)
{
    // A million pixels lies far beyond a real canvas yet fits easily in an int, even after a few
    // pixels are added to it for a dot or an axis stroke.
    const double LIMIT = 1e6;
    // NaN needs its own test: its comparisons are false, so the min/max clamp below would turn it
    // into +LIMIT instead of a neutral position.
    if (std::isnan(v))
        return 0;
    return (int)std::max(-LIMIT, std::min(LIMIT, v));
}

// fmt must consume exactly one double. The text is cut at 63 characters, which is ample for the
// %.9g labels of the plot.
std::string format(const char* fmt, double v)
{
    char buf[64];
    snprintf(buf, sizeof(buf), fmt, v);
    return buf;
}

std::string intText(int v)
{
    return std::to_string(v);
}

// The width or height of a canvas as the window system has it; at least 1.
int canvasSize(Tcl_Interp* interp, const std::string& canvas, const char* what)
{
    // Both a failed query and a size of zero end as 1, so that callers can divide by the width. Tk
    // itself reports 1 for a window that is not yet laid out.
    if (TCL_EVAL(interp, TclCmd({"winfo", what, canvas.c_str()})) != TCL_OK)
        return 1;
    int v = atoi(Tcl_GetStringResult(interp));
    return v > 0 ? v : 1;
}

// Hands back the code it is given, so a command handler can set its result text and return in one
// statement. Tcl copies the bytes, so a temporary string will do.
int setResult(Tcl_Interp* interp, const std::string& text, int code = TCL_OK)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), (int)text.size()));
    return code;
}

// One canvas item: "<canvas> create <kind> <coordinates...> <options...>".
class CanvasItem {
    // The command grows word by word here and nothing reaches the canvas before draw(). Later
    // items lie above earlier ones, as Tk stacks them in order of creation.
    TclCmd cmd;

public:
    // The braced int list rejects a double at compile time, so plot coordinates have to pass
    // through px() first.
    CanvasItem(const std::string& canvas, const char* kind, std::initializer_list<int> coords)
    {
        cmd.add(canvas).add("create").add(kind);
        for (int c : coords)
            cmd.add(intText(c));
    }
    CanvasItem& opt(const char* name, const std::string& value)
    {
        cmd.add(name).add(value);
        return *this;
    }
    void draw(Tcl_Interp* interp) { TCL_EVAL(interp, cmd); }
};

} // namespace

// Gives nullptr for a number outside the table, so a caller that prints the name must hold a valid
// mode.
const char* drawingModeName(int mode)
{
    return mode >= 0 && mode < NUM_DRAWINGMODES ? drawingModes[mode] : nullptr;
}

// Inverse of drawingModeName. The match is exact and case-sensitive; a null name skips the loop
// and gives -1, just like an unknown one.
int drawingModeFromName(const char* name)
{
    for (int i = 0; name && i < NUM_DRAWINGMODES; i++)
        if (strcmp(drawingModes[i], name) == 0)
            return i;
    return -1;
}

// Opens a range of zero height so that the plot can divide by upper - lower. Equal bounds move
// apart by a third of their size: 6 and 6 become 4 and 8, and -3 and -3 become -4 and -2, the
// absolute value keeping the order right for negatives. Zero has no size to take a third of, so it
// gets -0.5 to 0.5. Bounds that already differ are left alone.
void widenEqualRange(double& lower, double& upper)
{
    if (lower != upper)
        return;
    if (lower == 0) {
        lower = -0.5;
        upper = 0.5;
        return;
    }
    lower -= std::fabs(lower / 3);
    upper += std::fabs(upper / 3);
}

//----------------------------------------------------------------------------------------------
// Statistic inspector

TStatisticInspector::TStatisticInspector(cObject* obj, int typ, const char* geom, void* dat)
    : TInspector(obj, typ, geom, dat)
{
}

void TStatisticInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_statisticinspector");
}

void TStatisticInspector::update()
{
    TInspector::update();
    cStatistic* stat = static_cast<cStatistic*>(object);
    // Pairs a widget with its getter. The lambdas capture nothing and therefore convert to plain
    // function pointers; the sample count is cast to double so that it shares the signature of the
    // others.
    struct Field {
        const char* label;
        double (*get)(cStatistic*);
    } fields[] = {
        {".main.count.e", [](cStatistic* s) { return (double)s->samples(); }},
        {".main.mean.e", [](cStatistic* s) { return s->mean(); }},
        {".main.stddev.e", [](cStatistic* s) { return s->stddev(); }},
        {".main.min.e", [](cStatistic* s) { return s->min(); }},
        {".main.max.e", [](cStatistic* s) { return s->max(); }},
    };
    for (const Field& f : fields) {
        // A collector that cannot give a value (a weighted statistic's deviation) must not
        // end the run that refreshes this window: the field says so instead.
        try {
            setLabel(f.label, f.get(stat));
        }
        catch (cException* e) {
            // The exception arrives as a pointer, so the handler has to free it. The loop then
            // goes on, and one failing getter does not blank the remaining fields.
            delete e;
            setLabel(f.label, "n/a");
        }
    }
}

//----------------------------------------------------------------------------------------------
// Histogram window

THistogramWindow::THistogramWindow(cObject* obj, int typ, const char* geom, void* dat) : TInspector(obj, typ, geom, dat)
{
}

// The downcast is unchecked; it holds because the factory accepts only objects that pass a
// dynamic_cast to this type.
cDensityEstBase* THistogramWindow::estimator() const
{
    return static_cast<cDensityEstBase*>(object);
}

void THistogramWindow::createWindow()
{
    TInspector::createWindow();
    canvas = windowname + ".main.canvas";
    createWindowWithProc("create_histogramwindow");
}

// Serves both the info line and the bare "cell" command. Until the estimator has transformed its
// initial values, only the sample count is shown. Afterwards basepoint(cells()) is the upper end
// of the last cell, since n cells have n + 1 base points.
std::string THistogramWindow::generalInfo() const
{
    cDensityEstBase* d = estimator();
    char buf[256];
    if (!d->transformed())
        snprintf(buf, sizeof(buf), "(collecting initial values, N=%ld)", d->samples());
    else
        snprintf(buf, sizeof(buf), "Histogram: (%g...%g)  N=%ld  #cells=%d", d->basepoint(0), d->basepoint(d->cells()),
                 d->samples(), d->cells());
    return buf;
}

// k must lie in 0..cells()-1, because basepoint(k + 1) is read as well; inspectorCommand checks
// this before calling.
std::string THistogramWindow::cellInfo(int k) const
{
    cDensityEstBase* d = estimator();
    char buf[256];
    // cellPDF is 0 for an empty estimator and for a cell of no width, instead of a division by 0
    snprintf(buf, sizeof(buf), "Cell #%d:  (%g...%g)  n=%g  PDF=%g", k, d->basepoint(k), d->basepoint(k + 1),
             d->cell(k), d->cellPDF(k));
    return buf;
}

void THistogramWindow::update()
{
    TInspector::update();
    Tcl_Interp* in = interp();
    TCL_EVAL(in, TclCmd({widget(".bot.info").c_str(), "config", "-text"}).add(generalInfo()));

    // Without cells there is no range or density to scale by, so only the info line is refreshed
    // and the canvas is not touched.
    cDensityEstBase* d = estimator();
    if (!d->transformed() || d->cells() == 0)
        return;
    int c = d->cells();
    double x0 = d->basepoint(0);
    double range = d->basepoint(c) - x0;
    // Starts below any density, so that the first cell replaces it. If all densities are 0 it ends
    // at 0, and Y then draws flat bars.
    double maxPDF = -1;
    for (int k = 0; k < c; k++)
        maxPDF = std::max(maxPDF, d->cellPDF(k));

    int w = canvasSize(in, canvas, "width");
    int h = canvasSize(in, canvas, "height");
    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "all"}));

    // A range of no width (all values equal) puts every cell at the left edge, and no density
    // anywhere lays every bar flat, instead of dividing by zero.
    auto X = [&](double v) { return px(range > 0 ? (w - 20) * (v - x0) / range + 10 : 10); };
    // The highest density reaches y = 10 and zero density sits at h - 10. With h = 220, a cell at
    // half the maximum gives 210 - 100 = 110. Canvas y grows downwards, hence the subtraction.
    auto Y = [&](double pdf) { return px(maxPDF > 0 ? (h - 10) - pdf * (h - 20) / maxPDF : h - 10); };
    for (int k = 0; k < c; k++) {
        int x1 = X(d->basepoint(k));
        int x2 = X(d->basepoint(k + 1));
        int y1 = px(h - 10);
        int y2 = Y(d->cellPDF(k));
        // The tag carries the cell number that the "cell" command takes, so a script can get from
        // a bar to its description. Changing one means changing the other.
        CanvasItem(canvas, "rect", {x1, y1, x2, y2})
            .opt("-tag", "cell" + intText(k))
            .opt("-fill", "black")
            .opt("-outline", "black")
            .draw(in);
    }
}

// argv[0] is the subcommand itself, so argc == 1 means "cell" without a number and asks for the
// general text, while argc == 2 asks for one cell.
int THistogramWindow::inspectorCommand(Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc < 1)
        return setResult(interp, "wrong argcount", TCL_ERROR);
    if (strcmp(argv[0], "cell") != 0)
        return TCL_ERROR;
    if (argc == 1)
        return setResult(interp, generalInfo());
    if (argc != 2)
        return setResult(interp, "wrong argcount", TCL_ERROR);
    int k = atoi(argv[1]);
    int cells = estimator()->cells();
    if (k < 0 || k >= cells)
        return setResult(interp, "no cell " + intText(k) + ": the histogram has " + intText(cells) + " cells",
                         TCL_ERROR);
    return setResult(interp, cellInfo(k));
}

//----------------------------------------------------------------------------------------------
// Output-vector window

TOutVectorWindow::TOutVectorWindow(cObject* obj, int typ, const char* geom, void* dat, int ringSize)
    : TInspector(obj, typ, geom, dat), ring(ringSize > 0 ? ringSize : 1)
{
    // From here on recorded values arrive through recordCallback, with this as the data pointer,
    // even between updates. The ring already exists, as it is built in the initializer list, with
    // at least one slot because its size is used as a modulus.
    vector()->setCallback(recordCallback, this);
}

TOutVectorWindow::~TOutVectorWindow()
{
    // The vector must not keep a callback into a destroyed window. If the vector went first,
    // vectorGone keeps this code from touching it.
    if (!vectorGone)
        vector()->setCallback(nullptr, nullptr);
}

cOutVector* TOutVectorWindow::vector() const
{
    return static_cast<cOutVector*>(object);
}

void TOutVectorWindow::hostObjectDeleted()
{
    // Set before the base class reacts, so that the destructor sees the flag whenever it runs
    // afterwards.
    vectorGone = true;
    TInspector::hostObjectDeleted();
}

// A static function with a data pointer, as the vector takes no member function; data is the
// window passed in the constructor.
void TOutVectorWindow::recordCallback(void* data, simtime_t t, double value1, double value2)
{
    static_cast<TOutVectorWindow*>(data)->addSample(t, value1, value2);
}

// Stores the sample one slot after the newest, wrapping from 99 to 0 in a ring of 100. count stops
// at the ring size, so from then on the slot being written is the oldest sample. No drawing
// happens here; the plot changes at the next update.
void TOutVectorWindow::addSample(simtime_t t, double value1, double value2)
{
    int n = (int)ring.size();
    newest = (newest + 1) % n;
    ring[newest] = Sample{t, value1, value2};
    if (count < n)
        count++;
}

bool TOutVectorWindow::holdsSample(int index) const
{
    int n = (int)ring.size();
    if (index < 0 || index >= n)
        return false;
    // how many samples back from the newest this index lies
    return (newest - index + n) % n < count;
}

std::string TOutVectorWindow::sampleText(const Sample& s) const
{
    char t[64];
    simtimeToStr(s.t, t);
    char buf[256];
    if (vector()->tuple() == 1)
        snprintf(buf, sizeof(buf), "t=%s  value=%g", t, s.value1);
    else
        snprintf(buf, sizeof(buf), "t=%s  val1=%g  val2=%g", t, s.value1, s.value2);
    return buf;
}

// The count test comes first because newest refers to a stored sample only after the first write.
std::string TOutVectorWindow::lastValueText() const
{
    if (count == 0)
        return "(no write since opening window)";
    return "Last value: " + sampleText(ring[newest]);
}

void TOutVectorWindow::createWindow()
{
    TInspector::createWindow();
    canvas = windowname + ".main.canvas";
    createWindowWithProc("create_outvectorwindow");
}

void TOutVectorWindow::update()
{
    TInspector::update();
    setLabel(".bot.info", lastValueText().c_str());
    if (count == 0)
        return;

    Tcl_Interp* in = interp();
    int n = (int)ring.size();
    int w = canvasSize(in, canvas, "width");
    int h = canvasSize(in, canvas, "height");
    simtime_t now = simulation.simTime();
    int tuple = vector()->tuple();
    // The oldest held slot, with n added so that the remainder cannot go negative: newest = 2 and
    // count = 5 in a ring of 100 give 98. Going forward from here modulo n visits the samples in
    // order of arrival.
    int oldest = (newest - count + 1 + n) % n;

    if (autoscale) {
        double dt = now - ring[oldest].t;
        // With no time passed since the oldest sample, log10 has nothing usable to work on, so the
        // previous scale stays.
        if (dt > 0) {
            // spp is the time per pixel that would fit all held samples, rounded to one
            // significant digit. For dt = 13.5 and w = 500 it is 0.027, tick is 0.01 and the
            // candidate 0.03. The current scale gives way only if it is more than 0.2 * 0.03 =
            // 0.006 off: 0.025 stays, 0.02 is replaced.
            double spp = dt / w;
            double tick = pow(10.0, floor(log10(spp)));
            double candidate = floor(spp / tick + 0.5) * tick;
            // Only a clear change of scale is taken, so that the plot does not jitter.
            if (0.2 * candidate < std::fabs(timeScale - candidate))
                timeScale = candidate;
        }
        // The value range covers all samples in the ring, including those left of the visible
        // area, and takes in the second value only for vectors that record pairs.
        miny = maxy = ring[newest].value1;
        for (int j = 0; j < count; j++) {
            const Sample& s = ring[(oldest + j) % n];
            miny = std::min(miny, s.value1);
            maxy = std::max(maxy, s.value1);
            if (tuple == 2) {
                miny = std::min(miny, s.value2);
                maxy = std::max(maxy, s.value2);
            }
        }
        widenEqualRange(miny, maxy);
    }

    TCL_EVAL(in, TclCmd({canvas.c_str(), "delete", "all"}));

    // miny lands at h - 20 and maxy at 10. The division needs maxy and miny to differ, which
    // widenEqualRange sees to both here and in the config command.
    auto Y = [&](double v) { return px((h - 20) - (h - 30) * (v - miny) / (maxy - miny)); };
    // timeScale is time per pixel, and the present is pinned at w - 10. With w = 400 and a scale
    // of 0.5, a sample 50 time units old lies 100 pixels to the left, at x = 290.
    auto X = [&](simtime_t t) { return px((w - 10) - (now - t) / timeScale); };
    int y0 = Y(0);

    struct Point {
        int x, y1, y2, index;
    };
    Point prev{0, 0, 0, -1};
    bool havePrev = false;
    // Each pass draws the previous point, using the current one as its right end. That is why the
    // loop runs one pass beyond the last sample: the extra pass draws the newest one, stretched to
    // the present.
    for (int j = 0; j <= count; j++) {
        Point cur;
        if (j < count) {
            int index = (oldest + j) % n;
            const Sample& s = ring[index];
            cur = Point{X(s.t), Y(s.value1), Y(s.value2), index};
        }
        else {
            // the newest sample's heights held up to the present
            cur = Point{X(now), prev.y1, prev.y2, -1};
        }
        // The first pass has nothing to draw yet, and items whose start has scrolled off the left
        // edge are skipped.
        if (havePrev && prev.x >= 0) {
            // Carries the ring index that the "value" command takes. The index belongs to a slot,
            // so a later sample may occupy it once the ring wraps.
            std::string tag = "value" + intText(prev.index);
            bool pair = tuple == 2;
            auto rect = [&](int x1, int y1, int x2, int y2, const char* color) {
                CanvasItem(canvas, "rect", {x1, y1, x2, y2})
                    .opt("-tag", tag)
                    .opt("-outline", color)
                    .opt("-fill", color)
                    .draw(in);
            };
            auto line = [&](int x1, int y1, int x2, int y2, const char* color) {
                CanvasItem(canvas, "line", {x1, y1, x2, y2}).opt("-tag", tag).opt("-fill", color).draw(in);
            };
            switch (drawingMode) {
            case DRAW_DOTS:
                rect(prev.x - 2, prev.y1 - 2, prev.x + 2, prev.y1 + 2, "red");
                if (pair)
                    rect(prev.x - 2, prev.y2 - 2, prev.x + 2, prev.y2 + 2, "blue");
                break;
            case DRAW_BARS:
                rect(prev.x, y0, cur.x, prev.y1, "red");
                if (pair)
                    rect(prev.x, y0, cur.x, prev.y2, "blue");
                break;
            case DRAW_PINS:
                line(prev.x, y0, prev.x, prev.y1, "red");
                if (pair)
                    line(prev.x, y0, prev.x, prev.y2, "blue");
                break;
            case DRAW_SAMPLEHOLD:
                line(prev.x, prev.y1, cur.x, prev.y1, "red");
                if (pair)
                    line(prev.x, prev.y2, cur.x, prev.y2, "blue");
                break;
            default:
                line(prev.x, prev.y1, cur.x, cur.y1, "red");
                if (pair)
                    line(prev.x, prev.y2, cur.x, cur.y2, "blue");
                break;
            }
        }
        prev = cur;
        havePrev = true;
    }

    int xr = w - 10;
    // The time at x = 10, the left end of the axis: w - 20 pixels before the present.
    simtime_t tleft = now - (w - 20) * timeScale;
    // A marker that has scrolled off the left end jumps to the present. With w = 420, a scale of
    // 0.5 and now = 1000, the axis starts at 800, so a marker at 750 moves to 1000.
    if (tleft > markerTime)
        markerTime = now;
    int xl = X(tleft);
    int xm = X(markerTime);
    int ymin = Y(miny);
    int ymax = Y(maxy);
    int ym = Y((miny + maxy) / 2);
    auto axis = [&](int x1, int y1, int x2, int y2) {
        CanvasItem(canvas, "line", {x1, y1, x2, y2}).opt("-fill", "black").draw(in);
    };
    axis(xl - 2, ymin, xr + 2, ymin);
    axis(xl - 2, ymax, xr + 2, ymax);
    axis(xr - 2, ym, xr + 2, ym);
    // Vertical strokes at the right end, the left end and the marker. ymax is the smaller pixel
    // number, being the upper edge.
    for (int x : {xr, xl, xm})
        axis(x, ymax - 2, x, ymin + 2);
    auto text = [&](int x, int y, double value, const char* anchor) {
        CanvasItem(canvas, "text", {x, y}).opt("-text", format("%.9g", value)).opt("-anchor", anchor).draw(in);
    };
    text(xr - 3, ymin, miny, "se");
    text(xr - 3, ymax, maxy, "ne");
    text(xr - 3, ym, (miny + maxy) / 2, "e");
    text(xr + 3, ymin, now, "ne");
    text(xl - 3, ymin, tleft, "nw");
    text(xm - 3, ymin, markerTime, "n");
}

int TOutVectorWindow::inspectorCommand(Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc < 1)
        return setResult(interp, "wrong argcount", TCL_ERROR);
    const char* cmd = argv[0];
    if (strcmp(cmd, "value") == 0) {
        if (argc == 1)
            return setResult(interp, lastValueText());
        if (argc != 2)
            return setResult(interp, "wrong argcount", TCL_ERROR);
        // The index is a ring slot as found in the item tags, not an age. A successful query also
        // moves the time marker to that sample, which shows at the next update.
        int index = atoi(argv[1]);
        if (!holdsSample(index))
            return setResult(interp, "no sample at ring index " + intText(index), TCL_ERROR);
        markerTime = ring[index].t;
        return setResult(interp, sampleText(ring[index]));
    }
    if (strcmp(cmd, "config") == 0) {
        // Prints the settings in the order in which the six-word form takes them: autoscale, time
        // scale, lower bound, upper bound, mode name.
        if (argc == 1) {
            char buf[256];
            snprintf(buf, sizeof(buf), "%d %g %g %g %s", autoscale ? 1 : 0, timeScale, miny, maxy,
                     drawingModeName(drawingMode));
            return setResult(interp, buf);
        }
        if (argc != 6)
            return setResult(interp, "wrong argcount", TCL_ERROR);
        double newTimeScale = atof(argv[2]);
        // The time scale divides every time distance: it must be a positive number.
        if (!(newTimeScale > 0) || std::isinf(newTimeScale))
            return setResult(interp, "time scale must be a positive number", TCL_ERROR);
        // Nothing is stored before the checks above have passed, so a rejected call leaves the
        // settings as they were. While autoscale is on, the next update with samples computes the
        // value range anew over these bounds.
        autoscale = atoi(argv[1]) != 0;
        timeScale = newTimeScale;
        miny = atof(argv[3]);
        maxy = atof(argv[4]);
        // Reversed bounds collapse onto the lower one and are then widened: 6 and 2 become 6 and
        // 6, then 4 and 8.
        if (miny > maxy)
            maxy = miny;
        widenEqualRange(miny, maxy);
        int mode = drawingModeFromName(argv[5]);
        // An unknown name keeps the current mode, so drawingMode stays a valid index for
        // drawingModeName.
        if (mode >= 0)
            drawingMode = mode;
        return TCL_OK;
    }
    if (strcmp(cmd, "stats") == 0) {
        // Count, mean, standard deviation, minimum and maximum of the first values in the ring.
        if (argc != 1)
            return setResult(interp, "wrong argcount", TCL_ERROR);
        int n = (int)ring.size();
        // All zeros is also the answer for an empty ring. The first pass seeds lo and hi from a
        // real value, as starting from 0 would distort the range of all-positive or all-negative
        // data.
        double sum = 0, sqrSum = 0, lo = 0, hi = 0;
        for (int j = 0; j < count; j++) {
            double v = ring[(newest - j + n) % n].value1;
            sum += v;
            sqrSum += v * v;
            lo = j == 0 ? v : std::min(lo, v);
            hi = j == 0 ? v : std::max(hi, v);
        }
        double mean = count > 0 ? sum / count : 0;
        // Sample variance with n - 1, hence the need for two values. For 2, 4 and 6 the sums are
        // 12 and 56, giving (56 - 48) / 2 = 4 and a deviation of 2. Rounding can push nearly equal
        // values slightly below zero, which the next line maps to 0 before the square root.
        double variance = count > 1 ? (sqrSum - sum * sum / count) / (count - 1) : 0;
        double stddev = variance > 0 ? sqrt(variance) : 0;
        char buf[256];
        snprintf(buf, sizeof(buf), "%d %g %g %g %g", count, mean, stddev, lo, hi);
        return setResult(interp, buf);
    }
    return TCL_ERROR;
}

//----------------------------------------------------------------------------------------------
// Factories

namespace {

class TOutVectorWindowFactory : public cInspectorFactory {
public:
    using cInspectorFactory::cInspectorFactory;
    // This test is what makes the static_cast in vector() valid; a null pointer is refused too.
    bool supportsObject(cObject* obj) override { return dynamic_cast<cOutVector*>(obj) != nullptr; }
    int inspectorType() override { return INSP_GRAPHICAL; }
    double qualityAsDefault(cObject*) override { return 3.0; }
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new TOutVectorWindow(obj, type, geometry, data, OUTVECTOR_RING_SIZE);
    }
};

class THistogramWindowFactory : public cInspectorFactory {
public:
    using cInspectorFactory::cInspectorFactory;
    bool supportsObject(cObject* obj) override { return dynamic_cast<cDensityEstBase*>(obj) != nullptr; }
    int inspectorType() override { return INSP_GRAPHICAL; }
    double qualityAsDefault(cObject*) override { return 3.0; }
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new THistogramWindow(obj, type, geometry, data);
    }
};

class TStatisticInspectorFactory : public cInspectorFactory {
public:
    using cInspectorFactory::cInspectorFactory;
    bool supportsObject(cObject* obj) override { return dynamic_cast<cStatistic*>(obj) != nullptr; }
    int inspectorType() override { return INSP_OBJECT; }
    double qualityAsDefault(cObject*) override { return 2.0; }
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new TStatisticInspector(obj, type, geometry, data);
    }
};

} // namespace

// The factory classes are local to this file, so their registration has to stay here as well.
Register_InspectorFactory(TOutVectorWindowFactory, INSPFACTORY_OUTVECTOR);
Register_InspectorFactory(THistogramWindowFactory, INSPFACTORY_HISTOGRAM);
Register_InspectorFactory(TStatisticInspectorFactory, INSPFACTORY_STATISTIC);
