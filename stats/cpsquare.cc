/*
 * Tracks the distribution of a stream of values with a fixed set of movable markers. The first
 * numcells + 1 values are sorted into the markers; each later value shifts the positions above it,
 * and inner markers then step toward evenly spaced ranks. The queries and random() read the arrays
 * n and q, where indices 1 to numcells + 1 are markers. Loading and unpacking gather every part in
 * locals and check them together before the object is overwritten.
 */
#include "stats/cpsquare.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/crng.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "stats/distrib.h"

Register_Class(cPSquare);

namespace {

// Height of the markers not yet placed: below any value collected.
constexpr double UNSET_HEIGHT = -1e50;

// Arrays from a peer are unpacked in slices, so that a forged count cannot make us allocate
// more than the data that is actually there.
constexpr int UNPACK_SLICE = 4096;

template <typename T> void unpackSliced(cCommBuffer* buffer, std::vector<T>& v, long count)
{
    for (long done = 0; done < count;) {
        long slice = std::min<long>(UNPACK_SLICE, count - done);
        v.resize(done + slice);
        buffer->unpack(v.data() + done, (int)slice);
        done += slice;
    }
}

} // namespace

cPSquare::cPSquare(const char* name, int cells) : cDensityEstBase(name), numcells(cells)
{
    // The upper bound keeps numcells + 2, the size of both arrays, within int, so the check has to
    // precede resetMarkers().
    if (cells < 1 || cells > INT_MAX - 2)
        throw new cRuntimeError(this, "cPSquare needs at least one cell, not %d", cells);
    transfd = true;
    resetMarkers();
}

// Marker i starts at position i, which already suits sorted first values: the i-th smallest has i
// values at or below it. Filling therefore changes only heights.
void cPSquare::resetMarkers()
{
    numobs = 0;
    n.resize(numcells + 2);
    q.assign(numcells + 2, UNSET_HEIGHT);
    for (int i = 0; i <= numcells + 1; i++)
        n[i] = i;
}

// Without this the next collect() would look for a range, which this estimator refuses.
void cPSquare::clearResult()
{
    cDensityEstBase::clearResult();
    transfd = true;
    resetMarkers();
}

cPSquare& cPSquare::operator=(const cPSquare& other)
{
    if (this == &other)
        return *this;
    cDensityEstBase::operator=(other);
    numcells = other.numcells;
    numobs = other.numobs;
    n = other.n;
    q = other.q;
    return *this;
}

void cPSquare::refuseRange() const
{
    throw new cRuntimeError(this, "setRange..() and setNumFirstVals() makes no sense with cPSquare");
}

//--- collecting ---

void cPSquare::collectTransformed(double x)
{
    numobs++;
    if (numobs <= numcells + 1) {
        // Filling: keep the first values sorted; an equal value goes below the stored one.
        int j = (int)numobs - 1;
        for (; j >= 1 && q[j] >= x; j--)
            q[j + 1] = q[j];
        q[j + 1] = x;
        return;
    }

    // Find the first marker not below x. A value beyond either end replaces the end marker, so the
    // end markers hold the extremes; otherwise x falls between markers k and k + 1.
    int last = numcells + 1;
    int k;
    int i = 1;
    while (i <= last && !(x <= q[i]))
        i++;
    if (i == 1) {
        q[1] = x;
        k = 1;
    }
    else if (i > last) {
        q[last] = x;
        k = numcells;
    }
    else {
        k = i - 1;
    }
    for (int j = k + 1; j <= last; j++)
        n[j]++;

    for (int i = 2; i <= numcells; i++) {
        // d is the distance from the marker's position to its ideal rank. With 10 cells and 12
        // values, marker 6 belongs at 5 * 11 / 10 + 1 = 6.5; at position 5 it has d = 1.5 and
        // moves up by one. The move also needs a free rank beside it, which keeps positions
        // distinct and the divisors below nonzero.
        double d = (double)(i - 1) * (double)(numobs - 1) / numcells + 1 - n[i];
        if (!((d >= 1 && n[i + 1] - n[i] > 1) || (d <= -1 && n[i - 1] - n[i] < -1)))
            continue;
        int s = d < 0 ? -1 : 1;
        // Fits a parabola through the marker and its two neighbours. If the new height would not
        // lie strictly between theirs, a straight line toward the neighbour on side s is used
        // instead, so the heights stay in order.
        double qp = q[i] + (double)s / (n[i + 1] - n[i - 1]) *
                               ((n[i] - n[i - 1] + s) * (q[i + 1] - q[i]) / (n[i + 1] - n[i]) +
                                (n[i + 1] - n[i] - s) * (q[i] - q[i - 1]) / (n[i] - n[i - 1]));
        if (q[i - 1] < qp && qp < q[i + 1])
            q[i] = qp;
        else
            q[i] += s * (q[i + s] - q[i]) / (n[i + s] - n[i]);
        n[i] += s;
    }
}

