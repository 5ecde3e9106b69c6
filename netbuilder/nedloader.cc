/*
 * Loads a NED file and registers what it defines, so that networks can later be built from it.
 * loadNedFile parses the file into a tree and validates it twice; a stage that reports errors ends
 * the load before anything is registered. The definitions then move one by one from the tree into
 * the global registries, where a new one replaces an old one of the same name. Replaced module,
 * network and channel types go to a shared holding list, because a live network may still point at
 * them, and are deleted once no network is set up.
 */
#include "netbuilder/nedloader.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "ned/nedbasicvalidator.h"
#include "ned/neddtdvalidator.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"
#include "ned/nedsaxhandler.h"
#include "netbuilder/cdynamictypes.h"

namespace {

// Replaced module, network and channel types that a live network may still use (its modules
// point at their type, the simulation at its network type). Deleted once no network exists.
class ReplacedTypes {
    std::vector<cObject*> kept;

public:
    ~ReplacedTypes()
    {
        // Deleting types under a network that was never deleted would leave it dangling.
        if (!simulation.systemModule())
            purge();
    }
    void retire(cObject* type)
    {
        // The holding list, or the delete below, becomes the one owner, so the type must leave its
        // former owner first.
        type->removeFromOwnershipTree();
        if (simulation.systemModule() || simulation.networkType())
            kept.push_back(type);
        else
            delete type;
    }
    // Returns how many types are still held. With three held and a network set up it deletes
    // nothing and returns 3; without a network it deletes them and returns 0.
    int purge()
    {
        if (simulation.systemModule() || simulation.networkType())
            return (int)kept.size();
        // The list is emptied before the first destructor runs, so a destructor that came back to
        // this object would not meet pointers already deleted.
        std::vector<cObject*> doomed;
        doomed.swap(kept);
        for (cObject* type : doomed)
            delete type;
        return 0;
    }
};

ReplacedTypes replacedTypes;

const struct {
    const char* dataType;
    const char* types;
} paramTypes[] = {
    {"numeric", "LDCXFTB"},
    {"numeric const", "LDCXFTB#"},
    {"string", "S"},
    {"bool", "LDCXFTB"},
    {"xml", "M"},
    {"any", "*"},
    // What the text parser writes for the anytype keyword.
    {"anytype", "*"},
};

// Compares whole strings: "numeric const" does not match the "numeric" entry and yields "LDCXFTB#"
// from the next one. An unknown type raises an error instead of falling back to a default.
const char* acceptedTypes(const char* dataType)
{
    for (const auto& entry : paramTypes)
        if (strcmp(entry.dataType, dataType) == 0)
            return entry.types;
    throw new cRuntimeError("createModuleInterface(): unknown parameter type `%s'", dataType);
}

// The warning is used as a printf format and must hold exactly one %s, for the name.
void registerInterface(NEDElement* node, const char* warning)
{
    // Built before the old declaration is touched, so an error in the conversion leaves the old
    // one registered.
    std::unique_ptr<cModuleInterface> iface(createModuleInterface(node));
    if (cModuleInterface* old = findModuleInterface(iface->name())) {
        ev.printf(warning, iface->name());
        delete modinterfaces.instance()->remove(old);
    }
    // Ownership is given up only after add returns; if add throws, iface still deletes the object.
    modinterfaces.instance()->add(iface.get());
    iface.release();
}

void registerCompoundModule(std::unique_ptr<NEDElement>& node)
{
    // This also prints any warning about a replaced declaration, which is why none is printed for
    // the type below.
    registerInterface(node.get(), "Warning: replacing existing declaration for compound module type `%s'\n");
    const char* name = node->getAttribute("name");
    if (cModuleType* old = findModuleType(name))
        replacedTypes.retire(modtypes.instance()->remove(old));
    // The cast relies on the tag check in registerDefinitions. From here the element belongs to
    // the type, and the caller's node is null.
    std::unique_ptr<cDynamicModuleType> type(
        new cDynamicModuleType(name, static_cast<CompoundModuleNode*>(node.release())));
    modtypes.instance()->add(type.get());
    type.release();
}

void registerNetwork(std::unique_ptr<NEDElement>& node)
{
    const char* name = node->getAttribute("name");
    if (cNetworkType* old = findNetwork(name)) {
        ev.printf("Warning: replacing existing declaration for network `%s'\n", name);
        replacedTypes.retire(networks.instance()->remove(old));
    }
    std::unique_ptr<cDynamicNetworkType> type(new cDynamicNetworkType(name, static_cast<NetworkNode*>(node.release())));
    networks.instance()->add(type.get());
    type.release();
}

void registerChannel(std::unique_ptr<NEDElement>& node)
{
    const char* name = node->getAttribute("name");
    std::unique_ptr<cDynamicChannelType> type(new cDynamicChannelType(name, static_cast<ChannelNode*>(node.release())));
    if (cChannelType* old = findChannelType(type->name())) {
        ev.printf("Warning: replacing existing declaration for channel type `%s'\n", type->name());
        replacedTypes.retire(channeltypes.instance()->remove(old));
    }
    channeltypes.instance()->add(type.get());
    type.release();
}

// Takes the definitions out of the tree one by one; each is deleted or owned by its type.
void registerDefinitions(NEDElement* root)
{
    // Taking the first child each time ends the loop when the root is empty. If a definition
    // throws, those before it stay registered, while the current one and the rest are deleted with
    // their owners.
    while (NEDElement* child = root->getFirstChild()) {
        std::unique_ptr<NEDElement> node(root->removeChild(child));
        switch (node->getTagCode()) {
        case NED_IMPORT:
            break;
        case NED_SIMPLE_MODULE:
            registerInterface(node.get(), "Warning: replacing existing declaration for simple module type `%s'\n");
            break;
        case NED_COMPOUND_MODULE:
            registerCompoundModule(node);
            break;
        case NED_NETWORK:
            registerNetwork(node);
            break;
        case NED_CHANNEL:
            registerChannel(node);
            break;
        default:
            throw new cRuntimeError("Error loading `%s': unsupported element", node->getTagName());
        }
    }
}

// Runs one stage and turns the errors it reported into a cRuntimeError; the tree goes with it.
template <class F>
void checkedStage(std::unique_ptr<NEDElement>& tree, const char* message, const char* fileName, F stage)
{
    // The error state is global, so leftovers from an earlier stage or load must be cleared or
    // they would fail this one.
    clearErrors();
    stage();
    if (errorsOccurred()) {
        tree.reset();
        throw new cRuntimeError(message, fileName);
    }
}

} // namespace

