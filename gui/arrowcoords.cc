#include "gui/arrowcoords.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const argLabels[] = {
    " src:",         "", "", "", " dest:", "", "", "", " srcgateindex/size:", "", " destgateindex/size:", "", " mode:",
    " anchorpoints:"};
const int argLabelCount = sizeof(argLabels) / sizeof(argLabels[0]);

struct Box {
    double x1, y1, x2, y2;
};

struct Point {
    double x, y;
};

struct Gate {
    int index, size;
};

double clampTo(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// The leading number of the text, as atoi would read it but without overflowing.
int toInt(const char* text)
{
    long v = strtol(text, nullptr, 10);
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
}

// Position of a gate along a box side of the given length starting at start. A vector size
// below 1 (a malformed word) counts as a single gate, and an index outside the vector as its
// nearest end, so the gate never falls off the side and nothing is divided by zero.
double placeGate(double start, double length, Gate g)
{
    int size = g.size < 1 ? 1 : g.size;
    int index = g.index < 0 ? 0 : g.index >= size ? size - 1 : g.index;
    return start + (index + 1.0) * length / (size + 1.0);
}

bool contains(const Box& outer, const Box& inner)
{
    return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 && inner.y2 <= outer.y2;
}

// The side (n, e, w, s) with the smallest gap; ties go to the earlier in this order.
char nearestSide(double north, double east, double west, double south)
{
    char side = 'n';
    double best = north;
    if (east < best) {
        side = 'e';
        best = east;
    }
    if (west < best) {
        side = 'w';
        best = west;
    }
    if (south < best)
        side = 's';
    return side;
}

struct Arrow {
    Point from, to;
};

Arrow clippedLine(Point s, Point d, const Box& src, const Box& dest)
{
    clipLineToRect(d.x, d.y, src.x1, src.y1, src.x2, src.y2, s.x, s.y);
    clipLineToRect(s.x, s.y, dest.x1, dest.y1, dest.x2, dest.y2, d.x, d.y);
    return {s, d};
}

// Mode a, n, e, w or s; without a shared extent, the line between the centres sp and dp.
Arrow separateBoxes(const Box& s, const Box& d, Gate sg, Gate dg, Point sp, Point dp)
{
    if (d.y1 <= s.y1 && s.y2 <= d.y2) {
        double y = placeGate(s.y1, s.y2 - s.y1, sg);
        return s.x2 <= d.x1 ? Arrow{{s.x2, y}, {d.x1, y}} : Arrow{{s.x1, y}, {d.x2, y}};
    }
    if (s.y1 <= d.y1 && d.y2 <= s.y2) {
        double y = placeGate(d.y1, d.y2 - d.y1, dg);
        return d.x2 <= s.x1 ? Arrow{{s.x1, y}, {d.x2, y}} : Arrow{{s.x2, y}, {d.x1, y}};
    }
    if (d.x1 <= s.x1 && s.x2 <= d.x2) {
        double x = placeGate(s.x1, s.x2 - s.x1, sg);
        return s.y2 <= d.y1 ? Arrow{{x, s.y2}, {x, d.y1}} : Arrow{{x, s.y1}, {x, d.y2}};
    }
    if (s.x1 <= d.x1 && d.x2 <= s.x2) {
        double x = placeGate(d.x1, d.x2 - d.x1, dg);
        return d.y2 <= s.y1 ? Arrow{{x, s.y1}, {x, d.y2}} : Arrow{{x, s.y2}, {x, d.y1}};
    }
    return clippedLine(sp, dp, s, d);
}

// One box inside the other, in mode n, e, w or s. The gate lies on the inner box; the arrow
// runs from the side of the source box to the same side of the destination box.
Arrow nestedBoxes(const Box& s, const Box& d, const Box& inner, Gate g, char mode)
{
    if (mode == 'e' || mode == 'w') {
        double y = placeGate(inner.y1, inner.y2 - inner.y1, g);
        return mode == 'e' ? Arrow{{s.x2, y}, {d.x2, y}} : Arrow{{s.x1, y}, {d.x1, y}};
    }
    double x = placeGate(inner.x1, inner.x2 - inner.x1, g);
    return mode == 'n' ? Arrow{{x, s.y1}, {x, d.y1}} : Arrow{{x, s.y2}, {x, d.y2}};
}

Arrow computeArrow(const Box& s, const Box& d, Gate sg, Gate dg, char mode, Point sp, Point dp)
{
    bool sameBox = s.x1 == d.x1 && s.y1 == d.y1 && s.x2 == d.x2 && s.y2 == d.y2;
    if (sameBox) {
        if (mode == 'm')
            return clippedLine(sp, dp, s, d);
        if (mode == 'a')
            mode = s.y2 - s.y1 <= s.x2 - s.x1 ? 'n' : 'e';
        if (mode == 'e' || mode == 'w') {
            double y = placeGate(s.y1, s.y2 - s.y1, sg);
            return {{s.x1, y}, {s.x2, y}};
        }
        double x = placeGate(s.x1, s.x2 - s.x1, sg);
        return {{x, s.y1}, {x, s.y2}};
    }
    if (contains(d, s)) {
        if (mode == 'm')
            return clippedLine(sp, dp, s, d);
        if (mode == 'a')
            mode = nearestSide(s.y1 - d.y1, d.x2 - s.x2, s.x1 - d.x1, d.y2 - s.y2);
        return nestedBoxes(s, d, s, sg, mode);
    }
    if (contains(s, d)) {
        if (mode == 'm')
            return clippedLine(sp, dp, s, d);
        if (mode == 'a')
            mode = nearestSide(d.y1 - s.y1, s.x2 - d.x2, d.x1 - s.x1, s.y2 - d.y2);
        return nestedBoxes(s, d, d, dg, mode);
    }
    if (mode == 'm')
        return clippedLine(sp, dp, s, d);
    return separateBoxes(s, d, sg, dg, sp, dp);
}

double anchorPercent(const char* word)
{
    return word[0] == '-' ? 50 : atof(word);
}

} // namespace

