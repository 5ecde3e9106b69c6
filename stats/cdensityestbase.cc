/*
 * Carries an estimator from buffering values to counting them in cells. collect() first stores
 * values in the first-values buffer; when that is full, or at once when a range was given without
 * a buffer, it calls the subclass's transform() and from then on hands each value to
 * collectTransformed(). The setters for range and buffer therefore work only before the first
 * value, and transfd tells the other methods which state holds. Saving and packing write the
 * fields in a fixed order that the reading side repeats, and what is read is stored in the object
 * only after its checks.
 */
#include "stats/cdensityestbase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"

namespace {

// Longest plot bar; a longer one is cut and marked with '>'.
constexpr int PLOT_MAX_DASHES = 54;
// Length given to the fullest cell. It is one more than PLOT_MAX_DASHES, so that cell's bar is cut
// to 54 dashes and ends with '>', while a cell half as full gets floor(27.5 + 0.5) = 28 dashes and
// a '*'.
constexpr double PLOT_SCALE = 55.0;

// Buffers from a peer are unpacked in slices, so that a forged count cannot make us allocate
// more than the data that is actually there.
constexpr long UNPACK_SLICE = 4096;

} // namespace

cDensityEstBase& cDensityEstBase::operator=(const cDensityEstBase& other)
{
    if (this == &other)
        return *this;
    cStdDev::operator=(other);
    rangemin = other.rangemin;
    rangemax = other.rangemax;
    num_firstvals = other.num_firstvals;
    cell_under = other.cell_under;
    cell_over = other.cell_over;
    range_ext_factor = other.range_ext_factor;
    range_mode = other.range_mode;
    transfd = other.transfd;
    // The vector is copied by value, so one object can transform and drop its buffer while the
    // other goes on filling its own.
    firstvals = other.firstvals;
    return *this;
}

//--- range set-up ---

void cDensityEstBase::checkSettable(const char* what, int n) const
{
    // Both tests are needed: transform() may run before any value has come, which leaves
    // num_samples at 0 although the cells are already laid out.
    if (num_samples > 0 || transfd)
        throw new cRuntimeError(this, "%s can only be called before collecting any values", what);
    // A buffer without room would make the first collect() store outside it.
    if (n <= 0)
        throw new cRuntimeError(this, "%s: the number of first values must be positive, not %d", what, n);
}

// Gives the vector its full length at once, so firstvals.size() is the capacity and not the number
// of values stored; firstValueCount() tells how many slots are really in use.
void cDensityEstBase::newBuffer(int n)
{
    num_firstvals = n;
    firstvals.assign(n, 0.0);
}

void cDensityEstBase::setRange(double lower, double upper)
{
    if (num_samples > 0 || transfd)
        throw new cRuntimeError(this, "setRange() can only be called before collecting any values");
    // The buffer is left alone. Without one, the first collect() transforms at once, since nothing
    // has to be learnt from the values; with one from an earlier call, values are still buffered
    // until it is full.
    range_mode = RANGE_FIXED;
    rangemin = lower;
    rangemax = upper;
}

void cDensityEstBase::setRangeAuto(int n, double factor)
{
    checkSettable("setRange...()", n);
    range_mode = RANGE_AUTO;
    newBuffer(n);
    range_ext_factor = factor;
}

void cDensityEstBase::setRangeAutoLower(double upper, int n, double factor)
{
    checkSettable("setRange...()", n);
    range_mode = RANGE_AUTOLOWER;
    // The upper limit is fixed here; setupRange() works out rangemin later from the smallest value
    // seen.
    rangemax = upper;
    newBuffer(n);
    range_ext_factor = factor;
}

void cDensityEstBase::setRangeAutoUpper(double lower, int n, double factor)
{
    checkSettable("setRange...()", n);
    range_mode = RANGE_AUTOUPPER;
    // The mirror case: the lower limit is fixed and setupRange() derives rangemax from the largest
    // value seen.
    rangemin = lower;
    newBuffer(n);
    range_ext_factor = factor;
}

void cDensityEstBase::setNumFirstVals(int n)
{
    checkSettable("setNumFirstVals()", n);
    newBuffer(n);
}

