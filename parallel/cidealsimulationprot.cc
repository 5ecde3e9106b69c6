/*
 * Steers the run by comparing the head of sim->msgQueue with nextExternalEvent, the current trace
 * record. startRun must come first: it opens this process's trace and loads the first record.
 * getNextEvent then returns earlier events at once, blocks while the expected one is missing, and
 * on its arrival goes through takeExpected to the next record. Records are read and checked in
 * blocks by fillTable, and readNextExpectedEvent steps through the block with nextPos.
 */
#include "parallel/cidealsimulationprot.h"

#include <cerrno>
#include <cmath>

#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"
#include "parallel/parsimutil.h"
#include "platform/zrxfiles.h"

Register_Class(cIdealSimulationProtocol);

namespace {

long configTableSize()
{
    const long defaultSize = 100000;
    cConfiguration* config = ev.config();
    // Without a configuration object the default applies.
    return config ? config->getAsInt("General", "parsim-idealsimulationprotocol-tablesize", defaultSize) : defaultSize;
}

} // namespace

cIdealSimulationProtocol::cIdealSimulationProtocol() : debug(zrx_parsimConfigBool("parsim-debug", true))
{
    long n = configTableSize();
    // Checked while still a long, so the narrowing to int below cannot change the value.
    if (n < 1 || n > 100000000)
        throw new cRuntimeError("cIdealSimulationProtocol: parsim-idealsimulationprotocol-tablesize must be between 1 "
                                "and 100000000, got %ld",
                                n);
    tableSize = (int)n;
    table.resize(tableSize);
}

cIdealSimulationProtocol::~cIdealSimulationProtocol()
{
    // The file is still open here if the run stopped without endRun, for example after an
    // exception.
    if (fin)
        std::fclose(fin);
}

// Takes the error code as an argument, because checkTraceFile reports a code that was returned to
// it and not left in errno.
void cIdealSimulationProtocol::cannotOpen(int err) const
{
    throw new cRuntimeError("cIdealSimulationProtocol error: cannot open file `%s' for read: %s", fileName.c_str(),
                            zrx_fileErrorText(err).c_str());
}

void cIdealSimulationProtocol::partialRecord(int bytes, int64_t records) const
{
    throw new cRuntimeError("cIdealSimulationProtocol error: event trace file `%s' ends in a partial record "
                            "(%d bytes after record %lld)",
                            fileName.c_str(), bytes, (long long)records);
}

void cIdealSimulationProtocol::checkTraceFile()
{
    int64_t size;
    // A nonzero result means that no size could be had; only a folder is refused for it.
    int err = zrx_fileSize(fileName.c_str(), size);
    // fopen gives a folder for reading; its reads would fail.
    if (err == EISDIR)
        cannotOpen(err);
    // A device or a FIFO is read as it comes.
    if (err)
        return;
    if (size == 0)
        throw new cRuntimeError("cIdealSimulationProtocol error: event trace file `%s' is empty", fileName.c_str());
    // A file of 40 bytes is reported as 8 bytes after record 2.
    if (size % cISPTraceRecord::SIZE != 0)
        partialRecord((int)(size % cISPTraceRecord::SIZE), size / cISPTraceRecord::SIZE);
    // A run of more processes leaves the trace of the process numbered as many as this run has;
    // its records may all name processes that this run has too.
    std::string beyond = zrx_ispTraceFileName(comm->getNumPartitions());
    // With 3 processes, numbered 0 to 2, this looks for the trace of process 3. A result of 0
    // means that the file is there. The call overwrites size, which is no longer needed.
    if (zrx_fileSize(beyond.c_str(), size) == 0)
        throw new cRuntimeError("cIdealSimulationProtocol error: event trace file `%s' is there beside `%s': the "
                                "traces are of a run of more than %d processes",
                                beyond.c_str(), fileName.c_str(), comm->getNumPartitions());
}

