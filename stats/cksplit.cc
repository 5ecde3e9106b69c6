/*
 * Estimates a distribution with a binary tree of grids, each halving its interval into two cells.
 * A cell that is not negative is a count; a negative one, -n, links to grid n, which divides that
 * half further. transform() lays out the tree from the buffered first values, after which each new
 * value descends from the root, may split the cell it reaches, or may add new roots that widen the
 * range. Counts made before a split stay in the subgrid as its mother count, and the reading
 * methods share them out between the cells on the way down. Reading by cell number goes through a
 * cursor that every collected value invalidates.
 */
#include "stats/cksplit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/crng.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "stats/distrib.h"
#include "stats/rand15.h"

Register_Class(cKSplit);

namespace {

// Element 0 is the limit for zrx_ksplitCritConst(); elements 1 and 2 are the base limit and its
// growth per level for zrx_ksplitCritDepth(). Estimators hold only a pointer to this array, so a
// change to it reaches all that use the default.
double defaultCritData[] = {20, 4, 2};
double defaultDivData[] = {0.5};

// Grids are added in growing steps, at least this many at a time.
constexpr int GRID_STEP = 8;

// The cell (0 or 1) that holds relative position t, where 1 is the middle of the grid. Values
// beyond either end land in the nearest cell; comparing in double never converts an infinite or
// undefined position to an integer.
int halfOf(double t)
{
    return t >= 1 ? 1 : 0;
}

} // namespace

int zrx_ksplitCritDepth(const cKSplit& ks, const cKSplit::Grid& grid, int cell, double* data)
{
    // Depth is counted from the current root, whose own reldepth falls as the range is extended.
    // With the default data the limit is 4 in the root, 8 one level down and 16 below that, so
    // deeper cells need more values to split.
    int depth = grid.reldepth - ks.rootGrid().reldepth;
    return grid.cells[cell] >= data[1] * std::pow(data[2], depth);
}

int zrx_ksplitCritConst(const cKSplit&, const cKSplit::Grid& grid, int cell, double* data)
{
    return grid.cells[cell] >= data[0];
}

double zrx_ksplitDivConst(const cKSplit&, const cKSplit::Grid&, double, double* data)
{
    return data[0];
}

double zrx_ksplitDivByTotals(const cKSplit&, const cKSplit::Grid& grid, double motherValue, double* data)
{
    // Reads data[1], so the data must have at least two elements. With data[1] = 2, a mother value
    // of 10 and 5 values counted in the grid itself, the result is 5 / 20 = 0.25; it is capped at
    // 1.
    double denom = data[1] * motherValue;
    // Nothing to share out: all of the (empty) mother value may go by the cells' own counts.
    if (denom <= 0)
        return 1;
    return std::min((grid.total - grid.mother) / denom, 1.0);
}

cKSplit::cKSplit(const char* name) : cDensityEstBase(name)
{
    critfunc = zrx_ksplitCritDepth;
    critdata = defaultCritData;
    divfunc = zrx_ksplitDivConst;
    divdata = defaultDivData;
}

cKSplit& cKSplit::operator=(const cKSplit& other)
{
    if (this == &other)
        return *this;
    cDensityEstBase::operator=(other);
    num_cells = other.num_cells;
    gridv = other.gridv;
    gridv_size = other.gridv_size;
    rootgrid = other.rootgrid;
    lastgrid = other.lastgrid;
    rangeext_enabled = other.rangeext_enabled;
    critfunc = other.critfunc;
    // Only the pointer is copied: both estimators then use the same parameter array, which must
    // outlive them.
    critdata = other.critdata;
    divfunc = other.divfunc;
    divdata = other.divdata;
    // The old cursor path describes cells of the tree just replaced.
    cursor = Cursor();
    return *this;
}

const cKSplit::Grid& cKSplit::grid(int i) const
{
    // Grids are numbered from 1. Slot 0 stays unused because -0 could not be told from an empty
    // cell, and parent 0 means no parent.
    if (i < 1 || i > lastgrid || i >= (int)gridv.size())
        throw new cRuntimeError(this, "grid(): no grid #%d", i);
    return gridv[i];
}

