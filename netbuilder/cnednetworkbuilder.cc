/*
 * Builds modules, gates, connections and parameter values by walking parsed NED elements. For a
 * compound module it makes and configures the submodules first, then connects them, and only then
 * lets each submodule build its own inside, so the tree grows from the top down. Expressions take
 * one of two ways: evaluate() yields a number at once, while compile() yields a reverse Polish
 * array that a parameter keeps. The submodule map, the loop variables and the gate growth records
 * are shared by these steps and describe the module being built.
 */
#include "netbuilder/cnednetworkbuilder.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "kernel/cchannel.h"
#include "kernel/ccontextswitcher.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmodule.h"
#include "kernel/ctypes.h"
#include "kernel/zrxutil.h"
#include "ned/nederror.h"

namespace {

const char* orEmpty(const char* s)
{
    return s ? s : "";
}

bool isEmpty(const char* s)
{
    return !s || !*s;
}

// A 32-bit two's complement view of an operand of "%": truncated toward zero, and in range.
int32_t toInt32(double d)
{
    // The range is tested after truncation, so 2147483647.9 passes and becomes 2147483647. NaN and
    // the infinities are stopped first, because casting them or an out-of-range value is
    // undefined.
    if (!std::isfinite(d) || std::trunc(d) < INT32_MIN || std::trunc(d) > INT32_MAX)
        throw new cRuntimeError("dynamic module builder: evaluate: value %g does not fit into a 32-bit integer", d);
    return (int32_t)d;
}

// The low 32 bits of the operand of a bit operation, truncated toward zero to a 64-bit integer.
uint32_t low32(double d)
{
    // 2^63 is exact in a double; anything at or beyond it has no 64-bit integer value.
    if (!std::isfinite(d) || std::trunc(d) < -9223372036854775808.0 || std::trunc(d) >= 9223372036854775808.0)
        throw new cRuntimeError("dynamic module builder: evaluate: value %g does not fit into a 64-bit integer", d);
    // The signed 64-bit step is needed, since casting a negative double directly to an unsigned
    // type is undefined. This way -1 gives 0xFFFFFFFF and 4294967297 gives 1.
    return (uint32_t)(uint64_t)(int64_t)d;
}

// Parameters a stored expression holds until the parameter takes them over.
void deleteOwnedPars(std::vector<cPar::ExprElem>& elems)
{
    // An 'R' element holds a copy made by compileNode() and is deleted with the expression. A 'P'
    // element points at a live parameter of some module and must be left alone.
    for (cPar::ExprElem& e : elems)
        if (e.type == 'R' || e.type == 'r')
            delete e.p;
    elems.clear();
}

} // namespace

int zrx_exprToInt(double d)
{
    // Fractions are dropped toward zero, so 2.9 gives 2 and -0.5 gives 0. Vector sizes, indexes
    // and loop bounds all come through here, which keeps the cast below within the range of int.
    if (!std::isfinite(d) || std::trunc(d) < INT_MIN || std::trunc(d) > INT_MAX)
        throw new cRuntimeError("dynamic module builder: value %g cannot be used as an integer", d);
    return (int)d;
}

size_t cNEDNetworkBuilder::GateKeyHash::operator()(const GateKey& k) const
{
    return std::hash<const void*>()(k.module) * 31 + std::hash<std::string>()(k.gate);
}

cNEDNetworkBuilder::cNEDNetworkBuilder()
{
    scratch.reserve(1000);
}

cNEDNetworkBuilder::~cNEDNetworkBuilder()
{
    deleteOwnedPars(scratch);
}

// Returns the first expression child with this target, or null if there is none. Callers rely on
// null to tell that an optional part was left out: no "condition" means the item applies, and no
// "vector-size" means a single submodule.
ExpressionNode* cNEDNetworkBuilder::findExpression(NEDElement* node, const char* target)
{
    if (!node)
        return nullptr;
    for (NEDElement* child = node->getFirstChildWithTag(NED_EXPRESSION); child;
         child = child->getNextSiblingWithTag(NED_EXPRESSION)) {
        ExpressionNode* expr = static_cast<ExpressionNode*>(child);
        if (strcmp(expr->getTarget(), target) == 0)
            return expr;
    }
    return nullptr;
}

// Looks only among the submodules made so far by this builder. Index 0 finds a plain submodule as
// well as the first element of a vector, which is why callers pass 0 when the NED source gives no
// index.
cModule* cNEDNetworkBuilder::findSubmodule(const char* name, int index)
{
    auto it = submodMap.find(orEmpty(name));
    if (it == submodMap.end())
        return nullptr;
    const std::vector<cModule*>& mods = it->second;
    // A negative index matches only a single submodule that is not a vector.
    if (index < 0)
        return mods.size() == 1 && !mods[0]->isVector() ? mods[0] : nullptr;
    return index < (int)mods.size() ? mods[index] : nullptr;
}

//--- networks and compound modules ---

void cNEDNetworkBuilder::setupNetwork(NetworkNode* network)
{
    cModuleType* type = findModuleType(network->getTypeName());
    if (!type)
        throw new cRuntimeError("dynamic module builder: module type definition `%s' for network %s not found "
                                "(Define_Module() missing from C++ source?)",
                                network->getTypeName(), network->getName());
    // The top module has no parent, so its parameter values are evaluated with a null module:
    // constants and functions work, but a reference to another parameter throws. Values must be in
    // place before buildInside(), because vector sizes and conditions inside the network read
    // them.
    cModule* top = type->create(network->getName(), nullptr);
    cContextSwitcher inTop(top);
    assignSubmoduleParams(top, network);
    readInputParams(top);
    top->buildInside();
}

