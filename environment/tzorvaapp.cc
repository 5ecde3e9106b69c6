/*
 * Turns the configuration into the working environment of a simulation: result managers,
 * scheduler, random number generators and, for parallel runs, the partition objects. setup reads
 * the options first and then creates the objects they name; readPerRunOptions fixes the limits and
 * generators of one run, and startRun and endRun enclose it. While the run goes on, requests for
 * vectors, scalars, parameters and generators are answered from these objects, which the
 * application owns. Signals are merely noted in atomics by the handler, and ordinary code reads
 * them later.
 */
#include "environment/tzorvaapp.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "environment/arglist.h"
#include "environment/cdirectoryscope.h"
#include "environment/cfilenameglobber.h"
#include "environment/cxmldoccache.h"
#include "environment/filemgrs.h"
#include "environment/filenames.h"
#include "environment/xmldocref.h"
#include "kernel/cconfig.h"
#include "kernel/ccoroutine.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/cobject.h"
#include "kernel/crng.h"
#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/defs.h"
#include "kernel/errmsg.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"
#include "parallel/cparsimpartition.h"
#include "parallel/cparsimsynchr.h"
#include "platform/zrxclock.h"

namespace {

// Signals closer than this to the first one are the same request (scripts/run.sh uses it too).
constexpr int64_t INTERRUPT_MOMENT_MICROS = 1000000;

// Copies the name, so that a later call for another run cannot change it under the caller.
std::string runSectionName(int run)
{
    return TZorvaApp::getRunSectionName(run);
}

} // namespace

// The result points into one static buffer that a call for a different run overwrites, so a caller
// that keeps it must copy it. The 32 bytes are enough for "Run " and the longest int, 16 with the
// terminator.
const char* TZorvaApp::getRunSectionName(int run)
{
    static char buf[32];
    static int lastRun = 0;
    static bool valid = false;
    // lastRun begins as 0, which is also a possible run number; without valid, a first call for
    // run 0 would return the still empty buffer.
    if (!valid || run != lastRun) {
        snprintf(buf, sizeof(buf), "Run %d", run);
        lastRun = run;
        valid = true;
    }
    return buf;
}

TZorvaApp::TZorvaApp(ArgList* args, cConfiguration* config) : config(config), args(args) {}

void TZorvaApp::onInterrupt(int sig)
{
    // Only what is async-signal-safe: the clock, lock-free atomics, and for a later signal the
    // default action. One exchange decides which signal was the first when two come at once.
    int savedErrno = errno;
    int64_t now = zrx_clock().nowMicros();
    int64_t first = NO_INTERRUPT;
    // When the exchange fails it stores the time of the first signal in first, and the branch
    // below measures from that. With the first signal at 5.0 s, one at 5.4 s is ignored and one at
    // 6.2 s ends the program.
    if (firstInterruptMicros.compare_exchange_strong(first, now)) {
        pendingInterrupt = sig;
    }
    else if (now - first >= INTERRUPT_MOMENT_MICROS) {
        // The signal is blocked while its handler runs, so the raised one stays pending and takes
        // its default action once the handler returns.
        signal(sig, SIG_DFL);
        raise(sig);
    }
    // The interrupted code may be just about to read errno after a call of its own.
    errno = savedErrno;
}

void TZorvaApp::catchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // All the caught signals are blocked during the handler, so that one of them cannot interrupt
    // the handling of another.
    for (int sig : INTERRUPT_SIGNALS)
        sigaddset(&action.sa_mask, sig);
    // Writes to the result files must not fail half-way with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : INTERRUPT_SIGNALS)
        sigaction(sig, &action, nullptr);
}

