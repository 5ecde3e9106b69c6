#include "environment/filemgrs.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>

#include "environment/tzorvaapp.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "platform/zrxfiles.h"

Register_Class(cFileOutputVectorManager);
Register_Class(cFileOutputScalarManager);
Register_Class(cFileSnapshotManager);

namespace {

// Unlike zrx_strdup, keeps an empty text (an empty file name must still count as determined).
char* copyOf(const char* s)
{
    if (!s)
        s = "";
    size_t n = strlen(s) + 1;
    char* p = new char[n];
    memcpy(p, s, n);
    return p;
}

int precisionFromConfig(const char* key)
{
    cConfiguration* config = ev.config();
    return config ? (int)config->getAsInt("General", key, 12) : 12;
}

// The run's file name for the key: relative to the ini file that configures it, then passed
// through the user interface (which may append the host name and process id).
char* runFileName(const char* key, const char* defaultName)
{
    std::string name = defaultName;
    cConfiguration* config = ev.config();
    if (config) {
        std::string section = TZorvaApp::getRunSectionName(simulation.runNumber());
        name = config->getAsFilename2(section.c_str(), "General", key, defaultName);
    }
    if (ev.app)
        ev.app->processFileName(name);
    return copyOf(name.c_str());
}

// The old file goes, but a device or FIFO named as the result file is written into instead (a
// null device discards the results, a reader at the pipe receives them), and a folder is refused
// whole: it is not the file of an earlier run.
void removeOldFile(const char* what, const char* fname)
{
    if (int err = zrx_removeOldFile(fname))
        throw new cRuntimeError("Cannot remove %s `%s': %s", what, fname,
                                err == EISDIR ? "is a folder" : zrx_syserror(err).c_str());
}

// The vector and the scalar file are handled alike; "kind" is "vector" or "scalar".
[[noreturn]] void throwWriteError(const char* kind, const char* fname)
{
    throw new cRuntimeError("Cannot write output %s file `%s'", kind, fname ? fname : "");
}

FILE* openResultFile(const char* kind, const char* fname, int64_t& sizeAtOpen)
{
    // Before the first run there is no file name; the record must not vanish unnoticed.
    if (!fname)
        throw new cRuntimeError("Cannot write output %s file: no run has been started", kind);
    FILE* f = fopen(fname, "a");
    if (!f)
        throw new cRuntimeError("Cannot open output file `%s'", fname);
    sizeAtOpen = 0;
    zrx_fileSize(fname, sizeAtOpen); // stays 0 for a device or a FIFO
    return f;
}

// A write failed (a full disk, say): the stream is closed, and of a buffer that got through only
// in part the cut line is taken away again, so that the file ends with a whole line.
[[noreturn]] void abandonResultFile(FILE*& f, bool& writeFailed, int64_t sizeAtOpen, const char* kind,
                                    const char* fname)
{
    writeFailed = true;
    if (f) {
        fclose(f);
        f = nullptr;
    }
    if (fname)
        zrx_cutToWholeLines(fname, sizeAtOpen);
    throwWriteError(kind, fname);
}

void closeResultFile(FILE*& f, bool& writeFailed, int64_t sizeAtOpen, const char* kind, const char* fname)
{
    if (!f)
        return;
    FILE* old = f;
    f = nullptr; // closed either way, so a second endRun is harmless
    // A write that failed earlier may have left nothing for fclose to fail on.
    bool failed = ferror(old) != 0;
    if (fclose(old) != 0 || failed)
        abandonResultFile(f, writeFailed, sizeAtOpen, kind, fname);
}

// Appends a number as printf's "%.*g" writes it (std::to_chars is defined to give the same text,
// without the C library's slow arbitrary-precision path); false when it does not fit.
bool appendNumber(char*& p, char* end, double value, int prec)
{
    std::to_chars_result r = std::to_chars(p, end, value, std::chars_format::general, prec);
    if (r.ec != std::errc())
        return false;
    p = r.ptr;
    return true;
}

bool appendChar(char*& p, char* end, char c)
{
    if (p == end)
        return false;
    *p++ = c;
    return true;
}

} // namespace

