/*
 * Hands each building request of the kernel to a cNEDNetworkBuilder run over the NED element held
 * by the type. Modules are made in two steps: createModuleObject() gives an empty
 * cDynamicCompoundModule, and doBuildInside() later goes back through the module's type to
 * buildInside(), which fills it. The builder is a local object, so nothing it gathers outlives one
 * call.
 */
#include "netbuilder/cdynamictypes.h"

#include "kernel/cchannel.h"
#include "netbuilder/cnednetworkbuilder.h"

//--- cDynamicModuleType ---

cDynamicModuleType::cDynamicModuleType(const char* name, CompoundModuleNode* modulenode)
    : cModuleType(name, name, nullptr), modulenode(modulenode)
{
}

cDynamicModuleType::~cDynamicModuleType()
{
    delete modulenode;
}

cPolymorphic* cDynamicModuleType::dup() const
{
    // The destructor deletes the element, so a second type holding the same pointer would delete
    // it twice.
    copyNotSupported();
    return nullptr;
}

cModule* cDynamicModuleType::createModuleObject()
{
    return new cDynamicCompoundModule();
}

void cDynamicModuleType::buildInside(cModule* module)
{
    cNEDNetworkBuilder builder;
    builder.buildInside(module, modulenode);
}

//--- cDynamicNetworkType ---

cDynamicNetworkType::cDynamicNetworkType(const char* name, NetworkNode* networknode)
    : cNetworkType(name), networknode(networknode)
{
}

cDynamicNetworkType::~cDynamicNetworkType()
{
    delete networknode;
}

cPolymorphic* cDynamicNetworkType::dup() const
{
    copyNotSupported();
    return nullptr;
}

void cDynamicNetworkType::setupNetwork()
{
    cNEDNetworkBuilder builder;
    builder.setupNetwork(networknode);
}

//--- cDynamicChannelType ---

cDynamicChannelType::cDynamicChannelType(const char* name, ChannelNode* channelnode)
    : cChannelType(name), channelnode(channelnode)
{
}

cDynamicChannelType::~cDynamicChannelType()
{
    delete channelnode;
}

cPolymorphic* cDynamicChannelType::dup() const
{
    copyNotSupported();
    return nullptr;
}

cChannel* cDynamicChannelType::create(const char* name)
{
    cNEDNetworkBuilder builder;
    return builder.createChannelOfType(name, channelnode);
}

//--- cDynamicCompoundModule ---

void cDynamicCompoundModule::doBuildInside()
{
    // Without a module type there is no element to build from, and the module stays empty.
    if (moduleType())
        moduleType()->buildInside(this);
}

const char* cDynamicCompoundModule::className() const
{
    return moduleType() ? moduleType()->name() : cCompoundModule::className();
}

cPolymorphic* cDynamicCompoundModule::dup() const
{
    return new cDynamicCompoundModule();
}