void cNEDNetworkBuilder::buildInside(cModule* module, CompoundModuleNode* modulenode)
{
    if (DisplayStringNode* ds = modulenode->getFirstDisplayStringChild())
        module->setBackgroundDisplayString(ds->getValue(), true);

    // Connections and parameter references find submodules by name through this map, so entries of
    // a module built earlier must not remain.
    submodMap.clear();
    if (SubmodulesNode* submods = modulenode->getFirstSubmodulesChild())
        for (SubmoduleNode* sub = submods->getFirstSubmoduleChild(); sub; sub = sub->getNextSubmoduleNodeSibling())
            addSubmodule(module, sub);

    ConnectionsNode* conns = modulenode->getFirstConnectionsChild();
    buildConnections(module, conns);
    // The check is left out only if a connections section exists and turns it off. A module with
    // no such section is checked too.
    if (!conns || conns->getCheckUnconnected())
        module->checkInternalConnections();

    // Insides come last because a "++" in this module's connections may have enlarged the
    // submodules' gate vectors. A submodule's own connections can then count on final gate sizes,
    // which nextFreeInsideGate() needs as it does not grow anything.
    for (cSubModIterator it(module); !it.end(); it++)
        it()->buildInside();
}

void cNEDNetworkBuilder::buildConnections(cModule* module, ConnectionsNode* conns)
{
    try {
        // Document order matters: each "++" takes the next free gate at the moment its connection
        // is reached, so another order would pair different gates.
        for (NEDElement* child = conns ? conns->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
            if (child->getTagCode() == NED_CONNECTION)
                addConnection(module, static_cast<ConnectionNode*>(child));
            else if (child->getTagCode() == NED_FOR_LOOP)
                doForLoop(module, static_cast<ForLoopNode*>(child));
        }
    }
    catch (...) {
        // The modules stay in the tree until the network goes: leave their vectors as the model sees them.
        try {
            trimGrownGates();
        }
        catch (cException* e) {
            // Kernel errors are thrown as pointers, so one that is swallowed has to be deleted. It
            // is dropped in favour of the first error, which is rethrown below and tells what
            // really stopped the build.
            delete e;
        }
        throw;
    }
    // Reserve gates must go before the caller checks for unconnected gates, or they would be
    // counted as gates the model left open.
    trimGrownGates();
}

void cNEDNetworkBuilder::addSubmodule(cModule* module, SubmoduleNode* submod)
{
    const char* typeName = submod->getTypeName();
    // With a "like" parameter, the type name is the text of that parameter in the enclosing
    // module, so the model's configuration can choose the type.
    if (!isEmpty(submod->getLikeParam()))
        typeName = module->par(submod->getLikeParam()).stringValue();
    std::string type = orEmpty(typeName); // the parameter's text may change while modules are made
    const char* name = submod->getName();

    std::vector<cModule*>& entry = submodMap[orEmpty(name)];
    entry.clear();
    // The size is evaluated with no submodule, so "index" cannot be used in it. A size of zero or
    // less makes no modules and leaves an empty map entry, which findSubmodule() reports as not
    // found.
    if (ExpressionNode* sizeExpr = findExpression(submod, "vector-size")) {
        int size = zrx_exprToInt(evaluateExpr(sizeExpr, module, nullptr));
        cModuleType* modtype = nullptr;
        for (int i = 0; i < size; i++) {
            // The type is looked up only once there is an element to create, so an empty vector
            // may name a type that does not exist. The other elements reuse the result.
            if (i == 0)
                modtype = findSubmoduleType(type.c_str(), module, name);
            cModule* mod = modtype->create(name, module, size, i);
            // Entered before it is configured, so its parameter values may refer to itself and to
            // the elements before it. While element 1 of 3 is being configured, indexes 0 and 1
            // can be found but 2 cannot.
            entry.push_back(mod);
            configureSubmodule(mod, submod);
        }
        return;
    }
    cModuleType* modtype = findSubmoduleType(type.c_str(), module, name);
    cModule* mod = modtype->create(name, module);
    entry.push_back(mod);
    configureSubmodule(mod, submod);
}

void cNEDNetworkBuilder::configureSubmodule(cModule* submodule, SubmoduleNode* submod)
{
    // Holds until this method returns, so the parameters and gate sizes below are set with the
    // submodule as the context module.
    cContextSwitcher inSubmodule(submodule);
    if (DisplayStringNode* ds = submod->getFirstDisplayStringChild())
        submodule->setDisplayString(ds->getValue(), true);
    // Gate sizes may depend on parameters of the submodule, so values are assigned first, the ones
    // marked as input are read next, and the gates are sized last.
    assignSubmoduleParams(submodule, submod);
    readInputParams(submodule);
    setGateSizes(submodule, submod);
}

cModuleType* cNEDNetworkBuilder::findSubmoduleType(const char* typeName, cModule* module, const char* submodName)
{
    // The result is used unchecked by addSubmodule(), so an unknown type has to end in an
    // exception here and not in a null return.
    cModuleType* type = findModuleType(typeName);
    if (!type)
        throw new cRuntimeError("dynamic module builder: module type definition `%s' for submodule %s in (%s)%s not "
                                "found (Define_Module() missing from C++ source?)",
                                typeName, orEmpty(submodName), module->className(), module->fullPath().c_str());
    return type;
}

void cNEDNetworkBuilder::assignSubmoduleParams(cModule* submodule, NEDElement* submod)
{
    // Names in the values belong to the enclosing module, not to the submodule that receives them.
    // The submodule is passed along as well so that "index" has a meaning.
    cModule* owner = submodule->parentModule();
    for (NEDElement* child = submod->getFirstChildWithTag(NED_SUBSTPARAMS); child;
         child = child->getNextSiblingWithTag(NED_SUBSTPARAMS)) {
        SubstparamsNode* block = static_cast<SubstparamsNode*>(child);
        ExpressionNode* cond = findExpression(block, "condition");
        // A condition of zero skips the whole block. Blocks run in document order, so where two of
        // them set the same parameter the later assignment comes last.
        if (cond && evaluateExpr(cond, owner, submodule) == 0)
            continue;
        for (SubstparamNode* sp = block->getFirstSubstparamChild(); sp; sp = sp->getNextSubstparamNodeSibling())
            assignParamValue(submodule->par(sp->getName()), findExpression(sp, "value"), owner, submodule);
    }
}

void cNEDNetworkBuilder::readInputParams(cModule* submodule)
{
    // Runs after all the parameter blocks, since assignParamValue() only marks a parameter as
    // input and stores its default and prompt.
    for (int k = 0; k < submodule->params(); k++)
        if (submodule->par(k).isInput())
            submodule->par(k).read();
}

