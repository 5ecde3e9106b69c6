/*
 * Implements the lookups by name over the registration lists, and what the registered objects do
 * once found: check and apply declared gates and parameters, create modules and links, hand out
 * numeric functions, create objects by class name. Creating a module ties them together: the
 * module type runs its factory or makes a placeholder, places and registers the module, then gets
 * its interface and lets that add the gates and parameters. Interfaces and module types share a
 * counter of destroyed interfaces, which tells a module type when to look its interface up again.
 */
#include "kernel/ctypes.h"

#include <cstring>
#include <string>

#include "kernel/cchannel.h"
#include "kernel/ccontextswitcher.h"
#include "kernel/cenum.h"
#include "kernel/cenvir.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"

namespace {

// Keeps null out of `%s' arguments and std::string constructors, where it is undefined behaviour.
const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// False for a null text. The test of c matters because strchr() also finds the terminating zero,
// so a zero c would otherwise match every text.
bool hasLetter(const char* types, char c)
{
    return types && c && strchr(types, c);
}

// Allowed-type texts compared as sets of letters; a missing text matches only a missing one.
bool sameLetters(const char* a, const char* b)
{
    if (!a || !b)
        return !a && !b;
    // Each text must be contained in the other, so order and repeats don't matter: "SB" equals
    // "BSS", while "S" against "SB" fails in the second loop.
    for (const char* p = a; *p; p++)
        if (!strchr(b, *p))
            return false;
    for (const char* p = b; *p; p++)
        if (!strchr(a, *p))
            return false;
    return true;
}

// The exception is a pointer to a heap object, so a handler must catch it by pointer, as with the
// other errors thrown below.
[[noreturn]] void inconsistentCount(const char* iface, const char* what)
{
    throw new cRuntimeError("Inconsistent module interfaces (Interface..End) for `%s': %s does not match", iface, what);
}

[[noreturn]] void inconsistentItem(const char* iface, const char* what, const char* item, int id)
{
    throw new cRuntimeError("Inconsistent module interfaces (Interface..End) for `%s': %s `%s' (id=%d) do not match",
                            iface, what, orEmpty(item), id);
}

// The first object of that name in a list, if it is a T.
template <class T> T* findIn(cSingleton<cArray>& list, const char* name)
{
    if (!name)
        return nullptr;
    return dynamic_cast<T*>(list.instance()->get(name));
}

cClassRegister* findClass(const char* classname)
{
    return findIn<cClassRegister>(classes, classname);
}

// A link parameter made by its factory, if there is one and it makes one.
void addLinkPar(cBasicChannel* channel, ParCreateFunc factory, const char* parname)
{
    cPar* p = factory ? factory() : nullptr;
    if (!p)
        return;
    p->setName(parname);
    channel->addPar(p);
}

// Makes a fresh list the default owner while a module object is made, so that everything its
// constructor creates can be handed to the module. The caller's default owner comes back on
// every path; what the list still holds then (after a failure) goes to that owner, so nothing
// is left without one.
class TemporaryDefaultOwner {
    cDefaultList* previous;
    cDefaultList* temp;

public:
    TemporaryDefaultOwner() : previous(cObject::defaultOwner()), temp(new cDefaultList())
    {
        cObject::setDefaultOwner(temp);
    }
    ~TemporaryDefaultOwner()
    {
        // After a successful create() this merely sets the same owner again. It must come before
        // the delete, or the default owner would point to a freed list.
        restore();
        previous->takeAllObjectsFrom(*temp);
        delete temp;
    }
    TemporaryDefaultOwner(const TemporaryDefaultOwner&) = delete;
    TemporaryDefaultOwner& operator=(const TemporaryDefaultOwner&) = delete;

    cDefaultList& list() { return *temp; }
    void restore() { cObject::setDefaultOwner(previous); }
};

} // namespace

//--- cModuleInterface ---

uint64_t cModuleInterface::destroyedCount = 0;

cModuleInterface::cModuleInterface(const char* name) : cObject(name) {}

cModuleInterface::cModuleInterface(const char* name, const DeclarationItem* items) : cObject(name)
{
    setup(items);
    checkConsistency();
}

