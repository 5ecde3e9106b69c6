// cIdealSimulationProtocol: replays the trace that cISPEventLogger recorded. Knowing which
// external event comes next and when, it runs local events freely and waits only when the next
// external event is due, without null messages. It owns the open trace file and its read table.
// What it reads is checked before it is trusted: a trace of another split or an edited one would
// leave the processes waiting for events that never come.
#ifndef ZRX_PARALLEL_CIDEALSIMULATIONPROT_H
#define ZRX_PARALLEL_CIDEALSIMULATIONPROT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "parallel/cispeventlogger.h"
#include "parallel/cparsimprotocolbase.h"

class cIdealSimulationProtocol : public cParsimProtocolBase {
    bool debug;
    std::FILE* fin = nullptr;
    std::string fileName;
    cISPTraceRecord nextExternalEvent{0, -1};
    int tableSize;
    std::vector<cISPTraceRecord> table;
    int numInTable = 0;
    int nextPos = 0;
    int64_t recordsRead = 0; // records taken from the file so far
    double lastTime = 0;     // time of the last record read

    // Raise the errors of the trace file: the open that failed with err, the bytes of a record
    // cut short after so many whole ones, the record with that number (counted from 1).
    [[noreturn]] void cannotOpen(int err) const;
    [[noreturn]] void partialRecord(int bytes, int64_t records) const;
    [[noreturn]] void badRecord(int64_t number, const std::string& what) const;
    void checkRecord(const cISPTraceRecord& rec, int64_t number);
    // Refuses a trace that cannot be this split's before anything is read from it.
    void checkTraceFile();

    bool isExpected(cMessage* msg) const;
    // Whether the expected event is already somewhere in the future event set.
    bool expectedEventQueued() const;
    cMessage* takeExpected(cMessage* msg);
    int fillTable();

protected:
    void processReceivedMessage(cMessage* msg, int moduleId, int gateId, int sourceProcId) override;
    // Takes the next record; at the end of the trace the run ends (cTerminationException).
    virtual void readNextExpectedEvent();

public:
    // Reads the debug flag and the table size (at least 1) and allocates the table.
    cIdealSimulationProtocol();
    ~cIdealSimulationProtocol() override;
    cIdealSimulationProtocol(const cIdealSimulationProtocol&) = delete;
    cIdealSimulationProtocol& operator=(const cIdealSimulationProtocol&) = delete;

    void startRun() override;
    void endRun() override;
    cMessage* getNextEvent() override;
};

#endif