// Must run after the first values have been counted, as it reads min_samples and max_samples. A
// fixed range passes through unchanged.
void cDensityEstBase::setupRange()
{
    switch (range_mode) {
    case RANGE_AUTO: {
        // The observed span is stretched by the factor about its middle: values from 10 to 20 with
        // factor 2 give r = 20 and c = 15, so the range is 5 to 25. Equal values would give no
        // width, hence the fallback to 1.
        double r = (max_samples - min_samples) * range_ext_factor;
        if (r == 0)
            r = 1;
        double c = (min_samples + max_samples) / 2;
        rangemin = c - r / 2;
        rangemax = c + r / 2;
        break;
    }
    case RANGE_AUTOLOWER:
        // Only the distance below the fixed upper limit is stretched: rangemax 100, smallest value
        // 60 and factor 2 give 100 - 2 * 40 = 20. If no value lies below the limit, a width of 1
        // keeps the range from being empty or reversed.
        rangemin = min_samples >= rangemax ? rangemax - 1 : rangemax - range_ext_factor * (rangemax - min_samples);
        break;
    case RANGE_AUTOUPPER:
        // The same upwards: rangemin 0, largest value 30 and factor 2 give 60, and a width of 1 is
        // used if no value lies above rangemin.
        rangemax = max_samples <= rangemin ? rangemin + 1 : rangemin + range_ext_factor * (max_samples - rangemin);
        break;
    default:
        break;
    }
}

long cDensityEstBase::firstValueCount() const
{
    // With 30 values in a buffer of 100 this is 30; the other slots hold only the zeros from
    // newBuffer(). Once the buffer has been freed it is 0.
    return std::min<long>(num_samples, (long)firstvals.size());
}

//--- collecting ---

void cDensityEstBase::collect(double value)
{
    // With no range chosen, the first value selects an automatic range. This has to come before
    // the next test, which would otherwise find no buffer and transform without a range.
    if (range_mode == RANGE_NOTSET && !transfd)
        setRangeAuto(100, 2.0);
    // No buffer means the range is already known. The transformation runs before the value is
    // counted, so the value then goes straight to collectTransformed().
    if (firstvals.empty() && !transfd)
        transform();
    // The buffer holds the values counted so far; checked before anything changes.
    if (!transfd && (num_samples < 0 || num_samples >= (long)firstvals.size()))
        throw new cRuntimeError(this, "collect(): no room for value %ld in the first-values buffer of %ld values",
                                num_samples + 1, (long)firstvals.size());

    cStdDev::collect(value);

    if (transfd) {
        collectTransformed(value);
        return;
    }
    // The base class has already counted this value, so the first one goes to slot 0.
    firstvals[num_samples - 1] = value;
    // The buffer may be freed only after transform(), which reads the first values from it.
    if (num_samples >= num_firstvals) {
        transform();
        firstvals.clear();
        firstvals.shrink_to_fit();
    }
}

void cDensityEstBase::clearResult()
{
    cStdDev::clearResult();
    // Back to the unset mode, so unless a range is set again the next collect() chooses an
    // automatic one, even if the range was fixed before.
    range_mode = RANGE_NOTSET;
    num_firstvals = 0;
    cell_under = 0;
    cell_over = 0;
    firstvals.clear();
    firstvals.shrink_to_fit();
    transfd = false;
}

double cDensityEstBase::cellPDF(int k) const
{
    if (num_samples == 0)
        return 0;
    // A count of 10 in a cell 2 wide, out of 50 values, gives 10 / 2 / 50 = 0.1. The divisor is
    // the number of all values, including those counted below or above the range. A cell without
    // width yields 0 instead of a division by zero.
    double w = basepoint(k + 1) - basepoint(k);
    return w == 0 ? 0 : cell(k) / w / num_samples;
}

//--- contents ---

void cDensityEstBase::plotline(std::ostream& os, const char* pref, double xval, double count, double a)
{
    const char* fmt = "   %s%12f %5g :";
    // The first call only measures the text. The second writes it, with its terminating null
    // landing on the one that the string keeps behind its last character.
    int len = snprintf(nullptr, 0, fmt, pref, xval, count);
    std::string line(len > 0 ? len : 0, '\0');
    snprintf(line.data(), line.size() + 1, fmt, pref, xval, count);
    // Rounded in double first: a huge or undefined length never reaches an int conversion.
    double d = std::floor(count * a + 0.5);
    // An undefined length fails both comparisons and so gives a lone '*'.
    if (d > 0)
        line.append((size_t)std::min(d, (double)PLOT_MAX_DASHES), '-');
    line += d > PLOT_MAX_DASHES ? ">\n" : "*\n";
    os << line;
}

