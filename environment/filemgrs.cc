#include "environment/filemgrs.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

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
std::string runFileNameText(const char* key, const char* defaultName)
{
    std::string name = defaultName;
    cConfiguration* config = ev.config();
    if (config) {
        std::string section = TZorvaApp::getRunSectionName(simulation.runNumber());
        name = config->getAsFilename2(section.c_str(), "General", key, defaultName);
    }
    if (ev.app)
        ev.app->processFileName(name);
    return name;
}

char* runFileName(const char* key, const char* defaultName)
{
    return copyOf(runFileNameText(key, defaultName).c_str());
}

const char* const VECTOR_KEY = "output-vector-file";
const char* const VECTOR_DEFAULT = "zorvane.vec";
const char* const SCALAR_KEY = "output-scalar-file";
const char* const SCALAR_DEFAULT = "zorvane.sca";
const char* const SNAPSHOT_KEY = "snapshot-file";
const char* const SNAPSHOT_DEFAULT = "zorvane.sna";

// The old file goes, but a device or FIFO named as the result file is written into instead (a
// null device discards the results, a reader at the pipe receives them), and a folder is refused
// whole: it is not the file of an earlier run.
void removeOldFile(const char* what, const char* fname)
{
    if (int err = zrx_removeOldFile(fname))
        throw new cRuntimeError("Cannot remove %s `%s': %s", what, fname, zrx_fileErrorText(err).c_str());
}

// The vector and the scalar file are handled alike; "kind" is "vector" or "scalar".
[[noreturn]] void throwWriteError(const char* kind, const char* fname)
{
    throw new cRuntimeError("Cannot write output %s file `%s'", kind, fname ? fname : "");
}

// Null when a stop request (SIGINT, SIGTERM, SIGHUP) came while the file, a FIFO, waited for its
// reader: nothing could be written to it then, and the run ends as that request asks.
FILE* openResultFile(const char* kind, const char* fname, int64_t& sizeAtOpen)
{
    // Before the first run there is no file name; the record must not vanish unnoticed.
    if (!fname)
        throw new cRuntimeError("Cannot write output %s file: no run has been started", kind);
    FILE* f = nullptr;
    int err = zrx_openForAppend(fname, TZorvaApp::interrupted, f);
    if (err == EINTR)
        return nullptr;
    if (err)
        throw new cRuntimeError("Cannot open output file `%s': %s", fname, zrx_fileErrorText(err).c_str());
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

// A snapshot's stream over the file the platform layer opened, with what the file held before.
class SnapshotFileStream : public std::ostream {
    class Buffer : public std::streambuf {
    public:
        FILE* f;
        explicit Buffer(FILE* f) : f(f) {}

    protected:
        // The stdio buffer does the buffering; a short write sets the stream's bad bit.
        int_type overflow(int_type c) override
        {
            return traits_type::eq_int_type(c, traits_type::eof()) || fputc(c, f) != EOF ? traits_type::not_eof(c)
                                                                                         : traits_type::eof();
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            return (std::streamsize)fwrite(s, 1, n, f);
        }
        int sync() override { return fflush(f) == 0 ? 0 : -1; }
    };
    Buffer buf;
    int64_t before;

public:
    SnapshotFileStream(FILE* f, int64_t sizeBefore) : std::ostream(nullptr), buf(f), before(sizeBefore) { rdbuf(&buf); }
    ~SnapshotFileStream() override { close(); }
    int64_t sizeBefore() const { return before; }
    // False when anything written to the stream failed to reach the file.
    bool close()
    {
        if (!buf.f)
            return good();
        bool ok = good() && !ferror(buf.f);
        ok = fclose(buf.f) == 0 && ok;
        buf.f = nullptr;
        return ok;
    }
};

} // namespace

