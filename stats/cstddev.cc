/*
 * Derives mean, spread and random values from five running moments, so no collected value is
 * stored. collect() updates the moments first and then passes the value to the attached detectors.
 * The weighted class feeds products into the same moments and adds one field of its own. Reading
 * from a file or a buffer fills locals completely before any member changes, and the reads must
 * follow the order of the matching writes.
 */
#include "stats/cstddev.h"

#include <cmath>
#include <sstream>

#include "kernel/ccommbuffer.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "stats/cdetect.h"
#include "stats/distrib.h"

Register_Class(cStdDev);
Register_Class(cWeightedStdDev);

//--- cStdDev ---

cStdDev& cStdDev::operator=(const cStdDev& other)
{
    if (this == &other)
        return *this;
    cStatistic::operator=(other);
    setMoments(other.moments());
    return *this;
}

void cStdDev::setMoments(const Moments& m)
{
    num_samples = m.num_samples;
    min_samples = m.min_samples;
    max_samples = m.max_samples;
    sum_samples = m.sum_samples;
    sqrsum_samples = m.sqrsum_samples;
}

void cStdDev::collect(double value)
{
    // Counted in unsigned arithmetic: a wrap-around is reported, not undefined.
    num_samples = (long)((unsigned long)num_samples + 1);
    if (num_samples <= 0)
        ev.printf("\a\nWARNING: (%s)%s: observation count overflow!\n\n", className(), fullPath().c_str());
    sum_samples += value;
    sqrsum_samples += value * value;

    // The first value sets both extremes; comparing it with the initial zeros would leave a false
    // minimum or maximum.
    if (num_samples <= 1)
        min_samples = max_samples = value;
    else if (value < min_samples)
        min_samples = value;
    else if (value > max_samples)
        max_samples = value;

    if (cTransientDetection* td = transientDetectionObject())
        td->collect(value);
    if (cAccuracyDetection* ra = accuracyDetectionObject())
        ra->collect(value);
}

void cStdDev::clearResult()
{
    // Only the moments are reset; attached detectors and genk stay as they are.
    setMoments({0, 0, 0, 0, 0});
}

// Sample variance with divisor n - 1. For 2, 4 and 6 the sum is 12 and the square sum 56, giving
// (56 - 144 / 3) / 2 = 4. Rounding can push the difference slightly below zero when the values are
// nearly equal, so it is cut to 0 to keep sqrt() in stddev() from yielding NaN.
double cStdDev::variance() const
{
    if (num_samples <= 1)
        return 0;
    double devsqr = (sqrsum_samples - sum_samples * sum_samples / num_samples) / (num_samples - 1);
    return devsqr <= 0 ? 0 : devsqr;
}

double cStdDev::stddev() const
{
    return sqrt(variance());
}

// Draws from a normal distribution with the collected mean and deviation. With a single value
// there is no spread to use, so that value, held in min_samples, is returned.
double cStdDev::random()
{
    if (num_samples == 0)
        return 0;
    if (num_samples == 1)
        return min_samples;
    return genk_normal(genk, mean(), stddev());
}

std::string cStdDev::info() const
{
    std::ostringstream os;
    os << "n=" << samples() << " mean=" << mean() << " stddev=" << stddev() << " min=" << min() << " max=" << max();
    return os.str();
}

void cStdDev::writeContents(std::ostream& os)
{
    os << "  Number of values = " << num_samples << "\n";
    if (num_samples == 1) {
        os << "  Value          = " << min_samples << "\n";
    }
    else if (num_samples > 1) {
        os << "  Mean value     = " << mean() << "\n";
        os << "  Standard dev.  = " << stddev() << "\n";
        os << "  Minimal value  = " << min() << "\n";
        os << "  Maximal value  = " << max() << "\n";
    }
}

void cStdDev::netPack(cCommBuffer* buffer)
{
    cStatistic::netPack(buffer);
    buffer->pack(num_samples);
    buffer->pack(min_samples);
    buffer->pack(max_samples);
    buffer->pack(sum_samples);
    buffer->pack(sqrsum_samples);
}

