// cSnapshotManager: supplies the stream that cSimulation::snapshot writes object trees into.
// The user interface object owns one.
#ifndef ZRX_ENVIRONMENT_CSNAPSHOTMANAGER_H
#define ZRX_ENVIRONMENT_CSNAPSHOTMANAGER_H

#include <iosfwd>

#include "kernel/cpolymorphic.h"

class cSnapshotManager : public cPolymorphic {
public:
    virtual void startRun() = 0;
    virtual void endRun() = 0;
    // Null when no stream can be supplied; the stream comes back through releaseStreamForSnapshot.
    virtual std::ostream* getStreamForSnapshot() = 0;
    virtual void releaseStreamForSnapshot(std::ostream* os) = 0;
    virtual const char* fileName() const = 0;
};

#endif