int cKSplit::gridIndex(const Grid& g) const
{
    // std::less orders unrelated pointers consistently, which the built-in operator does not
    // promise. A copy of a grid is refused, since only its place in the vector gives its number.
    std::less<const Grid*> before;
    const Grid* first = gridv.data();
    if (gridv.empty() || before(&g, first + 1) || !before(&g, first + lastgrid + 1))
        throw new cRuntimeError(this, "the grid given is not one of this estimator's grids");
    return (int)(&g - first);
}

//--- building the grids ---

// Every grid in use belongs to the tree under the root, so all of them are reset in order.
void cKSplit::resetGrids(int)
{
    for (int i = 1; i <= lastgrid; i++) {
        Grid& gr = gridv[i];
        gr.total = 0;
        gr.mother = 0;
        // Links are negative and stay, so the shape of the tree survives while its counts go to
        // zero.
        for (int& c : gr.cells)
            if (c > 0)
                c = 0;
    }
}

void cKSplit::createRootGrid()
{
    gridv_size = GRID_STEP;
    gridv.assign(gridv_size + 1, Grid());
    rootgrid = lastgrid = 1;
    // One grid has two cells. Every further grid turns one cell into a link and brings two, so
    // num_cells is always lastgrid + 1; gridPartProblem() checks this on loading.
    num_cells = 2;
}

// Geometric growth keeps adding grids amortised constant time; the file only records the size.
void cKSplit::expandGridVector()
{
    // Sizes run 8, 16, 32 and so on. The resize may move the grids, so references into gridv must
    // be taken after this call.
    gridv_size += std::max(GRID_STEP, gridv_size);
    gridv.resize(gridv_size + 1);
}

void cKSplit::splitCell(int g, int cell)
{
    if (lastgrid >= gridv_size)
        expandGridVector();
    int n = lastgrid + 1;
    Grid& sub = gridv[n];
    sub = Grid();
    sub.parent = g;
    sub.reldepth = gridv[g].reldepth + 1;
    // The count moves into the subgrid as its mother count, because where those values lay within
    // the cell is no longer known. A cell holding 4 gives total = mother = 4 and two empty cells.
    // It must be read before the next line replaces it with the link.
    sub.total = sub.mother = gridv[g].cells[cell];
    gridv[g].cells[cell] = -n;
    lastgrid = n;
    num_cells++;
}

void cKSplit::insertIntoGrids(double x, bool enableSplits)
{
    int g = rootgrid;
    double lo = rangemin;
    double d = (rangemax - rangemin) / 2;
    int i;
    for (;;) {
        gridv[g].total++;
        // d is the width of one cell of the current grid. In a range of 0 to 8, x = 5 gives 5 / 4
        // and so cell 1; if that is a link, lo becomes 4 and d becomes 2, and (5 - 4) / 2 selects
        // cell 0 of the subgrid.
        i = halfOf((x - lo) / d);
        int c = gridv[g].cells[i];
        if (c >= 0)
            break;
        lo += i * d;
        d /= 2;
        g = -c;
    }
    // Tested before x is counted, so with the default data a root cell that holds 4 is split by
    // its fifth value. That value is then counted in the new subgrid, not in its mother count.
    if (enableSplits && critfunc(*this, gridv[g], i, critdata)) {
        splitCell(g, i);
        lo += i * d;
        d /= 2;
        g = lastgrid;
        gridv[g].total++;
        i = halfOf((x - lo) / d);
    }
    gridv[g].cells[i]++;
}

