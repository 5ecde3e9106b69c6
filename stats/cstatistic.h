// cStatistic: the interface of every statistics collector. Values are collected one at a time;
// the collector answers count, sums, mean, deviation and extremes, draws random values that
// follow what it collected, saves and loads itself as lines of text, and records its results
// as output scalars. It owns an optional transient-detection and accuracy-detection object and
// hands each collected value to them.
//
// A parameter that draws from a statistic keeps a cStatistic* and calls random() on every read;
// everything else it needs (ownership, dup(), packing, the path) is the cObject part.
#ifndef ZRX_STATS_CSTATISTIC_H
#define ZRX_STATS_CSTATISTIC_H

#include <cstdio>

#include "kernel/cobject.h"
#include "kernel/zrxutil.h"

class cTransientDetection;
class cAccuracyDetection;

class cStatistic : public cObject {
    cTransientDetection* td = nullptr;
    cAccuracyDetection* ra = nullptr;

protected:
    int genk = 0;

    // What cStatistic::netUnpack reads, held until the subclasses have read their own part, so
    // that a buffer that runs out or holds the wrong objects leaves the statistic unchanged.
    struct UnpackedPart {
        zrx_string name;
        int genk = 0;
        cTransientDetection* td = nullptr;
        cAccuracyDetection* ra = nullptr;
        UnpackedPart() = default;
        UnpackedPart(const UnpackedPart&) = delete;
        UnpackedPart& operator=(const UnpackedPart&) = delete;
        ~UnpackedPart();
    };
    void unpackStatisticPart(cCommBuffer* buffer, UnpackedPart& part);
    void applyStatisticPart(UnpackedPart& part);

    // Reads one line and parses it into the pointers that follow fmt (%d %u %ld %lu %lg %g).
    // When both the format and the line hold "#=", the texts from there on must be equal.
    void freadvarsf(FILE* f, const char* fmt, ...);

public:
    explicit cStatistic(const char* name = nullptr) : cObject(name) {}
    cStatistic(const cStatistic& other);
    ~cStatistic() override;
    cStatistic& operator=(const cStatistic& other);

    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    virtual void collect(double value) = 0;
    virtual void collect2(double value, double weight);
    virtual void clearResult() = 0;
    virtual long samples() const = 0;
    virtual double weights() const = 0;
    virtual double sum() const = 0;
    virtual double sqrSum() const = 0;
    virtual double min() const = 0;
    virtual double max() const = 0;
    virtual double mean() const = 0;
    virtual double stddev() const = 0;
    virtual double variance() const = 0;
    virtual double random() = 0;
    virtual void saveToFile(FILE* f) const = 0;
    virtual void loadFromFile(FILE* f) = 0;
    // Records name.samples, .mean, .stddev, .min and .max through the simple module in context;
    // the name defaults to the full name.
    virtual void recordScalar(const char* name = nullptr);

    cStatistic& operator+=(double value)
    {
        collect(value);
        return *this;
    }

    void addTransientDetection(cTransientDetection* obj);
    void addAccuracyDetection(cAccuracyDetection* obj);
    cTransientDetection* transientDetectionObject() const { return td; }
    cAccuracyDetection* accuracyDetectionObject() const { return ra; }
    void setGenK(int gen_nr) { genk = gen_nr; }
};

#endif
