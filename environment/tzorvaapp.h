// TZorvaApp: the abstract user interface object. The environment facade ev forwards to it every
// notification, text output, prompt and query of the rest of the system. It owns the argument
// list, the configuration and the random number generators.
#ifndef ZRX_ENVIRONMENT_TZORVAAPP_H
#define ZRX_ENVIRONMENT_TZORVAAPP_H

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/time.h>

#include <atomic>
#include <iosfwd>
#include <string>

#include "environment/coutputscalarmanager.h"
#include "environment/coutputvectormanager.h"
#include "environment/csnapshotmanager.h"
#include "kernel/defs.h"

class ArgList;
class cConfiguration;
class cRNG;
class cGate;
class cMessage;
class cParsimCommunications;
class cParsimPartition;
class cScheduler;
class cException;
class cTerminationException;
class cXMLDocCache;
class cXMLElement;

class TZorvaApp {
    // Set by the signal handler, which may run on any thread (Tcl has one of its own) and on two at
    // once: lock-free atomics only. The first signal's time on zrx_clock(), NO_INTERRUPT before it.
    static constexpr int64_t NO_INTERRUPT = INT64_MIN;
    static inline std::atomic<int64_t> firstInterruptMicros{NO_INTERRUPT};
    static inline std::atomic<int> pendingInterrupt{0};
    static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    static void onInterrupt(int sig);

protected:
    bool initialized = false;
    cConfiguration* config;
    ArgList* args;
    // Owned; the documents of XML parameters live until the user interface is deleted.
    cXMLDocCache* xmlCache = nullptr;
    bool printUndisposed = false;

    // General options (readOptions).
    int totalStackKb = 0;
    std::string schedulerClass;
    bool parsim = false;
    std::string parsimCommunicationsClass;
    std::string parsimSynchronizationClass;
    int numRngsOption = 1;
    std::string rngClass;
    std::string outputVectorManagerClass;
    std::string outputScalarManagerClass;
    std::string snapshotManagerClass;
    // Per-run options (readPerRunOptions).
    std::string networkName;
    bool pauseInSendmsg = false;
    double simTimeLimit = 0; // 0: none
    long cpuTimeLimit = 0;   // whole seconds; 0: none

    cParsimCommunications* parsimComm = nullptr; // owned; only in a parallel run
    cParsimPartition* parsimPartition = nullptr; // owned; only in a parallel run
    cScheduler* scheduler = nullptr;             // owned; in a parallel run the synchroniser
    int numRngs = 0;
    cRNG** rngs = nullptr;
    unsigned long nextUniqueNumber = 0;
    // Owned; null while no vector manager is installed, and then no vector is stored.
    cOutputVectorManager* outVectorManager = nullptr;
    cOutputScalarManager* outScalarManager = nullptr;
    cSnapshotManager* snapshotManager = nullptr;
    bool fnameAppendHost = false;

    // Wall clock of the run.
    timeval runStartTime = {0, 0};
    timeval runStopTime = {0, 0};
    timeval lastStarted = {0, 0};
    timeval elapsed = {0, 0};
    double simulatedTime = 0;

    // A time option that sets a limit or a delay, from the first section or else the second (only
    // the first when section2 is null). A negative value, or one above maxSeconds (what the field
    // holding it can represent), is refused as an invalid time, as one that does not parse is.
    simtime_t readTimeOption(const char* section1, const char* section2, const char* key, simtime_t defaultValue,
                             double maxSeconds);
    // Replaces the scheduler (owned) and installs it in the simulation.
    void installScheduler(cScheduler* sched);
    // The transport, the partition and the synchroniser of a parallel run, by class name.
    void setupParallelSimulation();

public:
    // Takes ownership of both.
    TZorvaApp(ArgList* args, cConfiguration* config);
    virtual ~TZorvaApp();
    TZorvaApp(const TZorvaApp&) = delete;
    TZorvaApp& operator=(const TZorvaApp&) = delete;

    // Reads the options and creates the result managers and the scheduler; errors are shown
    // with displayError and leave the object uninitialised.
    virtual void setup();
    // The main loop; its result is the program's exit status.
    virtual int run() = 0;
    virtual void shutdown();
    virtual void startRun();
    virtual void endRun();
    virtual void readOptions();
    // The run's options; recreates the generators.
    virtual void readPerRunOptions(int run);
    // This process's partition and the number of partitions; 0 outside a parallel run.
    virtual int getParsimProcId();
    virtual int getParsimNumPartitions();
    // The configured text of a module parameter ("" when none), looked up in the run's section,
    // then in [Parameters]; and its ".use-default" flag, looked up the same way.
    virtual std::string getParameter(int run, const char* fullPath);
    virtual bool getParameterUseDefault(int run, const char* fullPath);
    virtual cConfiguration* getConfig() { return config; }
    // Whether submodule name[index] (scalar when index < 0) of parent belongs to this process;
    // in a parallel run it is decided by the "partition-id" entries of [Partitioning].
    virtual bool isModuleLocal(cModule* parent, const char* name, int index);
    // Applies the "<fullpath>.rng-<local>=<global>" entries of [General] to the module.
    virtual void getRNGMappingFor(cModule* module);
    // From the document cache: the file's root element without a path, else the element the
    // path selects (null when none does), with the context module's names for "$" in the path.
    virtual cXMLElement* getXMLDocument(const char* filename, const char* path);
    // NED preloading: a file pattern, a list-file pattern ("@" or "@@" form) and one list file.
    virtual void globAndLoadNedFile(const char* pattern);
    virtual void globAndLoadListFile(const char* pattern, bool isXML);
    virtual void processListFile(const char* fileName, bool isXML);
    // A NED file that declares types built into the program (the executable names its model's).
    // setup() loads such files, without a line of output, before "preload-ned-files", so that
    // any NED file may use those types.
    static void addBuiltinNedFile(const char* fileName);
    // The command-line help, written through ev.
    virtual void printHelp();
    virtual void printUserInterfaceHelp() {}
    // Whether the vector is recorded, and its time range from the [OutVectors] section ("a..b",
    // either side may be empty; a stop time of 0 means no limit).
    virtual void getOutVectorConfig(int run, const char* modulePath, const char* vectorName, bool& enabled,
                                    double& startTime, double& stopTime);
    // With "fname-append-host", appends the host name and the process id to a result file name.
    virtual void processFileName(std::string& name);

