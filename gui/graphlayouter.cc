/*
 * Keeps the state common to layouters; the two area setters write the same fields, so the later
 * call decides the mode.
 */
#include "gui/graphlayouter.h"

namespace {
constexpr int32_t modulus = 2147483647;
}

double GraphLayouter::privRand01()
{
    // Schrage's decomposition keeps every intermediate within 32 bits.
    int32_t s = 16807 * (randomState % 127773) - 2836 * (randomState / 127773);
    // A state of 127773 gives 0 - 2836, which the modulus lifts to 2147480811.
    if (s <= 0)
        s += modulus;
    randomState = s;
    return s / (double)modulus;
}

void GraphLayouter::setSeed(int32_t seed)
{
    randomState = seed % modulus == 0 ? 1 : seed;
}

void GraphLayouter::setConfineToArea(int w, int h, int b)
{
    width = w;
    height = h;
    border = b;
    areaMode = AREA_CONFINE;
}

void GraphLayouter::setScaleToArea(int w, int h, int b)
{
    width = w;
    height = h;
    border = b;
    areaMode = AREA_SCALE;
}

void GraphLayouter::setCanvas(Tcl_Interp* in, const char* path)
{
    interp = in;
    canvas = path ? path : "";
}
