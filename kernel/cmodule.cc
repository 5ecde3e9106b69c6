#include "kernel/cmodule.h"

#include <cstdio>
#include <cstring>

#include "kernel/ccontextswitcher.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/zrxutil.h"

char cModule::lastmodulefullpath[1024];
const cModule* cModule::lastmodulefullpathmod = nullptr;

cModule::~cModule() noexcept(false)
{
    ev.moduleDeleted(this);
    deleteSubmodules();
    // Taken first: deregistering the system module hands it to the default owner.
    cModule* parent = parentModule();
    simulation.deregisterModule(this);
    if (parent)
        parent->removeSubmodule(this);
    clearFullPathCache();
    delete[] rngmap;
    delete[] fullname;
}

// Each submodule unlinks itself from the list as it goes.
void cModule::deleteSubmodules()
{
    while (firstsubmodp)
        delete firstsubmodp;
}

void cModule::clearFullPathCache()
{
    lastmodulefullpathmod = nullptr;
    lastmodulefullpath[0] = '\0';
}

void cModule::setName(const char* s)
{
    cObject::setName(s);
    rebuildFullName();
    clearFullPathCache();
}

void cModule::setIndex(int index, int vectorsize)
{
    idx = index;
    vectsize = vectorsize;
    rebuildFullName();
    clearFullPathCache();
}

void cModule::rebuildFullName()
{
    delete[] fullname;
    fullname = nullptr;
    if (vectsize < 0)
        return;
    int len = snprintf(nullptr, 0, "%s[%d]", name(), idx);
    fullname = new char[len + 1];
    snprintf(fullname, len + 1, "%s[%d]", name(), idx);
}

const char* cModule::fullPath(char* buf, int buflen) const
{
    if (!buf || buflen <= 3) {
        if (buf && buflen > 0)
            buf[0] = '\0';
        return "(fullPath(): no buffer or buffer too small)";
    }
    buf[0] = '\0';
    if (cModule* parent = parentModule()) {
        parent->fullPath(buf, buflen);
        size_t len = strlen(buf);
        if ((int)len + 1 < buflen) {
            buf[len] = '.';
            buf[len + 1] = '\0';
        }
    }
    size_t len = strlen(buf);
    int room = buflen - (int)len;
    if (room > 1)
        zrx_strprettytrunc(buf + len, fullName(), room - 1);
    return buf;
}

std::string cModule::fullPath() const
{
    if (lastmodulefullpathmod != this) {
        fullPath(lastmodulefullpath, sizeof(lastmodulefullpath));
        lastmodulefullpathmod = this;
    }
    return lastmodulefullpath;
}

cModule* cModule::parentModule() const { return dynamic_cast<cModule*>(owner()); }

void cModule::insertSubmodule(cModule* mod)
{
    take(mod);
    mod->prevp = lastsubmodp;
    mod->nextp = nullptr;
    if (lastsubmodp)
        lastsubmodp->nextp = mod;
    else
        firstsubmodp = mod;
    lastsubmodp = mod;
    clearFullPathCache();
}

void cModule::removeSubmodule(cModule* mod)
{
    if (mod->prevp)
        mod->prevp->nextp = mod->nextp;
    else if (firstsubmodp == mod)
        firstsubmodp = mod->nextp;
    if (mod->nextp)
        mod->nextp->prevp = mod->prevp;
    else if (lastsubmodp == mod)
        lastsubmodp = mod->prevp;
    mod->prevp = mod->nextp = nullptr;
    clearFullPathCache();
}

void cModule::setRNGMap(short size, int* map)
{
    delete[] rngmap;
    rngmap = map;
    rngmapsize = size;
}

cRNG* cModule::rng(int k) const { return ev.rng(mapRNG(k)); }

cGate* cModule::addGate(const char* gatename, char, bool)
{
    throw new cRuntimeError(this, "addGate(): cannot add gate `%s': this module holds no gates",
                            gatename ? gatename : "");
}

cPar* cModule::addPar(const char* parname)
{
    throw new cRuntimeError(this, "addPar(): cannot add parameter `%s': this module holds no parameters",
                            parname ? parname : "");
}

cPar& cModule::par(const char* parname)
{
    throw new cRuntimeError(this, "has no parameter called `%s'", parname ? parname : "");
}

int cModule::buildInside()
{
    cContextSwitcher inModule(this);
    cContextTypeSwitcher building(CTX_BUILD);
    if (moduletype && findModuleInterface(moduletype->interfaceName()))
        moduletype->moduleInterface()->checkParametersOf(this);
    doBuildInside();
    return 0;
}

bool cModule::callInitialize(int stage)
{
    int stages = numInitStages();
    if (stage < stages) {
        cContextSwitcher inModule(this);
        cContextTypeSwitcher initializing(CTX_INITIALIZE);
        initialize(stage);
    }
    bool moreStages = stage < stages - 1;
    for (cModule* sub = firstsubmodp; sub; sub = sub->nextp)
        if (sub->callInitialize(stage))
            moreStages = true;
    return moreStages;
}

void cModule::callInitialize()
{
    int stage = 0;
    while (callInitialize(stage))
        stage++;
}

void cModule::scheduleStart(simtime_t) {}

cModule* cSubModIterator::operator++(int)
{
    cModule* current = p;
    if (p)
        p = p->nextp;
    return current;
}
