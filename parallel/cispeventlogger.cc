#include "parallel/cispeventlogger.h"

#include <cerrno>
#include <cstring>

#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "parallel/cparsimcomm.h"
#include "parallel/parsimutil.h"
#include "platform/zrxfiles.h"

Register_Class(cISPEventLogger);

void cISPTraceRecord::encode(unsigned char* out) const
{
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    for (int i = 0; i < 8; i++)
        out[i] = (unsigned char)(bits >> (8 * i));
    uint32_t src = (uint32_t)srcProcId;
    for (int i = 0; i < 4; i++)
        out[8 + i] = (unsigned char)(src >> (8 * i));
    std::memset(out + 12, 0, 4);
}

void cISPTraceRecord::decode(const unsigned char* in)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; i++)
        bits |= (uint64_t)in[i] << (8 * i);
    std::memcpy(&t, &bits, sizeof t);
    uint32_t src = 0;
    for (int i = 0; i < 4; i++)
        src |= (uint32_t)in[8 + i] << (8 * i);
    srcProcId = (int32_t)src;
}

std::string zrx_ispTraceFileName(int procId)
{
    return zrx_format("ispeventlog-%d.dat", procId);
}

cISPEventLogger::~cISPEventLogger()
{
    if (fout)
        std::fclose(fout);
}

void cISPEventLogger::startRun()
{
    cNullMessageProtocol::startRun();
    closeFile();
    std::string fname = zrx_ispTraceFileName(comm->getProcId());
    // An earlier trace is replaced rather than written through: a symbolic link's target and the
    // other names of a hard-linked file keep their contents. A folder is refused.
    int err = zrx_removeOldFile(fname.c_str());
    if (!err) {
        fout = std::fopen(fname.c_str(), "wb");
        err = fout ? 0 : errno;
    }
    if (err)
        throw new cRuntimeError("cISPEventLogger error: cannot open file `%s' for write: %s", fname.c_str(),
                                zrx_fileErrorText(err).c_str());
    lastRecorded = nullptr;
}

void cISPEventLogger::closeFile()
{
    if (!fout)
        return;
    // Buffered records reach the disk only now, so a full disk may show here.
    bool failed = std::fclose(fout) != 0;
    fout = nullptr;
    if (failed)
        throw new cRuntimeError("cISPEventLogger error: file write failed (disk full?)");
}

void cISPEventLogger::endRun()
{
    cNullMessageProtocol::endRun();
    closeFile();
}

void cISPEventLogger::processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data)
{
    if (msg->priority() != 0)
        throw new cRuntimeError("cISPEventLogger: outgoing message (%s)%s has nonzero priority() set -- this conflicts "
                                "with ISP which uses priority for its own purposes",
                                msg->className(), msg->fullName());
    cParsimProtocolBase::processOutgoingMessage(msg, procId, moduleId, gateId, data);
}

void cISPEventLogger::processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId)
{
    msg->setPriority(sourceProcId);
    cNullMessageProtocol::processReceivedMessage(msg, moduleId, gateId, sourceProcId);
}

cMessage* cISPEventLogger::getNextEvent()
{
    cMessage* msg = cNullMessageProtocol::getNextEvent();
    if (!msg || msg->srcProcId() == -1)
        return msg;
    // The user interface may ask again for an event it did not run (a stop before it): the
    // event is recorded only the first time.
    if (msg == lastRecorded && msg->insertOrder() == lastRecordedOrder)
        return msg;
    if (!fout)
        throw new cRuntimeError("cISPEventLogger error: no trace file open (run not started)");
    cISPTraceRecord rec{msg->arrivalTime(), msg->srcProcId()};
    unsigned char bytes[cISPTraceRecord::SIZE];
    rec.encode(bytes);
    if (std::fwrite(bytes, sizeof bytes, 1, fout) != 1)
        throw new cRuntimeError("cISPEventLogger error: file write failed (disk full?)");
    lastRecorded = msg;
    lastRecordedOrder = msg->insertOrder();
    // Lowering the priority of the first event keeps it first.
    msg->setPriority(0);
    return msg;
}
