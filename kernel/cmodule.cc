/*
 * Links modules into a tree, resolves paths in it, stores their gates and parameters, and runs the
 * build, initialise and finish passes over it. A module's parent is its owner, while a doubly
 * linked sibling list keeps the order of submodules, so adding or moving a module has to update
 * both. A gate vector fills consecutive slots of one array and a name index holds its first slot;
 * resizing may move the vector, which changes gate ids and that index entry. Deletion runs from
 * the top down for reports and from the bottom up for destruction. Hooks such as initialize() and
 * finish() run inside scoped context switchers, so the caller's context returns afterwards.
 */
#include "kernel/cmodule.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "kernel/ccontextswitcher.h"
#include "kernel/cdispstr.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmodpar.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/zrxutil.h"

char cModule::lastmodulefullpath[1024];
// Tells whose path the shared buffer holds. Null means the buffer holds no valid path, so clearing
// this pointer is what invalidates the cache.
const cModule* cModule::lastmodulefullpathmod = nullptr;

namespace {

// Keeps null out of the %s arguments of error messages and out of gate construction.
const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// Parses a vector index: decimal digits only, within the range of int.
bool parseIndex(const std::string& digits, int& index)
{
    // Ten digits always fit in long long, so stoll() below cannot raise. Longer input is refused
    // even when it only has leading zeros: "0000000007" gives 7, but "00000000007" fails.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long value = std::stoll(digits);
    // Ten digits can still exceed int: 2147483647 passes and 2147483648 is refused. The output
    // argument stays untouched on every failure.
    if (value > INT_MAX)
        return false;
    index = (int)value;
    return true;
}

} // namespace

// FNV-1a.
size_t cModule::NameHash::operator()(const char* s) const
{
    size_t h = 2166136261u;
    for (; *s; s++)
        h = (h ^ (unsigned char)*s) * 16777619u;
    return h;
}

cModule::cModule(const char* name) : cDefaultList(name), gatev("gates", 0, 2), paramv("parameters", 0, 2)
{
    // The arrays are members, not heap objects; take() makes this module their owner whatever
    // owner they had after construction.
    take(&gatev);
    take(&paramv);
}

cModule::cModule(const cModule& other) : cDefaultList(other.name()), gatev("gates", 0, 2), paramv("parameters", 0, 2)
{
    // The destructor does not run for an object whose constructor raises, so nothing is reported,
    // deregistered or unlinked for the failed copy.
    throw new cRuntimeError(this, eCANTDUP);
}

// Assigning a module to itself is a harmless no-op; any other assignment raises.
cModule& cModule::operator=(const cModule& other)
{
    if (this != &other)
        throw new cRuntimeError(this, eCANTDUP);
    return *this;
}

// Nothing here may raise: refusals belong to checkDeletable(), before deletion starts. The
// parameter and gate arrays go after this body, parameters first; deleting a gate unlinks its
// peers.
cModule::~cModule() noexcept(false)
{
    reportDeletion();
    // New objects must not land in a module that is gone.
    if (simulation.contextModule() == this)
        simulation.setGlobalContext();
    // Submodules go while this module is still registered and linked to its parent, so their paths
    // and parent lookups still work.
    deleteSubmodules();
    // Taken first: deregistering the system module hands it to the default owner.
    cModule* parent = parentModule();
    if (mod_id != -1)
        simulation.deregisterModule(this);
    if (parent)
        parent->removeSubmodule(this);
    // removeSubmodule() has already done this for a module with a parent. A module without one
    // needs it here, or a new module at the same address could be given the old path.
    clearFullPathCache();
    delete[] rngmap;
    delete[] fullname;
    delete dispstr;
    delete bgdispstr;
}

void cModule::reportDeletion()
{
    if (deletionreported)
        return;
    // Set before the calls below, so a nested call returns at once. deleteModule() and
    // deleteSubmodules() report first and the destructor then calls again, yet the user interface
    // hears of each module once.
    deletionreported = true;
    // Blocked activity() modules unwind their stacks while the subtree around them is whole.
    cSimpleModule::unwindStacksIn(this);
    ev.moduleDeleted(this);
}

// Each submodule is reported while it is still whole, then unlinks itself from the list.
void cModule::deleteSubmodules()
{
    // The loop ends only because the destructor of the submodule calls removeSubmodule() on this
    // module, which moves firstsubmodp on. The head is read afresh each round, so no pointer to a
    // deleted sibling is kept.
    while (cModule* sub = firstsubmodp) {
        sub->reportDeletion();
        delete sub;
    }
}

