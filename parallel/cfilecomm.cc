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
#include "platform/zrxlock.h"

Register_Class(cFileCommunications);

namespace {
const int OPEN_RETRIES = 20;
const int64_t OPEN_RETRY_MICROS = 500000;
const int64_t POLL_MICROS = 100000;
// The files tell nothing of their writers, and a time-out on silence could not tell a killed
// peer from one that is busy or stopped: the lock that each process holds on a file of its own,
// which the system drops when the process ends however it ends, tells for sure. A peer that ended
// because a third process told it that the run ends may drop it before the same notice reaches
// this process: it is given this long to arrive before the peer is taken for killed.
const int64_t GONE_GRACE_MICROS = 500000;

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

cFileCommunications::~cFileCommunications()
{
    if (lockFd >= 0)
        zrx_lockFileRelease(lockFileName(myProcId), lockFd);
}

std::string cFileCommunications::lockFileName(int procId) const
{
    return zrx_format("%sprocess-%d.lock", commDirPrefix.c_str(), procId);
}

void cFileCommunications::init()
{
    readProcIdSwitch(myProcId, numPartitions);
    // Messages are read back and turned into objects: nobody else may place or read them.
    zrx_requirePrivateDirectory("cFileCommunications", zrx_directoryOf(commDirPrefix.c_str()));
    if (preserveReadFiles)
        zrx_requirePrivateDirectory("cFileCommunications", zrx_directoryOf(readDirPrefix.c_str()));
    if (lockFd >= 0)
        zrx_lockFileRelease(lockFileName(myProcId), lockFd);
    lockFd = -1;
    std::string lockName = lockFileName(myProcId);
    if (int err = zrx_lockFileCreate(lockName, lockFd))
        throw new cRuntimeError("cFileCommunications: cannot create %s: %s", lockName.c_str(),
                                zrx_syserror(err).c_str());
    peers.assign(numPartitions, Peer());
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
    if (destination != myProcId) {
        checkPeer(destination);
        if (goneForGood(destination))
            throwPeerGone(destination);
    }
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
    // The sender's lock was taken before it sent anything: from now on a free lock means it has gone.
    if (best.sender != myProcId && !peers.empty())
        peers[best.sender].seenAlive = true;
    receivedTag = best.tag;
    sourceProcId = best.sender;
    return true;
}

void cFileCommunications::checkPeer(int procId)
{
    Peer& peer = peers[procId];
    int64_t now = zrx_clock().nowMicros();
    if (peer.goneSince >= 0 || (peer.lastCheck >= 0 && now - peer.lastCheck < POLL_MICROS))
        return;
    peer.lastCheck = now;
    zrx_LockState state;
    std::string name = lockFileName(procId);
    if (int err = zrx_lockFileState(name, state))
        throw new cRuntimeError("cFileCommunications: cannot look at %s: %s", name.c_str(), zrx_syserror(err).c_str());
    // A free lock or a missing file of a peer not yet seen alive is the one of an earlier run, or
    // the peer has not started yet.
    if (state == ZRX_LOCK_HELD)
        peer.seenAlive = true;
    else if (peer.seenAlive)
        peer.goneSince = now;
}

bool cFileCommunications::goneForGood(int procId) const
{
    const Peer& peer = peers[procId];
    return peer.goneSince >= 0 && zrx_clock().nowMicros() - peer.goneSince >= GONE_GRACE_MICROS;
}

void cFileCommunications::throwPeerGone(int procId)
{
    throw new cRuntimeError("cFileCommunications: process %d ended without shutting down (killed?)", procId);
}

bool cFileCommunications::receiveBlocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId)
{
    for (;;) {
        // The files that a peer wrote before it went are found by the searches of the grace
        // period that follow.
        for (int p = 0; p < numPartitions; p++)
            if (p != myProcId)
                checkPeer(p);
        if (receiveNonblocking(filtTag, buffer, receivedTag, sourceProcId))
            return true;
        for (int p = 0; p < numPartitions; p++)
            if (p != myProcId && goneForGood(p))
                throwPeerGone(p);
        if (ev.idle())
            return false;
        zrx_clock().sleepMicros(POLL_MICROS);
    }
}