void checkDistinctResultFiles(const cOutputVectorManager* vectors, const cOutputScalarManager* scalars,
                              const cSnapshotManager* snapshots)
{
    std::vector<std::pair<const char*, std::string>> files;
    if (dynamic_cast<const cFileOutputVectorManager*>(vectors))
        files.emplace_back(VECTOR_KEY, runFileNameText(VECTOR_KEY, VECTOR_DEFAULT));
    if (dynamic_cast<const cFileOutputScalarManager*>(scalars))
        files.emplace_back(SCALAR_KEY, runFileNameText(SCALAR_KEY, SCALAR_DEFAULT));
    if (dynamic_cast<const cFileSnapshotManager*>(snapshots))
        files.emplace_back(SNAPSHOT_KEY, runFileNameText(SNAPSHOT_KEY, SNAPSHOT_DEFAULT));
    for (size_t i = 0; i < files.size(); i++) {
        for (size_t j = i + 1; j < files.size(); j++) {
            const char* a = files[i].second.c_str();
            const char* b = files[j].second.c_str();
            if (!zrx_sameFile(a, b))
                continue;
            // Results thrown away: every kind may go to a null device.
            zrx_FileStatus status;
            if (zrx_fileStatus(a, status) && status.isCharDevice)
                continue;
            throw new cRuntimeError("%s `%s' and %s `%s' name the same file", files[i].first, a, files[j].first, b);
        }
    }
}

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
    fname = runFileName(VECTOR_KEY, VECTOR_DEFAULT);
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

bool cFileOutputVectorManager::initVector(sVectorData* vp)
{
    if (!f)
        openFile();
    if (!f)
        return false;
    if (fprintf(f, "vector %ld  \"%s\"  \"%s\"  %d\n", vp->id, vp->modulename, vp->vectorname, vp->tuple) < 0)
        writeError();
    vp->initialized = true;
    return true;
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

bool cFileOutputVectorManager::ready(sVectorData* vp)
{
    // A vector recorded after endRun reopens the run's file for appending.
    if (!vp->initialized)
        return initVector(vp);
    if (!f)
        openFile();
    return f != nullptr;
}

bool cFileOutputVectorManager::record(void* handle, simtime_t t, double value)
{
    sVectorData* vp = static_cast<sVectorData*>(handle);
    if (!vp->enabled || t < vp->starttime || (vp->stoptime != 0 && t > vp->stoptime))
        return false;
    if ((!vp->initialized || !f) && !ready(vp))
        return false;
    const double values[] = {value};
    writeData(vp, t, values, 1);
    return true;
}

bool cFileOutputVectorManager::record(void* handle, simtime_t t, double value1, double value2)
{
    sVectorData* vp = static_cast<sVectorData*>(handle);
    if (!vp->enabled || t < vp->starttime || (vp->stoptime != 0 && t > vp->stoptime))
        return false;
    if ((!vp->initialized || !f) && !ready(vp))
        return false;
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
    fname = runFileName(SCALAR_KEY, SCALAR_DEFAULT);
    initialized = false;
    writeFailed = false;
    // Appended to, never removed; a folder of the name would fail only at the first scalar, with
    // the whole run made in vain.
    zrx_FileStatus status;
    if (zrx_fileStatus(fname, status) && status.isDirectory)
        throw new cRuntimeError("Cannot open output file `%s': %s", fname, zrx_fileErrorText(EISDIR).c_str());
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
    if (!f)
        return;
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
    fname = runFileName(SNAPSHOT_KEY, SNAPSHOT_DEFAULT);
    removeOldFile("old snapshot file", fname);
}

std::ostream* cFileSnapshotManager::getStreamForSnapshot()
{
    // Null makes the snapshot fail with its own error instead of writing to an unnamed file, and
    // so does a stop request that came while a FIFO of the name waited for its reader.
    if (!fname)
        return nullptr;
    FILE* f = nullptr;
    if (zrx_openForAppend(fname, TZorvaApp::interrupted, f) != 0)
        return nullptr;
    int64_t size = -1;
    zrx_fileSize(fname, size); // stays unknown for a device or a FIFO
    return new SnapshotFileStream(f, size);
}

void cFileSnapshotManager::releaseStreamForSnapshot(std::ostream* os)
{
    auto* stream = dynamic_cast<SnapshotFileStream*>(os);
    // A snapshot cut short (a full disk, a file-size limit) goes again: the file ends with the
    // last whole one.
    if (stream && !stream->close() && fname && stream->sizeBefore() >= 0)
        zrx_cutBackTo(fname, stream->sizeBefore());
    delete os;
}

const char* cFileSnapshotManager::fileName() const
{
    return fname ? fname : "";
}