void cKSplit::newRootGrids(double x)
{
    // Doubling an empty range never reaches x.
    if (!(rangemax > rangemin))
        throw new cRuntimeError(this, "collect(): cannot extend the empty range [%g, %g) to %g", rangemin, rangemax, x);
    int cell = 0;
    // Each round doubles the range and puts a new root over the old one: for a range of 0 to 10
    // and x = 35 it grows to 20 and then to 40, adding two grids.
    while (!(rangemin <= x && x < rangemax)) {
        if (lastgrid >= gridv_size)
            expandGridVector();
        num_cells++;
        int oldroot = rootgrid;
        int n = lastgrid + 1;
        rootgrid = lastgrid = n;
        gridv[oldroot].parent = n;
        Grid& root = gridv[n];
        root = Grid();
        // One level above the old root, so the value may become negative; only differences between
        // depths matter.
        root.reldepth = gridv[oldroot].reldepth - 1;
        root.total = gridv[oldroot].total;
        double w = rangemax - rangemin;
        // The old root takes the half toward the old range; x lies in the other, new half.
        if (x >= rangemin) {
            root.cells[0] = -oldroot;
            rangemax += w;
            cell = 1;
        }
        else {
            root.cells[1] = -oldroot;
            rangemin -= w;
            cell = 0;
        }
    }
    // x is outside the range at the start of the last round, so it falls in the half which that
    // round added. That half is still a plain cell and needs no descent.
    gridv[rootgrid].cells[cell]++;
    gridv[rootgrid].total++;
}

void cKSplit::collectTransformed(double x)
{
    // Any new value can change the counts, the shape or the range, all of which the cursor has
    // stored along its path.
    cursor.k = -1;
    // The upper end is exclusive, so x equal to rangemax extends the range or counts as above it.
    // An undefined value fails every comparison and ends up in cell_over; infinities go to the
    // side they lie on, as no doubling could reach them.
    if (rangemin <= x && x < rangemax)
        insertIntoGrids(x, true);
    else if (rangeext_enabled && std::isfinite(x))
        newRootGrids(x);
    else if (x < rangemin)
        cell_under++;
    else
        cell_over++;
}

void cKSplit::transform()
{
    if (transfd)
        return;
    // The range has to be known before any value is placed, since the cell positions follow from
    // it.
    setupRange();
    createRootGrid();
    cursor.k = -1;
    long n = firstValueCount();
    // The first pass shapes the tree (and may grow the range); the second counts into the final
    // shape, so that early values are not left in cells that were split later.
    for (long i = 0; i < n; i++)
        collectTransformed(firstvals[i]);
    resetGrids(rootgrid);
    for (long i = 0; i < n; i++)
        insertIntoGrids(firstvals[i], false);
    transfd = true;
}

//--- reading the cells ---

double cKSplit::cellValue(const Grid& g, int cell, double motherValue) const
{
    // Estimates a cell as its own count plus a share of motherValue, of which the part lambda is
    // divided by the cells' counts and the rest in halves. With lambda 0.5, motherValue 4, total
    // 14, mother 4 and cells 7 and 3, cell 0 gets 1.4 + 1 + 7 = 9.4 and cell 1 gets 0.6 + 1 + 3 =
    // 4.6, together 14.
    double lambda = divfunc(*this, g, motherValue, divdata);
    int c = g.cells[cell];
    double count, base;
    if (c >= 0)
        count = base = c;
    else {
        // For a link, the subgrid's whole total sets the share, but only its mother count is
        // added. The result is the mother value to use one level down, where the subgrid's own
        // counts come in.
        count = gridv[-c].total;
        base = gridv[-c].mother;
    }
    double own = g.total - g.mother;
    // A grid that has counted nothing of its own shares by halves only.
    double shared = own != 0 ? lambda * count * motherValue / own : 0;
    return shared + (1 - lambda) * motherValue / 2 + base;
}

// Not for the root: it has no parent, so the lookup would read the unused slot 0.
int cKSplit::cellInParent(int g) const
{
    return gridv[gridv[g].parent].cells[0] == -g ? 0 : 1;
}

double cKSplit::realCellValue(const Grid& grid, int cell) const
{
    int g = gridIndex(grid);
    if (cell < 0 || cell > 1)
        throw new cRuntimeError(this, "realCellValue(): no cell %d in a grid", cell);
    std::vector<int> chain; // g and its ancestors below the root
    for (int h = g; gridv[h].parent != 0; h = gridv[h].parent)
        chain.push_back(h);
    double motherValue = 0;
    // Goes from the root downwards, because each mother value depends on the one above it. The
    // root starts with 0, having no mother.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        int h = *it;
        motherValue = cellValue(gridv[gridv[h].parent], cellInParent(h), motherValue);
    }
    return cellValue(grid, cell, motherValue);
}