void cNEDNetworkBuilder::setGateSizes(cModule* submodule, SubmoduleNode* submod)
{
    cModule* owner = submodule->parentModule();
    for (GatesizesNode* block = submod->getFirstGatesizesChild(); block; block = block->getNextGatesizesNodeSibling()) {
        ExpressionNode* cond = findExpression(block, "condition");
        if (cond && evaluateExpr(cond, owner, submodule) == 0)
            continue;
        for (GatesizeNode* gs = block->getFirstGatesizeChild(); gs; gs = gs->getNextGatesizeNodeSibling()) {
            // A gate listed without a size keeps the size it has.
            ExpressionNode* sizeExpr = findExpression(gs, "vector-size");
            if (!sizeExpr)
                continue;
            // The expression is evaluated once per submodule, so elements of one vector can
            // differ: with a size of "index+1", element 0 gets 1 gate and element 2 gets 3.
            submodule->setGateSize(gs->getName(), zrx_exprToInt(evaluateExpr(sizeExpr, owner, submodule)));
        }
    }
}

//--- connections ---

void cNEDNetworkBuilder::addConnection(cModule* module, ConnectionNode* conn)
{
    // Tested before any gate is resolved. A "++" in a skipped connection therefore neither uses up
    // a gate nor enlarges a vector.
    ExpressionNode* cond = findExpression(conn, "condition");
    if (cond && evaluateExpr(cond, module, nullptr) == 0)
        return;

    cGate* src = resolveGate(module, conn->getSrcModule(), findExpression(conn, "src-module-index"), conn->getSrcGate(),
                             findExpression(conn, "src-gate-index"), conn->getSrcGatePlusplus());
    cGate* dest =
        resolveGate(module, conn->getDestModule(), findExpression(conn, "dest-module-index"), conn->getDestGate(),
                    findExpression(conn, "dest-gate-index"), conn->getDestGatePlusplus());
    // Null if the connection has no attributes. The pointer owns the channel until connectTo() has
    // succeeded, so an exception from the direction test or from connecting does not leak it.
    std::unique_ptr<cChannel> channel(createChannel(conn, module));

    // Seen from inside, the compound module's own gates swap roles: its input gate is where data
    // comes from. In "in --> sub.in" both ends are input gates and both tests hold.
    bool srcOk = src->ownerModule() == module ? src->type() == 'I' : src->type() == 'O';
    bool destOk = dest->ownerModule() == module ? dest->type() == 'O' : dest->type() == 'I';
    if (!destOk || !srcOk) {
        // If both ends are wrong, the destination is the one reported.
        cGate* wrong = !destOk ? dest : src;
        throw new cRuntimeError("dynamic module builder: gate %s in (%s)%s is being connected the wrong way: "
                                "directions don't match",
                                wrong->fullPath().c_str(), module->className(), module->fullPath().c_str());
    }
    src->connectTo(dest, channel.get());
    channel.release(); // the gate has it now

    if (DisplayStringNode* ds = conn->getFirstDisplayStringChild())
        src->setDisplayString(ds->getValue(), true);
}

cGate* cNEDNetworkBuilder::resolveGate(cModule* module, const char* modname, ExpressionNode* modindex,
                                       const char* gatename, ExpressionNode* gateindex, bool plusplus)
{
    if (gateindex && plusplus)
        throw new cRuntimeError("dynamic module builder: \"++\" and gate index expression cannot exist together");

    // An empty module name stands for the compound module itself, whose gates are connected from
    // the inside.
    cModule* owner = module;
    if (!isEmpty(modname)) {
        int index = modindex ? zrx_exprToInt(evaluateExpr(modindex, module, nullptr)) : 0;
        owner = findSubmodule(modname, index);
        if (!owner && modindex)
            throw new cRuntimeError("dynamic module builder: submodule `%s[%d]' in (%s)%s not found", modname, index,
                                    module->className(), module->fullPath().c_str());
        if (!owner)
            throw new cRuntimeError("dynamic module builder: submodule `%s' in (%s)%s not found", modname,
                                    module->className(), module->fullPath().c_str());
    }

    if (gateindex) {
        int index = zrx_exprToInt(evaluateExpr(gateindex, module, nullptr));
        // A negative index is turned into "not found" here and is not passed to findGate().
        int id = index < 0 ? -1 : owner->findGate(gatename, index);
        // Elements that "++" added beyond the size the model gave the vector do not exist yet.
        auto grown = outsideGates.find(GateKey{owner, orEmpty(gatename)});
        // For example, if a vector of 20 was enlarged to 40 and 21 gates are handed out, index 20
        // is accepted and index 30 is refused, although a gate with that index exists for the
        // moment.
        if (grown != outsideGates.end() && index >= grown->second.size)
            id = -1;
        if (id < 0)
            throw new cRuntimeError("dynamic module builder: module (%s)%s has no gate `%s[%d]'", owner->className(),
                                    owner->fullPath().c_str(), gatename, index);
        return owner->gate(id);
    }
    // A gate has a connection on each side. For the compound module's own gates the inside must be
    // free, for a submodule's gates the outside.
    if (plusplus)
        return owner == module ? nextFreeInsideGate(module, gatename) : nextFreeOutsideGate(owner, gatename);
    cGate* g = owner->gate(gatename);
    if (!g)
        throw new cRuntimeError("dynamic module builder: module (%s)%s has no gate `%s'", owner->className(),
                                owner->fullPath().c_str(), gatename);
    return g;
}

