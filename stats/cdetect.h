// Transient and accuracy detection. A statistic owns at most one detector of each kind and
// hands it every value it collects. A detector runs its test after each value; once the test
// has succeeded the required number of times in a row it reports detection and calls its
// optional post-detection function (again after every further success).
//
// cTDExpandingWindows compares the average levels of two windows over the latest values;
// cADByStddev compares the standard deviation against the count.
#ifndef ZRX_STATS_CDETECT_H
#define ZRX_STATS_CDETECT_H

#include <vector>

#include "kernel/cobject.h"
#include "kernel/defs.h"

class cStatistic;
class cTransientDetection;
class cAccuracyDetection;

typedef void (*PostTDFunc)(cTransientDetection*, void*);
typedef void (*PostADFunc)(cAccuracyDetection*, void*);

class cTransientDetection : public cObject {
    cStatistic* hostp = nullptr;

protected:
    PostTDFunc pdf = nullptr;
    void* pdfdata = nullptr;

public:
    explicit cTransientDetection(const char* name = nullptr) : cObject(name) {}
    // Copying is left to the concrete detectors.
    cTransientDetection(const cTransientDetection& other);
    cTransientDetection& operator=(const cTransientDetection& other);
    cPolymorphic* dup() const override;

    virtual void collect(double value) = 0;
    virtual bool detected() const = 0;
    virtual void reset() = 0;
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void setHostObject(cStatistic* ptr) { hostp = ptr; }
    virtual cStatistic* hostObject() const { return hostp; }

    void setPostDetectFunction(PostTDFunc f, void* p)
    {
        pdf = f;
        pdfdata = p;
    }
};

class cAccuracyDetection : public cObject {
    cStatistic* hostp = nullptr;

protected:
    PostADFunc pdf = nullptr;
    void* pdfdata = nullptr;

public:
    explicit cAccuracyDetection(const char* name = nullptr) : cObject(name) {}
    // Copying is left to the concrete detectors.
    cAccuracyDetection(const cAccuracyDetection& other);
    cAccuracyDetection& operator=(const cAccuracyDetection& other);
    cPolymorphic* dup() const override;

    virtual void collect(double value) = 0;
    virtual bool detected() const = 0;
    virtual void reset() = 0;
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void setHostObject(cStatistic* ptr) { hostp = ptr; }
    virtual cStatistic* hostObject() const { return hostp; }

    void setPostDetectFunction(PostADFunc f, void* p)
    {
        pdf = f;
        pdfdata = p;
    }
};

// Keeps the latest m + w values (m the minimum window, w = (int)(m * factor + 0.5)) and, once
// it has them all, compares the time-weighted average level above the smallest value over the
// first m values with that over the last w.
class cTDExpandingWindows : public cTransientDetection {
    struct Entry {
        simtime_t t;
        double value;
    };

    bool go = true;
    bool transval = false;
    double accuracy = 0.3;
    int minwinds = 4;
    double windexp = 1.3;
    int repeats = 3;
    int detreps = 3;
    int size = 0;
    // The latest values, oldest at index head once the ring is full; grows to m + w entries.
    std::vector<Entry> ring;
    int head = 0;

    int secondWindow() const { return (int)(minwinds * windexp + 0.5); }
    const Entry& entry(int i) const { return ring[(head + i) % ring.size()]; }
    void detectTransient();

public:
    explicit cTDExpandingWindows(const char* name = nullptr, int reps = 3, int minw = 4, double wind = 1.3,
                                 double acc = 0.3, PostTDFunc f = nullptr, void* p = nullptr);
    cTDExpandingWindows(const cTDExpandingWindows& other);
    cTDExpandingWindows& operator=(const cTDExpandingWindows& other);
    cPolymorphic* dup() const override { return new cTDExpandingWindows(*this); }

    void collect(double value) override;
    bool detected() const override { return transval; }
    void reset() override;
    void stop() override { go = false; }
    void start() override { go = true; }

    // Refuses a minimum window or a second window of fewer than two values (their averages
    // would divide by zero) and repeats below one; the old parameters then stay.
    void setParameters(int reps = 3, int minw = 4, double wind = 1.3, double acc = 0.3);
};

// From the seventh value on, tests whether the standard deviation divided by the square of
// the count is at most the accuracy.
class cADByStddev : public cAccuracyDetection {
    bool go = false;
    bool resaccval = false;
    double accuracy = 0.01;
    int sctr = 0;
    double ssum = 0;
    double sqrsum = 0;
    int repeats = 3;
    int detreps = 3;

    double stddev() const;
    void detectAccuracy();

public:
    explicit cADByStddev(const char* name = nullptr, double acc = 0.01, int reps = 3, PostADFunc f = nullptr,
                         void* p = nullptr);
    cADByStddev(const cADByStddev& other);
    cADByStddev& operator=(const cADByStddev& other);
    cPolymorphic* dup() const override { return new cADByStddev(*this); }

    void collect(double value) override;
    bool detected() const override { return resaccval; }
    void reset() override;
    void stop() override { go = false; }
    void start() override { go = true; }

    // Refuses repeats below one; the old parameters then stay.
    void setParameters(double acc = 0.01, int reps = 3);
};

#endif