void cKSplit::descendLeft() const
{
    for (;;) {
        const Step& t = cursor.path.back();
        int c = gridv[t.grid].cells[t.cell];
        if (c >= 0)
            return;
        // Completed before the push, which may move the path and leave t dangling. Storing the
        // mother value in each step lets cell() evaluate a leaf without walking down from the
        // root.
        Step sub{-c, 0, t.lo + t.cell * t.width, t.width / 2, cellValue(gridv[t.grid], t.cell, t.mother)};
        cursor.path.push_back(sub);
    }
}

// Moves the cursor to leaf k (0 <= k < num_cells): forward from where it is, or from the left.
void cKSplit::seekCell(int k) const
{
    // Going back restarts from the leftmost leaf, so reading cells in rising order is cheap and in
    // falling order is not.
    if (cursor.k < 0 || k < cursor.k) {
        cursor.path.assign(1, Step{rootgrid, 0, rangemin, (rangemax - rangemin) / 2, 0});
        descendLeft();
        cursor.k = 0;
    }
    while (cursor.k < k) {
        // Grids whose right cell is done are left behind; the nearest one still on its left cell
        // moves to the right. With root cells {-2, 5} and grid 2 holding {3, 4}, going from leaf 1
        // to leaf 2 drops grid 2 and moves the root step to cell 1.
        while (!cursor.path.empty() && cursor.path.back().cell == 1)
            cursor.path.pop_back();
        if (cursor.path.empty())
            throw new cRuntimeError(this, "cell(): grids hold fewer than %d cells", num_cells);
        cursor.path.back().cell = 1;
        descendLeft();
        cursor.k++;
    }
}

double cKSplit::basepoint(int k) const
{
    if (k < 0 || !transfd)
        return rangemin;
    // Position num_cells is the right edge of the last cell, which cellPDF() and the plot ask for.
    if (k >= num_cells)
        return rangemax;
    seekCell(k);
    const Step& t = cursor.path.back();
    return t.lo + t.cell * t.width;
}

double cKSplit::cell(int k) const
{
    if (k < 0 || k >= num_cells || !transfd)
        return 0;
    seekCell(k);
    const Step& t = cursor.path.back();
    return cellValue(gridv[t.grid], t.cell, t.mother);
}

int cKSplit::treeDepth() const
{
    return treeDepth(rootGrid());
}

int cKSplit::treeDepth(const Grid& grid) const
{
    // Iterative: a loaded tree may be a long chain.
    std::vector<std::pair<int, int>> stack{{gridIndex(grid), 1}};
    int depth = 0;
    while (!stack.empty()) {
        auto [g, level] = stack.back();
        stack.pop_back();
        depth = std::max(depth, level);
        for (int c : gridv[g].cells)
            if (c < 0)
                stack.push_back({-c, level + 1});
    }
    // A grid without subgrids has depth 1.
    return depth;
}

double cKSplit::pdf(double x) const
{
    if (!transfd || !(rangemin <= x && x < rangemax))
        return 0;
    int depth = treeDepth();
    int g = rootgrid;
    double lo = rangemin, hi = rangemax, motherValue = 0;
    for (int level = 1;; level++) {
        int i = halfOf(2 * (x - lo) / (hi - lo));
        int c = gridv[g].cells[i];
        double value = cellValue(gridv[g], i, motherValue);
        // Brings cells of different widths to one measure, the width of a cell at the deepest
        // level. In a tree of depth 3, a leaf at level 1 is four times as wide, so a value of 8
        // becomes 2.
        if (c >= 0)
            return std::ldexp(value, -(depth - level));
        double half = (hi - lo) / 2;
        lo += i * half;
        hi = lo + half;
        motherValue = value;
        g = -c;
    }
}

double cKSplit::cdf(double) const
{
    throw new cRuntimeError(this, "cdf() not implemented");
}

