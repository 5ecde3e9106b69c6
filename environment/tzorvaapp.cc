#include "environment/tzorvaapp.h"

#include <cstdio>
#include <cstring>

#include "environment/arglist.h"
#include "environment/xmldocref.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/crng.h"

namespace {

std::string runSectionName(int run)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "Run %d", run);
    return buf;
}

} // namespace

TZorvaApp::TZorvaApp(ArgList* args, cConfiguration* config) : config(config), args(args) {}

TZorvaApp::~TZorvaApp()
{
    delete args;
    delete config;
    for (int i = 0; i < numRngs; i++)
        delete rngs[i];
    delete[] rngs;
    delete outVectorManager;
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
