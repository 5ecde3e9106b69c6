#include "environment/tzorvaapp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "environment/arglist.h"
#include "environment/xmldocref.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/crng.h"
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
    if (snapshotManager)
        snapshotManager->releaseStreamForSnapshot(os);
    else
        delete os;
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