EXECUTE_ON_STARTUP(cSimulation::setNedFileLoader(loadNedFile))

cModuleInterface* createModuleInterface(NEDElement* modulenode)
{
    // Held by a smart pointer because acceptedTypes can throw halfway through the parameters.
    std::unique_ptr<cModuleInterface> iface(new cModuleInterface(modulenode->getAttribute("name")));
    if (NEDElement* params = modulenode->getFirstChildWithTag(NED_PARAMS)) {
        // The space reserved must match the declarations added, so the count and the loop select
        // by the same tag.
        iface->allocateParamDecls(params->getNumChildrenWithTag(NED_PARAM));
        for (NEDElement* p = params->getFirstChildWithTag(NED_PARAM); p; p = p->getNextSiblingWithTag(NED_PARAM)) {
            ParamNode* param = static_cast<ParamNode*>(p);
            iface->addParamDecl(param->getName(), acceptedTypes(param->getDataType()));
        }
    }
    if (NEDElement* gates = modulenode->getFirstChildWithTag(NED_GATES)) {
        iface->allocateGateDecls(gates->getNumChildrenWithTag(NED_GATE));
        for (NEDElement* g = gates->getFirstChildWithTag(NED_GATE); g; g = g->getNextSiblingWithTag(NED_GATE)) {
            GateNode* gate = static_cast<GateNode*>(g);
            // Any direction other than output is declared as input.
            iface->addGateDecl(gate->getName(), gate->getDirection() == NED_GATEDIR_OUTPUT ? 'O' : 'I',
                               gate->getIsVector());
        }
    }
    return iface.release();
}

int purgeReplacedTypes()
{
    return replacedTypes.purge();
}

void loadNedFile(const char* fileName, bool isXML)
{
    if (!fileName)
        fileName = "";
    // Types replaced by earlier loads can go now if their network has since been deleted.
    replacedTypes.purge();

    std::unique_ptr<NEDElement> tree;
    checkedStage(tree, "errors while loading or parsing file `%s'", fileName, [&] {
        if (isXML) {
            tree.reset(parseXmlNedFile(fileName));
            return;
        }
        NEDParser parser;
        // cNEDNetworkBuilder works on expression nodes, so expressions have to be parsed into
        // trees.
        parser.setParseExpressions(true);
        parser.setStoreSource(false);
        parser.parseFile(fileName);
        tree.reset(parser.getTree());
    });
    checkedStage(tree, "errors during DTD validation of file `%s'", fileName, [&] {
        if (tree)
            NEDDTDValidator().validate(tree.get());
    });
    checkedStage(tree, "errors during validation of file `%s'", fileName, [&] {
        if (tree)
            NEDBasicValidator(true).validate(tree.get());
    });
    // A parse may give no tree without reporting an error; validation is then skipped and nothing
    // is registered.
    if (tree)
        registerDefinitions(tree.get());
}
