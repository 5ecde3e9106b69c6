// cDensityEstBase: the common base of the estimators that approximate the distribution of the
// collected values by cells. It chooses the range the cells cover (fixed, or set up from a
// buffer of first values), counts values below and above that range, and switches into the
// transformed state in which the subclass builds and fills its cells. It owns the first-values
// buffer until the transformation frees it.
#ifndef ZRX_STATS_CDENSITYESTBASE_H
#define ZRX_STATS_CDENSITYESTBASE_H

#include <ostream>
#include <vector>

#include "stats/cstddev.h"

class cDensityEstBase : public cStdDev {
public:
    enum { RANGE_NOTSET = 0, RANGE_FIXED = 1, RANGE_AUTO = 2, RANGE_AUTOLOWER = 3, RANGE_AUTOUPPER = 4 };

protected:
    double rangemin = 0;
    double rangemax = 0;
    long num_firstvals = 0;
    unsigned long cell_under = 0;
    unsigned long cell_over = 0;
    double range_ext_factor = 0;
    int range_mode = RANGE_NOTSET;
    bool transfd = false;
    std::vector<double> firstvals; // empty when there is no buffer

    // The fields of cDensityEstBase, read and checked in full before any of them is overwritten.
    struct DensityPart {
        double rangemin = 0, rangemax = 0;
        long num_firstvals = 0;
        unsigned long cell_under = 0, cell_over = 0;
        double range_ext_factor = 0;
        int range_mode = RANGE_NOTSET;
        bool transfd = false;
        std::vector<double> firstvals;
    };
    void saveDensityPart(FILE* f) const;
    DensityPart loadDensityPart(FILE* f, const Moments& m);
    DensityPart unpackDensityPart(cCommBuffer* buffer, const Moments& m);
    void setDensityPart(DensityPart&& d);
    // What makes a read density part unusable with the given moments, or nullptr.
    static const char* densityPartProblem(const Moments& m, const DensityPart& d);
    [[noreturn]] void badFileFormat(const char* problem) const;
    [[noreturn]] void badBuffer() const;

    // How many buffered first values there are (the buffer may not be full yet).
    long firstValueCount() const;

    virtual void setupRange();
    virtual void collectTransformed(double value) = 0;

    static void plotline(std::ostream& os, const char* pref, double xval, double count, double a);

public:
    explicit cDensityEstBase(const char* name = nullptr) : cStdDev(name) {}
    cDensityEstBase(const cDensityEstBase& other) : cStdDev(other.name()) { operator=(other); }
    cDensityEstBase& operator=(const cDensityEstBase& other);

    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    void collect(double value) override;
    void clearResult() override;
    void saveToFile(FILE* f) const override;
    void loadFromFile(FILE* f) override;

    virtual void setRange(double lower, double upper);
    virtual void setRangeAuto(int num_firstvals = 100, double range_ext_factor = 2.0);
    virtual void setRangeAutoLower(double upper, int num_firstvals = 100, double range_ext_factor = 2.0);
    virtual void setRangeAutoUpper(double lower, int num_firstvals = 100, double range_ext_factor = 2.0);
    virtual void setNumFirstVals(int num_firstvals);

    virtual bool transformed() const { return transfd; }
    virtual void transform() = 0;
    virtual int cells() const = 0;
    virtual double basepoint(int k) const = 0;
    virtual double cell(int k) const = 0;
    // Density in cell k: its count over its width and the number of values.
    virtual double cellPDF(int k) const;
    virtual unsigned long underflowCell() const { return cell_under; }
    virtual unsigned long overflowCell() const { return cell_over; }
    virtual double pdf(double x) const = 0;
    virtual double cdf(double x) const = 0;

private:
    void checkSettable(const char* what, int n) const;
    void newBuffer(int n);
};

#endif
