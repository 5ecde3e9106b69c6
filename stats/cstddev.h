// cStdDev keeps the count, extremes, sum and square sum of the collected values and derives the
// mean, variance and standard deviation from them. cWeightedStdDev collects weighted values:
// the moments see each value multiplied by its weight, and the weights are summed apart.
// The density estimators derive from cStdDev and extend its text format with their own lines.
#ifndef ZRX_STATS_CSTDDEV_H
#define ZRX_STATS_CSTDDEV_H

#include <string>

#include "stats/cstatistic.h"

class cStdDev : public cStatistic {
protected:
    long num_samples = 0;
    double min_samples = 0;
    double max_samples = 0;
    double sum_samples = 0;
    double sqrsum_samples = 0;

    // The fields of cStdDev, read in full before any of them is overwritten.
    struct Moments {
        long num_samples;
        double min_samples, max_samples, sum_samples, sqrsum_samples;
    };
    Moments moments() const { return {num_samples, min_samples, max_samples, sum_samples, sqrsum_samples}; }
    void setMoments(const Moments& m);
    // The header lines and the moment lines of the text format, and their reading back.
    void saveMoments(FILE* f) const;
    Moments loadMoments(FILE* f);
    Moments unpackMoments(cCommBuffer* buffer);

public:
    explicit cStdDev(const char* name = nullptr) : cStatistic(name) {}
    cStdDev(const cStdDev& other) : cStatistic(other.name()) { operator=(other); }
    cStdDev& operator=(const cStdDev& other);
    cPolymorphic* dup() const override { return new cStdDev(*this); }

    std::string info() const override;
    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    void collect(double value) override;
    void clearResult() override;
    long samples() const override { return num_samples; }
    double weights() const override { return (double)num_samples; }
    double sum() const override { return sum_samples; }
    double sqrSum() const override { return sqrsum_samples; }
    double min() const override { return min_samples; }
    double max() const override { return max_samples; }
    double mean() const override { return num_samples ? sum_samples / num_samples : 0; }
    double stddev() const override;
    double variance() const override;
    double random() override;
    void saveToFile(FILE* f) const override;
    void loadFromFile(FILE* f) override;
};

class cWeightedStdDev : public cStdDev {
protected:
    double sum_weights = 0;

public:
    explicit cWeightedStdDev(const char* name = nullptr) : cStdDev(name) {}
    cWeightedStdDev(const cWeightedStdDev& other) : cStdDev(other.name()) { operator=(other); }
    cWeightedStdDev& operator=(const cWeightedStdDev& other);
    cPolymorphic* dup() const override { return new cWeightedStdDev(*this); }

    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    void collect(double value) override { collect2(value, 1.0); }
    void collect2(double value, double weight) override;
    void clearResult() override;
    double weights() const override { return sum_weights; }
    double mean() const override { return sum_weights != 0 ? sum_samples / sum_weights : 0; }
    double variance() const override;
    void saveToFile(FILE* f) const override;
    void loadFromFile(FILE* f) override;
};

#endif