// Climbs from mod towards the root. A module contains itself, and null is contained in nothing.
bool cModule::contains(const cModule* mod) const
{
    for (; mod; mod = mod->parentModule())
        if (mod == this)
            return true;
    return false;
}

void cModule::checkDeletable() const
{
    cModule* running = simulation.runningModule();
    // Deleting the context module or the running module would destroy the object whose code is
    // executing. Either may be null, which matches nothing here.
    if (contains(simulation.contextModule()) || running == this)
        throw new cRuntimeError(this,
                                "it is not supported to delete module which contains the currently executing simple "
                                "module");
    // Reached only when the running module lies strictly below this one while the context module
    // is outside the subtree.
    if (contains(running))
        throw new cRuntimeError("Cannot delete a compound module from one of its submodules!");
}

void cModule::deleteModule()
{
    checkDeletable();
    // The report is made while the object still has its full dynamic type; inside the destructor
    // the derived parts are already gone.
    reportDeletion();
    delete this;
}

void cModule::changeParentTo(cModule* newparent)
{
    if (!newparent)
        throw new cRuntimeError(this, "changeParentTo(): got NULL pointer");
    // Outside connections lead to siblings or the parent, which would no longer be neighbours
    // after the move. Ids may have gaps, hence the null test. All checks come before the first
    // change, so a refused move leaves the tree as it was.
    for (int id = 0; id < gates(); id++) {
        cGate* g = gate(id);
        if (g && g->isConnectedOutside())
            throw new cRuntimeError(this,
                                    "changeParentTo(): gates of the module must not be connected (%s is connected "
                                    "now)",
                                    g->fullName());
    }
    // Also catches newparent being this module. Without the check the subtree would become a ring
    // cut off from the root, and walks up through parentModule() would not end.
    if (contains(newparent))
        throw new cRuntimeError(this, "changeParentTo(): cannot move module under one of its own submodules");
    // Read before insertSubmodule() changes the owner, since the parent is derived from the owner.
    // Moving to the same parent puts the module at the end of the list.
    cModule* oldparent = parentModule();
    if (oldparent)
        oldparent->removeSubmodule(this);
    newparent->insertSubmodule(this);
    ev.moduleReparented(this, oldparent);
}

//--- names and paths ---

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

// Must run after a change of name, index or vector size. Outside a vector the pointer stays null
// and fullName() falls back to the plain name.
void cModule::rebuildFullName()
{
    delete[] fullname;
    fullname = nullptr;
    if (vectsize < 0)
        return;
    // The first call only measures. For name "sub" and index 12 it returns 7, the length of
    // "sub[12]", and one more byte holds the terminator.
    int len = snprintf(nullptr, 0, "%s[%d]", name(), idx);
    fullname = new char[len + 1];
    snprintf(fullname, len + 1, "%s[%d]", name(), idx);
}

const char* cModule::fullPath(char* buf, int buflen) const
{
    return composeFullPath(parentModule(), fullName(), buf, buflen);
}

std::string cModule::fullPath() const
{
    // The result is returned as a new string, so a later call for another module may overwrite the
    // buffer without harm to the caller.
    if (lastmodulefullpathmod != this) {
        fullPath(lastmodulefullpath, sizeof(lastmodulefullpath));
        lastmodulefullpathmod = this;
    }
    return lastmodulefullpath;
}

// Null for the root, and for a module whose owner is not a module.
cModule* cModule::parentModule() const
{
    return dynamic_cast<cModule*>(owner());
}

bool cModule::isSimple() const
{
    return dynamic_cast<const cSimpleModule*>(this) != nullptr;
}

//--- submodules ---