void cIdealSimulationProtocol::startRun()
{
    if (fin)
        std::fclose(fin);
    // Cleared before anything below can throw, so that the destructor or another startRun cannot
    // close the same file twice.
    fin = nullptr;
    fileName = zrx_ispTraceFileName(comm->getProcId());
    fin = std::fopen(fileName.c_str(), "rb");
    if (!fin)
        cannotOpen(errno);
    checkTraceFile();
    // Equal positions mark the table as used up, which makes the first readNextExpectedEvent fill
    // it.
    numInTable = nextPos = 0;
    recordsRead = 0;
    lastTime = 0;
    // Has to come last, since it reads from fin and checks records against the counters and
    // lastTime reset above.
    readNextExpectedEvent();
}

void cIdealSimulationProtocol::endRun()
{
    if (fin)
        std::fclose(fin);
    fin = nullptr;
}

// Returns the number of records now valid at the start of table, 0 at the end of the file. The
// table keeps its size, so entries from that number on are leftovers.
int cIdealSimulationProtocol::fillTable()
{
    // At 16 bytes a record, the default table of 100000 takes 1600000 bytes here.
    std::vector<unsigned char> bytes((size_t)tableSize * cISPTraceRecord::SIZE);
    // Reads in units of one byte, so that got shows an incomplete last record; in units of whole
    // records its bytes would go unnoticed.
    size_t got = std::fread(bytes.data(), 1, bytes.size(), fin);
    if (std::ferror(fin))
        throw new cRuntimeError("cIdealSimulationProtocol error: cannot read event trace file `%s': %s",
                                fileName.c_str(), zrx_syserror(errno).c_str());
    int n = (int)(got / cISPTraceRecord::SIZE);
    if (got % cISPTraceRecord::SIZE != 0)
        partialRecord((int)(got % cISPTraceRecord::SIZE), recordsRead + n);
    for (int i = 0; i < n; i++) {
        table[i].decode(bytes.data() + (size_t)i * cISPTraceRecord::SIZE);
        // The increment comes first, so records are numbered from 1 through the whole file and not
        // per block. A bad record is reported when its block is loaded, which may be long before
        // its event is due.
        checkRecord(table[i], ++recordsRead);
    }
    return n;
}

void cIdealSimulationProtocol::badRecord(int64_t number, const std::string& what) const
{
    // Record 3, for instance, starts at byte 32.
    throw new cRuntimeError("cIdealSimulationProtocol error: event trace file `%s', record %lld (at byte %lld): %s",
                            fileName.c_str(), (long long)number, (long long)((number - 1) * cISPTraceRecord::SIZE),
                            what.c_str());
}

void cIdealSimulationProtocol::checkRecord(const cISPTraceRecord& rec, int64_t number)
{
    int n = comm->getNumPartitions();
    if (rec.srcProcId < 0 || rec.srcProcId >= n)
        badRecord(number, zrx_format("process %d, but the run has processes 0 to %d (a trace of another split?)",
                                     (int)rec.srcProcId, n - 1));
    // The trace lists only events from other processes, so waiting for one from this process would
    // never end.
    if (rec.srcProcId == comm->getProcId())
        badRecord(number, zrx_format("process %d, which is this process itself", (int)rec.srcProcId));
    // Must come before the comparisons: NaN compares false with everything, so it would pass them
    // and, once stored in lastTime, switch off the order check for the next record.
    if (!std::isfinite(rec.t))
        badRecord(number, "time is not a finite number");
    if (rec.t < 0)
        badRecord(number, zrx_format("negative time %.18g", rec.t));
    // Equal times are allowed, as several external events may fall on the same instant. lastTime
    // carries over from one block to the next.
    if (rec.t < lastTime)
        badRecord(number, zrx_format("time %.18g goes back from %.18g of the record before", rec.t, lastTime));
    lastTime = rec.t;
}