// The order must match netPack(). The result stays local so that callers can finish their own
// reads before applying it.
cStdDev::Moments cStdDev::unpackMoments(cCommBuffer* buffer)
{
    Moments m;
    buffer->unpack(m.num_samples);
    buffer->unpack(m.min_samples);
    buffer->unpack(m.max_samples);
    buffer->unpack(m.sum_samples);
    buffer->unpack(m.sqrsum_samples);
    return m;
}

void cStdDev::netUnpack(cCommBuffer* buffer)
{
    UnpackedPart part;
    unpackStatisticPart(buffer, part);
    Moments m = unpackMoments(buffer);
    applyStatisticPart(part);
    setMoments(m);
}

void cStdDev::saveMoments(FILE* f) const
{
    // This writes four lines: an empty one, "#", the class and path, and "#". loadMoments() skips
    // exactly four, so the two must change together.
    fprintf(f, "\n#\n# (%s) %s\n#\n", className(), fullPath().c_str());
    fprintf(f, "%ld\t #= num_samples\n", num_samples);
    fprintf(f, "%g %g\t #= min, max\n", min_samples, max_samples);
    fprintf(f, "%g\t #= sum\n", sum_samples);
    fprintf(f, "%g\t #= square sum\n", sqrsum_samples);
}

// A field whose number does not parse keeps its current value.
cStdDev::Moments cStdDev::loadMoments(FILE* f)
{
    Moments m = moments();
    for (int i = 0; i < 4; i++)
        freadvarsf(f, "");
    freadvarsf(f, "%ld\t #= num_samples", &m.num_samples);
    freadvarsf(f, "%g %g\t #= min, max", &m.min_samples, &m.max_samples);
    freadvarsf(f, "%g\t #= sum", &m.sum_samples);
    freadvarsf(f, "%g\t #= square sum", &m.sqrsum_samples);
    return m;
}

void cStdDev::saveToFile(FILE* f) const
{
    saveMoments(f);
}

void cStdDev::loadFromFile(FILE* f)
{
    setMoments(loadMoments(f));
}

//--- cWeightedStdDev ---

cWeightedStdDev& cWeightedStdDev::operator=(const cWeightedStdDev& other)
{
    if (this == &other)
        return *this;
    cStdDev::operator=(other);
    sum_weights = other.sum_weights;
    return *this;
}

void cWeightedStdDev::collect2(double value, double weight)
{
    // The qualified call is essential: collect() of this class calls collect2(), so an unqualified
    // call would recurse without end. Collecting 4 with weight 3 and 8 with weight 1 gives a sum
    // of 20 and weights of 4, so mean() is 5. Detectors receive the product, not the bare value.
    cStdDev::collect(value * weight);
    sum_weights += weight;
}

void cWeightedStdDev::clearResult()
{
    cStdDev::clearResult();
    sum_weights = 0;
}

double cWeightedStdDev::variance() const
{
    throw new cRuntimeError("variance()/stddev() not implemented");
}

void cWeightedStdDev::netPack(cCommBuffer* buffer)
{
    cStdDev::netPack(buffer);
    buffer->pack(sum_weights);
}

void cWeightedStdDev::netUnpack(cCommBuffer* buffer)
{
    // Repeats the steps of cStdDev::netUnpack() instead of calling it, because that would change
    // the object before the weight sum has been read.
    UnpackedPart part;
    unpackStatisticPart(buffer, part);
    Moments m = unpackMoments(buffer);
    double weightsum;
    buffer->unpack(weightsum);
    applyStatisticPart(part);
    setMoments(m);
    sum_weights = weightsum;
}

void cWeightedStdDev::saveToFile(FILE* f) const
{
    // The weight line follows the moment lines, and loadFromFile() relies on that order.
    saveMoments(f);
    fprintf(f, "%g\t #= sum_weights\n", sum_weights);
}

void cWeightedStdDev::loadFromFile(FILE* f)
{
    Moments m = loadMoments(f);
    // Starts from the current sum, so a number that does not parse leaves it unchanged, as in
    // loadMoments().
    double weightsum = sum_weights;
    freadvarsf(f, "%g\t #= sum_weights", &weightsum);
    setMoments(m);
    sum_weights = weightsum;
}