void cDensityEstBase::writeContents(std::ostream& os)
{
    if (!transfd) {
        // Printing must not end the buffering phase, so a copy is transformed and printed instead.
        // The call on the copy is virtual and also prints what a subclass adds.
        std::unique_ptr<cPolymorphic> copy(dup());
        auto* est = dynamic_cast<cDensityEstBase*>(copy.get());
        if (!est)
            throw new cRuntimeError(this, "writeContents(): dup() did not return a density estimator");
        est->transform();
        est->writeContents(os);
        return;
    }
    cStdDev::writeContents(os);
    if (num_samples < 2)
        return;

    int n = cells();
    double m = 0;
    for (int k = 0; k < n; k++)
        m = std::max(m, cell(k));
    os << "\n  Distribution density function:\n";
    // With every cell empty there is nothing to scale: no bars.
    double scale = m > 0 ? PLOT_SCALE / m : 0;
    for (int k = 0; k < n; k++)
        plotline(os, "< ", basepoint(k), cell(k), scale);
    // A closing row that shows the upper end of the last cell; its count of 0 gives no bar.
    plotline(os, ">=", basepoint(n), 0, scale);
    os << "\n";
}

//--- text format ---

void cDensityEstBase::saveDensityPart(FILE* f) const
{
    fprintf(f, "%d\t #= transformed\n", transfd ? 1 : 0);
    fprintf(f, "%d\t #= range_mode\n", range_mode);
    fprintf(f, "%g\t #= range_ext_factor\n", range_ext_factor);
    fprintf(f, "%g %g\t #= range\n", rangemin, rangemax);
    fprintf(f, "%lu %lu\t #= cell_under, cell_over\n", cell_under, cell_over);
    fprintf(f, "%ld\t #= num_firstvals\n", num_firstvals);
    fprintf(f, "%d\t #= firstvals[] exists\n", firstvals.empty() ? 0 : 1);
    // Every slot is written, also those not yet filled, because the loader reads exactly
    // num_firstvals values.
    for (double v : firstvals)
        fprintf(f, " %g\n", v);
}

const char* cDensityEstBase::densityPartProblem(const Moments& m, const DensityPart& d)
{
    if (d.range_mode < RANGE_NOTSET || d.range_mode > RANGE_AUTOUPPER)
        return "unknown range_mode";
    if (d.num_firstvals < 0)
        return "negative num_firstvals";
    // An empty buffer is accepted with any num_firstvals, since that field keeps its value after
    // the transformation frees the buffer.
    if ((long)d.firstvals.size() != (d.firstvals.empty() ? 0 : d.num_firstvals))
        return "first values do not match num_firstvals";
    if (m.num_samples < 0)
        return "negative num_samples";
    // Before the transformation every value collected so far sits in the buffer.
    if (!d.transfd && !d.firstvals.empty() && m.num_samples >= d.num_firstvals)
        return "more values than the first-values buffer holds";
    return nullptr;
}

void cDensityEstBase::badFileFormat(const char* problem) const
{
    throw new cRuntimeError(this, "bad file format in loadFromFile(): %s", problem);
}

void cDensityEstBase::badBuffer() const
{
    throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");
}