void cIdealSimulationProtocol::readNextExpectedEvent()
{
    if (nextPos >= numInTable) {
        // With no file open, before startRun or after endRun, this counts as the end of the trace.
        numInTable = fin ? fillTable() : 0;
        nextPos = 0;
        if (numInTable == 0)
            throw new cTerminationException("cIdealSimulationProtocol: end of event trace file");
    }
    // A copy, so refilling the table later does not disturb the record being waited for.
    nextExternalEvent = table[nextPos++];
    if (debug) {
        ev.printf("next expected external event: srcProcId=%d t=%s\n", (int)nextExternalEvent.srcProcId,
                  simtimeToStr(nextExternalEvent.t));
        ev.flush();
    }
}

void cIdealSimulationProtocol::processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId)
{
    // The recording run sets the same priority, so messages with equal arrival times line up here
    // as they did there. It is set before the base class takes the message over.
    msg->setPriority(sourceProcId);
    cParsimProtocolBase::processReceivedMessage(msg, moduleId, gateId, sourceProcId);
}

bool cIdealSimulationProtocol::isExpected(cMessage* msg) const
{
    // Exact comparison of times works because the trace holds all the bits of the double, not a
    // rounded text.
    return msg->srcProcId() == nextExternalEvent.srcProcId && msg->arrivalTime() == nextExternalEvent.t;
}

bool cIdealSimulationProtocol::expectedEventQueued() const
{
    // Goes through the whole event set, but getNextEvent asks for this only when the head lies
    // exactly at the expected time.
    for (int i = 0; i < sim->msgQueue.length(); i++)
        if (isExpected(sim->msgQueue.peek(i)))
            return true;
    return false;
}

cMessage* cIdealSimulationProtocol::takeExpected(cMessage* msg)
{
    // Loads the following record before msg is handed out, so the end of the trace is raised from
    // here.
    readNextExpectedEvent();
    // Undoes the process number set on arrival, which served only for ordering.
    msg->setPriority(0);
    return msg;
}

cMessage* cIdealSimulationProtocol::getNextEvent()
{
    raisePendingNotice();
    // Each pass after the first begins with a blocking receive, since only a new message can
    // change the outcome. A receive that returns false ends the call with a null pointer.
    for (bool waited = false;; waited = true) {
        if (waited && !receiveBlocking())
            return nullptr;
        // An empty event set is no reason to stop: the expected external event is still to come.
        while (sim->msgQueue.length() == 0)
            if (!receiveBlocking())
                return nullptr;
        cMessage* msg = sim->msgQueue.peekFirst();
        simtime_t t = msg->arrivalTime();
        // The trace says that the next event from this process comes at the expected time, so an
        // earlier one contradicts it. With process 2 expected at 5.0, a message from it at 4.5
        // that heads the set after a wait is an error.
        if (waited && msg->srcProcId() == nextExternalEvent.srcProcId && t < nextExternalEvent.t)
            throw new cRuntimeError("cIdealSimulationProtocol: event trace does not match actual events: expected "
                                    "event with timestamp %.18g from proc=%d, and got one with timestamp %.18g",
                                    nextExternalEvent.t, (int)nextExternalEvent.srcProcId, t);
        // With the external event expected at 5.0, a head at 4.0 runs at once, while one at 6.0
        // has to wait.
        if (t < nextExternalEvent.t)
            return msg;
        if (isExpected(msg)) {
            if (debug && !waited) {
                ev.printf("expected external event (srcProcId=%d t=%s) has already arrived, good!\n", msg->srcProcId(),
                          simtimeToStr(t));
                ev.flush();
            }
            return takeExpected(msg);
        }
        // An event at exactly the expected time ahead of the expected one, which has already
        // arrived: waiting would never change the head of the event set.
        if (t == nextExternalEvent.t && expectedEventQueued())
            return msg;
        // Printed on the first pass only, so a long wait does not repeat it for every message
        // received.
        if (debug && !waited) {
            char buf[64];
            ev.printf("next local event at %s is PAST the next external event expected for t=%s -- waiting...\n",
                      simtimeToStr(t, buf), simtimeToStr(nextExternalEvent.t));
            ev.flush();
        }
    }
}
