#include "parallel/cfilecomm.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "parallel/cfilecommbuffer.h"
#include "parallel/parsimutil.h"
#include "platform/zrxclock.h"
#include "platform/zrxfiles.h"

Register_Class(cFileCommunications);

namespace {
const int OPEN_RETRIES = 20;
const int64_t OPEN_RETRY_MICROS = 500000;
const int64_t POLL_MICROS = 100000;

// What a message file name tells after the prefix: "#<seq>-s<sender>-d<receiver>-t<tag>.msg".
struct MessageFileName {
    long long seq;
    int sender, receiver, tag;
};

// Reads a decimal number (tags may be negative) and the text that must follow it.
bool readNumber(const char*& s, long long& value, bool allowSign, const char* then)
{
    const char* p = s;
    bool negative = allowSign && *p == '-';
    if (negative)
        p++;
    if (*p < '0' || *p > '9')
        return false;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX)
            return false;
    }
    size_t n = strlen(then);
    if (strncmp(p, then, n) != 0)
        return false;
    s = p + n;
    value = negative ? -v : v;
    return true;
}

bool parseMessageFileName(const char* s, MessageFileName& f)
{
    long long seq, sender, receiver, tag;
    if (*s++ != '#' || !readNumber(s, seq, false, "-s") || !readNumber(s, sender, false, "-d") ||
        !readNumber(s, receiver, false, "-t") || !readNumber(s, tag, true, ".msg") || *s)
        return false;
    f = {seq, (int)sender, (int)receiver, (int)tag};
    return true;
}
} // namespace

cFileCommunications::cFileCommunications()
{
    commDirPrefix = zrx_parsimConfigString("parsim-filecommunications-prefix", "comm/");
    readDirPrefix = zrx_parsimConfigString("parsim-filecommunications-read-prefix", "comm/read/");
    preserveReadFiles = zrx_parsimConfigBool("parsim-filecommunications-preserve-read", false);
}

void cFileCommunications::init()
{
    readProcIdSwitch(myProcId, numPartitions);
    // Messages are read back and turned into objects: nobody else may place or read them.
    zrx_requirePrivateDirectory("cFileCommunications", zrx_directoryOf(commDirPrefix.c_str()));
    if (preserveReadFiles)
        zrx_requirePrivateDirectory("cFileCommunications", zrx_directoryOf(readDirPrefix.c_str()));
    ev.printf("cFileCommunications: started as process %d out of %d.\n", myProcId, numPartitions);
}

cCommBuffer* cFileCommunications::createCommBuffer()
{
    return new cFileCommBuffer();
}

void cFileCommunications::releaseCommBuffer(cCommBuffer* buffer)
{
    delete buffer;
}

void cFileCommunications::send(cCommBuffer* buffer, int tag, int destination)
{
    cCommBufferBase* b = zrx_byteBuffer("cFileCommunications", buffer);
    if (destination < 0 || destination >= numPartitions)
        throw new cRuntimeError("cFileCommunications: send(): invalid destination procId=%d", destination);
    std::string tmpName =
        zrx_format("%s#%.6d-s%d-d%d-t%d.tmp", commDirPrefix.c_str(), seqNum++, myProcId, destination, tag);
    std::string msgName = tmpName.substr(0, tmpName.size() - 4) + ".msg";

    // "x": a name that exists already is never overwritten.
    FILE* f = fopen(tmpName.c_str(), "wbx");
    if (!f)
        throw new cRuntimeError("cFileCommunications: cannot open %s for write: %s", tmpName.c_str(),
                                zrx_syserror(errno).c_str());
    size_t size = (size_t)b->getMessageSize();
    if (size > 0 && fwrite(b->getBuffer(), 1, size, f) != size) {
        int err = errno;
        fclose(f);
        unlink(tmpName.c_str());
        throw new cRuntimeError("cFileCommunications: cannot write %s: %s", tmpName.c_str(), zrx_syserror(err).c_str());
    }
    if (fclose(f) != 0) {
        int err = errno;
        unlink(tmpName.c_str());
        throw new cRuntimeError("cFileCommunications: cannot close %s after writing: %s", tmpName.c_str(),
                                zrx_syserror(err).c_str());
    }
    if (int err = zrx_renameNoReplace(tmpName.c_str(), msgName.c_str()))
        throw new cRuntimeError("cFileCommunications: cannot rename %s to %s: %s", tmpName.c_str(), msgName.c_str(),
                                zrx_syserror(err).c_str());
}

