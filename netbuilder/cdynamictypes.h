// The types that loading a NED file registers: cDynamicModuleType (a compound module),
// cDynamicNetworkType (a network) and cDynamicChannelType (a channel). Each owns the NED element
// that defines it, taken out of the parsed tree, and runs a fresh cNEDNetworkBuilder over it
// whenever the kernel asks it to build something. cDynamicCompoundModule is the module object
// of a cDynamicModuleType; it owns nothing beyond its cCompoundModule part.
#ifndef ZRX_NETBUILDER_CDYNAMICTYPES_H
#define ZRX_NETBUILDER_CDYNAMICTYPES_H

#include "kernel/ccompoundmodule.h"
#include "kernel/ctypes.h"
#include "nedelements.h"

class cDynamicModuleType : public cModuleType {
    CompoundModuleNode* modulenode;

public:
    // Owns the element from now on.
    cDynamicModuleType(const char* name, CompoundModuleNode* modulenode);
    ~cDynamicModuleType() override;
    cDynamicModuleType(const cDynamicModuleType&) = delete;
    cDynamicModuleType& operator=(const cDynamicModuleType&) = delete;
    // Types own their element, so they are not copied (error 40).
    cPolymorphic* dup() const override;

    CompoundModuleNode* moduleNode() const { return modulenode; }
    cModule* createModuleObject() override;
    void buildInside(cModule* module) override;
};

class cDynamicNetworkType : public cNetworkType {
    NetworkNode* networknode;

public:
    cDynamicNetworkType(const char* name, NetworkNode* networknode);
    ~cDynamicNetworkType() override;
    cDynamicNetworkType(const cDynamicNetworkType&) = delete;
    cDynamicNetworkType& operator=(const cDynamicNetworkType&) = delete;
    cPolymorphic* dup() const override;

    NetworkNode* networkNode() const { return networknode; }
    void setupNetwork() override;
};

class cDynamicChannelType : public cChannelType {
    ChannelNode* channelnode;

public:
    cDynamicChannelType(const char* name, ChannelNode* channelnode);
    ~cDynamicChannelType() override;
    cDynamicChannelType(const cDynamicChannelType&) = delete;
    cDynamicChannelType& operator=(const cDynamicChannelType&) = delete;
    cPolymorphic* dup() const override;

    ChannelNode* channelNode() const { return channelnode; }
    // A cBasicChannel with one parameter per channel attribute, in document order.
    cChannel* create(const char* name) override;
};

class cDynamicCompoundModule : public cCompoundModule {
protected:
    void doBuildInside() override;

public:
    cDynamicCompoundModule() = default;
    // The name of its module type, or the class's own name while it has none.
    const char* className() const override;
    // A new, empty module: nothing of this one is carried over.
    cPolymorphic* dup() const override;
};

#endif