double cKSplit::random()
{
    if (!transfd || num_samples <= 0)
        return 0;
    double x = (double)contextRNG(genk)->intRand((unsigned long)num_samples);
    int g = rootgrid;
    double lo = rangemin, motherValue = 0, range = rangemax - rangemin;
    int d = 1;
    for (;;) {
        const Grid& gr = gridv[g];
        double weight[2];
        for (int i = 0; i < 2; i++) {
            int c = gr.cells[i];
            weight[i] = c >= 0 ? cellValue(gr, i, motherValue) : gridv[-c].total + gridv[-c].mother;
        }
        // Values outside the range are in no cell; past both weights the last cell is taken.
        int i = x < weight[0] ? 0 : 1;
        // What remains of x is its position within the right half, ready to be compared with the
        // weights one level down.
        if (i == 1)
            x -= weight[0];
        // At level d a cell is range / 2^d wide: with a range of 16, the right cell starts 8
        // higher in the root and 4 higher in a grid below it.
        lo += range * i / std::ldexp(1.0, d);
        int c = gr.cells[i];
        if (c >= 0)
            break;
        motherValue = cellValue(gr, i, motherValue);
        g = -c;
        d++;
    }
    double hi = lo + range / std::ldexp(1.0, d);
    double r = zrx_rand15();
    // Within the chosen leaf the position is spread evenly from its lower to its upper edge.
    return lo + r / ZRX_RAND15_MAX * (hi - lo);
}

//--- contents ---

void cKSplit::writeContents(std::ostream& os)
{
    cDensityEstBase::writeContents(os);
    // Before the transformation the base call has printed a transformed copy, cells included, so
    // there is nothing to add here.
    if (!transfd)
        return;
    os << "\n  cells:\n";
    long n = std::min<long>(num_cells + 1L, num_samples);
    // At k = num_cells the row shows rangemax with a count of 0.
    for (long k = 0; k < n; k++)
        os << "       >=" << basepoint((int)k) << ": " << cell((int)k) << "\n";
}

void cKSplit::printGrids() const
{
    std::ostringstream os;
    if (!transfd) {
        os << "collecting initial observations; no grids yet.\n";
    }
    else {
        os << "Range: " << rangemin << "..." << rangemax << "\n";
        os << "Root grid: #" << rootgrid << "\n";
        for (int i = 1; i <= lastgrid; i++) {
            const Grid& g = gridv[i];
            os << "grid #" << i << ": parent=#" << g.parent << "  total=" << g.total << "  mother=" << g.mother
               << "  (";
            for (int c : g.cells)
                os << " " << c;
            os << " )\n";
        }
    }
    std::string text = os.str();
    ev.sputn(text.data(), (int)text.size());
}

void cKSplit::netPack(cCommBuffer*)
{
    // The inherited version would pack the range and the buffer but none of the grids.
    throw new cRuntimeError(this, "netPack() not implemented");
}

void cKSplit::netUnpack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netUnpack() not implemented");
}

//--- text format ---

void cKSplit::saveToFile(FILE* f) const
{
    cDensityEstBase::saveToFile(f);
    fprintf(f, "%d\t #= num_cells\n", num_cells);
    fprintf(f, "%d\t #= gridv_size\n", gridv_size);
    fprintf(f, "%d\t #= rootgrid\n", rootgrid);
    fprintf(f, "%d\t #= lastgrid\n", lastgrid);
    fprintf(f, "%d\t #= gridv_exists\n", gridv.empty() ? 0 : 1);
    if (gridv.empty())
        return;
    // Spare slots behind lastgrid are not written; the loader recreates them empty from
    // gridv_size.
    for (int i = 1; i <= lastgrid; i++) {
        const Grid& g = gridv[i];
        fprintf(f, "# grid %d\n", i);
        fprintf(f, "%d\t #= parent\n", g.parent);
        fprintf(f, "%d\t #= reldepth\n", g.reldepth);
        fprintf(f, "%ld\t #= total\n", g.total);
        fprintf(f, "%d\t #= mother\n", g.mother);
        fprintf(f, "%d %d\t #= cells[0], cells[1]\n", g.cells[0], g.cells[1]);
    }
}