cModuleInterface::cModuleInterface(const cModuleInterface& other) : cObject(other)
{
    throw new cRuntimeError("cModuleInterface cannot copy itself!");
}

cModuleInterface::~cModuleInterface() noexcept(false)
{
    // Any destruction, not only one through checkConsistency(), makes the interface pointers
    // cached in module types count as stale.
    destroyedCount++;
}

cModuleInterface& cModuleInterface::operator=(const cModuleInterface&)
{
    throw new cRuntimeError("cModuleInterface cannot copy itself!");
}

cPolymorphic* cModuleInterface::dup() const
{
    throw new cRuntimeError("cModuleInterface cannot copy itself!");
}

// Reads the table twice, first to count and then to add, because the add methods accept only as
// many entries as were allocated. The table must end with an 'E' entry, which is what stops both
// loops; entries of other kinds are skipped. A second call on an interface that already has
// entries throws.
void cModuleInterface::setup(const DeclarationItem* items)
{
    int numgates = 0, numparams = 0;
    for (const DeclarationItem* item = items; item->what != 'E'; item++) {
        if (item->what == 'G')
            numgates++;
        else if (item->what == 'P')
            numparams++;
    }
    allocateGateDecls(numgates);
    allocateParamDecls(numparams);
    for (const DeclarationItem* item = items; item->what != 'E'; item++) {
        if (item->what == 'P') {
            addParamDecl(item->name, item->types);
            continue;
        }
        if (item->what != 'G')
            continue;
        std::string gatename = orEmpty(item->name);
        // At least one character must precede the brackets: "in[]" has size 4, so its last two
        // characters are compared and cut off, giving the vector gate "in", while a bare "[]"
        // stays a scalar gate of that name.
        bool isvector = gatename.size() >= 3 && gatename.compare(gatename.size() - 2, 2, "[]") == 0;
        if (isvector)
            gatename.resize(gatename.size() - 2);
        addGateDecl(gatename.c_str(), item->type, isvector);
    }
}

void cModuleInterface::allocateGateDecls(int n)
{
    // Allocating again is allowed until the first gate is added; after that, assign() would wipe
    // entries that ngates still counts.
    if (ngates > 0)
        throw new cRuntimeError(this, "allocateGateDecls(): too late, some gates already added");
    if (n < 0)
        throw new cRuntimeError(this, "allocateGateDecls(): negative number of gates %d", n);
    gatev.assign(n, GateDecl());
}

void cModuleInterface::allocateParamDecls(int n)
{
    if (nparams > 0)
        throw new cRuntimeError(this, "allocateParamDecls(): too late, some parameters already added");
    if (n < 0)
        throw new cRuntimeError(this, "allocateParamDecls(): negative number of parameters %d", n);
    paramv.assign(n, ParamDecl());
}

// Fills the next allocated slot and never grows the vector. The order of the calls gives the gates
// their ids, and compareWith() matches gates by id.
void cModuleInterface::addGateDecl(const char* gatename, char type, bool isvector)
{
    if (ngates >= (int)gatev.size())
        throw new cRuntimeError(this, "addGateDecl(): vector full or not yet allocated");
    GateDecl& decl = gatev[ngates++];
    decl.name = gatename;
    decl.type = type;
    decl.isvector = isvector;
}

void cModuleInterface::addParamDecl(const char* parname, const char* types)
{
    if (nparams >= (int)paramv.size())
        throw new cRuntimeError(this, "addParamDecl(): vector full or not yet allocated");
    ParamDecl& decl = paramv[nparams++];
    decl.name = parname;
    decl.types = types;
}

const char* cModuleInterface::gateName(int k) const
{
    return k >= 0 && k < ngates ? gatev[k].name.data() : nullptr;
}

char cModuleInterface::gateType(int k) const
{
    // An id out of range also gives 'I', so the result alone doesn't tell a real 'I' gate from a
    // wrong id; compare the id with numGates() first.
    return k >= 0 && k < ngates ? gatev[k].type : 'I';
}

bool cModuleInterface::isGateVector(int k) const
{
    return k >= 0 && k < ngates && gatev[k].isvector;
}