//--- cells and distribution ---

int cPSquare::cells() const
{
    if (numobs < 2)
        return 0;
    if (numobs < numcells)
        return (int)numobs - 1;
    return numcells;
}

// Cell k lies between markers k + 1 and k + 2, hence the offset. An out-of-range k gives the
// nearest end marker.
double cPSquare::basepoint(int k) const
{
    return q[std::clamp(k, 0, numcells) + 1];
}

double cPSquare::cell(int k) const
{
    if (k < 0 || k >= numcells)
        return 0;
    // The first cell also counts the value at the lowest marker. With 4 cells and 5 values the
    // positions are 1 to 5, so the cells hold 2, 1, 1 and 1.
    return n[k + 2] - n[k + 1] + (k == 0 ? 1 : 0);
}

double cPSquare::pdf(double x) const
{
    for (int i = 1; i <= numcells + 1; i++) {
        if (x < q[i]) {
            int e = i == 1 ? 1 : 0;
            return (n[i] - n[i - 1] + e) / (q[i] - q[i - 1]) / numobs;
        }
    }
    return 0;
}

double cPSquare::cdf(double x) const
{
    // Between two markers the count is interpolated linearly: halfway between positions 4 and 6 of
    // 10 values gives (0.5 * 2 + 4) / 10 = 0.5.
    for (int i = 1; i <= numcells + 1; i++) {
        if (x < q[i]) {
            int e = i == 1 ? 1 : 0;
            return ((x - q[i - 1]) / (q[i] - q[i - 1]) * (n[i] - n[i - 1] + e) + n[i - 1] + e) / numobs;
        }
    }
    return 1;
}

double cPSquare::random()
{
    if (numobs < numcells + 1)
        throw new cRuntimeError(this, "must collect at least num_cells values before random() can be used");
    // Picks a gap between markers with a chance proportional to the values it holds, then a
    // uniform point inside it. With positions 1, 3, 5, 7, 9 and s = 3.4, k becomes 3 and the
    // result lies between q[2] and q[3]. For s below 1 it is the lowest marker itself.
    double s = contextRNG(genk)->doubleRand() * numobs;
    int k = 1;
    while (k <= numcells && !(n[k] > s))
        k++;
    int lower = k == 1 ? 1 : k - 1;
    int upper = k == 1 ? 1 : k;
    double v = contextRNG(0)->doubleRand();
    return q[lower] + v * (q[upper] - q[lower]);
}

//--- contents ---

void cPSquare::writeContents(std::ostream& os)
{
    cDensityEstBase::writeContents(os);
    os << "\n  The quantiles (#(sample: sample<=marker)):\n";
    os << "      #samples\t<=marker\n";
    long last = std::min<long>(numcells + 1L, numobs);
    for (long i = 1; i <= last; i++)
        os << "       " << n[i] << "\t " << q[i] << "\n";
}

//--- text format and packing ---

