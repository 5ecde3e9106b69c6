// The result managers that write plain text files: output vectors (one file per run, vectors
// declared at their first stored sample), output scalars (appended to across runs and program
// invocations) and snapshots. The file names come from the configuration at each run's start.
#ifndef ZRX_ENVIRONMENT_FILEMGRS_H
#define ZRX_ENVIRONMENT_FILEMGRS_H

#include <cstdint>
#include <cstdio>

#include "environment/coutputscalarmanager.h"
#include "environment/coutputvectormanager.h"
#include "environment/csnapshotmanager.h"

// Refuses a run whose file managers would write two kinds of results into one file, where their
// lines would mix: called before any of them touches a file. A character device (a null device)
// may take several kinds.
void checkDistinctResultFiles(const cOutputVectorManager* vectors, const cOutputScalarManager* scalars,
                              const cSnapshotManager* snapshots);

class cFileOutputVectorManager : public cOutputVectorManager {
protected:
    struct sVectorData {
        int tuple;
        long id;
        char* modulename;
        char* vectorname;
        bool initialized;
        bool enabled;
        double starttime;
        double stoptime; // 0: no limit
    };

    char* fname = nullptr; // null until the first run
    FILE* f = nullptr;     // null while closed
    long nextid = 0;
    int prec;
    int64_t sizeAtOpen = 0;   // what the file held before this opening: never cut away
    bool writeFailed = false; // in this run: the file was closed with whole lines, nothing more goes in

    void openFile();
    void closeFile();
    // False (nothing written) when a stop request ended the wait for the reader of a FIFO.
    bool initVector(sVectorData* vp);
    // Declares the vector or reopens the file, as the first record of a run or one after endRun
    // needs; false as initVector.
    bool ready(sVectorData* vp);
    void writeData(sVectorData* vp, simtime_t t, const double* values, int count);
    [[noreturn]] void writeError();

public:
    cFileOutputVectorManager();
    ~cFileOutputVectorManager() override;
    cFileOutputVectorManager(const cFileOutputVectorManager&) = delete;
    cFileOutputVectorManager& operator=(const cFileOutputVectorManager&) = delete;

    void startRun() override;
    void endRun() override;
    void* registerVector(const char* modulePath, const char* vectorName, int tuple) override;
    void deregisterVector(void* handle) override;
    bool record(void* handle, simtime_t t, double value1, double value2) override;
    bool record(void* handle, simtime_t t, double value) override;
    const char* fileName() const override;
    void flush() override;

    // Allocates the per-vector record; subclasses may return a larger one.
    virtual sVectorData* createVectorData();
};

class cFileOutputScalarManager : public cOutputScalarManager {
protected:
    char* fname = nullptr;
    FILE* f = nullptr;
    int prec;
    bool initialized = false; // the run header has been written
    int64_t sizeAtOpen = 0;   // earlier runs' and invocations' lines: never cut away
    bool writeFailed = false; // in this run: the file was closed with whole lines, nothing more goes in

    void openFile();
    void closeFile();
    [[noreturn]] void writeError();

public:
    cFileOutputScalarManager();
    ~cFileOutputScalarManager() override;
    cFileOutputScalarManager(const cFileOutputScalarManager&) = delete;
    cFileOutputScalarManager& operator=(const cFileOutputScalarManager&) = delete;

    void startRun() override;
    void endRun() override;
    void recordScalar(cModule* module, const char* name, double value) override;
    const char* fileName() const override;
    void flush() override;
};

class cFileSnapshotManager : public cSnapshotManager {
protected:
    char* fname = nullptr;

public:
    cFileSnapshotManager() = default;
    ~cFileSnapshotManager() override;
    cFileSnapshotManager(const cFileSnapshotManager&) = delete;
    cFileSnapshotManager& operator=(const cFileSnapshotManager&) = delete;

    void startRun() override;
    void endRun() override {}
    std::ostream* getStreamForSnapshot() override;
    void releaseStreamForSnapshot(std::ostream* os) override;
    const char* fileName() const override;
};

#endif