void clipLineToRect(double ax, double ay, double x1, double y1, double x2, double y2, double& px, double& py)
{
    double vx, vy;
    if (x1 <= ax && ax <= x2 && y1 <= ay && ay <= y2) {
        vx = px < ax ? x1 : x2;
        vy = py < ay ? y1 : y2;
    }
    else {
        vx = px < ax ? x2 : x1;
        vy = ay <= py ? y1 : y2;
    }

    if (ax == px) {
        px = clampTo(px, x1, x2);
        if (x1 < px && px < x2)
            py = vy;
        return;
    }
    double k = (py - ay) / (px - ax);
    // A slope that underflows to zero is a horizontal line too.
    if (ay == py || k == 0) {
        py = clampTo(py, y1, y2);
        if (y1 < py && py < y2)
            px = vx;
        return;
    }
    double b = ay - k * ax;
    double xs = (vy - b) / k;
    if (x1 <= xs && xs <= x2) {
        px = xs;
        py = vy;
        return;
    }
    double ys = k * vx + b;
    if (y1 <= ys && ys <= y2) {
        px = vx;
        py = ys;
        return;
    }
    px = vx;
    py = vy;
}

int arrowcoords(Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 18) {
        printf("arrowcoords called with wrong number of args: %d\n", argc - 1);
        for (int i = 1; i < argc; i++)
            printf("%s <%s>", i - 1 < argLabelCount ? argLabels[i - 1] : "", argv[i]);
        printf("\n");
        Tcl_SetResult(interp, const_cast<char*>("17 args expected"), TCL_STATIC);
        return TCL_ERROR;
    }

    const char* modeWord = argv[13];
    char mode = modeWord[0] == '-' ? 'a' : modeWord[0];
    if (mode == '\0' || !strchr("amnews", mode)) {
        Tcl_SetResult(interp, const_cast<char*>("mode must be one of (a,m,n,e,w,s)"), TCL_STATIC);
        return TCL_ERROR;
    }

    Box src{atof(argv[1]), atof(argv[2]), atof(argv[3]), atof(argv[4])};
    Box dest{atof(argv[5]), atof(argv[6]), atof(argv[7]), atof(argv[8])};
    Gate srcGate{toInt(argv[9]), toInt(argv[10])};
    Gate destGate{toInt(argv[11]), toInt(argv[12])};

    double ax1 = 50, ay1 = 50, ax2 = 50, ay2 = 50;
    if (mode == 'm') {
        ax1 = anchorPercent(argv[14]);
        ay1 = anchorPercent(argv[15]);
        ax2 = anchorPercent(argv[16]);
        ay2 = anchorPercent(argv[17]);
    }
    Point sp{src.x1 + (src.x2 - src.x1) * ax1 / 100, src.y1 + (src.y2 - src.y1) * ay1 / 100};
    Point dp{dest.x1 + (dest.x2 - dest.x1) * ax2 / 100, dest.y1 + (dest.y2 - dest.y1) * ay2 / 100};

    Arrow arrow = computeArrow(src, dest, srcGate, destGate, mode, sp, dp);
    char buf[128];
    snprintf(buf, sizeof(buf), "%g %g %g %g", arrow.from.x, arrow.from.y, arrow.to.x, arrow.to.y);
    Tcl_SetResult(interp, buf, TCL_VOLATILE);
    return TCL_OK;
}

int arrowcoordsCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return arrowcoords(interp, argc, argv);
}
