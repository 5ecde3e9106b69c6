#include "kernel/csimul.h"

#include "kernel/cdefaultlist.h"
#include "kernel/cmodule.h"

cSimulation simulation{cObject::GlobalTag{}};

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
