// cPSquare: estimates the distribution of the collected values without storing them, by the
// P-squared algorithm generalised to a fixed number of cells. It keeps numcells + 1 markers,
// each a height (a quantile estimate) and a position (how many values lie at or below it), and
// moves them as values arrive. It needs no range and no first values: it is transformed from
// construction on. It owns its two marker arrays.
#ifndef ZRX_STATS_CPSQUARE_H
#define ZRX_STATS_CPSQUARE_H

#include <vector>

#include "stats/cdensityestbase.h"

class cPSquare : public cDensityEstBase {
protected:
    int numcells;
    long numobs = 0;
    std::vector<int> n;    // marker positions; index 0 is a sentinel
    std::vector<double> q; // marker heights; index 0 is a sentinel

    void collectTransformed(double value) override;

private:
    struct MarkerPart {
        int numcells = 0;
        long numobs = 0;
        std::vector<int> n;
        std::vector<double> q;
    };
    static const char* markerPartProblem(const DensityPart& d, const MarkerPart& p);
    void setMarkerPart(MarkerPart&& p);
    void resetMarkers();
    [[noreturn]] void refuseRange() const;

public:
    explicit cPSquare(const char* name = nullptr, int cells = 10);
    cPSquare(const cPSquare& other) : cDensityEstBase(other.name()) { operator=(other); }
    cPSquare& operator=(const cPSquare& other);
    cPolymorphic* dup() const override { return new cPSquare(*this); }

    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    void setRange(double, double) override { refuseRange(); }
    void setRangeAuto(int, double) override { refuseRange(); }
    void setRangeAutoLower(double, int, double) override { refuseRange(); }
    void setRangeAutoUpper(double, int, double) override { refuseRange(); }
    void setNumFirstVals(int) override { refuseRange(); }

    // Also puts the markers back to their start: the estimator stays transformed.
    void clearResult() override;
    void transform() override {}
    int cells() const override;
    double basepoint(int k) const override;
    double cell(int k) const override;
    double pdf(double x) const override;
    double cdf(double x) const override;
    double random() override;
    void saveToFile(FILE* f) const override;
    void loadFromFile(FILE* f) override;
};

#endif
