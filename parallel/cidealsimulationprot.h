// cIdealSimulationProtocol: replays the trace that cISPEventLogger recorded. Knowing which
// external event comes next and when, it runs local events freely and waits only when the next
// external event is due, without null messages. It owns the open trace file and its read table.
#ifndef ZRX_PARALLEL_CIDEALSIMULATIONPROT_H
#define ZRX_PARALLEL_CIDEALSIMULATIONPROT_H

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
