// cFileCommunications: the transport that exchanges message files in a directory that all
// processes share. A file is written under a ".tmp" name and renamed to ".msg" once complete,
// so a reader never sees a partial one; readers poll the directory. The directories must exist
// and be private to the user. Buffers use the text encoding (cFileCommBuffer).
#ifndef ZRX_PARALLEL_CFILECOMM_H
#define ZRX_PARALLEL_CFILECOMM_H

#include <cstdio>
#include <string>

#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"

class cFileCommunications : public cParsimCommunications {
    int numPartitions = 0;
    int myProcId = -1;
    int seqNum = 0;
    zrx_string commDirPrefix;
    zrx_string readDirPrefix;
    bool preserveReadFiles = false;

    // Opens a received file, retrying while the system may still hold it just after the rename.
    std::FILE* openForRead(const std::string& path);

public:
    // Reads the prefixes and the preserve flag from the configuration.
    cFileCommunications();

    void init() override;
    void shutdown() override {}
    int getNumPartitions() override { return numPartitions; }
    int getProcId() override { return myProcId; }
    cCommBuffer* createCommBuffer() override;
    void releaseCommBuffer(cCommBuffer* buffer) override;
    void send(cCommBuffer* buffer, int tag, int destination) override;
    bool receiveBlocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId) override;
    bool receiveNonblocking(int filtTag, cCommBuffer* buffer, int& receivedTag, int& sourceProcId) override;
};

#endif
