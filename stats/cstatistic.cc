/*
 * Implements what statistics collectors share: owning up to two detection objects, copying and
 * packing them, and reading lines of the text format. Unpacking is split in two, so that a
 * subclass can call unpackStatisticPart(), read its own fields, and change the object through
 * applyStatisticPart() only when all reads have succeeded. Detectors are attached through the add
 * methods, which refuse a second one, so replacing a detector means dropping the old one and
 * clearing its pointer first.
 */
#include "stats/cstatistic.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "stats/cdetect.h"

namespace {

// Reads an object of class T from the buffer; anything else is deleted and refused.
template <class T> T* unpackDetector(cStatistic* stat, cCommBuffer* buffer, const char* what, const char* expected)
{
    // The smart pointer deletes the object if the cast fails and the exception leaves; after
    // release() the caller owns the result. A null object also fails the cast, hence the test for
    // the type name.
    std::unique_ptr<cObject> obj(buffer->unpackObject());
    T* typed = dynamic_cast<T*>(obj.get());
    if (!typed)
        throw new cRuntimeError(stat, "netUnpack(): %s in buffer is of type %s, not %s", what,
                                obj ? obj->className() : "NULL", expected);
    obj.release();
    return typed;
}

// A dup() of a detector, checked to be of the same family.
template <class T> T* dupDetector(const cStatistic* stat, const T* src, const char* expected)
{
    std::unique_ptr<cPolymorphic> copy(src->dup());
    T* typed = dynamic_cast<T*>(copy.get());
    if (!typed)
        throw new cRuntimeError(stat, "dup() of (%s)%s did not return a %s", src->className(), src->fullPath().c_str(),
                                expected);
    copy.release();
    return typed;
}

// One line of any length without its line end; false at the end of the file.
bool readLine(FILE* f, std::string& line)
{
    line.clear();
    char chunk[256];
    bool any = false;
    // fgets() returns at most 255 characters here, so longer lines are joined from chunks: 600
    // characters take three reads. A last line without a line end still counts as read, and so
    // does an empty line.
    while (fgets(chunk, sizeof(chunk), f)) {
        any = true;
        line += chunk;
        if (!line.empty() && line.back() == '\n')
            break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return any;
}

} // namespace

// Frees the detectors that were read but not handed on, as when a later read throws.
cStatistic::UnpackedPart::~UnpackedPart()
{
    delete td;
    delete ra;
}

cStatistic::cStatistic(const cStatistic& other) : cObject(other.name())
{
    operator=(other);
}

cStatistic::~cStatistic()
{
    dropAndDelete(td);
    dropAndDelete(ra);
}

// The copies are made before anything of this object changes.
cStatistic& cStatistic::operator=(const cStatistic& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<cTransientDetection> newtd(other.td ? dupDetector(this, other.td, "cTransientDetection") : nullptr);
    std::unique_ptr<cAccuracyDetection> newra(other.ra ? dupDetector(this, other.ra, "cAccuracyDetection") : nullptr);
    cObject::operator=(other);
    genk = other.genk;
    // The pointers must be null before the add methods run, because those throw when a detector is
    // already present.
    dropAndDelete(td);
    dropAndDelete(ra);
    td = nullptr;
    ra = nullptr;
    if (newtd)
        addTransientDetection(newtd.release());
    if (newra)
        addAccuracyDetection(newra.release());
    return *this;
}

// Takes ownership of obj, which must not be null. When a detector is already attached it throws
// before touching obj, so obj then still belongs to the caller.
void cStatistic::addTransientDetection(cTransientDetection* obj)
{
    if (td)
        throw new cRuntimeError(this, "addTransientDetection(): object already has a transient detection algorithm");
    td = obj;
    td->setHostObject(this);
    take(td);
}

void cStatistic::addAccuracyDetection(cAccuracyDetection* obj)
{
    if (ra)
        throw new cRuntimeError(this, "addAccuracyDetection(): object already has an accuracy detection algorithm");
    ra = obj;
    ra->setHostObject(this);
    take(ra);
}

// Default for collectors without weights; cWeightedStdDev overrides it.
void cStatistic::collect2(double, double)
{
    throw new cRuntimeError("collect2() not implemented");
}

void cStatistic::recordScalar(const char* scalarname)
{
    cSimpleModule* mod = simulation.contextSimpleModule();
    if (!mod)
        throw new cRuntimeError("recordScalar() may only be invoked from within a simple module");
    std::string prefix = scalarname ? scalarname : fullName();
    mod->recordScalar((prefix + ".samples").c_str(), (double)samples());
    mod->recordScalar((prefix + ".mean").c_str(), mean());
    mod->recordScalar((prefix + ".stddev").c_str(), stddev());
    mod->recordScalar((prefix + ".min").c_str(), min());
    mod->recordScalar((prefix + ".max").c_str(), max());
}

//--- packing ---

void cStatistic::netPack(cCommBuffer* buffer)
{
    cObject::netPack(buffer);
    buffer->pack(genk);
    if (buffer->packFlag(td != nullptr))
        buffer->packObject(td);
    if (buffer->packFlag(ra != nullptr))
        buffer->packObject(ra);
}

// Reads in the order netPack() writes: name, genk, then a flag before each optional detector. The
// name goes into part rather than through cObject::netUnpack(), which leaves this object untouched
// for now.
void cStatistic::unpackStatisticPart(cCommBuffer* buffer, UnpackedPart& part)
{
    buffer->unpack(part.name);
    buffer->unpack(part.genk);
    if (buffer->checkFlag())
        part.td =
            unpackDetector<cTransientDetection>(this, buffer, "transient detection object", "cTransientDetection");
    if (buffer->checkFlag())
        part.ra = unpackDetector<cAccuracyDetection>(this, buffer, "accuracy detection object", "cAccuracyDetection");
}

void cStatistic::applyStatisticPart(UnpackedPart& part)
{
    setName(part.name.data());
    genk = part.genk;
    dropAndDelete(td);
    dropAndDelete(ra);
    td = nullptr;
    ra = nullptr;
    if (part.td)
        addTransientDetection(part.td);
    // The statistic owns the detector now; without this the destructor of part would delete it as
    // well.
    part.td = nullptr;
    if (part.ra)
        addAccuracyDetection(part.ra);
    part.ra = nullptr;
}

void cStatistic::netUnpack(cCommBuffer* buffer)
{
    UnpackedPart part;
    unpackStatisticPart(buffer, part);
    applyStatisticPart(part);
}

//--- text format ---

void cStatistic::freadvarsf(FILE* f, const char* fmt, ...)
{
    std::string line;
    if (!readLine(f, line))
        throw new cRuntimeError(this, "bad file format in loadFromFile(): expected `%s' and got end of file", fmt);

    // Compares the labels, which works because readLine() has removed the line end. For "%ld\t #=
    // numobs" the line "42\t #= numobs" matches and yields 42, while a line labelled "#= numcells"
    // is refused. A format without "#=" accepts any line, which is how loadMoments() skips the
    // header.
    const char* fmtmark = strstr(fmt, "#=");
    const char* linemark = strstr(line.c_str(), "#=");
    if (fmtmark && linemark && strcmp(fmtmark, linemark) != 0)
        throw new cRuntimeError(this, "bad file format in loadFromFile(): expected `%s' and got `%s'", fmt,
                                line.c_str());

    va_list va;
    va_start(va, fmt);
    // va_end() has to run on both ways out, so an exception from the parser is caught and thrown
    // on.
    try {
        zrx_vsscanf(line.c_str(), fmt, va);
    }
    catch (...) {
        va_end(va);
        throw;
    }
    va_end(va);
}