// Vector gates are found by the name without brackets, as setup() strips them. A null name gives
// -1.
int cModuleInterface::findGate(const char* gatename) const
{
    for (int k = 0; gatename && k < ngates; k++)
        if (strcmp(gatev[k].name.c_str(), gatename) == 0)
            return k;
    return -1;
}

const char* cModuleInterface::paramName(int k) const
{
    return k >= 0 && k < nparams ? paramv[k].name.data() : nullptr;
}

const char* cModuleInterface::paramType(int k) const
{
    return k >= 0 && k < nparams ? paramv[k].types.data() : nullptr;
}

bool cModuleInterface::isParamConst(int k) const
{
    return hasLetter(paramType(k), '#');
}

int cModuleInterface::findParam(const char* parname) const
{
    for (int k = 0; parname && k < nparams; k++)
        if (strcmp(paramv[k].name.c_str(), parname) == 0)
            return k;
    return -1;
}

cModuleInterface* cModuleInterface::findEarlierDeclaration() const
{
    cArray* list = modinterfaces.instance();
    for (int k = 0; k < list->items(); k++) {
        cObject* obj = list->get(k);
        if (obj && obj != this && obj->isName(name()))
            if (cModuleInterface* other = dynamic_cast<cModuleInterface*>(obj))
                return other;
    }
    return nullptr;
}

void cModuleInterface::checkConsistency()
{
    cModuleInterface* other = findEarlierDeclaration();
    if (!other)
        return;
    // Compared before the list is touched: a mismatch throws and leaves the earlier declaration in
    // place.
    compareWith(other);
    // Taken out before it is deleted, so that the list keeps no pointer to it. The delete raises
    // destroyedCount, which makes module types give up a cached pointer to it.
    modinterfaces.instance()->remove(other);
    delete other;
}

void cModuleInterface::compareWith(const cModuleInterface* other) const
{
    // Equal counts come first, so that the loops below can index both declarations with one k.
    // Entries are matched by position: the same gates declared in another order are a mismatch.
    if (ngates != other->ngates)
        inconsistentCount(name(), "number of gates");
    if (nparams != other->nparams)
        inconsistentCount(name(), "number of parameters");
    for (int k = 0; k < nparams; k++) {
        const ParamDecl& mine = paramv[k];
        const ParamDecl& theirs = other->paramv[k];
        if (strcmp(mine.name.c_str(), theirs.name.c_str()) != 0)
            inconsistentItem(name(), "names for parameter", mine.name.data(), k);
        if (!sameLetters(mine.types.data(), theirs.types.data()))
            inconsistentItem(name(), "allowed types for parameter", mine.name.data(), k);
    }
    for (int k = 0; k < ngates; k++) {
        const GateDecl& mine = gatev[k];
        const GateDecl& theirs = other->gatev[k];
        if (strcmp(mine.name.c_str(), theirs.name.c_str()) != 0)
            inconsistentItem(name(), "names for gate #", mine.name.data(), k);
        if (mine.type != theirs.type)
            inconsistentItem(name(), "direction (in/out) for gate", mine.name.data(), k);
        if (mine.isvector != theirs.isvector)
            inconsistentItem(name(), "vector/scalar type for gate", mine.name.data(), k);
    }
}

void cModuleInterface::addParametersGatesTo(cModule* module)
{
    for (int k = 0; k < ngates; k++)
        module->addGate(gatev[k].name.c_str(), gatev[k].type, gatev[k].isvector);
    for (int k = 0; k < nparams; k++) {
        cPar* par = module->addPar(paramv[k].name.c_str());
        // A string-only parameter starts as an unread empty string.
        if (strcmp(paramv[k].types.c_str(), "S") == 0) {
            // Reached only when the whole text is "S"; a text such as "S#" leaves the parameter as
            // addPar() made it.
            par->setStringValue("");
            par->setInput(true);
        }
    }
}

