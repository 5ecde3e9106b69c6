#include "kernel/csimul.h"

#include <algorithm>

#include "kernel/cdefaultlist.h"
#include "kernel/cmodule.h"

cSimulation simulation{cObject::GlobalTag{}};

int cSimulation::registerModule(cModule* mod)
{
    int id = ++last_id;
    if (id >= size) {
        int newsize = size + delta;
        cModule** newvect = new cModule*[newsize]();
        std::copy(vect, vect + size, newvect);
        delete[] vect;
        vect = newvect;
        size = newsize;
    }
    vect[id] = mod;
    return id;
}

void cSimulation::deregisterModule(cModule* mod)
{
    int id = mod->id();
    // Only the slot that really holds this module: a module may carry an id it was never given.
    if (id >= 0 && id < size && vect[id] == mod)
        vect[id] = nullptr;
    if (mod != systemmodp)
        return;
    systemmodp = nullptr;
    if (mod->owner() == this)
        drop(mod);
}

void cSimulation::setSystemModule(cModule* mod)
{
    systemmodp = mod;
    take(mod);
}

void cSimulation::setContextModule(cModule* mod)
{
    contextmod = mod;
    cObject::setDefaultOwner(mod ? static_cast<cDefaultList*>(mod) : &defaultList);
}

void cSimulation::setGlobalContext()
{
    contextmod = nullptr;
    cObject::setDefaultOwner(&defaultList);
}