//
// cFileOutputVectorManager
//

cFileOutputVectorManager::cFileOutputVectorManager() : prec(precisionFromConfig("output-vector-precision")) {}

cFileOutputVectorManager::~cFileOutputVectorManager()
{
    if (f)
        fclose(f);
    delete[] fname;
}

void cFileOutputVectorManager::writeError()
{
    abandonResultFile(f, writeFailed, sizeAtOpen, "vector", fname);
}

void cFileOutputVectorManager::openFile()
{
    // After a failed write the declarations of vectors may be among what was cut away; the file
    // was left with whole lines then.
    if (writeFailed)
        throwWriteError("vector", fname);
    f = openResultFile("vector", fname, sizeAtOpen);
}

void cFileOutputVectorManager::closeFile()
{
    closeResultFile(f, writeFailed, sizeAtOpen, "vector", fname);
}

void cFileOutputVectorManager::startRun()
{
    closeFile();
    delete[] fname;
    fname = nullptr;
    fname = runFileName("output-vector-file", "zorvane.vec");
    writeFailed = false;
    removeOldFile("old output vector file", fname);
}

void cFileOutputVectorManager::endRun()
{
    closeFile();
}

cFileOutputVectorManager::sVectorData* cFileOutputVectorManager::createVectorData()
{
    return new sVectorData;
}

void* cFileOutputVectorManager::registerVector(const char* modulePath, const char* vectorName, int tuple)
{
    sVectorData* vp = createVectorData();
    vp->tuple = tuple;
    vp->id = nextid++;
    vp->initialized = false;
    vp->modulename = copyOf(modulePath);
    vp->vectorname = copyOf(vectorName);
    vp->enabled = true;
    vp->starttime = 0;
    vp->stoptime = 0;
    try {
        if (ev.app)
            ev.app->getOutVectorConfig(simulation.runNumber(), modulePath, vectorName, vp->enabled, vp->starttime,
                                       vp->stoptime);
    }
    catch (...) {
        deregisterVector(vp);
        throw;
    }
    return vp;
}

void cFileOutputVectorManager::deregisterVector(void* handle)
{
    sVectorData* vp = static_cast<sVectorData*>(handle);
    delete[] vp->modulename;
    delete[] vp->vectorname;
    delete vp;
}

void cFileOutputVectorManager::initVector(sVectorData* vp)
{
    if (!f)
        openFile();
    if (fprintf(f, "vector %ld  \"%s\"  \"%s\"  %d\n", vp->id, vp->modulename, vp->vectorname, vp->tuple) < 0)
        writeError();
    vp->initialized = true;
}

// The data line "%ld\t%.*g\t%.*g[\t%.*g]\n", formatted here rather than by fprintf: this is the
// hot path of result recording.
void cFileOutputVectorManager::writeData(sVectorData* vp, simtime_t t, const double* values, int count)
{
    // printf reads a negative precision as none given.
    int p = prec < 0 ? 6 : prec;
    char line[192];
    char* end = line + sizeof(line);
    char* pos = std::to_chars(line, end, vp->id).ptr; // a long always fits
    bool fits = appendChar(pos, end, '\t') && appendNumber(pos, end, t, p);
    for (int i = 0; fits && i < count; i++)
        fits = appendChar(pos, end, '\t') && appendNumber(pos, end, values[i], p);
    fits = fits && appendChar(pos, end, '\n');
    if (fits) {
        if (fwrite(line, 1, pos - line, f) != (size_t)(pos - line))
            writeError();
        return;
    }
    // Only a precision of many dozens of digits gets here.
    int n = count == 1 ? fprintf(f, "%ld\t%.*g\t%.*g\n", vp->id, p, t, p, values[0])
                       : fprintf(f, "%ld\t%.*g\t%.*g\t%.*g\n", vp->id, p, t, p, values[0], p, values[1]);
    if (n < 0)
        writeError();
}