void cModuleInterface::checkParametersOf(cModule* module)
{
    for (int k = 0; k < nparams; k++) {
        const char* types = paramv[k].types.data();
        cPar& par = module->par(paramv[k].name.c_str());
        char type = par.type();
        // With the text "S#", a parameter of type 'S' passes and is then made constant, while one
        // of type 'D' throws. A null text allows no type.
        if (!hasLetter(types, '*') && !hasLetter(types, type))
            throw new cRuntimeError("Module declaration doesn't allow type `%c' for parameter `%s'", type,
                                    par.fullPath().c_str());
        if (hasLetter(types, '#'))
            par.convertToConst();
    }
}

//--- cModuleType ---

cModuleType::cModuleType(const char* classname, const char* interfacename, ModuleCreateFunc createfunc)
    : cObject(classname), interfacename(interfacename), createfunc(createfunc)
{
}

// The cached pointer and its generation are copied as a pair, so moduleInterface() can judge the
// copy's cache by the same rule.
cModuleType::cModuleType(const cModuleType& other)
    : cObject(other), interfacename(other.interfacename), iface(other.iface), ifaceGeneration(other.ifaceGeneration),
      createfunc(other.createfunc)
{
}

cModuleType& cModuleType::operator=(const cModuleType& other)
{
    if (this == &other)
        return *this;
    cObject::operator=(other);
    interfacename = other.interfacename;
    iface = other.iface;
    ifaceGeneration = other.ifaceGeneration;
    createfunc = other.createfunc;
    return *this;
}

cModule* cModuleType::createModuleObject()
{
    if (!createfunc)
        throw new cRuntimeError(this, "createModuleObject(): no factory function for module type");
    return createfunc();
}

// The module is named, placed and registered before its gates and parameters are added, and
// moduleCreated() comes last, so that the environment is told of a module that already has them.
// If a step throws, tempOwner's destructor still brings back the caller's default owner.
cModule* cModuleType::create(const char* modname, cModule* parentmod, int vectorsize, int index)
{
    cContextTypeSwitcher building(CTX_BUILD);
    TemporaryDefaultOwner tempOwner;

    // A scalar submodule is asked for as index -1, so its partition is looked up without an index.
    bool local = ev.isModuleLocal(parentmod, modname, vectorsize >= 0 ? index : -1);
    // A module that isn't local is represented by a placeholder object, which still goes through
    // all the steps below.
    cModule* mod = local ? createModuleObject() : createOneChecked<cModule>("cPlaceHolderModule");
    if (!mod)
        throw new cRuntimeError(this, "create(): no module object was created for `%s'", orEmpty(modname));

    mod->setName(modname);
    mod->setModuleType(this);
    if (vectorsize >= 0)
        mod->setIndex(index, vectorsize);
    if (parentmod)
        parentmod->insertSubmodule(mod);
    else
        simulation.setSystemModule(mod);

    // Hands over what was created while the temporary list was the default owner. Anything left in
    // the list would go to the caller's owner when tempOwner is destroyed, not to the module.
    mod->takeAllObjectsFrom(tempOwner.list());
    tempOwner.restore();

    mod->setId(simulation.registerModule(mod));
    ev.getRNGMappingFor(mod);
    moduleInterface()->addParametersGatesTo(mod);
    ev.moduleCreated(mod);
    return mod;
}

void cModuleType::buildInside(cModule* module)
{
    module->buildInside();
}

cModule* cModuleType::createScheduleInit(const char* modname, cModule* parentmod)
{
    // create() takes a null parent as a request for the system module, so null has to be refused
    // before calling it.
    if (!parentmod)
        throw new cRuntimeError(
            "createScheduleInit(): parent module pointer cannot be NULL when creating module named '%s' of type %s",
            orEmpty(modname), name());
    cModule* mod = create(modname, parentmod);
    mod->buildInside();
    mod->scheduleStart(simulation.simTime());
    mod->callInitialize();
    return mod;
}

// The cache is trusted only while no interface has been destroyed since it was filled: a
// re-declaration may have deleted the cached one, and then the lookup finds its replacement.
cModuleInterface* cModuleType::moduleInterface()
{
    // A pointer cached at count 3 is used until the count reaches 4. Destroying an unrelated
    // interface also forces a new lookup, which costs a search but doesn't change the result.
    if (iface && ifaceGeneration == cModuleInterface::destroyedCount)
        return iface;
    iface = findModuleInterface(interfacename.c_str());
    if (!iface)
        throw new cRuntimeError(eNOMODIF, interfacename.c_str(), name());
    // Recorded only after a successful lookup; a failed one leaves iface null, so the next call
    // searches again.
    ifaceGeneration = cModuleInterface::destroyedCount;
    return iface;
}