cDensityEstBase::DensityPart cDensityEstBase::loadDensityPart(FILE* f, const Moments& m)
{
    DensityPart d;
    d.rangemin = rangemin;
    d.rangemax = rangemax;
    d.num_firstvals = num_firstvals;
    d.cell_under = cell_under;
    d.cell_over = cell_over;
    d.range_ext_factor = range_ext_factor;
    d.range_mode = range_mode;
    // Read through an int, as %d cannot store into a bool.
    int transformedFlag = transfd ? 1 : 0;
    int exists = 0;
    freadvarsf(f, "%d\t #= transformed", &transformedFlag);
    freadvarsf(f, "%d\t #= range_mode", &d.range_mode);
    freadvarsf(f, "%g\t #= range_ext_factor", &d.range_ext_factor);
    freadvarsf(f, "%g %g\t #= range", &d.rangemin, &d.rangemax);
    freadvarsf(f, "%lu %lu\t #= cell_under, cell_over", &d.cell_under, &d.cell_over);
    freadvarsf(f, "%ld\t #= num_firstvals", &d.num_firstvals);
    freadvarsf(f, "%d\t #= firstvals[] exists", &exists);
    d.transfd = transformedFlag != 0;
    if (exists) {
        if (d.num_firstvals <= 0)
            badFileFormat("first values without num_firstvals");
        // Grown line by line: the file, not the count it claims, bounds the memory used.
        for (long i = 0; i < d.num_firstvals; i++) {
            double v = 0;
            freadvarsf(f, " %g", &v);
            d.firstvals.push_back(v);
        }
    }
    if (const char* problem = densityPartProblem(m, d))
        badFileFormat(problem);
    return d;
}

cDensityEstBase::DensityPart cDensityEstBase::unpackDensityPart(cCommBuffer* buffer, const Moments& m)
{
    // The order of the calls must stay that of netPack(), because the buffer is read in sequence.
    DensityPart d;
    buffer->unpack(d.rangemin);
    buffer->unpack(d.rangemax);
    buffer->unpack(d.num_firstvals);
    buffer->unpack(d.cell_under);
    buffer->unpack(d.cell_over);
    buffer->unpack(d.range_ext_factor);
    buffer->unpack(d.range_mode);
    buffer->unpack(d.transfd);
    if (buffer->checkFlag()) {
        if (d.num_firstvals <= 0)
            badBuffer();
        for (long done = 0; done < d.num_firstvals;) {
            // A buffer of 10000 values is read as 4096, 4096 and 1808. The vector grows just ahead
            // of each slice, and the cast to int cannot overflow.
            long slice = std::min(UNPACK_SLICE, d.num_firstvals - done);
            d.firstvals.resize(done + slice);
            buffer->unpack(d.firstvals.data() + done, (int)slice);
            done += slice;
        }
    }
    if (densityPartProblem(m, d))
        badBuffer();
    return d;
}

// Makes no checks of its own: the part must have passed densityPartProblem() together with the
// moments stored alongside it.
void cDensityEstBase::setDensityPart(DensityPart&& d)
{
    rangemin = d.rangemin;
    rangemax = d.rangemax;
    num_firstvals = d.num_firstvals;
    cell_under = d.cell_under;
    cell_over = d.cell_over;
    range_ext_factor = d.range_ext_factor;
    range_mode = d.range_mode;
    transfd = d.transfd;
    firstvals = std::move(d.firstvals);
}

void cDensityEstBase::saveToFile(FILE* f) const
{
    saveMoments(f);
    saveDensityPart(f);
}

void cDensityEstBase::loadFromFile(FILE* f)
{
    // Both parts are read before either is stored, so a bad file leaves this class's fields as
    // they were. The density part needs the moments for its check of the buffer against
    // num_samples.
    Moments m = loadMoments(f);
    DensityPart d = loadDensityPart(f, m);
    setMoments(m);
    setDensityPart(std::move(d));
}

//--- packing ---

void cDensityEstBase::netPack(cCommBuffer* buffer)
{
    cStdDev::netPack(buffer);
    buffer->pack(rangemin);
    buffer->pack(rangemax);
    buffer->pack(num_firstvals);
    buffer->pack(cell_under);
    buffer->pack(cell_over);
    buffer->pack(range_ext_factor);
    buffer->pack(range_mode);
    buffer->pack(transfd);
    if (buffer->packFlag(!firstvals.empty()))
        buffer->pack(firstvals.data(), (int)firstvals.size());
}

void cDensityEstBase::netUnpack(cCommBuffer* buffer)
{
    // Nothing is applied until all three parts have been read, so an error midway does not leave a
    // mixture of old and new fields.
    UnpackedPart part;
    unpackStatisticPart(buffer, part);
    Moments m = unpackMoments(buffer);
    DensityPart d = unpackDensityPart(buffer, m);
    applyStatisticPart(part);
    setMoments(m);
    setDensityPart(std::move(d));
}