cGate* cNEDNetworkBuilder::nextFreeInsideGate(cModule* module, const char* gatename)
{
    int base = module->findGate(gatename);
    if (base < 0)
        throw new cRuntimeError("dynamic module builder: %s has no %s[] gate", module->fullPath().c_str(), gatename);
    // A vector of size zero still has one gate object as a placeholder, which must not be handed
    // out.
    int size = module->gate(base)->isZeroSizePlaceholder() ? 0 : module->gate(base)->size();
    // The cursor survives from one "++" to the next, so a vector of n gates is scanned once in
    // total and not once per connection.
    PlusPlusState& state = insideGates[GateKey{module, gatename}];
    for (; state.used < size; state.used++) {
        // The cursor stays on the returned gate. The next call finds it connected and moves on, or
        // returns it again if no connection was made. Element i of a vector has the id of the
        // first element plus i.
        cGate* g = module->gate(base + state.used);
        if (!g->isConnectedInside())
            return g;
    }
    throw new cRuntimeError("%s[] gates are all connected, no gate left for `++' operator", gatename);
}

// Returns the first element with a free outside, enlarging the vector if there is none. Two sizes
// are kept apart: the physical one, counting all gates that exist, and the one in the state,
// counting those the model may see. The rest are reserve gates, which trimGrownGates() removes.
cGate* cNEDNetworkBuilder::nextFreeOutsideGate(cModule* submodule, const char* gatename)
{
    int base = submodule->findGate(gatename);
    if (base < 0)
        throw new cRuntimeError("dynamic module builder: %s has no %s[] gate", submodule->fullPath().c_str(), gatename);
    int physical = submodule->gate(base)->isZeroSizePlaceholder() ? 0 : submodule->gate(base)->size();
    auto found = outsideGates.find(GateKey{submodule, gatename});
    if (found == outsideGates.end()) {
        // Small vectors are searched from the start and grown one by one, with no state kept.
        if (physical <= SMALL_VECTOR) {
            for (int i = 0; i < physical; i++)
                if (!submodule->gate(base + i)->isConnectedOutside())
                    return submodule->gate(base + i);
            // A vector of exactly SMALL_VECTOR gates that are all connected is not enlarged here.
            // It goes on to the code below, which starts keeping a state for it.
            if (physical < SMALL_VECTOR) {
                base = submodule->setGateSize(gatename, physical + 1);
                return submodule->gate(base + physical);
            }
        }
        PlusPlusState fresh;
        // At the start there is no reserve, so both sizes are equal.
        fresh.size = physical;
        found = outsideGates.emplace(GateKey{submodule, gatename}, fresh).first;
    }
    PlusPlusState& state = found->second;
    // Stops at the visible size and not at the physical one, as reserve gates have to be counted
    // in before they are used.
    for (; state.used < state.size; state.used++) {
        cGate* g = submodule->gate(base + state.used);
        if (!g->isConnectedOutside())
            return g;
    }
    // Every element is connected: the vector gets one more, made ahead in blocks so that a
    // vector filled one "++" at a time is not copied once per element.
    if (state.size >= physical) {
        if (state.size == INT_MAX)
            throw new cRuntimeError(submodule, "setGateSize(): no room for more %s[] gates", gatename);
        // Doubling 1073741823 still fits into an int, but doubling 1073741824 does not, so from
        // there on the size goes straight to INT_MAX.
        int grown = state.size <= INT_MAX / 2 ? state.size * 2 : INT_MAX;
        // The id of the first gate is taken anew from the call, because resizing can place the
        // vector elsewhere and the old base would then point at the wrong gates.
        base = submodule->setGateSize(gatename, grown);
        grownGates.push_back(GateKey{submodule, gatename});
    }
    // Brings one reserve gate into view. With 20 connected gates the vector is enlarged to 40, the
    // visible size becomes 21 and element 20 is returned. The next "++" finds element 20
    // connected, makes the size 22 and returns element 21 without another resize.
    state.size++;
    return submodule->gate(base + state.size - 1);
}

// Cuts enlarged vectors back to the size the model should see, for example from 40 gates to the 22
// handed out, and forgets all "++" records. It runs on success and on failure, so no reserve gate
// outlives the connection phase.
void cNEDNetworkBuilder::trimGrownGates()
{
    for (const GateKey& key : grownGates) {
        const char* gatename = key.gate.c_str();
        int base = key.module->findGate(gatename);
        auto found = outsideGates.find(key);
        if (base < 0 || found == outsideGates.end())
            continue;
        int physical = key.module->gate(base)->isZeroSizePlaceholder() ? 0 : key.module->gate(base)->size();
        // A vector enlarged twice is listed twice. On the second visit the sizes already agree and
        // nothing happens.
        if (physical > found->second.size)
            key.module->setGateSize(gatename, found->second.size);
    }
    grownGates.clear();
    outsideGates.clear();
    insideGates.clear();
}

cChannel* cNEDNetworkBuilder::createChannel(ConnectionNode* conn, cModule* module)
{
    ConnAttrNode* first = conn->getFirstConnAttrChild();
    if (!first)
        return nullptr;
    // Only the first attribute is tested for this name. If it matches, the channel comes from the
    // named type and the remaining attributes are not looked at; otherwise every attribute becomes
    // a parameter of a basic channel.
    if (strcmp(first->getName(), "channel") == 0) {
        ExpressionNode* value = findExpression(first, "value");
        ConstNode* name = value ? value->getFirstConstChild() : nullptr;
        // The name is taken from the text of the constant without evaluation, so a parameter or an
        // expression cannot choose the channel type.
        if (!name || name->getType() != NED_CONST_STRING)
            throw new cRuntimeError("dynamic module builder: channel type should be string constant");
        cChannelType* type = findChannelType(name->getValue());
        if (!type)
            throw new cRuntimeError("dynamic module builder: channel type %s not found", name->getValue());
        return type->create("channel");
    }
    std::unique_ptr<cBasicChannel> channel(new cBasicChannel());
    for (ConnAttrNode* attr = first; attr; attr = attr->getNextConnAttrNodeSibling()) {
        // Both the channel and the parameter are held by smart pointers while the value is worked
        // out, since a bad expression throws. The parameter is released only when it is handed to
        // the channel.
        std::unique_ptr<cPar> par(new cPar(attr->getName()));
        assignParamValue(*par, findExpression(attr, "value"), module, nullptr);
        channel->addPar(par.release());
    }
    return channel.release();
}