//--- cNetworkType, cChannelType, cLinkType ---

cNetworkType::cNetworkType(const cNetworkType& other) : cObject(other)
{
    copyNotSupported();
}

cNetworkType& cNetworkType::operator=(const cNetworkType&)
{
    copyNotSupported();
    return *this;
}

cChannelType& cChannelType::operator=(const cChannelType&)
{
    copyNotSupported();
    return *this;
}

cLinkType::cLinkType(const char* name, ParCreateFunc delayfunc, ParCreateFunc errorfunc, ParCreateFunc dataratefunc)
    : cChannelType(name), delayfunc(delayfunc), errorfunc(errorfunc), dataratefunc(dataratefunc)
{
}

cLinkType::cLinkType(const cLinkType& other)
    : cChannelType(other), delayfunc(nullptr), errorfunc(nullptr), dataratefunc(nullptr)
{
    copyNotSupported();
}

cLinkType& cLinkType::operator=(const cLinkType&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cLinkType::dup() const
{
    copyNotSupported();
    return nullptr;
}

cChannel* cLinkType::create(const char* channelname)
{
    cBasicChannel* channel = new cBasicChannel(channelname);
    // A factory may throw while the channel is half filled. The caller has no pointer to it yet,
    // so it is deleted here and the exception passes on unchanged.
    try {
        addLinkPar(channel, delayfunc, "delay");
        addLinkPar(channel, errorfunc, "error");
        addLinkPar(channel, dataratefunc, "datarate");
    }
    catch (...) {
        delete channel;
        throw;
    }
    return channel;
}

//--- cFunctionType ---

cFunctionType::cFunctionType(const char* name, MathFuncNoArg fn, int argcount)
    : cObject(name), f(reinterpret_cast<MathFunc>(fn)), argc(0)
{
    // The signature of fn picks the constructor and so fixes argc; argcount is only checked
    // against it. The cast to MathFunc loses the signature, and argc is what later tells which
    // cast back is right.
    checkArgCount(argcount, 0);
}

cFunctionType::cFunctionType(const char* name, MathFunc1Arg fn, int argcount)
    : cObject(name), f(reinterpret_cast<MathFunc>(fn)), argc(1)
{
    checkArgCount(argcount, 1);
}

cFunctionType::cFunctionType(const char* name, MathFunc2Args fn, int argcount)
    : cObject(name), f(reinterpret_cast<MathFunc>(fn)), argc(2)
{
    checkArgCount(argcount, 2);
}

cFunctionType::cFunctionType(const char* name, MathFunc3Args fn, int argcount)
    : cObject(name), f(reinterpret_cast<MathFunc>(fn)), argc(3)
{
    checkArgCount(argcount, 3);
}

cFunctionType::cFunctionType(const char* name, MathFunc4Args fn, int argcount)
    : cObject(name), f(reinterpret_cast<MathFunc>(fn)), argc(4)
{
    checkArgCount(argcount, 4);
}

cFunctionType::cFunctionType(const cFunctionType& other) : cObject(other), f(nullptr), argc(0)
{
    copyNotSupported();
}

cFunctionType& cFunctionType::operator=(const cFunctionType&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cFunctionType::dup() const
{
    copyNotSupported();
    return nullptr;
}

void cFunctionType::checkArgCount(int given, int expected)
{
    // Registering a one-argument function with argcount 2 throws, with given 2 and expected 1; -1
    // skips the comparison.
    if (given != -1 && given != expected)
        throw new cRuntimeError("Register_Function() or cFunctionType: attempt to register function \"%s\" with wrong "
                                "number of arguments %d, should be %d",
                                name(), given, expected);
}

// Guards the five typed getters: calling a function through a wrong signature is undefined
// behaviour, so the stored count must match before they cast. If argc is 1, mathFunc2Args() throws
// and the message shows argc=1.
MathFunc cFunctionType::checkedFunc(const char* caller, int expected) const
{
    if (argc != expected)
        throw new cRuntimeError(this, "%s: arg count mismatch (argc=%d)", caller, argc);
    return f;
}

MathFuncNoArg cFunctionType::mathFuncNoArg() const
{
    return reinterpret_cast<MathFuncNoArg>(checkedFunc("mathFuncNoArg()", 0));
}

MathFunc1Arg cFunctionType::mathFunc1Arg() const
{
    return reinterpret_cast<MathFunc1Arg>(checkedFunc("mathFunc1Arg()", 1));
}

MathFunc2Args cFunctionType::mathFunc2Args() const
{
    return reinterpret_cast<MathFunc2Args>(checkedFunc("mathFunc2Args()", 2));
}

MathFunc3Args cFunctionType::mathFunc3Args() const
{
    return reinterpret_cast<MathFunc3Args>(checkedFunc("mathFunc3Args()", 3));
}

MathFunc4Args cFunctionType::mathFunc4Args() const
{
    return reinterpret_cast<MathFunc4Args>(checkedFunc("mathFunc4Args()", 4));
}

//--- cClassRegister ---

cClassRegister::cClassRegister(const char* classname, ClassCreateFunc creatorfunc)
    : cObject(classname), creatorfunc(creatorfunc)
{
}

cClassRegister::cClassRegister(const cClassRegister& other) : cObject(other), creatorfunc(nullptr)
{
    copyNotSupported();
}

cClassRegister& cClassRegister::operator=(const cClassRegister&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cClassRegister::dup() const
{
    copyNotSupported();
    return nullptr;
}

//--- lookups and the class factory ---

cNetworkType* findNetwork(const char* name)
{
    return findIn<cNetworkType>(networks, name);
}

cModuleType* findModuleType(const char* name)
{
    return findIn<cModuleType>(modtypes, name);
}

cModuleInterface* findModuleInterface(const char* name)
{
    return findIn<cModuleInterface>(modinterfaces, name);
}

cChannelType* findChannelType(const char* name)
{
    return findIn<cChannelType>(channeltypes, name);
}

// Searches the same list as findChannelType(), so the name of another kind of channel type gives
// null here though findChannelType() finds it.
cLinkType* findLink(const char* name)
{
    return findIn<cLinkType>(channeltypes, name);
}

cEnum* findEnum(const char* name)
{
    return findIn<cEnum>(enums, name);
}

// Walks the list itself instead of using findIn(), because one name may be registered with several
// argument counts: a search for count 2 must pass over an entry of that name with count 1. A null
// name ends the loop at once.
cFunctionType* findFunction(const char* name, int argcount)
{
    cArray* list = functions.instance();
    for (int k = 0; name && k < list->items(); k++) {
        cFunctionType* fn = dynamic_cast<cFunctionType*>(list->get(k));
        if (fn && fn->argCount() == argcount && fn->isName(name))
            return fn;
    }
    return nullptr;
}

// Compares untyped pointers, so the caller must convert its function to MathFunc as the
// constructors do. If one function is registered under two names, the earlier entry is returned.
cFunctionType* findFunction(MathFunc f)
{
    cArray* list = functions.instance();
    for (int k = 0; f && k < list->items(); k++) {
        cFunctionType* fn = dynamic_cast<cFunctionType*>(list->get(k));
        if (fn && fn->mathFunc() == f)
            return fn;
    }
    return nullptr;
}

// A null classname ends in the same error as an unknown one. A null returned by the class's own
// factory is passed on without an error.
cPolymorphic* createOne(const char* classname)
{
    cClassRegister* cls = findClass(classname);
    if (!cls)
        throw new cRuntimeError("Class \"%s\" not found -- perhaps its code was not linked in, or the class wasn't "
                                "registered via Register_Class()",
                                orEmpty(classname));
    return cls->createOne();
}

cPolymorphic* createOneIfClassIsKnown(const char* classname)
{
    cClassRegister* cls = findClass(classname);
    return cls ? cls->createOne() : nullptr;
}
