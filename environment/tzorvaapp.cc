#include "environment/tzorvaapp.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <exception>
#include <typeinfo>

#include "environment/arglist.h"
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
#include "kernel/errmsg.h"
#include "kernel/zrxutil.h"

namespace {

std::string runSectionName(int run)
{
    return TZorvaApp::getRunSectionName(run);
}

} // namespace

const char* TZorvaApp::getRunSectionName(int run)
{
    static char buf[32];
    static int lastRun = 0;
    static bool valid = false;
    if (!valid || run != lastRun) {
        snprintf(buf, sizeof(buf), "Run %d", run);
        lastRun = run;
        valid = true;
    }
    return buf;
}

TZorvaApp::TZorvaApp(ArgList* args, cConfiguration* config) : config(config), args(args) {}

TZorvaApp::~TZorvaApp()
{
    delete args;
    delete config;
    for (int i = 0; i < numRngs; i++)
        delete rngs[i];
    delete[] rngs;
    delete outVectorManager;
    delete outScalarManager;
    delete snapshotManager;
    if (scheduler && simulation.scheduler() == scheduler)
        simulation.setScheduler(nullptr);
    delete scheduler;
}

namespace {

// Reads [General] through the one-section getters; defaults without a configuration.
struct GeneralReader {
    cConfiguration* cfg;
    bool getBool(const char* key, bool def) { return cfg ? cfg->getAsBool("General", key, def) : def; }
    long getInt(const char* key, long def) { return cfg ? cfg->getAsInt("General", key, def) : def; }
    std::string getString(const char* key, const char* def)
    {
        const char* s = cfg ? cfg->getAsString("General", key, def) : def;
        return s ? s : "";
    }
};

// The old object of the member is replaced.
template <class T> void createInto(T*& member, const std::string& className)
{
    T* obj = createOneChecked<T>(className.c_str());
    delete member;
    member = obj;
}

void showStartupError(TZorvaApp* app, const char* text)
{
    cRuntimeError e("%s", text);
    app->displayError(&e);
}

} // namespace

void TZorvaApp::setup()
{
    try {
        readOptions();
        cCoroutine::init(totalStackKb * 1024, 0);
        createInto(outVectorManager, outputVectorManagerClass);
        createInto(outScalarManager, outputScalarManagerClass);
        createInto(snapshotManager, snapshotManagerClass);
        if (parsim)
            throw new cRuntimeError("Parallel simulation is not available in this build");
        cScheduler* sched = createOneChecked<cScheduler>(schedulerClass.c_str());
        if (scheduler && simulation.scheduler() == scheduler)
            simulation.setScheduler(nullptr);
        delete scheduler;
        scheduler = sched;
        scheduler->setSimulation(&simulation);
        simulation.setScheduler(scheduler);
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
}

void TZorvaApp::readOptions()
{
    GeneralReader g{getConfig()};
    totalStackKb = (int)g.getInt("total-stack-kb", 0);
    if (g.getBool("distributed", false))
        ev.printfmsg("Warning: config entry distributed= is obsolete (parallel simulation support was "
                     "reimplemented for version 3.0)");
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
                break;
            }
        }
    }
    ev.debugOnErrors = g.getBool("debug-on-errors", false);
    cDefaultList::doGC = g.getBool("perform-gc", false);
    printUndisposed = g.getBool("print-undisposed", true);
}

void TZorvaApp::readPerRunOptions(int run)
{
    cConfiguration* cfg = getConfig();
    const char* section = getRunSectionName(run);
    if (cfg) {
        const char* network = cfg->getAsString2(section, "General", "network", "default");
        networkName = network ? network : "";
        pauseInSendmsg = cfg->getAsBool2(section, "General", "pause-in-sendmsg", false);
        simTimeLimit = cfg->getAsTime2(section, "General", "sim-time-limit", 0);
        cpuTimeLimit = (long)cfg->getAsTime2(section, "General", "cpu-time-limit", 0);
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
    nextUniqueNumber = 0;
}

void TZorvaApp::startRun()
{
    resetClock();
    if (outVectorManager)
        outVectorManager->startRun();
    if (outScalarManager)
        outScalarManager->startRun();
    if (snapshotManager)
        snapshotManager->startRun();
    if (simulation.scheduler())
        simulation.scheduler()->startRun();
    simulation.startRun();
    ev.flushlastline();
}

void TZorvaApp::endRun()
{
    simulation.endRun();
    if (simulation.scheduler())
        simulation.scheduler()->endRun();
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

void TZorvaApp::resetClock()
{
    runStartTime = runStopTime = lastStarted = now();
    elapsed = {0, 0};
}

void TZorvaApp::startClock()
{
    lastStarted = now();
}

void TZorvaApp::stopClock()
{
    runStopTime = now();
    elapsed = add(elapsed, sub(runStopTime, lastStarted));
    simulatedTime = simulation.simTime();
}

timeval TZorvaApp::totalElapsed()
{
    return add(elapsed, sub(now(), lastStarted));
}

void TZorvaApp::checkTimeLimits()
{
    if (simTimeLimit != 0 && simTimeLimit <= simulation.simTime())
        throw new cTerminationException(eSIMTIME);
    if (cpuTimeLimit == 0)
        return;
    // In express mode the clock is read only every other event.
    if (ev.disabled() && simulation.eventNumber() % 2 != 0)
        return;
    if (totalElapsed().tv_sec >= cpuTimeLimit)
        throw new cTerminationException(eREALTIME);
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
    name = name + "." + host + "." + std::to_string((int)getpid());
}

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
    std::string key = prefix + "enabled";
    enabled = cfg->getAsBool2(section.c_str(), "OutVectors", key.c_str(), true);

    key = prefix + "interval";
    const char* value = cfg->getAsString2(section.c_str(), "OutVectors", key.c_str(), nullptr);
    if (!value)
        return;
    const char* ellipsis = strstr(value, "..");
    if (!ellipsis)
        throw new cRuntimeError("Error in output vector interval %s=%s -- contains no `..'", key.c_str(), value);
    std::string lower(value, ellipsis);
    const char* s = lower.c_str();
    double start = strToSimtime0(s);
    const char* upper = ellipsis + 2;
    double stop = strToSimtime0(upper);
    if (*s || *upper)
        throw new cRuntimeError("Error in output vector interval %s=%s", key.c_str(), value);
    startTime = start;
    stopTime = stop;
}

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

std::string TZorvaApp::getParameter(int run, const char* fullPath)
{
    cConfiguration* cfg = getConfig();
    if (!cfg)
        return "";
    std::string section = runSectionName(run);
    const char* value = cfg->getAsCustom2(section.c_str(), "Parameters", fullPath, "");
    if (!value)
        return "";
    if (strncmp(value, "xmldoc", 6) != 0)
        return value;
    // An XML file named in an ini file is relative to that file.
    return rebaseXMLDocFileName(value, cfg->getBaseDirectoryFor(section.c_str(), "Parameters", fullPath));
}

bool TZorvaApp::getParameterUseDefault(int run, const char* fullPath)
{
    cConfiguration* cfg = getConfig();
    if (!cfg)
        return false;
    std::string key = std::string(fullPath) + ".use-default";
    return cfg->getAsBool2(runSectionName(run).c_str(), "Parameters", key.c_str(), false);
}

cRNG* TZorvaApp::rng(int k)
{
    if (k < 0 || k >= numRngs)
        throw new cRuntimeError("RNG index %d is out of range (num-rngs=%d, check the configuration)", k, numRngs);
    return rngs[k];
}