cBasicChannel* cNEDNetworkBuilder::createChannelOfType(const char* name, ChannelNode* channelnode)
{
    std::unique_ptr<cBasicChannel> channel(new cBasicChannel(name));
    for (ChannelAttrNode* attr = channelnode->getFirstChannelAttrChild(); attr;
         attr = attr->getNextChannelAttrNodeSibling()) {
        std::unique_ptr<cPar> par(new cPar(attr->getName()));
        // There is no module around a channel type, so its attributes can use constants, operators
        // and functions, while parameter references and sizeof() throw. The result is stored as a
        // number, and a string constant is refused by evaluateConst().
        par->setDoubleValue(evaluateExpr(findExpression(attr, "value"), nullptr, nullptr));
        channel->addPar(par.release());
    }
    return channel.release();
}

void cNEDNetworkBuilder::doForLoop(cModule* module, ForLoopNode* forloop)
{
    // An exception inside a loop skips the decrement at the end of doLoopVar(), so the depth is
    // reset and not assumed to be zero.
    loopDepth = 0;
    if (LoopVarNode* first = forloop->getFirstLoopVarChild())
        doLoopVar(module, first);
}

void cNEDNetworkBuilder::doLoopVar(cModule* module, LoopVarNode* loopvar)
{
    // Both bounds are worked out before this variable is registered, so they can use outer
    // variables but not the variable itself. Both ends are included: i=0..2 with j=i..2 gives the
    // pairs 00, 01, 02, 11, 12 and 22. If the start is above the end, no connection is made.
    int from = zrx_exprToInt(evaluateExpr(findExpression(loopvar, "from-value"), module, nullptr));
    int to = zrx_exprToInt(evaluateExpr(findExpression(loopvar, "to-value"), module, nullptr));
    // The variables live in a fixed array, so the depth has to be tested before the slot below is
    // taken.
    if (loopDepth >= MAX_LOOP_NESTING)
        throw new cRuntimeError("dynamic module builder: nesting of for loops is too deep, max %d is allowed",
                                (int)MAX_LOOP_NESTING);
    LoopVar& var = loopVars[loopDepth++];
    var.name = loopvar->getParamName();

    // Nested loops are stored as sibling variables under one loop element, the outermost first.
    // Only the last variable in the row adds the connections, which therefore run once per
    // combination of values.
    LoopVarNode* inner = loopvar->getNextLoopVarNodeSibling();
    NEDElement* forloop = loopvar->getParent();
    // A wider counter, so that a loop up to INT_MAX ends.
    for (long long v = from; v <= to; v++) {
        var.value = (int)v;
        if (inner) {
            doLoopVar(module, inner);
            continue;
        }
        for (NEDElement* child = forloop->getFirstChildWithTag(NED_CONNECTION); child;
             child = child->getNextSiblingWithTag(NED_CONNECTION))
            addConnection(module, static_cast<ConnectionNode*>(child));
    }
    // Frees the slot, so that the next pass of the outer loop registers this variable at the same
    // depth.
    loopDepth--;
}

//--- constant evaluation ---

double cNEDNetworkBuilder::evaluateExpr(ExpressionNode* expr, cModule* module, cModule* submodule)
{
    if (!expr || !expr->getFirstChild())
        NEDInternalError(__FILE__, __LINE__, expr, "evaluate(): missing or empty expression");
    return evaluate(expr->getFirstChild(), module, submodule);
}

// Works out a subtree as a double at once, with truth values as 1 and 0. Parameters and submodules
// are looked up from the given module, and "index" is that of the given submodule. Either may be
// null, and then an expression that needs it throws.
double cNEDNetworkBuilder::evaluate(NEDElement* node, cModule* module, cModule* submodule)
{
    switch (node->getTagCode()) {
    case NED_OPERATOR:
        return evaluateOperator(static_cast<OperatorNode*>(node), module, submodule);
    case NED_FUNCTION:
        return evaluateFunction(static_cast<FunctionNode*>(node), module, submodule);
    case NED_PARAM_REF:
        return resolveParamRef(static_cast<ParamRefNode*>(node), module, submodule).doubleValue();
    case NED_IDENT: {
        const char* name = static_cast<IdentNode*>(node)->getName();
        // Searched from the outermost loop inward, so if two nested loops use the same name the
        // outer value is found. Outside a loop the depth is zero and every variable is unknown.
        for (int i = 0; i < loopDepth; i++)
            if (strcmp(loopVars[i].name, name) == 0)
                return loopVars[i].value;
        throw new cRuntimeError("dynamic module builder: unknown variable `%s'", name);
    }
    case NED_CONST:
        return evaluateConst(static_cast<ConstNode*>(node));
    default:
        throw new cRuntimeError("dynamic module builder: evaluate: unexpected tag %s", node->getTagName());
    }
}

double cNEDNetworkBuilder::evaluateConst(ConstNode* node)
{
    const char* value = node->getValue();
    switch (node->getType()) {
    case NED_CONST_BOOL:
        return strcmp(value, "true") == 0 ? 1 : 0;
    case NED_CONST_INT:
        // Base 0 lets the prefix decide: "0x10" is 16 and "010" is 8. Whole numbers beyond 2^53
        // may be rounded by the conversion to double.
        return (double)strtoll(value, nullptr, 0);
    case NED_CONST_REAL:
        return strtod(value, nullptr);
    case NED_CONST_TIME:
        return strToSimtime(value);
    case NED_CONST_STRING:
        throw new cRuntimeError("dynamic module builder: evaluate: string literals not supported here");
    default:
        throw new cRuntimeError("dynamic module builder: evaluate: internal error: wrong constant type");
    }
}

