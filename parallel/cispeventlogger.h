// cISPEventLogger: a null-message protocol that records, in "ispeventlog-<procId>.dat" in the
// current directory, every event that came from another partition, in execution order, as
// 16-byte records (arrival time as a little-endian double, source partition as a little-endian
// 32-bit int, 4 unused bytes). cIdealSimulationProtocol replays such a trace. Model messages
// carry their source partition as priority, so equal-time events from different partitions run
// in the same order in both runs; models must send with priority 0. It owns the open file.
#ifndef ZRX_PARALLEL_CISPEVENTLOGGER_H
#define ZRX_PARALLEL_CISPEVENTLOGGER_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "parallel/cnullmessageprot.h"

// One trace record, encoded and decoded field by field.
struct cISPTraceRecord {
    enum { SIZE = 16 };
    double t;
    int32_t srcProcId;
    void encode(unsigned char* out) const;
    void decode(const unsigned char* in);
};

// The trace file name of a partition.
std::string zrx_ispTraceFileName(int procId);

class cISPEventLogger : public cNullMessageProtocol {
    std::FILE* fout = nullptr;
    // The event last recorded, so that asking again for the same event records nothing.
    cMessage* lastRecorded = nullptr;
    uint64_t lastRecordedOrder = 0;

    void closeFile();

protected:
    void processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId) override;

public:
    cISPEventLogger() = default;
    ~cISPEventLogger() override;
    void startRun() override;
    void endRun() override;
    cMessage* getNextEvent() override;
    void processOutgoingMessage(cMessage* msg, int procId, int moduleId, int gateId, void* data) override;
};

#endif