void cPSquare::saveToFile(FILE* f) const
{
    cDensityEstBase::saveToFile(f);
    fprintf(f, "%u\t #= numcells\n", (unsigned)numcells);
    fprintf(f, "%ld\t #= numobs\n", numobs);
    fprintf(f, "#= n[]\n");
    // Both arrays are written with their sentinel, so each takes the numcells + 2 lines that
    // loadFromFile() reads.
    for (int v : n)
        fprintf(f, " %d\n", v);
    fprintf(f, "#= q[]\n");
    for (double v : q)
        fprintf(f, " %g\n", v);
}

// Returns the first inconsistency as text, or null if there is none. The position limit allows for
// unfilled markers: a fresh estimator with 10 cells has numobs 0 and positions up to 11.
const char* cPSquare::markerPartProblem(const DensityPart& d, const MarkerPart& p)
{
    if (p.numcells < 1)
        return "cPSquare needs at least one cell";
    if (!d.transfd)
        return "cPSquare is always transformed";
    if (p.numobs < 0)
        return "negative numobs";
    if (p.n.size() != (size_t)p.numcells + 2 || p.q.size() != (size_t)p.numcells + 2)
        return "marker arrays do not match numcells";
    // Positions count values; beyond what was collected they would overflow as counting goes on.
    for (int v : p.n)
        if (v < 0 || v > p.numobs + p.numcells + 1)
            return "marker position out of range";
    return nullptr;
}

void cPSquare::setMarkerPart(MarkerPart&& p)
{
    numcells = p.numcells;
    numobs = p.numobs;
    n = std::move(p.n);
    q = std::move(p.q);
}

void cPSquare::loadFromFile(FILE* f)
{
    Moments m = loadMoments(f);
    DensityPart d = loadDensityPart(f, m);
    MarkerPart p;
    unsigned cellsRead = (unsigned)numcells;
    p.numobs = numobs;
    freadvarsf(f, "%u\t #= numcells", &cellsRead);
    freadvarsf(f, "%ld\t #= numobs", &p.numobs);
    if (cellsRead < 1)
        badFileFormat("cPSquare needs at least one cell");
    if (cellsRead > INT_MAX - 2)
        badFileFormat("too many cells");
    p.numcells = (int)cellsRead;
    // Grown line by line: the file, not the count it claims, bounds the memory used.
    freadvarsf(f, "#= n[]");
    for (int i = 0; i < p.numcells + 2; i++) {
        int v = 0;
        freadvarsf(f, " %d", &v);
        p.n.push_back(v);
    }
    freadvarsf(f, "#= q[]");
    for (int i = 0; i < p.numcells + 2; i++) {
        double v = 0;
        freadvarsf(f, " %g", &v);
        p.q.push_back(v);
    }
    if (const char* problem = markerPartProblem(d, p))
        badFileFormat(problem);
    setMoments(m);
    setDensityPart(std::move(d));
    setMarkerPart(std::move(p));
}

void cPSquare::netPack(cCommBuffer* buffer)
{
    cDensityEstBase::netPack(buffer);
    buffer->pack(numcells);
    buffer->pack(numobs);
    if (buffer->packFlag(true))
        buffer->pack(n.data(), (int)n.size());
    if (buffer->packFlag(true))
        buffer->pack(q.data(), (int)q.size());
}

void cPSquare::netUnpack(cCommBuffer* buffer)
{
    UnpackedPart part;
    unpackStatisticPart(buffer, part);
    Moments m = unpackMoments(buffer);
    DensityPart d = unpackDensityPart(buffer, m);
    MarkerPart p;
    buffer->unpack(p.numcells);
    buffer->unpack(p.numobs);
    if (p.numcells < 1 || p.numcells > INT_MAX - 2)
        badBuffer();
    // A cleared flag leaves the array empty, and markerPartProblem() then refuses it for its size.
    if (buffer->checkFlag())
        unpackSliced(buffer, p.n, p.numcells + 2L);
    if (buffer->checkFlag())
        unpackSliced(buffer, p.q, p.numcells + 2L);
    if (markerPartProblem(d, p))
        badBuffer();
    applyStatisticPart(part);
    setMoments(m);
    setDensityPart(std::move(d));
    setMarkerPart(std::move(p));
}