double cNEDNetworkBuilder::evaluateOperator(OperatorNode* node, cModule* module, cModule* submodule)
{
    // Every operand is computed, even where the result does not need it.
    NEDElement* op1 = node->getFirstChild();
    NEDElement* op2 = op1 ? op1->getNextSibling() : nullptr;
    NEDElement* op3 = op2 ? op2->getNextSibling() : nullptr;
    double m = op1 ? evaluate(op1, module, submodule) : 0;
    double c = op2 ? evaluate(op2, module, submodule) : 0;
    double d = op3 ? evaluate(op3, module, submodule) : 0;
    // The count separates the unary "-" from the binary one. 4 stands for more than three
    // operands, which matches no operator and ends in the exception at the bottom.
    int operands = !op1 ? 0 : !op2 ? 1 : !op3 ? 2 : op3->getNextSibling() ? 4 : 3;
    std::string name = node->getName();

    if (operands == 3 && name == "?:")
        return m != 0 ? c : d;
    if (operands == 2) {
        if (name == "+")
            return m + c;
        if (name == "-")
            return m - c;
        if (name == "*")
            return m * c;
        if (name == "/")
            return m / c;
        if (name == "%") {
            // Operands lose their fractions first, and the result takes the sign of the left one:
            // 7.9 % 3 is 1 and -7 % 3 is -1. Zero is tested after truncation, so 0.5 on the right
            // also counts as division by zero.
            int32_t a = toInt32(m), b = toInt32(c);
            if (b == 0)
                throw new cRuntimeError("dynamic module builder: evaluate: division by zero in `%%' operator");
            return b == -1 ? 0 : a % b; // INT32_MIN % -1 overflows
        }
        if (name == "^")
            return pow(m, c);
        if (name == "==")
            return m == c;
        if (name == "!=")
            return m != c;
        if (name == "<")
            return m < c;
        if (name == "<=")
            return m <= c;
        if (name == ">")
            return m > c;
        if (name == ">=")
            return m >= c;
        if (name == "&&")
            return (m != 0) && (c != 0);
        if (name == "||")
            return (m != 0) || (c != 0);
        if (name == "##")
            return (m != 0) != (c != 0);
        if (name == "&")
            return low32(m) & low32(c);
        if (name == "|")
            return low32(m) | low32(c);
        if (name == "#")
            return low32(m) ^ low32(c);
        // The shift count is cut to its low five bits, because shifting a 32-bit value by 32 or
        // more is undefined. So 1 << 33 shifts by 1 and gives 2.
        if (name == "<<")
            return (uint32_t)(low32(m) << (low32(c) & 31));
        // Works on the unsigned value, so zeros come in from the left: -1 >> 28 is 15.
        if (name == ">>")
            return low32(m) >> (low32(c) & 31);
    }
    if (operands == 1) {
        if (name == "-")
            return -m;
        if (name == "!")
            return m == 0;
        // The result is unsigned like that of the other bit operators, so ~0 is 4294967295 and not
        // -1.
        if (name == "~")
            return (uint32_t)~low32(m);
    }
    throw new cRuntimeError("dynamic module builder: evaluate: unexpected operator %s", name.c_str());
}

// A gate vector is preferred over a submodule vector of the same name. A name that matches neither
// counts as 0, and so does an empty submodule vector, which has no first element to ask.
double cNEDNetworkBuilder::sizeofValue(FunctionNode* node, cModule* module)
{
    if (!module)
        throw new cRuntimeError("dynamic module builder: evaluate: sizeof() occurs in wrong context");
    IdentNode* ident = node->getFirstIdentChild();
    const char* name = ident ? ident->getName() : "";
    if (module->hasGate(name))
        return module->gateSize(name);
    if (cModule* sub = findSubmodule(name, 0))
        return sub->size();
    return 0;
}

double cNEDNetworkBuilder::evaluateFunction(FunctionNode* node, cModule* module, cModule* submodule)
{
    const char* name = node->getName();
    if (strcmp(name, "index") == 0) {
        if (!submodule)
            throw new cRuntimeError(
                "dynamic module builder: evaluate: index operator cannot be used outside a submodule");
        return submodule->index();
    }
    if (strcmp(name, "sizeof") == 0)
        return sizeofValue(node, module);
    // These two only make sense as the whole value of a parameter, where assignParamValue() deals
    // with them before evaluation starts.
    if (strcmp(name, "input") == 0 || strcmp(name, "xmldoc") == 0)
        throw new cRuntimeError("dynamic module builder: evaluate: `%s' cannot be used here", name);

    int argc = node->getNumChildren();
    // Functions are told apart by name and number of arguments together. The count also picks the
    // accessor below, so that the pointer is called with the signature it was registered for.
    cFunctionType* f = findFunction(name, argc);
    if (!f)
        throw new cRuntimeError("dynamic module builder: function %s with %d args not found", name, argc);
    double args[4] = {0, 0, 0, 0};
    int i = 0;
    for (NEDElement* arg = node->getFirstChild(); arg && i < 4; arg = arg->getNextSibling())
        args[i++] = evaluate(arg, module, submodule);
    switch (argc) {
    case 0:
        return f->mathFuncNoArg()();
    case 1:
        return f->mathFunc1Arg()(args[0]);
    case 2:
        return f->mathFunc2Args()(args[0], args[1]);
    case 3:
        return f->mathFunc3Args()(args[0], args[1], args[2]);
    default:
        return f->mathFunc4Args()(args[0], args[1], args[2], args[3]);
    }
}

// Returns the live parameter, not a copy: evaluate() reads it, while assignParamValue() and
// compileNode() may keep a pointer to it. A name without a module belongs to the module given, so
// in a submodule's parameter list "x" means the enclosing module's x.
cPar& cNEDNetworkBuilder::resolveParamRef(ParamRefNode* ref, cModule* module, cModule* submodule)
{
    if (!module)
        throw new cRuntimeError("dynamic module builder: parameter reference occurs in wrong context");
    if (ref->getIsAncestor())
        return module->ancestorPar(ref->getParamName());
    if (isEmpty(ref->getModule()))
        return module->par(ref->getParamName());

    ExpressionNode* indexExpr = findExpression(ref, "module-index");
    int index = indexExpr ? zrx_exprToInt(evaluateExpr(indexExpr, module, submodule)) : 0;
    // Submodules are made in document order and found only once they exist, so a value can refer
    // to an earlier submodule but not to a later one.
    cModule* owner = findSubmodule(ref->getModule(), index);
    if (!owner && indexExpr)
        throw new cRuntimeError("dynamic module builder: submodule `%s[%d]' not found", ref->getModule(), index);
    if (!owner)
        throw new cRuntimeError("dynamic module builder: submodule `%s' not found", ref->getModule());
    return owner->par(ref->getParamName());
}

