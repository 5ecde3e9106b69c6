// cModule: a node of the module tree. It owns, as a soft owner, the objects created while it is
// the context module and its submodules, which it keeps in creation order. It is identified by
// its id within the simulation, its name and its index in a module vector, and maps its local
// random-number-generator indices to global generators (it owns the map). Modules are made by
// module types (kernel/ctypes.h). cSubModIterator walks a module's submodules.
#ifndef ZRX_KERNEL_CMODULE_H
#define ZRX_KERNEL_CMODULE_H

#include <string>

#include "kernel/cdefaultlist.h"

class cRNG;
class cGate;
class cPar;
class cModuleType;

class cModule : public cDefaultList {
    friend class cModuleType;
    friend class cSubModIterator;

    char* fullname = nullptr;  // name[index] while in a module vector
    cModuleType* moduletype = nullptr;
    int32_t mod_id = -1;
    cModule* prevp = nullptr;
    cModule* nextp = nullptr;
    cModule* firstsubmodp = nullptr;
    cModule* lastsubmodp = nullptr;
    int idx = 0;
    int vectsize = -1;
    short rngmapsize = 0;
    int* rngmap = nullptr;

    // One-entry cache of the last full path computed.
    static char lastmodulefullpath[1024];
    static const cModule* lastmodulefullpathmod;

    void rebuildFullName();
    void deleteSubmodules();

protected:
    virtual void setId(int32_t id) { mod_id = id; }
    virtual void setIndex(int index, int vectorsize);
    virtual void setModuleType(cModuleType* type) { moduletype = type; }
    // Takes the module and appends it to the submodule list.
    void insertSubmodule(cModule* mod);
    // Unlinks the module from the submodule list; ownership is unchanged.
    void removeSubmodule(cModule* mod);

    // Compound modules build their inside here.
    virtual void doBuildInside() {}
    virtual void initialize() {}
    virtual void initialize(int stage)
    {
        if (stage == 0)
            initialize();
    }
    virtual int numInitStages() const { return 1; }

public:
    explicit cModule(const char* name = nullptr) : cDefaultList(name) {}
    ~cModule() noexcept(false) override;

    const char* fullName() const override { return fullname ? fullname : name(); }
    std::string fullPath() const override;
    const char* fullPath(char* buf, int buflen) const override;
    void setName(const char* s) override;
    // Forgets the cached full path; any change to the tree or to a name makes it stale.
    static void clearFullPathCache();

    int32_t id() const { return mod_id; }
    cModuleType* moduleType() const { return moduletype; }
    int index() const { return idx; }
    int size() const { return vectsize < 0 ? 1 : vectsize; }
    bool isVector() const { return vectsize >= 0; }
    cModule* parentModule() const;

    // Stores the generator map; the module takes the array.
    void setRNGMap(short size, int* map);
    short rngMapSize() const { return rngmapsize; }
    // The global generator index for local index k: map[k] when mapped, else k itself.
    int mapRNG(int k) const { return k >= 0 && k < rngmapsize ? rngmap[k] : k; }
    // The generator for local index k, through the map.
    cRNG* rng(int k) const;

    // Gates and parameters arrive with their classes. Until then a plain module holds none:
    // adding one is refused and no parameter is found.
    virtual cGate* addGate(const char* name, char type, bool isvector = false);
    virtual cPar* addPar(const char* name);
    virtual cPar& par(const char* name);

    // Checks the declared parameters and builds the inside, as the context module in the
    // build context type. Returns 0.
    virtual int buildInside();
    // Runs the initialisation stage over this module and then its submodules; true when some
    // module needs a further stage.
    virtual bool callInitialize(int stage);
    // Runs all stages, each over the whole subtree before the next.
    virtual void callInitialize();
    // Schedules the start of activity() modules; a plain module has nothing to start.
    virtual void scheduleStart(simtime_t t);
};

class cSubModIterator {
    cModule* p = nullptr;

public:
    explicit cSubModIterator(const cModule* mod) { init(mod); }
    void init(const cModule* mod) { p = mod ? mod->firstsubmodp : nullptr; }
    cModule* operator()() const { return p; }
    bool end() const { return p == nullptr; }
    // Moves to the next submodule and returns the one it left.
    cModule* operator++(int);
};

#endif