void cModule::insertSubmodule(cModule* mod)
{
    // Ownership moves here, and with it the result of parentModule(). The module must already be
    // out of its former parent's list, since its links are overwritten below.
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

// The comparisons with the first and last pointers matter when a neighbour is missing: a module
// that is in no list has no neighbours either, and then this list stays unchanged.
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

cModule* cModule::submodule(const char* subname, int index) const
{
    for (cModule* sub = firstsubmodp; sub; sub = sub->nextp)
        if (sub->isName(subname) && (index == -1 ? !sub->isVector() : sub->index() == index))
            return sub;
    return nullptr;
}

int cModule::findSubmodule(const char* subname, int index) const
{
    cModule* sub = submodule(subname, index);
    return sub ? sub->id() : -1;
}

// A path without any component, or with an empty one, leads nowhere.
cModule* cModule::moduleByRelativePath(const char* path) const
{
    if (!path)
        return nullptr;
    std::string rest = path;
    const cModule* mod = this;
    size_t start = 0;
    while (mod) {
        size_t dot = rest.find('.', start);
        std::string step = rest.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (step.empty())
            return nullptr;
        // For "a.b[2]" the second step is "b[2]": the bracket is at 1 and the size is 4, so one
        // character from position 2, "2", is parsed and the step is cut to "b".
        size_t bracket = step.find('[');
        int index = -1;
        if (bracket != std::string::npos) {
            // The test for the closing bracket comes first, which keeps the length passed to
            // substr() from going below zero for a step such as "b[". Empty brackets fail in
            // parseIndex().
            if (step.back() != ']' || !parseIndex(step.substr(bracket + 1, step.size() - bracket - 2), index))
                throw new cRuntimeError(this, "moduleByRelativePath(): syntax error in path `%s'", path);
            step.resize(bracket);
        }
        // A step that is not found makes mod null and ends the loop, so syntax errors in later
        // steps are not noticed.
        mod = mod->submodule(step.c_str(), index);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return const_cast<cModule*>(mod);
}

//--- gates ---

cGate* cModule::createGateObject(const char* gatename, char type)
{
    return new cGate(gatename, type);
}

cGate* cModule::newGate(const char* gatename, char type)
{
    cGate* g = createGateObject(gatename, type);
    // createGateObject() can be overridden, so its result is checked before it is used.
    if (!g)
        throw new cRuntimeError(this, "createGateObject(): no gate object was created for gate `%s'", gatename);
    return g;
}

int cModule::findGate(const char* gatename, int index) const
{
    if (!gatename)
        return -1;
    auto it = gatenames.find(gatename);
    if (it == gatenames.end())
        return -1;
    // Element i of a vector has id base + i. A zero-size vector still has its placeholder gate: a
    // lookup without an index finds it, while index 0 gives -1 because 0 is not below the size.
    int base = it->second;
    if (index < 0)
        return base;
    return index < gate(base)->size() ? base + index : -1;
}

int cModule::gateSize(const char* gatename) const
{
    int base = findGate(gatename);
    return base < 0 ? 0 : gate(base)->size();
}

cGate* cModule::addGate(const char* gatename, char type, bool isvector)
{
    if (findGate(gatename) >= 0)
        throw new cRuntimeError(this, "addGate(): Gate %s.%s already present", fullPath().c_str(), gatename);
    cGate* g = newGate(orEmpty(gatename), type);
    int id = gatev.add(g);
    g->setOwnerModule(this, id);
    if (isvector)
        g->setIndex(0, 0);
    // The key is the gate's own name, not the argument, because the index stores only the pointer
    // and the caller's string may not live as long.
    gatenames.emplace(g->name(), id);
    return g;
}

// After a rename: the first id of each name is the base of its gate or vector.
void cModule::gateNamesChanged()
{
    gatenames.clear();
    for (int id = 0; id < gates(); id++)
        if (cGate* g = gate(id))
            gatenames.emplace(g->name(), id);
}

int cModule::setGateSize(const char* gatename, int newsize)
{
    int base = findGate(gatename);
    if (base < 0)
        throw new cRuntimeError(this, "setGateSize(): Gate %s[] not found", orEmpty(gatename));
    if (newsize < 0)
        throw new cRuntimeError(this, "setGateSize(): negative vector size (%d) requested for gate %s[]", newsize,
                                gatename);
    int oldsize = gate(base)->size();
    if (newsize == oldsize)
        return base;
    // The placeholder of a zero-size vector becomes element 0.
    if (oldsize == 0)
        oldsize = 1;
    if (newsize > oldsize)
        return growGateVector(base, oldsize, newsize);
    return shrinkGateVector(base, oldsize, newsize);
}

// The block for the grown vector: in place when the ids after it are free, else the lowest
// start where every id is free or already the vector's own.
int cModule::findFreeGateBlock(int base, int oldsize, int newsize) const
{
    // The vector's own ids count as usable because growGateVector() empties them before it places
    // the elements anew.
    auto usable = [&](long long id) { return (id >= base && id < base + oldsize) || !gate((int)id); };
    long long id = base + oldsize;
    while (id < (long long)base + newsize && usable(id))
        id++;
    if (id == (long long)base + newsize)
        return base;
    // Any occupied id restarts the block just after it. With ids 0 and 4 taken, a vector at 2 and
    // 3 growing to 3 cannot extend in place; the scan restarts at 1, accepts 1, 2 and 3, and the
    // vector moves down to 1.
    long long start = 0;
    id = 0;
    while (id < start + newsize) {
        if (usable(id)) {
            id++;
            continue;
        }
        start = id + 1;
        id = start;
    }
    // Keeps the end of the block, start + newsize, within int.
    if (start > INT_MAX - newsize)
        throw new cRuntimeError(this, "setGateSize(): no room for %d gates", newsize);
    return (int)start;
}

// Elements from..end of the vector go to ids firstid+from..; highest first, so the array grows once.
void cModule::placeGates(const std::vector<cGate*>& elements, int from, int firstid)
{
    for (int i = (int)elements.size() - 1; i >= from; i--)
        gatev.addAt(firstid + i, elements[i]);
}

// The new elements are made before anything changes, so a failing createGateObject() leaves the
// vector as it was.
int cModule::growGateVector(int base, int oldsize, int newsize)
{
    cGate* first = gate(base);
    int target = findFreeGateBlock(base, oldsize, newsize);
    std::vector<cGate*> elements;
    elements.reserve(newsize);
    for (int i = 0; i < oldsize; i++)
        elements.push_back(gate(base + i));
    try {
        for (int i = oldsize; i < newsize; i++)
            elements.push_back(newGate(first->name(), first->type()));
    }
    catch (...) {
        // Only the new gates are deleted; the first oldsize entries are still in the gate array.
        for (size_t i = oldsize; i < elements.size(); i++)
            delete elements[i];
        throw;
    }

    bool inPlace = target == base;
    // All old slots are emptied before any is filled, since the new block may overlap the old one.
    if (!inPlace)
        for (int i = 0; i < oldsize; i++)
            gatev.remove(base + i);
    placeGates(elements, inPlace ? oldsize : 0, target);
    // Every element is visited, even in place: old ones need the new vector size, and moved ones a
    // new id too.
    for (int i = 0; i < newsize; i++) {
        elements[i]->setOwnerModule(this, target + i);
        elements[i]->setIndex(i, newsize);
    }
    // Element 0 is the same object as before, so the key pointing at its name stays valid and only
    // the id changes.
    gatenames[first->name()] = target;
    return target;
}

void cModule::checkNotConnected(cGate* g) const
{
    if (g->fromGate() || g->toGate())
        throw new cRuntimeError(this, "setGateSize(): Cannot shrink gate vector, gate %s already connected",
                                g->fullPath().c_str());
}

// Every element to go is checked before any is deleted; the placeholder left by shrinking to 0
// must not stay connected either, as a placeholder never is.
int cModule::shrinkGateVector(int base, int oldsize, int newsize)
{
    // One gate stays at size 0, so the name and type survive for a later growth. Going from 4 to 2
    // deletes base + 3 and base + 2; going to 0 deletes three and leaves the placeholder.
    int kept = newsize == 0 ? 1 : newsize;
    for (int i = kept; i < oldsize; i++)
        checkNotConnected(gate(base + i));
    if (newsize == 0)
        checkNotConnected(gate(base));
    for (int i = oldsize - 1; i >= kept; i--)
        delete gatev.remove(base + i);
    for (int i = 0; i < kept; i++)
        gate(base + i)->setIndex(i, newsize);
    // The base does not change, so the name index needs no update.
    return base;
}

bool cModule::checkInternalConnections() const
{
    for (int id = 0; id < gates(); id++) {
        cGate* g = gate(id);
        if (g && !g->isZeroSizePlaceholder() && !g->isConnectedInside())
            throw new cRuntimeError(this, "Gate `%s' is not connected to submodule (or output gate of same module)",
                                    g->fullPath().c_str());
    }
    // Gates of submodules are tested from the outside here; their inner side is covered by calling
    // this method on the submodule itself.
    for (cModule* sub = firstsubmodp; sub; sub = sub->nextp) {
        for (int id = 0; id < sub->gates(); id++) {
            cGate* g = sub->gate(id);
            if (g && !g->isZeroSizePlaceholder() && !g->isConnectedOutside())
                throw new cRuntimeError(this, "Gate `%s' is not connected to sibling or parent module",
                                        g->fullPath().c_str());
        }
    }
    return true;
}

//--- parameters ---

cPar& cModule::par(int k)
{
    cObject* p = paramv.get(k);
    if (!p)
        throw new cRuntimeError(this, "has no parameter #%d", k);
    return *static_cast<cPar*>(p);
}

cPar& cModule::par(const char* parname)
{
    int k = findPar(parname);
    if (k < 0)
        throw new cRuntimeError(this, "has no parameter called `%s'", orEmpty(parname));
    return par(k);
}

cPar& cModule::ancestorPar(const char* parname)
{
    // The search starts at this module, so its own parameter hides one of the same name higher up.
    for (cModule* mod = this; mod; mod = mod->parentModule()) {
        int k = mod->findPar(parname);
        if (k >= 0)
            return mod->par(k);
    }
    throw new cRuntimeError(this, "has no ancestor parameter called `%s'", orEmpty(parname));
}

cPar* cModule::addPar(const char* parname)
{
    if (findPar(parname) >= 0)
        throw new cRuntimeError(this, "addPar(): Parameter %s.%s already present", fullPath().c_str(), parname);
    cModulePar* p = new cModulePar(parname);
    paramv.add(p);
    // Until this call the parameter has no module, and its afterChange() reports nothing.
    p->setOwnerModule(this);
    p->setInput(true);
    return p;
}

//--- generators ---

void cModule::setRNGMap(short size, int* map)
{
    // The array must come from new[], and the caller must not free it afterwards.
    delete[] rngmap;
    rngmap = map;
    rngmapsize = size;
}

cRNG* cModule::rng(int k) const
{
    // With a map of {3, 0}, local 0 gives generator 3 and local 1 gives 0, while local 5 is
    // outside the map and gives 5.
    return ev.rng(mapRNG(k));
}

//--- display strings ---

cDisplayString& cModule::displayString()
{
    if (!dispstr) {
        dispstr = new cDisplayString();
        dispstr->setRoleToModule(this);
    }
    return *dispstr;
}

cDisplayString& cModule::backgroundDisplayString()
{
    if (!bgdispstr) {
        bgdispstr = new cDisplayString();
        bgdispstr->setRoleToModuleBackground(this);
    }
    return *bgdispstr;
}

void cModule::setDisplayString(const char* text, bool)
{
    displayString().parse(text);
}

void cModule::setBackgroundDisplayString(const char* text, bool)
{
    backgroundDisplayString().parse(text);
}

void cModule::setDisplayString(int type, const char* text, bool immediate)
{
    switch (type) {
    case 0:
        setDisplayString(text, immediate);
        break;
    case 1:
        setBackgroundDisplayString(text, immediate);
        break;
    default:
        throw new cRuntimeError(this, "setDisplayString(): type %d out of range", type);
    }
}

const char* cModule::displayString(int type)
{
    // Even reading creates the display string when there is none, after which hasDisplayString()
    // is true.
    if (type == 0)
        return displayString().getString();
    if (type == 1)
        return backgroundDisplayString().getString();
    throw new cRuntimeError(this, "displayString(): type %d out of range", type);
}

void cModule::bubble(const char* text)
{
    ev.bubble(this, text);
}

//--- run passes ---

int cModule::buildInside()
{
    cContextSwitcher inModule(this);
    cContextTypeSwitcher building(CTX_BUILD);
    // Parameters are checked before the inside is built. A module without a type, or whose
    // interface name is not found, skips the check.
    if (moduletype && findModuleInterface(moduletype->interfaceName()))
        moduletype->moduleInterface()->checkParametersOf(this);
    doBuildInside();
    return 0;
}

bool cModule::callInitialize(int stage)
{
    int stages = numInitStages();
    // A module that has run out of stages is skipped itself, but the pass still goes down, as its
    // submodules may have more. The braces end its context before the submodules run.
    if (stage < stages) {
        cContextSwitcher inModule(this);
        cContextTypeSwitcher initializing(CTX_INITIALIZE);
        initialize(stage);
    }
    bool moreStages = stage < stages - 1;
    // Each submodule must be called even when moreStages is already true, or it would miss this
    // stage.
    for (cModule* sub = firstsubmodp; sub; sub = sub->nextp)
        if (sub->callInitialize(stage))
            moreStages = true;
    return moreStages;
}

void cModule::callInitialize()
{
    int stage = 0;
    // With a parent of one stage and a child of three, stages 0 and 1 return true because of the
    // child and stage 2 returns false, so three passes are made.
    while (callInitialize(stage))
        stage++;
}

void cModule::callFinish()
{
    // The next link is read after the submodule has finished, so finish() must not delete its own
    // module.
    for (cModule* sub = firstsubmodp; sub; sub = sub->nextp)
        sub->callFinish();
    cContextSwitcher inModule(this);
    cContextTypeSwitcher finishing(CTX_FINISH);
    finish();
}

cModule* cSubModIterator::operator++(int)
{
    // The link is followed before returning, so the caller may delete the returned module and keep
    // iterating. At the end it returns null and stays there.
    cModule* current = p;
    if (p)
        p = p->nextp;
    return current;
}