//--- stored expressions and parameter values ---

bool cNEDNetworkBuilder::needsExpressionClass(ExpressionNode* expr)
{
    NEDElement* top = expr->getFirstChild();
    if (!top)
        NEDInternalError(__FILE__, __LINE__, expr, "needsExpressionClass(): empty expression");
    // Only values of parameters and of channel or connection attributes can be stored. Other
    // expressions, such as conditions and sizes, are used once during the build and need just a
    // number.
    NEDElement* parent = expr->getParent();
    int parentTag = parent ? parent->getTagCode() : -1;
    if (parentTag != NED_SUBSTPARAM && parentTag != NED_CHANNEL_ATTR && parentTag != NED_CONN_ATTR)
        return false;
    // Decides by the topmost node alone. A single constant, a variable, "index" or sizeof() is
    // fixed and can be evaluated at once, while an operator leads to a stored expression even in
    // "2+3".
    switch (top->getTagCode()) {
    case NED_IDENT:
    case NED_CONST:
        return false;
    case NED_PARAM_REF:
        return static_cast<ParamRefNode*>(top)->getIsRef();
    case NED_FUNCTION: {
        const char* name = static_cast<FunctionNode*>(top)->getName();
        return strcmp(name, "index") != 0 && strcmp(name, "sizeof") != 0 && strcmp(name, "input") != 0;
    }
    default:
        return true;
    }
}

// Turns a subtree into reverse Polish elements. The caller becomes the owner of the parameters in
// its 'R' elements and has to pass them on or delete them.
std::vector<cPar::ExprElem> cNEDNetworkBuilder::compile(NEDElement* node, cModule* module, cModule* submodule)
{
    deleteOwnedPars(scratch);
    try {
        // If a submodule is given, names are looked up in its parent and the module argument is
        // not used.
        compileNode(node, submodule ? submodule->parentModule() : module, submodule);
    }
    catch (...) {
        // Copies of parameters made before the error would leak otherwise, since the elements hold
        // plain pointers.
        deleteOwnedPars(scratch);
        throw;
    }
    std::vector<cPar::ExprElem> result;
    // The swap moves the elements out and leaves scratch empty, so neither the next compile() nor
    // the destructor deletes parameters that now belong to the result.
    result.swap(scratch);
    return result;
}

// Appends the operands first and the operator after them, so the array can be worked through with
// a stack. "a*2+1" becomes an 'R' for a, 'D' 2, '@' with '*', 'D' 1 and '@' with '+'.
void cNEDNetworkBuilder::compileNode(NEDElement* node, cModule* module, cModule* submodule)
{
    cPar::ExprElem e{};
    auto push = [&](char type) {
        e.type = type;
        scratch.push_back(e);
        // Cleared after each element, so that a field set for one cannot show up in the next.
        e = cPar::ExprElem{};
    };
    auto pushFunc = [&](const char* fname, int argc) {
        cFunctionType* f = findFunction(fname, argc);
        if (!f)
            throw new cRuntimeError("dynamic module builder: function %s with %d args not found", fname, argc);
        e.f = f->mathFunc();
        // The type of a function element is the digit of its argument count, for example '2' for
        // two arguments.
        push((char)('0' + argc));
    };

    switch (node->getTagCode()) {
    case NED_OPERATOR: {
        int operands = 0;
        for (NEDElement* child = node->getFirstChild(); child; child = child->getNextSibling(), operands++)
            compileNode(child, module, submodule);
        std::string name = static_cast<OperatorNode*>(node)->getName();
        if (operands == 3 && name == "?:") {
            e.op = '?';
            return push('@');
        }
        if (operands == 2) {
            // Operators are stored as one character, so those written with two get a substitute,
            // such as '{' for "<=". These characters must agree with what the evaluation in cPar
            // expects.
            static const struct {
                const char* name;
                char op;
            } ops[] = {{"+", '+'},  {"-", '-'},  {"*", '*'}, {"/", '/'},  {"%", '%'}, {"^", '^'},
                       {"==", '='}, {"!=", '!'}, {"<", '<'}, {"<=", '{'}, {">", '>'}, {">=", '}'}};
            for (const auto& o : ops)
                if (name == o.name) {
                    e.op = o.op;
                    return push('@');
                }
            // Logical and bit operators have no character of their own and are stored as function
            // calls. The functions are looked up by name, so an expression with "&&" throws unless
            // bool_and is registered with two arguments.
            static const struct {
                const char* name;
                const char* func;
            } funcs[] = {{"&&", "bool_and"}, {"||", "bool_or"}, {"##", "bool_xor"},   {"&", "bin_and"},
                         {"|", "bin_or"},    {"#", "bin_xor"},  {"<<", "shift_left"}, {">>", "shift_right"}};
            for (const auto& f : funcs)
                if (name == f.name)
                    return pushFunc(f.func, 2);
        }
        if (operands == 1) {
            // There is no unary minus element. "-x" is stored as x, -1 and a multiplication.
            if (name == "-") {
                e.d = -1;
                push('D');
                e.op = '*';
                return push('@');
            }
            if (name == "!")
                return pushFunc("bool_not", 1);
            if (name == "~")
                return pushFunc("bin_compl", 1);
        }
        throw new cRuntimeError("dynamic module builder: evaluate: unexpected operator %s", name.c_str());
    }
    case NED_FUNCTION: {
        FunctionNode* fn = static_cast<FunctionNode*>(node);
        const char* name = fn->getName();
        if (strcmp(name, "index") == 0) {
            if (!submodule)
                throw new cRuntimeError(
                    "dynamic module builder: evaluate: index operator cannot be used outside a submodule");
            // The index goes in as a plain number, and so does the result of sizeof() below. What
            // is stored is the value at the time of building.
            e.d = submodule->index();
            return push('D');
        }
        if (strcmp(name, "sizeof") == 0) {
            e.d = sizeofValue(fn, module);
            return push('D');
        }
        if (strcmp(name, "input") == 0)
            throw new cRuntimeError("dynamic module builder: evaluate: input operator cannot be used here");
        int argc = fn->getNumChildren();
        // Tested before the arguments are compiled, so an unknown function is reported ahead of
        // errors within its arguments.
        if (!findFunction(name, argc))
            throw new cRuntimeError("dynamic module builder: function %s with %d args not found", name, argc);
        for (NEDElement* child = fn->getFirstChild(); child; child = child->getNextSibling())
            compileNode(child, module, submodule);
        return pushFunc(name, argc);
    }
    case NED_PARAM_REF: {
        ParamRefNode* ref = static_cast<ParamRefNode*>(node);
        cPar& par = resolveParamRef(ref, module, submodule);
        if (ref->getIsRef()) {
            // A "ref" keeps a pointer to the original parameter, so the expression depends on that
            // parameter staying alive. Without "ref" the expression gets its own copy, made now
            // and deleted with it.
            e.p = &par;
            return push('P');
        }
        e.p = static_cast<cPar*>(par.dup());
        return push('R');
    }
    case NED_IDENT:
        // Loop variables have no value once the build is over, so they cannot be part of a stored
        // expression. A value that consists of the variable alone does not come here, because
        // assignParamValue() evaluates it at once.
        throw new cRuntimeError("dynamic module builder: internal error: variable found in dynamic (reverse Polish) "
                                "expression (`%s')",
                                static_cast<IdentNode*>(node)->getName());
    case NED_CONST:
        e.d = evaluateConst(static_cast<ConstNode*>(node));
        return push('D');
    default:
        throw new cRuntimeError("dynamic module builder: evaluate: unexpected tag %s", node->getTagName());
    }
}