cKSplit::GridPart cKSplit::loadGridPart(FILE* f)
{
    GridPart p{num_cells, gridv_size, rootgrid, lastgrid, {}};
    int exists = 0;
    freadvarsf(f, "%d\t #= num_cells", &p.num_cells);
    freadvarsf(f, "%d\t #= gridv_size", &p.gridv_size);
    freadvarsf(f, "%d\t #= rootgrid", &p.rootgrid);
    freadvarsf(f, "%d\t #= lastgrid", &p.lastgrid);
    freadvarsf(f, "%d\t #= gridv_exists", &exists);
    if (!exists)
        return p;
    // The vector is never much larger than the grids in use, so the grids actually read bound
    // the memory taken.
    if (p.lastgrid < 1 || p.gridv_size < p.lastgrid || p.gridv_size > 2 * (long)p.lastgrid + GRID_STEP)
        badFileFormat("bad grid vector size");
    p.gridv.resize(1);
    for (int i = 1; i <= p.lastgrid; i++) {
        Grid g;
        // Skips the heading line that saveToFile() puts before each grid.
        freadvarsf(f, "");
        freadvarsf(f, "%d\t #= parent", &g.parent);
        freadvarsf(f, "%d\t #= reldepth", &g.reldepth);
        freadvarsf(f, "%ld\t #= total", &g.total);
        freadvarsf(f, "%d\t #= mother", &g.mother);
        freadvarsf(f, "%d %d\t #= cells[0], cells[1]", &g.cells[0], &g.cells[1]);
        p.gridv.push_back(g);
    }
    p.gridv.resize(p.gridv_size + 1);
    return p;
}

const char* cKSplit::gridPartProblem(const DensityPart& d, const GridPart& p) const
{
    if (p.gridv.empty())
        return d.transfd ? "transformed without grids" : nullptr;
    // insertIntoGrids() divides by the width of the range. The negated comparison refuses
    // undefined limits too.
    if (d.transfd && !(d.rangemin < d.rangemax))
        return "empty range";
    if (p.rootgrid < 1 || p.rootgrid > p.lastgrid)
        return "bad root grid";
    if (p.num_cells != p.lastgrid + 1)
        return "num_cells does not match the grids";
    if (p.gridv[p.rootgrid].parent != 0)
        return "root grid has a parent";
    // Every grid must be reached exactly once from the root, through a cell whose grid is its
    // parent, one level down.
    std::vector<char> seen(p.lastgrid + 1, 0);
    std::vector<int> stack{p.rootgrid};
    seen[p.rootgrid] = 1;
    int reached = 0;
    while (!stack.empty()) {
        int g = stack.back();
        stack.pop_back();
        reached++;
        const Grid& gr = p.gridv[g];
        if (gr.total < 0 || gr.mother < 0)
            return "negative count in grid";
        for (int c : gr.cells) {
            if (c >= 0)
                continue;
            // The bound is tested first, so -c is a valid index when seen is read. A grid already
            // marked would be shared by two cells or part of a loop, and a descent through a loop
            // might never end.
            if (c < -p.lastgrid || seen[-c])
                return "bad cell in grid";
            const Grid& sub = p.gridv[-c];
            if (sub.parent != g || sub.reldepth != gr.reldepth + 1)
                return "bad parent or depth in grid";
            seen[-c] = 1;
            stack.push_back(-c);
        }
    }
    if (reached != p.lastgrid)
        return "grids not in the tree";
    return nullptr;
}

void cKSplit::setGridPart(GridPart&& p)
{
    num_cells = p.num_cells;
    gridv_size = p.gridv_size;
    rootgrid = p.rootgrid;
    lastgrid = p.lastgrid;
    gridv = std::move(p.gridv);
    cursor = Cursor();
}

void cKSplit::loadFromFile(FILE* f)
{
    Moments m = loadMoments(f);
    DensityPart d = loadDensityPart(f, m);
    // Follows the order of saveToFile(). The inherited loadFromFile() is not used because it would
    // store the moments and the range before the grids have been checked.
    GridPart p = loadGridPart(f);
    if (const char* problem = gridPartProblem(d, p))
        badFileFormat(problem);
    setMoments(m);
    setDensityPart(std::move(d));
    setGridPart(std::move(p));
}