const char* TZorvaApp::interruptSignalName(int sig)
{
    switch (sig) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void TZorvaApp::reportInterruptedRun()
{
    static bool reported = false;
    // Read once, so that the test and the message speak of the same signal.
    int sig = pendingInterrupt;
    if (!sig || reported)
        return;
    reported = true;
    // After what the run printed so far, when both go to the same place.
    fflush(stdout);
    // The number of the event that would have come next, as the banners and the GUI count them.
    fprintf(stderr, "Interrupted by %s: the run stopped before event #%lld, at T=%.15gs\n", interruptSignalName(sig),
            (long long)simulation.eventNumber(), (double)simulation.simTime());
}

TZorvaApp::~TZorvaApp()
{
    delete args;
    delete config;
    delete xmlCache;
    // numRngs counts the generators that really exist, which may be fewer than the array has room
    // for when creating them failed half-way.
    for (int i = 0; i < numRngs; i++)
        delete rngs[i];
    delete[] rngs;
    delete outVectorManager;
    delete outScalarManager;
    delete snapshotManager;
    // The simulation must not keep a pointer to the deleted scheduler; one that somebody else has
    // installed meanwhile is left in place. The scheduler goes before the communication and
    // partition objects, because a synchroniser was given pointers to both.
    if (scheduler && simulation.scheduler() == scheduler)
        simulation.setScheduler(nullptr);
    delete scheduler;
    delete parsimComm;
    delete parsimPartition;
}

namespace {

// Reads [General] through the one-section getters; defaults without a configuration.
struct GeneralReader {
    cConfiguration* cfg;
    bool getBool(const char* key, bool def) { return cfg ? cfg->getAsBool("General", key, def) : def; }
    long getInt(const char* key, long def) { return cfg ? cfg->getAsInt("General", key, def) : def; }
    std::string getString(const char* key, const char* def)
    {
        // The configuration may return null, from which a std::string cannot be made; it reads as
        // empty.
        const char* s = cfg ? cfg->getAsString("General", key, def) : def;
        return s ? s : "";
    }
};

// The old object of the member is replaced.
template <class T> void createInto(T*& member, const std::string& className)
{
    // The new object is made before the old one is deleted, so if its creation throws, the member
    // still holds a valid object.
    T* obj = createOneChecked<T>(className.c_str());
    delete member;
    member = obj;
}

// The list is built at its first use and shared by the whole program, so names can be added before
// setup runs, as main does.
std::vector<std::string>& builtinNedFiles()
{
    static std::vector<std::string> files;
    return files;
}

// Wraps the text in an exception because displayError takes one. It goes through "%s" so that a
// percent sign in the text is not read as a format.
void showStartupError(TZorvaApp* app, const char* text)
{
    cRuntimeError e("%s", text);
    app->displayError(&e);
}

} // namespace

// Errors are shown here and not passed on. initialized is set as the last step, so after the help
// text or a failure at any point shutdown finds it unset and does nothing.
void TZorvaApp::setup()
{
    if (args && args->argGiven('h')) {
        printHelp();
        return;
    }
    try {
        // This has to come first: the stack size, the class names and the choice of parallel
        // simulation used below are all set by it.
        readOptions();
        cCoroutine::init(totalStackKb * 1024, 0);
        if (!xmlCache)
            xmlCache = new cXMLDocCache;
        createInto(outVectorManager, outputVectorManagerClass);
        createInto(outScalarManager, outputScalarManagerClass);
        createInto(snapshotManager, snapshotManagerClass);
        if (parsim) {
            setupParallelSimulation();
        }
        else {
            // The scheduler becomes a member before it is given the simulation, so a failure there
            // still leaves it to the destructor.
            installScheduler(createOneChecked<cScheduler>(schedulerClass.c_str()));
            scheduler->setSimulation(&simulation);
        }

        for (const std::string& name : builtinNedFiles())
            simulation.loadNedFile(name.c_str());
        std::string nedFiles = config ? config->getAsFilenames("General", "preload-ned-files", "") : "";
        if (!nedFiles.empty()) {
            ev.printf("\n");
            for (const std::string& word : splitFileNameList(nedFiles.c_str())) {
                // The longer mark is tested first, since a word with "@@" also begins with "@".
                // "@@all.lst" is loaded as all.lst with the XML flag set, "@all.lst" with it
                // unset.
                if (word.compare(0, 2, "@@") == 0)
                    globAndLoadListFile(word.c_str() + 2, true);
                else if (word[0] == '@')
                    globAndLoadListFile(word.c_str() + 1, false);
                else
                    globAndLoadNedFile(word.c_str());
            }
        }
        initialized = true;
    }
    catch (cException* e) {
        displayError(e);
        delete e;
    }
    // Nothing else may abort the program at start-up either.
    catch (std::exception& e) {
        std::string text = std::string("standard C++ exception ") + zrx_cleantypename(typeid(e)) + ": " + e.what();
        showStartupError(this, text.c_str());
    }
    catch (...) {
        showStartupError(this, "unknown exception during start-up");
    }
}

// Takes ownership of sched. The old scheduler is detached from the simulation before it is
// deleted, so the simulation never points to a dead object.
void TZorvaApp::installScheduler(cScheduler* sched)
{
    if (scheduler && simulation.scheduler() == scheduler)
        simulation.setScheduler(nullptr);
    delete scheduler;
    scheduler = sched;
    simulation.setScheduler(scheduler);
}

void TZorvaApp::setupParallelSimulation()
{
    // Each object becomes a member as soon as it exists, so that a later failure leaves it to
    // the destructor.
    createInto(parsimComm, parsimCommunicationsClass);
    delete parsimPartition;
    // Cleared first, so that if the constructor throws, the destructor does not delete the old
    // partition a second time.
    parsimPartition = nullptr;
    parsimPartition = new cParsimPartition();
    // Held by the smart pointer until installScheduler takes it, because the setContext calls in
    // between may throw. In a parallel run this synchroniser is the scheduler.
    std::unique_ptr<cParsimSynchronizer> synch(
        createOneChecked<cParsimSynchronizer>(parsimSynchronizationClass.c_str()));
    parsimPartition->setContext(&simulation, parsimComm, synch.get());
    synch->setContext(&simulation, parsimPartition, parsimComm);
    installScheduler(synch.release());
    // Communication starts last, when partition, synchroniser and simulation already know one
    // another.
    parsimComm->init();
}

// Deleting the network and shutting down the partition have separate error handlers, so that a
// failure of the first is shown and the second still takes place.
void TZorvaApp::shutdown()
{
    if (!initialized)
        return;
    try {
        simulation.deleteNetwork();
    }
    catch (cException* e) {
        displayError(e);
        delete e;
    }
    // The other partitions are told even when the network could not be deleted.
    if (!parsimPartition)
        return;
    try {
        parsimPartition->shutdown();
    }
    catch (cException* e) {
        displayError(e);
        delete e;
    }
}

void TZorvaApp::readOptions()
{
    GeneralReader g{getConfig()};
    totalStackKb = (int)g.getInt("total-stack-kb", 0);
    if (g.getBool("distributed", false))
        ev.printfmsg("Warning: config entry distributed= is obsolete (parallel simulation support was "
                     "reimplemented for version 3.0)");
    // Just the class names of the chosen mode are read: a parallel run ignores scheduler-class, a
    // sequential one the two parsim classes.
    parsim = g.getBool("parallel-simulation", false);
    if (!parsim) {
        schedulerClass = g.getString("scheduler-class", "cSequentialScheduler");
    }
    else {
        parsimCommunicationsClass = g.getString("parsim-communications-class", "cFileCommunications");
        parsimSynchronizationClass = g.getString("parsim-synchronization-class", "cNullMessageProtocol");
    }
    long n = g.getInt("num-rngs", 1);
    // A negative count would otherwise abort the program when the generators are allocated.
    if (n < 0 || n > INT_MAX)
        throw new cRuntimeError("Invalid value num-rngs=%ld in [General]", n);
    numRngsOption = (int)n;
    rngClass = g.getString("rng-class", "cMersenneTwister");
    outputVectorManagerClass = g.getString("outputvectormanager-class", "cFileOutputVectorManager");
    outputScalarManagerClass = g.getString("outputscalarmanager-class", "cFileOutputScalarManager");
    snapshotManagerClass = g.getString("snapshotmanager-class", "cFileSnapshotManager");
    fnameAppendHost = g.getBool("fname-append-host", false);

    cConfiguration* cfg = getConfig();
    if (cfg) {
        static const char* const seedKeys[] = {"random-seed", "gen0-seed", "gen1-seed", "gen2-seed", "gen3-seed"};
        for (const char* key : seedKeys) {
            if (cfg->exists(nullptr, key)) {
                ev.printfmsg("Warning: config entries random-seed= and genX-seed= are obsolete!\n"
                             "THE SEEDS YOU SPECIFIED ARE NOT USED. Please update your ini file to the Zorvane "
                             "3.0 Random Number Architecture.");
                // One warning covers all the old seed keys, however many of them are present.
                break;
            }
        }
    }
    ev.debugOnErrors = g.getBool("debug-on-errors", false);
    cDefaultList::doGC = g.getBool("perform-gc", false);
    printUndisposed = g.getBool("print-undisposed", true);
}

// Reads a time and accepts it from 0 up to maxSeconds, both included; anything else raises an
// error that names the file and line. A null section2 selects the getters for a single section. A
// configuration must exist, which the caller has to check.
simtime_t TZorvaApp::readTimeOption(const char* section1, const char* section2, const char* key, simtime_t defaultValue,
                                    double maxSeconds)
{
    cConfiguration* cfg = getConfig();
    simtime_t t =
        section2 ? cfg->getAsTime2(section1, section2, key, defaultValue) : cfg->getAsTime(section1, key, defaultValue);
    // Written so that NaN, which strtod accepts, fails as well.
    if (t >= 0 && t <= maxSeconds)
        return t;
    std::string location = section2 ? cfg->getLocation(section1, section2, key) : cfg->getLocation(section1, key);
    const char* text = section2 ? cfg->getAsString2(section1, section2, key, "") : cfg->getAsString(section1, key, "");
    // The last colon separates the line number, so a file name may hold colons itself:
    // "C:/a.ini:12" gives "C:/a.ini" and "12". Without a colon the whole text is the file and the
    // line stays empty.
    size_t colon = location.rfind(':');
    std::string file = location.substr(0, colon), line = colon == std::string::npos ? "" : location.substr(colon + 1);
    throw new cRuntimeError("Invalid time in `%s' line %s: %s=%s (a limit or delay is a time from 0s to %.15gs)",
                            file.c_str(), line.c_str(), key, text ? text : "", maxSeconds);
}

// Prepares one run: reads its network and limits, tests the generator class, then replaces all
// generators and restarts the unique numbers. A generator obtained from rng() for an earlier run
// is deleted here, so its pointer must not be kept.
void TZorvaApp::readPerRunOptions(int run)
{
    cConfiguration* cfg = getConfig();
    // This points into the static buffer of getRunSectionName, so it is good only until that
    // function is asked about another run.
    const char* section = getRunSectionName(run);
    if (cfg) {
        const char* network = cfg->getAsString2(section, "General", "network", "default");
        networkName = network ? network : "";
        pauseInSendmsg = cfg->getAsBool2(section, "General", "pause-in-sendmsg", false);
        // Up to the latest simulation time; a negative one would end the run at its first event.
        simTimeLimit = readTimeOption(section, "General", "sim-time-limit", 0, MAX_SIMTIME);
        // Kept in whole seconds in a long.
        cpuTimeLimit = (long)readTimeOption(section, "General", "cpu-time-limit", 0, 0x1p63 - 1024);
    }
    else {
        networkName = "default";
        pauseInSendmsg = false;
        simTimeLimit = 0;
        cpuTimeLimit = 0;
    }
    cModule::pause_in_sendmsg = pauseInSendmsg;

    // The generator class must pass its self-test before it is used.
    cRNG* probe = createOneChecked<cRNG>(rngClass.c_str());
    // The probe is deleted on both ways out; a failed self-test passes its exception on, with the
    // generators of the previous run still untouched.
    try {
        probe->selfTest();
    }
    catch (...) {
        delete probe;
        throw;
    }
    delete probe;

    for (int i = 0; i < numRngs; i++)
        delete rngs[i];
    delete[] rngs;
    // Pointer and count are cleared before anything below can throw; otherwise the destructor
    // would delete the old generators again.
    rngs = nullptr;
    numRngs = 0;
    if (numRngsOption < 0)
        throw new cRuntimeError("Invalid value num-rngs=%d in [General]", numRngsOption);
    rngs = new cRNG*[numRngsOption];
    for (int k = 0; k < numRngsOption; k++) {
        rngs[k] = createOneChecked<cRNG>(rngClass.c_str());
        numRngs = k + 1; // owned from here on, whatever initialize does
        rngs[k]->initialize(run, k, numRngsOption, getParsimProcId(), getParsimNumPartitions(), getConfig());
    }
    // With 4 partitions the ranges start 4294967295 / 4 = 1073741823 apart, so partition 2 begins
    // at 2147483646. Without parallel simulation the numbers start at 0.
    nextUniqueNumber = 0;
    // Each partition draws unique numbers from its own range.
    if (int numPartitions = getParsimNumPartitions(); numPartitions > 0)
        nextUniqueNumber = (4294967295UL / (unsigned long)numPartitions) * (unsigned long)getParsimProcId();
}

int TZorvaApp::getParsimProcId()
{
    return parsimComm ? parsimComm->getProcId() : 0;
}

// Without parallel simulation the count is 0, not 1; readPerRunOptions and isModuleLocal rely on
// this to tell the two modes apart.
int TZorvaApp::getParsimNumPartitions()
{
    return parsimComm ? parsimComm->getNumPartitions() : 0;
}

void TZorvaApp::startRun()
{
    resetClock();
    // This must precede the managers' startRun, in which the file-based vector and snapshot
    // managers already remove the old files.
    checkDistinctResultFiles(outVectorManager, outScalarManager, snapshotManager);
    if (outVectorManager)
        outVectorManager->startRun();
    if (outScalarManager)
        outScalarManager->startRun();
    if (snapshotManager)
        snapshotManager->startRun();
    // Connects the remote gates, before the synchroniser places its first events.
    if (parsimPartition)
        parsimPartition->startRun();
    if (simulation.scheduler())
        simulation.scheduler()->startRun();
    simulation.startRun();
    ev.flushlastline();
}

// Undoes startRun in the opposite order: the simulation and its scheduler end while the result
// managers are still in their run, and the managers follow last.
void TZorvaApp::endRun()
{
    simulation.endRun();
    if (simulation.scheduler())
        simulation.scheduler()->endRun();
    if (parsimPartition)
        parsimPartition->endRun();
    if (snapshotManager)
        snapshotManager->endRun();
    if (outScalarManager)
        outScalarManager->endRun();
    if (outVectorManager)
        outVectorManager->endRun();
}

namespace {

timeval now()
{
    timeval t;
    gettimeofday(&t, nullptr);
    return t;
}

// Both microsecond parts are below 1000000, so one carry is enough: 1.7 s and 2.6 s give 3 s and
// 1300000 microseconds, which becomes 4.3 s.
timeval add(timeval a, timeval b)
{
    a.tv_sec += b.tv_sec;
    a.tv_usec += b.tv_usec;
    if (a.tv_usec >= 1000000) {
        a.tv_sec++;
        a.tv_usec -= 1000000;
    }
    return a;
}

// Borrows one second when the microseconds turn negative: 5.2 s less 3.9 s gives 2 s and -700000,
// which becomes 1.3 s.
timeval sub(timeval a, timeval b)
{
    a.tv_sec -= b.tv_sec;
    a.tv_usec -= b.tv_usec;
    if (a.tv_usec < 0) {
        a.tv_sec--;
        a.tv_usec += 1000000;
    }
    return a;
}

} // namespace

// Drops the time gathered so far and starts measuring at once, so the first stretch of a run needs
// no startClock.
void TZorvaApp::resetClock()
{
    runStartTime = runStopTime = lastStarted = now();
    elapsed = {0, 0};
}

void TZorvaApp::startClock()
{
    lastStarted = now();
}

// Adds the stretch since the last start to elapsed. lastStarted is not moved, so startClock has to
// be called before the clock is read or stopped again, or the same stretch would count twice.
void TZorvaApp::stopClock()
{
    runStopTime = now();
    elapsed = add(elapsed, sub(runStopTime, lastStarted));
    simulatedTime = simulation.simTime();
}

// Includes the stretch still in progress and leaves out the pauses between stopClock and
// startClock.
timeval TZorvaApp::totalElapsed()
{
    return add(elapsed, sub(now(), lastStarted));
}

// Ends the run by throwing a cTerminationException; a limit of 0 means none. The simulation time
// is tested first and at each call, as that needs no clock reading.
void TZorvaApp::checkTimeLimits()
{
    if (simTimeLimit != 0 && simTimeLimit <= simulation.simTime())
        throw new cTerminationException(eSIMTIME);
    if (cpuTimeLimit == 0)
        return;
    // In express mode the clock is read only every other event.
    if (ev.disabled() && simulation.eventNumber() % 2 != 0)
        return;
    // The limit is compared with wall-clock time, not processor time, and in whole seconds: a
    // limit of 10 is reached when the elapsed time gets to 10.0 s.
    if (totalElapsed().tv_sec >= cpuTimeLimit)
        throw new cTerminationException(eREALTIME);
}

// An exception that came from another partition is not broadcast again, or the partitions would
// keep sending it to each other. stoppedWithException follows the same rule for errors.
void TZorvaApp::stoppedWithTerminationException(cTerminationException* e)
{
    if (parsimPartition && !dynamic_cast<cReceivedTerminationException*>(e))
        parsimPartition->broadcastTerminationException(e);
}

void TZorvaApp::stoppedWithException(cException* e)
{
    if (parsimPartition && !dynamic_cast<cReceivedException*>(e))
        parsimPartition->broadcastException(e);
}

void TZorvaApp::recordScalar(cModule* module, const char* name, double value)
{
    if (outScalarManager)
        outScalarManager->recordScalar(module, name, value);
}

std::ostream* TZorvaApp::getStreamForSnapshot()
{
    return snapshotManager ? snapshotManager->getStreamForSnapshot() : nullptr;
}

void TZorvaApp::releaseStreamForSnapshot(std::ostream* os)
{
    // Without a manager the stream is not ours (a subclass may hand out its own).
    if (snapshotManager)
        snapshotManager->releaseStreamForSnapshot(os);
}

// Extends name in place when fname-append-host is set. The first of the three variables that
// exists is used, even if its value is empty.
void TZorvaApp::processFileName(std::string& name)
{
    if (!fnameAppendHost)
        return;
    const char* host = getenv("HOST");
    if (!host)
        host = getenv("HOSTNAME");
    if (!host)
        host = getenv("COMPUTERNAME");
    if (!host)
        throw new cRuntimeError("Cannot append hostname to file name `%s': no HOST, HOSTNAME or COMPUTERNAME "
                                "(Windows) environment variable",
                                name.c_str());
    // With host node1 and process id 4711, "zorvane.vec" becomes "zorvane.vec.node1.4711", so that
    // programs running at the same time do not share a file.
    name = name + "." + host + "." + std::to_string((int)getpid());
}

// Tells whether a vector is recorded and in which interval. Both times stay 0 when no interval is
// given, and the file-based vector manager reads a stop time of 0 as no limit.
void TZorvaApp::getOutVectorConfig(int run, const char* modulePath, const char* vectorName, bool& enabled,
                                   double& startTime, double& stopTime)
{
    startTime = stopTime = 0;
    enabled = true;
    cConfiguration* cfg = getConfig();
    if (!cfg)
        return;
    // A std::string, so that no module path or vector name is too long for the key.
    std::string prefix = std::string(modulePath ? modulePath : "") + "." + (vectorName ? vectorName : "") + ".";
    std::string section = runSectionName(run);
    // For vector "delay" of module "net.sub" the keys are "net.sub.delay.enabled" and
    // "net.sub.delay.interval".
    std::string key = prefix + "enabled";
    enabled = cfg->getAsBool2(section.c_str(), "OutVectors", key.c_str(), true);

    key = prefix + "interval";
    const char* value = cfg->getAsString2(section.c_str(), "OutVectors", key.c_str(), nullptr);
    if (!value)
        return;
    // The errors name the ini file and line, as the time getters' errors do (a configuration
    // that is no ini file may know no place).
    std::string location = cfg->getLocation(section.c_str(), "OutVectors", key.c_str());
    size_t colon = location.rfind(':');
    std::string where = colon == std::string::npos
                            ? ""
                            : " (`" + location.substr(0, colon) + "' line " + location.substr(colon + 1) + ")";
    const char* ellipsis = strstr(value, "..");
    if (!ellipsis)
        throw new cRuntimeError("Error in output vector interval %s=%s -- contains no `..'%s", key.c_str(), value,
                                where.c_str());
    // The text is cut at the first "..": "10s..20s" gives the lower part "10s", and the upper part
    // "20s" is read straight from value.
    std::string lower(value, ellipsis);
    const char* s = lower.c_str();
    double start = strToSimtime0(s);
    const char* upper = ellipsis + 2;
    double stop = strToSimtime0(upper);
    // Both pointers have been moved past the time that was read, so a character left at either one
    // means that its half is not a proper time.
    if (*s || *upper)
        throw new cRuntimeError("Error in output vector interval %s=%s%s", key.c_str(), value, where.c_str());
    // Assigned only when both halves were read, so an error leaves the caller with 0 and 0 and not
    // with half an interval.
    startTime = start;
    stopTime = stop;
}

// Without a manager the handle is null, which deregisterOutputVector accepts and ignores.
void* TZorvaApp::registerOutputVector(const char* modulePath, const char* vectorName, int tuple)
{
    return outVectorManager ? outVectorManager->registerVector(modulePath, vectorName, tuple) : nullptr;
}

void TZorvaApp::deregisterOutputVector(void* handle)
{
    if (outVectorManager && handle)
        outVectorManager->deregisterVector(handle);
}

void TZorvaApp::undisposedObject(cObject* obj)
{
    if (printUndisposed)
        ::printf("undisposed: (%s) %s\n", obj->className(), obj->fullPath().c_str());
}

void TZorvaApp::displayError(cException* e)
{
    // A module id of -1 marks an exception that belongs to no module, so there is no class or path
    // to print.
    if (e->moduleID() == -1)
        ev.printfmsg("Error: %s.", e->message());
    else
        ev.printfmsg("Error in module (%s) %s: %s.", e->moduleClassName(), e->moduleFullPath(), e->message());
}

void TZorvaApp::displayMessage(cException* e)
{
    if (e->moduleID() == -1)
        ev.printfmsg("%s.", e->message());
    else
        ev.printfmsg("Module (%s) %s: %s.", e->moduleClassName(), e->moduleFullPath(), e->message());
}

// Returns the configured value as text, or an empty string when there is no configuration or no
// entry.
std::string TZorvaApp::getParameter(int run, const char* fullPath)
{
    cConfiguration* cfg = getConfig();
    if (!cfg)
        return "";
    std::string section = runSectionName(run);
    const char* value = cfg->getAsCustom2(section.c_str(), "Parameters", fullPath, "");
    if (!value)
        return "";
    // Only these six letters are compared, so any value that begins with them is handed to
    // rebaseXMLDocFileName.
    if (strncmp(value, "xmldoc", 6) != 0)
        return value;
    // An XML file named in an ini file is relative to that file.
    return rebaseXMLDocFileName(value, cfg->getBaseDirectoryFor(section.c_str(), "Parameters", fullPath));
}

cXMLElement* TZorvaApp::getXMLDocument(const char* filename, const char* path)
{
    // A user interface that was never set up still answers.
    if (!xmlCache)
        xmlCache = new cXMLDocCache;
    return getXMLDocumentFromCache(xmlCache, filename, path);
}

bool TZorvaApp::getParameterUseDefault(int run, const char* fullPath)
{
    cConfiguration* cfg = getConfig();
    if (!cfg)
        return false;
    std::string key = std::string(fullPath) + ".use-default";
    return cfg->getAsBool2(runSectionName(run).c_str(), "Parameters", key.c_str(), false);
}

// Valid indices run from 0 to numRngs - 1. Before the first readPerRunOptions, or with num-rngs=0,
// there are no generators to return.
cRNG* TZorvaApp::rng(int k)
{
    if (k < 0 || k >= numRngs)
        throw new cRuntimeError("RNG index %d is out of range (num-rngs=%d, check the configuration)", k, numRngs);
    return rngs[k];
}

// Tells whether this partition is the one that holds the module. Without partitions, or for a
// module without a parent, the answer is yes; otherwise the configuration must name a partition
// for it. A negative index means that the module is not part of a vector.
bool TZorvaApp::isModuleLocal(cModule* parent, const char* name, int index)
{
    int numPartitions = getParsimNumPartitions();
    if (numPartitions <= 0 || !parent)
        return true;
    // Formatted with snprintf into a buffer that grows, so long module paths are not cut off.
    std::string parentPath = parent->fullPath();
    std::vector<char> key(1024);
    for (;;) {
        int len = index < 0
                      ? snprintf(key.data(), key.size(), "%s.%s.partition-id", parentPath.c_str(), name)
                      : snprintf(key.data(), key.size(), "%s.%s[%d].partition-id", parentPath.c_str(), name, index);
        // snprintf returns the length it needs without the terminator, so a second pass with len +
        // 1 bytes always fits. Typical keys are "net.sub.partition-id" and
        // "net.host[3].partition-id".
        if (len < (int)key.size())
            break;
        key.resize(len + 1);
    }
    cConfiguration* cfg = getConfig();
    long value =
        cfg ? cfg->getAsInt2(runSectionName(simulation.runNumber()).c_str(), "Partitioning", key.data(), -1) : -1;
    // The default of -1 makes a missing entry fail here as well, so that a module cannot silently
    // end up in no partition.
    if (value < 0)
        throw new cRuntimeError("incomplete or wrong partitioning: missing or invalid value for '%s'", key.data());
    if (value >= numPartitions)
        throw new cRuntimeError("wrong partitioning: value %d too large for '%s' (total partitions=%d)", (int)value,
                                key.data(), numPartitions);
    return value == getParsimProcId();
}

namespace {

// A decimal integer filling the whole text; an empty text reads as 0.
bool parseIndex(const std::string& text, long& value)
{
    const char* s = text.c_str();
    char* end = nullptr;
    // strtol accepts a sign, so a negative number passes here and is turned down by the range
    // checks of the caller.
    value = strtol(s, &end, 10);
    return *end == '\0';
}

} // namespace

// Builds the table that leads from a module's own generator numbers to the global ones, out of
// entries such as "net.sub.rng-1=4". A module without entries is left as it is. The global numbers
// are checked against numRngs, so the generators of the run must have been created before.
void TZorvaApp::getRNGMappingFor(cModule* module)
{
    cConfiguration* cfg = getConfig();
    if (!cfg || !module)
        return;
    std::string path = module->fullPath();
    cConfiguration::EntryList pairs = cfg->getEntriesWithPrefix("General", path.c_str(), ".rng-");
    if (pairs.empty())
        return;
    const int maxLocal = 100;
    int table[maxLocal];
    int count = 0;
    for (const auto& pair : pairs) {
        long local, global;
        if (!parseIndex(pair.first, local) || !parseIndex(pair.second, global))
            throw new cRuntimeError("Configuration error: rng-%s=%s of module %s: numeric RNG indices expected",
                                    pair.first.c_str(), pair.second.c_str(), path.c_str());
        if (global < 0 || global >= numRngs)
            throw new cRuntimeError("Configuration error: rng-%d=%d of module %s: RNG index out of range (num-rngs=%d)",
                                    (int)local, (int)global, path.c_str(), numRngs);
        if (local < 0 || local >= maxLocal)
            throw new cRuntimeError(
                "Configuration error: rng-%d=... of module %s: local RNG index out of supported range 0..99",
                (int)local, path.c_str());
        // Numbers that are skipped map to themselves. If the first entry is rng-3=0, the table is
        // filled with 0, 1, 2, 3 and its last place is then overwritten, giving 0, 1, 2, 0.
        if (local >= count) {
            for (int k = count; k <= local; k++)
                table[k] = k;
            count = (int)local + 1;
        }
        // The entries need not be in order, and a later one for the same local number replaces the
        // earlier.
        table[local] = (int)global;
    }
    int* map = new int[count]; // the module takes it
    for (int k = 0; k < count; k++)
        map[k] = table[k];
    module->setRNGMap((short)count, map);
}

// Has an effect only before setup, which loads the listed files ahead of those named in
// preload-ned-files.
void TZorvaApp::addBuiltinNedFile(const char* fileName)
{
    builtinNedFiles().push_back(fileName);
}

void TZorvaApp::globAndLoadNedFile(const char* pattern)
{
    // The names are gathered before the first file is loaded, so an error during the search leaves
    // nothing loaded from this pattern. Such an error is turned into a cRuntimeError, the kind
    // setup reports by its message.
    std::vector<std::string> names;
    try {
        cFileNameGlobber globber(pattern);
        while (const char* name = globber.next())
            names.push_back(name);
    }
    catch (std::runtime_error& e) {
        throw new cRuntimeError("%s", e.what());
    }
    for (const std::string& name : names) {
        // Through the stream, so that long names are not cut at the printf buffer's size.
        ev << "Loading NED file: " << name << "\n";
        simulation.loadNedFile(name.c_str());
    }
}

void TZorvaApp::globAndLoadListFile(const char* pattern, bool isXML)
{
    // The pattern is expanded completely first, because processListFile may change the current
    // directory, to which a relative pattern refers.
    std::vector<std::string> names;
    try {
        cFileNameGlobber globber(pattern);
        while (const char* name = globber.next())
            names.push_back(name);
    }
    catch (std::runtime_error& e) {
        throw new cRuntimeError("%s", e.what());
    }
    for (const std::string& name : names)
        processListFile(name.c_str(), isXML);
}

// Loads what a list file names, one entry per line. An entry marked with "@" or "@@" is itself a
// list file, so this function and globAndLoadListFile call each other, one level deeper for each
// nested list.
void TZorvaApp::processListFile(const char* fileName, bool isXML)
{
    // Opened before the directory changes, since fileName is relative to the directory in force at
    // the call.
    std::ifstream in(fileName);
    if (!in.is_open())
        throw new cRuntimeError("Cannot open list file '%s'", fileName);
    ev << "Processing listfile: " << fileName << "\n";

    // Names in a plain list file are relative to the list file itself.
    std::string dir = directoryOf(fileName);
    cDirectoryScope scope(isXML ? nullptr : dir.c_str());

    std::string line;
    while (std::getline(in, line)) {
        // A list written with Windows line ends leaves a carriage return, which would otherwise
        // become part of the file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 2, "@@") == 0)
            globAndLoadListFile(line.c_str() + 2, true);
        else if (line[0] == '@')
            globAndLoadListFile(line.c_str() + 1, false);
        else
            globAndLoadNedFile(line.c_str());
    }
    // The loop ends in the same way at the end of the file and at a read error; bad() tells them
    // apart, so a list read in part is not taken for a whole one.
    if (in.bad())
        throw new cRuntimeError("Error reading list file '%s'", fileName);
    scope.leave();
}

void TZorvaApp::printHelp()
{
    ev << "\n";
    ev << "Command line options:\n";
    ev << "  -h            Print this help and exit.\n";
    ev << "  -f <inifile>  Use the given ini file instead of zorvane.ini. Multiple\n";
    ev << "                -f options are accepted to load several ini files.\n";
    ev << "  -u <ui>       Selects the user interface. Standard choices are Vavure\n";
    ev << "                and Ridud. To make a user interface available, you need\n";
    ev << "                to link the simulation executable with the vavure/ridud\n";
    ev << "                library, or load it as shared library via the -l option.\n";
    ev << "  -l <library>  Load the specified shared library (.so or .dll) on startup.\n";
    ev << "                The file name should be given without the .so or .dll suffix\n";
    ev << "                (it will be appended automatically.) The loaded module may\n";
    ev << "                contain simple modules, plugins, etc. Multiple -l options\n";
    ev << "                can be present.\n";
    ev << "\n";
    printUserInterfaceHelp();
    ev << "The following components are available:\n";
    struct Listing {
        cSingleton<cArray>* list;
        const char* heading;
    };
    const Listing listings[] = {
        {&networks, "  networks:\n"}, {&modtypes, "  module types:\n"}, {&channeltypes, "  channel types:\n"}};
    for (const Listing& l : listings) {
        cArray* array = l.list->instance();
        bool any = false;
        // A slot of the array may be null, so items() alone does not show that there is something
        // to list; the heading is printed only when a slot is filled.
        for (int i = 0; i < array->items(); i++)
            if (array->get(i))
                any = true;
        if (!any)
            continue;
        ev << l.heading;
        for (int i = 0; i < array->items(); i++)
            if (cObject* obj = array->get(i))
                ev << "    " << obj->name() << "\n";
        ev << "\n";
    }
    ev.flush();
}