// Picks the way to store a value by the topmost node. The special forms are tested first, because
// input(), xmldoc(), strings and whole references need more than a number and would fail or lose
// their type in evaluate().
void cNEDNetworkBuilder::assignParamValue(cPar& par, ExpressionNode* expr, cModule* module, cModule* submodule)
{
    NEDElement* top = expr ? expr->getFirstChild() : nullptr;
    if (!top)
        NEDInternalError(__FILE__, __LINE__, expr, "assignParamValue(): missing or empty expression");
    int tag = top->getTagCode();

    if (tag == NED_FUNCTION && strcmp(static_cast<FunctionNode*>(top)->getName(), "input") == 0) {
        NEDElement* arg1 = top->getFirstChild();
        NEDElement* arg2 = arg1 ? arg1->getNextSibling() : nullptr;
        // The first argument is the default, as text or as a number, and the second is the prompt.
        // Both may be left out. Nothing is asked here; for modules readInputParams() does that
        // later.
        if (arg1 && arg1->getTagCode() == NED_CONST && static_cast<ConstNode*>(arg1)->getType() == NED_CONST_STRING)
            par.setStringValue(static_cast<ConstNode*>(arg1)->getValue());
        else if (arg1)
            par.setDoubleValue(evaluate(arg1, module, submodule));
        if (arg2 && arg2->getTagCode() == NED_CONST)
            par.setPrompt(static_cast<ConstNode*>(arg2)->getValue());
        par.setInput(true);
        return;
    }
    if (tag == NED_FUNCTION && strcmp(static_cast<FunctionNode*>(top)->getName(), "xmldoc") == 0) {
        auto isStringConst = [](NEDElement* n) {
            return n && n->getTagCode() == NED_CONST && static_cast<ConstNode*>(n)->getType() == NED_CONST_STRING;
        };
        NEDElement* file = top->getFirstChild();
        NEDElement* path = file ? file->getNextSibling() : nullptr;
        // Accepts a file name with an optional path, both as string constants. Anything else,
        // including a third argument, is an error.
        if (!isStringConst(file) || (path && !isStringConst(path)) || (path && path->getNextSibling()))
            NEDInternalError(__FILE__, __LINE__, top, "assignParamValue(): invalid or missing arg for xmldoc()");
        const char* fileName = static_cast<ConstNode*>(file)->getValue();
        const char* pathExpr = path ? static_cast<ConstNode*>(path)->getValue() : nullptr;
        cXMLElement* node = ev.getXMLDocument(fileName, pathExpr);
        if (!node && path)
            throw new cRuntimeError(&par, "xmldoc(\"%s\", \"%s\"): element not found", fileName, pathExpr);
        if (!node)
            throw new cRuntimeError(&par, "xmldoc(\"%s\"): element not found", fileName);
        par.setXMLValue(node);
        return;
    }
    if (tag == NED_CONST && static_cast<ConstNode*>(top)->getType() == NED_CONST_STRING) {
        par.setStringValue(static_cast<ConstNode*>(top)->getValue());
        return;
    }
    if (tag == NED_PARAM_REF) {
        ParamRefNode* ref = static_cast<ParamRefNode*>(top);
        cPar& target = resolveParamRef(ref, module, submodule);
        // With "ref" the parameter follows the target from now on. Otherwise the target is
        // assigned as a parameter and not through evaluate(), which would turn it into a number.
        if (ref->getIsRef())
            par.setRedirection(&target);
        else
            par = target;
        return;
    }
    if (submodule && submodule->moduleType()) {
        cModuleInterface* iface = submodule->moduleType()->moduleInterface();
        // A parameter declared constant gets one number now. A stored expression could give
        // another result at each reading, for instance when it calls a random function.
        if (iface->isParamConst(iface->findParam(par.name()))) {
            par.setDoubleValue(evaluate(top, module, submodule));
            return;
        }
    }
    if (needsExpressionClass(expr)) {
        std::vector<cPar::ExprElem> elems = compile(top, module, submodule);
        // Only the pointers in the 'R' elements are copied, and the vector does not delete what
        // they point to. From the call below on, the array and those parameters belong to par.
        cPar::ExprElem* array = new cPar::ExprElem[elems.size()];
        std::copy(elems.begin(), elems.end(), array);
        par.setDoubleValue(array, (int)elems.size());
        return;
    }
    // What remains is a fixed value: a number, a truth value, "index", sizeof() or a loop
    // variable. The last must be read now, as the next pass of the loop changes it.
    par.setDoubleValue(evaluate(top, module, submodule));
}
