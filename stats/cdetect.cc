/*
 * Decides after each collected value whether a statistic has settled, by one of two tests. Both
 * detectors share a countdown: detreps starts at repeats, drops by one with each success and jumps
 * back on a failure, and at 0 the detector reports detection and calls its post-detection
 * function. One detector tests a ring of recent values, the other running sums over all values
 * collected since its last reset. The abstract bases refuse to be copied, so each concrete class
 * copies the fields of its base itself.
 */
#include "stats/cdetect.h"

#include <climits>
#include <cmath>

#include "kernel/cexception.h"
#include "kernel/csimul.h"

//--- the two bases ---

cTransientDetection::cTransientDetection(const cTransientDetection& other) : cObject(other.name())
{
    copyNotSupported();
}

cTransientDetection& cTransientDetection::operator=(const cTransientDetection&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cTransientDetection::dup() const
{
    copyNotSupported();
    return nullptr;
}

cAccuracyDetection::cAccuracyDetection(const cAccuracyDetection& other) : cObject(other.name())
{
    copyNotSupported();
}

cAccuracyDetection& cAccuracyDetection::operator=(const cAccuracyDetection&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cAccuracyDetection::dup() const
{
    copyNotSupported();
    return nullptr;
}

//--- cTDExpandingWindows ---

cTDExpandingWindows::cTDExpandingWindows(const char* name, int reps, int minw, double wind, double acc, PostTDFunc f,
                                         void* p)
    : cTransientDetection(name)
{
    pdf = f;
    pdfdata = p;
    setParameters(reps, minw, wind, acc);
}

// Builds the base from the name alone, because the base's copy constructor calls
// copyNotSupported().
cTDExpandingWindows::cTDExpandingWindows(const cTDExpandingWindows& other) : cTransientDetection(other.name())
{
    operator=(other);
}

cTDExpandingWindows& cTDExpandingWindows::operator=(const cTDExpandingWindows& other)
{
    if (this == &other)
        return *this;
    // The host pointer is private to the base, whose assignment cannot be used, so it is carried
    // over through the accessors.
    setHostObject(other.hostObject());
    pdf = other.pdf;
    pdfdata = other.pdfdata;
    go = other.go;
    transval = other.transval;
    accuracy = other.accuracy;
    minwinds = other.minwinds;
    windexp = other.windexp;
    repeats = other.repeats;
    detreps = other.detreps;
    size = other.size;
    ring = other.ring;
    head = other.head;
    return *this;
}

void cTDExpandingWindows::setParameters(int reps, int minw, double wind, double acc)
{
    if (reps < 1)
        throw new cRuntimeError(this, "setParameters(): repeats must be at least 1, got %d", reps);
    if (minw < 2)
        throw new cRuntimeError(this, "setParameters(): minimum window must be at least 2, got %d", minw);
    // Worked out in double and checked before secondWindow() converts it to int. The defaults 4
    // and 1.3 give 5.7, so the second window holds 5 values and the ring 9. The negated test also
    // refuses an undefined factor.
    double second = minw * wind + 0.5;
    if (!(second >= 2.0 && minw + second <= (double)INT_MAX))
        throw new cRuntimeError(this,
                                "setParameters(): window factor %g gives an unusable second window "
                                "(it needs at least 2 values)",
                                wind);

    repeats = reps;
    minwinds = minw;
    windexp = wind;
    accuracy = acc;
    detreps = repeats;

    // Keep the latest values that still fit the new windows, oldest first again.
    int cap = minwinds + secondWindow();
    int keep = size < cap ? size : cap;
    std::vector<Entry> latest;
    latest.reserve(keep);
    // entry() still reads the old ring through the old head. With 9 values held and room for 6,
    // entries 3 to 8 are kept. An empty ring skips the loop, which also avoids the modulo by zero
    // in entry().
    for (int i = size - keep; i < size; i++)
        latest.push_back(entry(i));
    ring.swap(latest);
    // The copy starts with its oldest value, so head returns to 0; size must equal the ring's
    // length for collect() to go on appending.
    head = 0;
    size = keep;
}

void cTDExpandingWindows::reset()
{
    detreps = repeats;
    transval = false;
    ring.clear();
    head = 0;
    size = 0;
}

void cTDExpandingWindows::collect(double value)
{
    if (!go)
        return;
    Entry e{simulation.simTime(), value};
    int cap = minwinds + secondWindow();
    if (size < cap) {
        ring.push_back(e);
        size++;
    }
    else {
        // The ring is full, so head marks the oldest value; it is overwritten and the next oldest
        // becomes the head.
        ring[head] = e;
        head = (head + 1) % cap;
    }
    detectTransient();
}

void cTDExpandingWindows::detectTransient()
{
    int m = minwinds;
    int w = secondWindow();
    if (size != m + w)
        return;

    // Levels are measured from the smallest value in the ring, so no term of the sums below is
    // negative while time does not run backwards.
    double lowest = entry(0).value;
    for (int i = 1; i < size; i++)
        if (entry(i).value < lowest)
            lowest = entry(i).value;

    // Each value is weighted by the time since the one before it. The first value of a window only
    // supplies a starting time, so m values give m - 1 terms, which is the divisor used below.
    // With the defaults, entries 0 to 3 give 3 terms and entries 4 to 8 give 4.
    double s1 = 0;
    for (int i = 1; i < m; i++)
        s1 += (entry(i).value - lowest) * (entry(i).t - entry(i - 1).t);
    double s2 = 0;
    for (int i = m + 1; i < m + w; i++)
        s2 += (entry(i).value - lowest) * (entry(i).t - entry(i - 1).t);

    double a1 = s1 / (m - 1);
    double a2 = s2 / (w - 1);
    // The difference relative to the second window: levels 12 and 10 give 0.2, which passes an
    // accuracy of 0.3. With a second level of 0 the first level itself is compared, avoiding the
    // division.
    double r = (a2 == 0) ? fabs(a1) : fabs((a1 - a2) / a2);

    // Held at 0 once reached, so that a long run of successes cannot wrap the counter.
    if (accuracy > r)
        detreps -= detreps > 0;
    else
        detreps = repeats;
    // Set before the callback, so that detected() already answers for this value when the function
    // asks.
    transval = detreps < 1;
    if (detreps <= 0 && pdf)
        pdf(this, pdfdata);
}

//--- cADByStddev ---

cADByStddev::cADByStddev(const char* name, double acc, int reps, PostADFunc f, void* p) : cAccuracyDetection(name)
{
    pdf = f;
    pdfdata = p;
    setParameters(acc, reps);
}

cADByStddev::cADByStddev(const cADByStddev& other) : cAccuracyDetection(other.name())
{
    operator=(other);
}

cADByStddev& cADByStddev::operator=(const cADByStddev& other)
{
    if (this == &other)
        return *this;
    setHostObject(other.hostObject());
    pdf = other.pdf;
    pdfdata = other.pdfdata;
    go = other.go;
    resaccval = other.resaccval;
    accuracy = other.accuracy;
    sctr = other.sctr;
    ssum = other.ssum;
    sqrsum = other.sqrsum;
    repeats = other.repeats;
    detreps = other.detreps;
    return *this;
}

void cADByStddev::setParameters(double acc, int reps)
{
    if (reps < 1)
        throw new cRuntimeError(this, "setParameters(): repeats must be at least 1, got %d", reps);
    accuracy = acc;
    repeats = reps;
    detreps = reps;
}

void cADByStddev::reset()
{
    sctr = 0;
    ssum = 0;
    sqrsum = 0;
    resaccval = false;
}

void cADByStddev::collect(double value)
{
    // go is false in a new detector, so values are ignored until start() is called.
    if (!go)
        return;
    sctr++;
    ssum += value;
    sqrsum += value * value;
    if (sctr > 6)
        detectAccuracy();
}

double cADByStddev::stddev() const
{
    if (sctr == 0)
        return 0;
    // The variance over n from running sums: the values 1 and 3 give (10 - 16 / 2) / 2 = 1.
    // Rounding can push a tiny variance below zero, where sqrt() would be undefined, so that
    // counts as 0.
    double v = (sqrsum - ssum * ssum / sctr) / sctr;
    return v <= 0 ? 0 : sqrt(v);
}

void cADByStddev::detectAccuracy()
{
    // In double: the square of a large count overflows an int.
    double n = sctr;
    // With a standard deviation of 2 and an accuracy of 0.01, 10 values give 0.02 and fail, while
    // 15 give about 0.0089 and pass.
    if (stddev() / (n * n) <= accuracy)
        detreps -= detreps > 0;
    else
        detreps = repeats;
    resaccval = detreps <= 0;
    if (detreps <= 0 && pdf)
        pdf(this, pdfdata);
}