    // "Run <n>"; valid until the next call.
    static const char* getRunSectionName(int run);

    // Notifications; the base ignores them.
    virtual void objectDeleted(cObject*) {}
    virtual void messageSent(cMessage*, cGate*) {}
    virtual void messageDelivered(cMessage*) {}
    virtual void breakpointHit(const char*, cModule*) {}
    virtual void moduleMethodCalled(cModule*, cModule*, const char*) {}
    virtual void moduleCreated(cModule*) {}
    virtual void moduleDeleted(cModule*) {}
    virtual void moduleReparented(cModule*, cModule*) {}
    virtual void connectionCreated(cGate*) {}
    virtual void connectionRemoved(cGate*) {}
    virtual void displayStringChanged(cModule*) {}
    virtual void displayStringChanged(cGate*) {}
    virtual void backgroundDisplayStringChanged(cModule*) {}
    virtual void undisposedObject(cObject* obj);

    virtual bool isGUI() = 0;
    virtual void bubble(cModule*, const char*) {}
    // Scalars go to the output-scalar manager; without one nothing is recorded.
    virtual void recordScalar(cModule* module, const char* name, double value);
    virtual void messageBox(const char* text) = 0;
    virtual void sputn(const char* text, int length) = 0;
    virtual void flush() = 0;
    // Returns true when the user cancelled.
    virtual bool gets(const char* prompt, char* buffer, int size) = 0;
    // 1 yes, 0 no, negative when cancelled.
    virtual int askYesNo(const char* question) = 0;
    virtual unsigned extraStackForEnvir() { return 0; }
    virtual unsigned long getUniqueNumber() { return nextUniqueNumber++; }
    virtual bool memoryIsLow() { return false; }
    virtual void displayError(cException* e);
    virtual void displayMessage(cException* e);
    // True asks a waiting scheduler to give up waiting; the base gives up once interrupted.
    virtual bool idle() { return interrupted(); }
    // The snapshot stream comes from the snapshot manager; without one there is none.
    virtual std::ostream* getStreamForSnapshot();
    virtual void releaseStreamForSnapshot(std::ostream* os);

    // Passed to the output vector manager; the record calls are inline, being on the hot path.
    void* registerOutputVector(const char* modulePath, const char* vectorName, int tuple);
    void deregisterOutputVector(void* handle);
    bool recordInOutputVector(void* handle, simtime_t t, double value)
    {
        return outVectorManager && handle && outVectorManager->record(handle, t, value);
    }
    bool recordInOutputVector(void* handle, simtime_t t, double value1, double value2)
    {
        return outVectorManager && handle && outVectorManager->record(handle, t, value1, value2);
    }

    void resetClock();
    void startClock();
    void stopClock();
    timeval totalElapsed();
    // Throws cTerminationException when the simulation time or the CPU time limit is reached.
    void checkTimeLimits();
    // A run loop calls these when a run ends with such an exception: in a parallel run the other
    // partitions are told, unless it came from one of them.
    void stoppedWithTerminationException(cTerminationException* e);
    void stoppedWithException(cException* e);

    // Ctrl-C (SIGINT), SIGTERM and a hangup (SIGHUP: the terminal closed), each a request to stop.
    // The first signal is only recorded: the run loops see it at the next event boundary and end
    // the run as a stop by the user does (finish() is not called), and the program then shuts
    // down normally, closing its result files. Signals within a second
    // of the first are the same request and only recorded as well, also while the files are being
    // closed: a control-group kill reaches the program directly and through scripts/run.sh at the
    // same moment, and a double Ctrl-C is one request. Only a signal later than that ends the
    // program at once. Installed by main, so that only the executable is affected.
    static void catchInterrupts();
    static constexpr int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
    // "SIGINT", "SIGTERM" or "SIGHUP".
    static const char* interruptSignalName(int sig);
    // The signal that asked the program to end; 0 when none did.
    static int interruptSignal() { return pendingInterrupt; }
    static bool interrupted() { return pendingInterrupt != 0; }
    // For a run loop that stopped because of the signal: one line on standard error naming the
    // signal and the event number and simulation time at which the run stopped. Said only once,
    // however often a script asks for another run afterwards.
    static void reportInterruptedRun();

    bool isInitialized() const { return initialized; }
    const char* getNetworkName() const { return networkName.c_str(); }
    ArgList* argList() const { return args; }
    int numRNGs() const { return numRngs; }
    cRNG* rng(int k);
};

#endif
