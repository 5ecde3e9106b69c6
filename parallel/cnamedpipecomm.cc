#include "parallel/cnamedpipecomm.h"

#include <cerrno>
#include <cstring>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "parallel/cmemcommbuffer.h"
#include "parallel/parsimutil.h"
#include "platform/zrxclock.h"
#include "platform/zrxfifo.h"
#include "platform/zrxfiles.h"

Register_Class(cNamedPipeCommunications);

namespace {
const int OPEN_ATTEMPTS = 60;
const int64_t OPEN_RETRY_MICROS = 1000000;
const int64_t POLL_MICROS = 10000;
const int HEADER_SIZE = 8;
// A peer's hang-up tells for sure, and at once, that it has gone; a time-out on silence could not
// tell a killed peer from one that is busy or stopped. A peer that ended because a third process
// told it that the run ends may hang up before the same notice reaches this process: it is given
// this long to arrive before the peer is taken for killed.
const int64_t GONE_GRACE_MICROS = 500000;

// "error <code>: <message>"
std::string systemErrorText(int err)
{
    return zrx_format("error %d: %s", err, zrx_syserror(err).c_str());
}

void putInt32LE(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

uint32_t getInt32LE(const unsigned char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= (uint32_t)p[i] << (8 * i);
    return v;
}
} // namespace

cNamedPipeCommunications::cNamedPipeCommunications()
{
    prefix = zrx_parsimConfigString("parsim-namedpipecommunications-prefix", "zorvane");
}

cNamedPipeCommunications::~cNamedPipeCommunications()
{
    for (size_t p = 0; p < rpipes.size(); p++) {
        if (rpipes[p] >= 0)
            zrx_fifoRemove(rpipePaths[p], rpipes[p]);
        zrx_fifoClose(rpipes[p]);
    }
    for (int fd : wpipes)
        zrx_fifoClose(fd);
}

std::string cNamedPipeCommunications::pipeName(int receiver, int sender) const
{
    return zrx_format("\\\\.\\pipe\\%s-%d-%d", prefix.c_str(), receiver, sender);
}

std::string cNamedPipeCommunications::fifoPath(const std::string& name) const
{
    // Only the last component: a prefix with slashes or dots cannot lead out of the directory.
    size_t cut = name.find_last_of("\\/");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..")
        last = "_";
    return fifoDir + "/" + last;
}

void cNamedPipeCommunications::init()
{
    readProcIdSwitch(myProcId, numPartitions);
    ev.printf("cNamedPipeCommunications: started as process %d out of %d.\n", myProcId, numPartitions);
    rpipes.assign(numPartitions, -1);
    wpipes.assign(numPartitions, -1);
    rpipePaths.assign(numPartitions, std::string());
    goneSince.assign(numPartitions, -1);

    if (int err = zrx_fifoDirectory(fifoDir)) {
        if (err == EACCES)
            throw new cRuntimeError("cNamedPipeCommunications: CreateNamedPipe operation failed: directory %s is not "
                                    "private: it must belong to the user and be closed to group and others (mode "
                                    "0700)",
                                    fifoDir.c_str());
        throw new cRuntimeError("cNamedPipeCommunications: CreateNamedPipe operation failed: %s",
                                systemErrorText(err).c_str());
    }

    // Every inbound pipe exists before this process waits for anybody else's, so the
    // processes may start in any order.
    for (int p = 0; p < numPartitions; p++) {
        if (p == myProcId)
            continue;
        std::string name = pipeName(myProcId, p);
        ev.printf("cNamedPipeCommunications: creating pipe '%s' for read...\n", name.c_str());
        std::string path = fifoPath(name);
        if (int err = zrx_fifoCreateForRead(path, rpipes[p]))
            throw new cRuntimeError("cNamedPipeCommunications: CreateNamedPipe operation failed: %s",
                                    systemErrorText(err).c_str());
        rpipePaths[p] = path;
    }

    for (int p = 0; p < numPartitions; p++) {
        if (p == myProcId)
            continue;
        std::string name = pipeName(p, myProcId);
        ev.printf("cNamedPipeCommunications: opening pipe '%s' for write...\n", name.c_str());
        std::string path = fifoPath(name);
        int err = 0;
        for (int attempt = 0; attempt < OPEN_ATTEMPTS; attempt++) {
            if (attempt > 0 && attempt % 5 == 0)
                ev.printf("retry %d of 60...\n", attempt);
            err = zrx_fifoOpenForWrite(path, wpipes[p]);
            if (!err)
                break;
            if (attempt + 1 < OPEN_ATTEMPTS)
                zrx_clock().sleepMicros(OPEN_RETRY_MICROS);
        }
        if (err)
            throw new cRuntimeError("cNamedPipeCommunications: CreateFile operation failed: %s",
                                    systemErrorText(err).c_str());
    }

    // An inbound FIFO takes its writer whenever it opens; it stays ready from its creation.
    for (int p = 0; p < numPartitions; p++) {
        if (p != myProcId)
            ev.printf("cNamedPipeCommunications: opening pipe from procId=%d for read...\n", p);
    }
}

cCommBuffer* cNamedPipeCommunications::createCommBuffer()
{
    return new cMemCommBuffer();
}

void cNamedPipeCommunications::releaseCommBuffer(cCommBuffer* buffer)
{
    delete buffer;
}

void cNamedPipeCommunications::send(cCommBuffer* buffer, int tag, int destination)
{
    cCommBufferBase* b = zrx_byteBuffer("cNamedPipeCommunications", buffer);
    if (destination < 0 || destination >= numPartitions || destination == myProcId || wpipes[destination] < 0)
        throw new cRuntimeError("cNamedPipeCommunications: send(): invalid destination procId=%d", destination);
    unsigned char header[HEADER_SIZE];
    putInt32LE(header, (uint32_t)tag);
    putInt32LE(header + 4, (uint32_t)b->getMessageSize());
    int err = zrx_fifoWrite(wpipes[destination], header, HEADER_SIZE);
    if (!err)
        err = zrx_fifoWrite(wpipes[destination], b->getBuffer(), (size_t)b->getMessageSize());
    // The reader has closed the pipe: the peer has ended.
    if (err == EPIPE) {
        waitOutGrace(destination);
        throwPeerGone(destination);
    }
    if (err)
        throw new cRuntimeError("cNamedPipeCommunications: cannot write pipe to procId=%d: %s", destination,
                                systemErrorText(err).c_str());
}

void cNamedPipeCommunications::readFrom(int procId, void* data, int n)
{
    size_t got;
    if (int err = zrx_fifoRead(rpipes[procId], data, (size_t)n, got))
        throw new cRuntimeError("cNamedPipeCommunications: cannot read from pipe to procId=%d: %s", procId,
                                systemErrorText(err).c_str());
    // The read stops short only where the writer closed the pipe in the middle of a frame: the
    // peer was stopped in the middle of a send.
    if (got != (size_t)n)
        throwPeerGone(procId);
}

bool cNamedPipeCommunications::receiveNonblocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId)
{
    cCommBufferBase* b = zrx_byteBuffer("cNamedPipeCommunications", buffer);
    b->reset();

    int source = -1;
    for (int i = 0; i < numPartitions && source < 0; i++) {
        int p = (i + rrBase) % numPartitions;
        if (p == myProcId)
            continue;
        int available;
        if (int err = zrx_fifoBytesAvailable(rpipes[p], available))
            throw new cRuntimeError("cNamedPipeCommunications: cannot peek pipe to procId=%d: %s", p,
                                    systemErrorText(err).c_str());
        if (available > 0)
            source = p;
    }
    if (source < 0)
        return false;
    // The next search starts after the sender just served, so busy senders take turns.
    rrBase = (source + 1) % numPartitions;

    unsigned char header[HEADER_SIZE];
    readFrom(source, header, HEADER_SIZE);
    int tag = (int)getInt32LE(header);
    int length = (int)getInt32LE(header + 4);
    // The length comes from another process; a negative one would wreck the buffer.
    if (length < 0)
        throw new cRuntimeError("cNamedPipeCommunications: invalid frame length %d from procId=%d", length, source);
    b->allocateAtLeast(length);
    readFrom(source, b->getBuffer(), length);
    b->setMessageSize(length);

    if (filtTag != -1 && filtTag != tag)
        throw new cRuntimeError("cNamedPipeCommunications: tag filtering not implemented");
    receivedTag = tag;
    sourceProcId = source;
    return true;
}

