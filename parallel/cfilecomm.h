// cFileCommunications: the transport that exchanges message files in a directory that all
// processes share. A file is written under a ".tmp" name and renamed to ".msg" once complete,
// so a reader never sees a partial one; readers poll the directory. The directories must exist
// and be private to the user. Buffers use the text encoding (cFileCommBuffer). Each process holds
// a lock on a file of its own in the directory while it lives; a peer whose lock has gone without
// its having said that the run ends (killed, crashed) is reported by name instead of being
// waited for.
#ifndef ZRX_PARALLEL_CFILECOMM_H
#define ZRX_PARALLEL_CFILECOMM_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"

class cFileCommunications : public cParsimCommunications {
    int numPartitions = 0;
    int myProcId = -1;
    int seqNum = 0;
    zrx_string commDirPrefix;
    zrx_string readDirPrefix;
    bool preserveReadFiles = false;
    int lockFd = -1;
    struct Peer {
        bool seenAlive = false; // its lock was held, or a message from it came, in this run
        int64_t goneSince = -1; // when it was first seen gone afterwards
        int64_t lastCheck = -1; // when its lock was last looked at
    };
    std::vector<Peer> peers;

    // Opens a received file, retrying while the system may still hold it just after the rename.
    std::FILE* openForRead(const std::string& path);
    // The file whose lock says that the process lives.
    std::string lockFileName(int procId) const;
    // Looks at the peer's lock (not more often than the poll interval) and notes whether the
    // peer has gone.
    void checkPeer(int procId);
    bool goneForGood(int procId) const;
    [[noreturn]] void throwPeerGone(int procId);

public:
    // Reads the prefixes and the preserve flag from the configuration.
    cFileCommunications();
    // Drops the lock and removes its file.
    ~cFileCommunications() override;
    cFileCommunications(const cFileCommunications&) = delete;
    cFileCommunications& operator=(const cFileCommunications&) = delete;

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
