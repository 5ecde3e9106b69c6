/*
 * Tests build a network, run it and tear it down here, all through the global simulation object.
 * ScriptedModule passes kernel callbacks on to function objects, placeModule() puts a module in
 * the tree, and runEvents() executes events and turns the exception that ends a run into a
 * RunStop. NetworkGuard then resets the simulation for the next test.
 */
#include "kernelfixtures.h"

#include <new>

#include "kernel/cexception.h"

void ScriptedModule::handleMessage(cMessage* msg)
{
    // Calling an empty std::function would throw std::bad_function_call, so an unset script falls
    // back to the base class.
    if (onMessage)
        onMessage(*this, msg);
    else
        cSimpleModule::handleMessage(msg);
}

void ScriptedModule::activity()
{
    if (onActivity)
        onActivity(*this);
    else
        cSimpleModule::activity();
}

void ScriptedModule::initialize()
{
    if (onInit)
        onInit(*this);
}

void ScriptedModule::finish()
{
    if (onFinish)
        onFinish(*this);
}

namespace {

// The tree operations that module types use, opened through pointers to members.
class ModulePlacer : public cCompoundModule {
public:
    static void place(cModule* mod, const char* name, cModule* parent)
    {
        // The id comes last because registerModule() supplies it.
        mod->setName(name);
        if (parent)
            (parent->*(&ModulePlacer::insertSubmodule))(mod);
        else
            simulation.setSystemModule(mod);
        (mod->*(&ModulePlacer::setId))(simulation.registerModule(mod));
    }
};

} // namespace

void placeModule(cModule* mod, const char* name, cModule* parent)
{
    ModulePlacer::place(mod, name, parent);
}

RunStop runEvents(int64_t maxEvents)
{
    RunStop stop;
    // Only exceptions thrown as cException pointers end up in the RunStop; others propagate to the
    // caller.
    try {
        for (int64_t n = 0; n < maxEvents; n++) {
            cSimpleModule* mod = simulation.selectNextModule();
            if (!mod)
                break;
            simulation.doOneEvent(mod);
        }
    }
    catch (cException* e) {
        stop.message = e->message();
        stop.termination = dynamic_cast<cTerminationException*>(e) != nullptr;
        delete e;
    }
    return stop;
}

NetworkGuard::~NetworkGuard()
{
    // Context and paused module are reset first, so neither refers to a module that
    // deleteNetwork() removes.
    simulation.setGlobalContext();
    simulation.setModuleToResume(nullptr);
    simulation.deleteNetwork();
    simulation.msgQueue.clear();
    simulation.setSimTime(0);
}

OutsideMainGuard::OutsideMainGuard()
{
    cMainRunningFlag clearOnExit; // its destructor clears the flag
}

OutsideMainGuard::~OutsideMainGuard()
{
    // Set the flag again without ever clearing it: construct into storage that is never destroyed.
    alignas(cMainRunningFlag) static unsigned char storage[sizeof(cMainRunningFlag)];
    new (storage) cMainRunningFlag;
}