bool cFileOutputVectorManager::record(void* handle, simtime_t t, double value)
{
    sVectorData* vp = static_cast<sVectorData*>(handle);
    if (!vp->enabled || t < vp->starttime || (vp->stoptime != 0 && t > vp->stoptime))
        return false;
    // A vector recorded after endRun reopens the run's file for appending.
    if (!vp->initialized || !f) {
        if (!vp->initialized)
            initVector(vp);
        else
            openFile();
    }
    const double values[] = {value};
    writeData(vp, t, values, 1);
    return true;
}

bool cFileOutputVectorManager::record(void* handle, simtime_t t, double value1, double value2)
{
    sVectorData* vp = static_cast<sVectorData*>(handle);
    if (!vp->enabled || t < vp->starttime || (vp->stoptime != 0 && t > vp->stoptime))
        return false;
    if (!vp->initialized || !f) {
        if (!vp->initialized)
            initVector(vp);
        else
            openFile();
    }
    const double values[] = {value1, value2};
    writeData(vp, t, values, 2);
    return true;
}

const char* cFileOutputVectorManager::fileName() const
{
    return fname ? fname : "";
}

void cFileOutputVectorManager::flush()
{
    if (f && fflush(f) != 0)
        writeError();
}

//
// cFileOutputScalarManager
//

cFileOutputScalarManager::cFileOutputScalarManager() : prec(precisionFromConfig("output-scalar-precision")) {}

cFileOutputScalarManager::~cFileOutputScalarManager()
{
    if (f)
        fclose(f);
    delete[] fname;
}

void cFileOutputScalarManager::writeError()
{
    abandonResultFile(f, writeFailed, sizeAtOpen, "scalar", fname);
}

void cFileOutputScalarManager::openFile()
{
    // After a failed write the run's header may be among what was cut away; the file was left
    // with whole lines then.
    if (writeFailed)
        throwWriteError("scalar", fname);
    f = openResultFile("scalar", fname, sizeAtOpen);
}

void cFileOutputScalarManager::closeFile()
{
    closeResultFile(f, writeFailed, sizeAtOpen, "scalar", fname);
}

void cFileOutputScalarManager::startRun()
{
    closeFile();
    delete[] fname;
    fname = nullptr;
    fname = runFileName("output-scalar-file", "zorvane.sca");
    initialized = false;
    writeFailed = false;
}

void cFileOutputScalarManager::endRun()
{
    closeFile();
}

void cFileOutputScalarManager::recordScalar(cModule* module, const char* name, double value)
{
    // A scalar recorded after endRun reopens the file rather than being dropped.
    if (!f)
        openFile();
    if (!initialized) {
        cNetworkType* network = simulation.networkType();
        if (fprintf(f, "run %d \"%s\"\n", simulation.runNumber(), network ? network->name() : "") < 0)
            writeError();
        initialized = true;
    }
    std::string path = module ? module->fullPath() : std::string();
    if (fprintf(f, "scalar \"%s\" \t\"%s\" \t%.*g\n", path.c_str(), name ? name : "(null)", prec, value) < 0)
        writeError();
}

const char* cFileOutputScalarManager::fileName() const
{
    return fname ? fname : "";
}

void cFileOutputScalarManager::flush()
{
    if (f && fflush(f) != 0)
        writeError();
}

//
// cFileSnapshotManager
//

cFileSnapshotManager::~cFileSnapshotManager()
{
    delete[] fname;
}

void cFileSnapshotManager::startRun()
{
    delete[] fname;
    fname = nullptr;
    fname = runFileName("snapshot-file", "zorvane.sna");
    removeOldFile("old snapshot file", fname);
}

std::ostream* cFileSnapshotManager::getStreamForSnapshot()
{
    // Null makes the snapshot fail with its own error instead of writing to an unnamed file.
    if (!fname)
        return nullptr;
    std::ofstream* os = new std::ofstream(fname, std::ios::out | std::ios::app);
    if (!*os) {
        delete os;
        return nullptr;
    }
    return os;
}

void cFileSnapshotManager::releaseStreamForSnapshot(std::ostream* os)
{
    delete os;
}

const char* cFileSnapshotManager::fileName() const
{
    return fname ? fname : "";
}