void cNamedPipeCommunications::throwPeerGone(int procId)
{
    throw new cRuntimeError("cNamedPipeCommunications: process %d ended without shutting down (killed?)", procId);
}

int cNamedPipeCommunications::peerGoneForGood()
{
    int64_t now = zrx_clock().nowMicros();
    int gone = -1;
    for (int p = 0; p < numPartitions; p++) {
        if (p == myProcId)
            continue;
        bool hungUp = false;
        if (goneSince[p] < 0) {
            if (int err = zrx_fifoHungUp(rpipes[p], hungUp))
                throw new cRuntimeError("cNamedPipeCommunications: cannot peek pipe to procId=%d: %s", p,
                                        systemErrorText(err).c_str());
            if (hungUp)
                goneSince[p] = now;
        }
        if (gone < 0 && goneSince[p] >= 0 && now - goneSince[p] >= GONE_GRACE_MICROS)
            gone = p;
    }
    return gone;
}

void cNamedPipeCommunications::waitOutGrace(int procId)
{
    int64_t now = zrx_clock().nowMicros();
    if (goneSince[procId] < 0)
        goneSince[procId] = now;
    for (; now - goneSince[procId] < GONE_GRACE_MICROS; now = zrx_clock().nowMicros()) {
        for (int p = 0; p < numPartitions; p++) {
            int available = 0;
            if (p != myProcId && zrx_fifoBytesAvailable(rpipes[p], available) == 0 && available > 0)
                return;
        }
        zrx_fifoWaitReadable(rpipes, POLL_MICROS);
    }
}

bool cNamedPipeCommunications::receiveBlocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId)
{
    while (!receiveNonblocking(filtTag, buffer, receivedTag, sourceProcId)) {
        if (ev.idle())
            return false;
        // A pipe counts as hung up only once it is empty: all that a gone peer wrote is read first.
        int gone = peerGoneForGood();
        if (gone >= 0)
            throwPeerGone(gone);
        // Instead of sleeping the whole interval, wake as soon as a frame starts to arrive.
        if (int err = zrx_fifoWaitReadable(rpipes, POLL_MICROS))
            throw new cRuntimeError("cNamedPipeCommunications: cannot peek pipes: %s", systemErrorText(err).c_str());
    }
    return true;
}
