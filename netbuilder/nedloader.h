// Loading NED files: a file is parsed, checked against the element rules and the semantic rules,
// and each of its definitions is registered by name in the kernel's lists: a module interface
// for every simple and compound module, a cDynamicModuleType for every compound module, a
// cDynamicNetworkType for every network and a cDynamicChannelType for every channel. A later
// definition replaces an earlier one of the same name. The loader is installed as the kernel's
// NED file loader (cSimulation::loadNedFile) at start-up.
#ifndef ZRX_NETBUILDER_NEDLOADER_H
#define ZRX_NETBUILDER_NEDLOADER_H

class cModuleInterface;
class NEDElement;

// Loads the file (isXML: its XML form); every failure is a thrown cRuntimeError. Definitions
// registered before a failure stay registered.
void loadNedFile(const char* fileName, bool isXML = false);

// A new module interface with the declared parameters and gates of a simple-module or
// compound-module element.
cModuleInterface* createModuleInterface(NEDElement* modulenode);

// Types replaced while a network exists are kept, since its modules may still use them; this
// deletes those kept ones once no network exists, and tells how many are still kept.
int purgeReplacedTypes();

#endif