FILE* cFileCommunications::openForRead(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    for (int attempt = 0; !f && attempt < OPEN_RETRIES; attempt++) {
        zrx_clock().sleepMicros(OPEN_RETRY_MICROS);
        ev.printf("cFileCommunications: retrying to open file %s (previous attempt failed)\n", path.c_str());
        f = fopen(path.c_str(), "rb");
    }
    if (!f)
        throw new cRuntimeError("cFileCommunications: cannot open existing file %s for read: %s", path.c_str(),
                                zrx_syserror(errno).c_str());
    return f;
}

bool cFileCommunications::receiveNonblocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId)
{
    cCommBufferBase* b = zrx_byteBuffer("cFileCommunications", buffer);
    b->reset();

    std::string prefix = commDirPrefix.c_str();
    std::string dir = zrx_directoryOf(prefix);
    std::string dirPart = prefix.substr(0, prefix.rfind('/') == std::string::npos ? 0 : prefix.rfind('/') + 1);
    std::string namePrefix = prefix.substr(dirPart.size());
    std::string pattern = filtTag == -1 ? zrx_format("%s#*-s*-d%d-t*.msg", namePrefix.c_str(), myProcId)
                                        : zrx_format("%s#*-s*-d%d-t%d.msg", namePrefix.c_str(), myProcId, filtTag);

    // The lowest sequence number first: names sort by text, which puts #1000000 before #999999.
    std::string chosen;
    MessageFileName best{};
    for (const std::string& name : zrx_findFiles(dir.c_str(), pattern.c_str())) {
        MessageFileName f;
        if (name.compare(0, namePrefix.size(), namePrefix) != 0 ||
            !parseMessageFileName(name.c_str() + namePrefix.size(), f) || f.receiver != myProcId ||
            (filtTag != -1 && f.tag != filtTag))
            throw new cRuntimeError("cFileCommunications: invalid message file name %s", (dirPart + name).c_str());
        if (f.sender < 0 || f.sender >= numPartitions)
            throw new cRuntimeError("cFileCommunications: message file %s comes from unknown procId=%d",
                                    (dirPart + name).c_str(), f.sender);
        if (chosen.empty() || f.seq < best.seq || (f.seq == best.seq && f.sender < best.sender)) {
            chosen = name;
            best = f;
        }
    }
    if (chosen.empty())
        return false;

    std::string path = dirPart + chosen;
    int64_t size;
    if (int err = zrx_fileSize(path.c_str(), size))
        throw new cRuntimeError("cFileCommunications: cannot stat() file %s: %s", path.c_str(),
                                zrx_syserror(err).c_str());
    if (size > INT_MAX - 4)
        throw new cRuntimeError("cFileCommunications: file %s is too large", path.c_str());
    b->allocateAtLeast((int)size);

    FILE* f = openForRead(path);
    size_t got = 0;
    while (got < (size_t)size) {
        size_t n = fread(b->getBuffer() + got, 1, (size_t)size - got, f);
        if (n == 0)
            break;
        got += n;
    }
    int err = ferror(f) ? errno : 0;
    fclose(f);
    if (got != (size_t)size)
        throw new cRuntimeError("cFileCommunications: cannot read %s: %s", path.c_str(),
                                err ? zrx_syserror(err).c_str() : "file is shorter than its size");
    b->setMessageSize((int)size);

    if (preserveReadFiles) {
        std::string readName = std::string(readDirPrefix.c_str()) + chosen.substr(namePrefix.size());
        if (int e = zrx_renameNoReplace(path.c_str(), readName.c_str()))
            throw new cRuntimeError("cFileCommunications: cannot rename %s to %s: %s", path.c_str(), readName.c_str(),
                                    zrx_syserror(e).c_str());
    }
    else if (unlink(path.c_str()) != 0) {
        throw new cRuntimeError("cFileCommunications: cannot delete file %s: %s", path.c_str(),
                                zrx_syserror(errno).c_str());
    }
    receivedTag = best.tag;
    sourceProcId = best.sender;
    return true;
}

bool cFileCommunications::receiveBlocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId)
{
    while (!receiveNonblocking(filtTag, buffer, receivedTag, sourceProcId)) {
        if (ev.idle())
            return false;
        zrx_clock().sleepMicros(POLL_MICROS);
    }
    return true;
}
