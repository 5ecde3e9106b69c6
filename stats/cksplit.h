// cKSplit: an adaptive histogram (k-split with k = 2). The range is covered by a tree of grids
// of two cells each; a cell that receives enough values is split into a new grid of two
// half-width cells, and a value outside the range can grow the range by putting a new root grid
// above the old one. What a cell held before it was split (its mother count) is shared out among
// its children by a division function when cell values are read. The split decision and the
// sharing rule are replaceable. The estimator owns its grid vector.
#ifndef ZRX_STATS_CKSPLIT_H
#define ZRX_STATS_CKSPLIT_H

#include <vector>

#include "stats/cdensityestbase.h"

class cKSplit : public cDensityEstBase {
public:
    struct Grid {
        int parent = 0;        // 0 for the root grid
        int reldepth = 0;      // depth relative to the first root grid
        long total = 0;        // values counted inside this grid, including the mother count
        int mother = 0;        // the parent cell's count when it was split into this grid
        int cells[2] = {0, 0}; // >= 0: count of a leaf cell; < 0: negated number of its sub grid
    };

    // Non-zero to split cell `cell` of `grid` (whose count does not yet include the new value).
    typedef int (*CritFunc)(const cKSplit&, const Grid& grid, int cell, double* data);
    // The share lambda in [0, 1] of the mother value that goes to the cells by their own counts.
    typedef double (*DivFunc)(const cKSplit&, const Grid& grid, double motherValue, double* data);

private:
    // Position of the last cell()/basepoint() look-up: the path from the root down to a leaf,
    // each step with its grid's lower edge, cell width and mother value, so that reading all
    // cells from the left costs a constant amount per cell.
    struct Step {
        int grid;
        int cell;
        double lo;
        double width;
        double mother;
    };
    struct Cursor {
        long k = -1; // leaf index the path points at; -1 when not set
        std::vector<Step> path;
    };

protected:
    int num_cells = 0;
    std::vector<Grid> gridv; // entries 0..gridv_size; empty when there is no grid vector
    int gridv_size = 0;
    int rootgrid = 0;
    int lastgrid = 0;
    bool rangeext_enabled = true;
    CritFunc critfunc = nullptr;
    double* critdata = nullptr;
    DivFunc divfunc = nullptr;
    double* divdata = nullptr;
    mutable Cursor cursor;

    void resetGrids(int grid);
    void createRootGrid();
    void newRootGrids(double x);
    void insertIntoGrids(double x, bool enableSplits);
    void splitCell(int grid, int cell);
    void expandGridVector();
    void collectTransformed(double value) override;

private:
    struct GridPart {
        int num_cells = 0, gridv_size = 0, rootgrid = 0, lastgrid = 0;
        std::vector<Grid> gridv;
    };
    GridPart loadGridPart(FILE* f);
    const char* gridPartProblem(const DensityPart& d, const GridPart& g) const;
    void setGridPart(GridPart&& g);
    // Value of cell `cell` of grid `grid` when the grid's mother value is known.
    double cellValue(const Grid& grid, int cell, double motherValue) const;
    // Which cell of its parent holds grid `grid`.
    int cellInParent(int grid) const;
    int gridIndex(const Grid& grid) const;
    void seekCell(int k) const;
    void descendLeft() const;

public:
    explicit cKSplit(const char* name = nullptr);
    cKSplit(const cKSplit& other) : cDensityEstBase(other.name()) { operator=(other); }
    cKSplit& operator=(const cKSplit& other);
    cPolymorphic* dup() const override { return new cKSplit(*this); }

    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    void transform() override;
    int cells() const override { return transfd ? num_cells : 0; }
    double basepoint(int k) const override;
    double cell(int k) const override;
    double pdf(double x) const override;
    double cdf(double x) const override;
    double random() override;
    void saveToFile(FILE* f) const override;
    void loadFromFile(FILE* f) override;

    void setCritFunc(CritFunc func, double* data)
    {
        critfunc = func;
        critdata = data;
    }
    void setDivFunc(DivFunc func, double* data)
    {
        divfunc = func;
        divdata = data;
        cursor.k = -1;
    }
    void rangeExtension(bool enabled) { rangeext_enabled = enabled; }

    int treeDepth() const;
    int treeDepth(const Grid& grid) const;
    // The estimated number of values in a cell: its own count plus its share of the mother
    // counts above it.
    double realCellValue(const Grid& grid, int cell) const;
    void printGrids() const;

    // Grid i, 1 <= i <= the last grid in use.
    const Grid& grid(int i) const;
    const Grid& rootGrid() const { return grid(rootgrid); }
};

// Splits when the cell holds at least data[1] * data[2]^depth values, depth counted from the
// root grid (the default, with data {20, 4, 2}).
int zrx_ksplitCritDepth(const cKSplit& ks, const cKSplit::Grid& grid, int cell, double* data);
// Splits when the cell holds at least data[0] values.
int zrx_ksplitCritConst(const cKSplit& ks, const cKSplit::Grid& grid, int cell, double* data);
// Returns data[0] (the default, with data {0.5}).
double zrx_ksplitDivConst(const cKSplit& ks, const cKSplit::Grid& grid, double motherValue, double* data);
// min((total - mother) / (data[1] * motherValue), 1).
double zrx_ksplitDivByTotals(const cKSplit& ks, const cKSplit::Grid& grid, double motherValue, double* data);

#endif
