// cModule: a node of the module tree. It owns, as a soft owner, the objects created while it is
// the context module and its submodules, which it keeps in creation order; it also owns its gate
// array (a gate's id is its index there; a gate vector takes consecutive ids), its parameter
// array, its display strings and its generator map. It is identified by its id within the
// simulation, its name and its index in a module vector, and drives the tree-wide passes of a
// run: building, initialisation in stages and finish. Modules are made by module types
// (kernel/ctypes.h). cSubModIterator walks a module's submodules.
#ifndef ZRX_KERNEL_CMODULE_H
#define ZRX_KERNEL_CMODULE_H

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/carray.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cgate.h"

class cDisplayString;
class cMessage;
class cModuleType;
class cPar;
class cRNG;

class cModule : public cDefaultList {
    friend class cGate;
    friend class cModuleType;
    friend class cSimpleModule;
    friend class cSimulation;
    friend class cSubModIterator;

    // Kept for cSimpleModule here, near the start of the object: the event loop reads them for
    // every event, and deeper in the object they would cost a cache miss of their own.
    int state = 0;             // 1 while a simple module runs; 0 once it has ended, and for other modules
    bool usesactivity = false; // a simple module running activity() on a coroutine

    // Gate names to the base id of their gate (or vector). The keys point at the names of the
    // gates themselves, so a lookup builds no string.
    struct NameHash {
        size_t operator()(const char* s) const;
    };
    struct NameEqual {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) == 0; }
    };
    typedef std::unordered_map<const char*, int, NameHash, NameEqual> GateNameIndex;

    char* fullname = nullptr; // name[index] while in a module vector
    cModuleType* moduletype = nullptr;
    int32_t mod_id = -1;
    cModule* prevp = nullptr;
    cModule* nextp = nullptr;
    cModule* firstsubmodp = nullptr;
    cModule* lastsubmodp = nullptr;
    cArray gatev;
    cArray paramv;
    GateNameIndex gatenames;
    int idx = 0;
    int vectsize = -1;
    cDisplayString* dispstr = nullptr;
    cDisplayString* bgdispstr = nullptr;
    bool ev_enabled = true;
    bool deletionreported = false;
    short rngmapsize = 0;
    int* rngmap = nullptr;

    // One-entry cache of the last full path computed.
    static char lastmodulefullpath[1024];
    static const cModule* lastmodulefullpathmod;

    void rebuildFullName();
    void reportDeletion();
    void deleteSubmodules();
    bool contains(const cModule* mod) const;
    void gateNamesChanged();
    cGate* newGate(const char* name, char type);
    int findFreeGateBlock(int base, int oldsize, int newsize) const;
    void placeGates(const std::vector<cGate*>& elements, int from, int firstid);
    int growGateVector(int base, int oldsize, int newsize);
    int shrinkGateVector(int base, int oldsize, int newsize);
    void checkNotConnected(cGate* g) const;

protected:
    virtual void setId(int32_t id) { mod_id = id; }
    virtual void setIndex(int index, int vectorsize);
    virtual void setModuleType(cModuleType* type) { moduletype = type; }
    // Makes the gate object for addGate and setGateSize.
    virtual cGate* createGateObject(const char* name, char type);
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
    virtual void finish() {}

public:
    // Set by the user interface: activity() modules then give control back inside every send.
    static bool pause_in_sendmsg;

    explicit cModule(const char* name = nullptr);
    // Modules cannot be copied.
    cModule(const cModule& other);
    ~cModule() noexcept(false) override;
    cModule& operator=(const cModule& other);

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
    virtual bool isSimple() const;
    bool isEvEnabled() const { return ev_enabled; }
    void setEvEnabled(bool enabled) { ev_enabled = enabled; }

    // Submodules: a plain name (index -1) matches modules outside any vector; an index matches
    // that member of a vector, or with 0 also a module outside any vector.
    int findSubmodule(const char* name, int index = -1) const;
    cModule* submodule(const char* name, int index = -1) const;
    // Follows dot-separated names (each may carry an [index]) below this module; null when a
    // step is not found.
    cModule* moduleByRelativePath(const char* path) const;

    // Gates. gates() is one more than the highest id in use.
    int gates() const { return gatev.items(); }
    // The arrays that own the gates and the parameters, for the user interface's lists.
    cArray* gateArray() { return &gatev; }
    cArray* paramArray() { return &paramv; }
    cGate* gate(int id) const { return static_cast<cGate*>(gatev.get(id)); }
    cGate* gate(const char* name, int index = -1) const { return gate(findGate(name, index)); }
    // The id of the gate (index -1: of the scalar gate or the vector's first element), or -1.
    int findGate(const char* name, int index = -1) const;
    bool hasGate(const char* name, int index = -1) const { return findGate(name, index) >= 0; }
    // 0 without such a gate, 1 for a scalar gate, else the vector size.
    int gateSize(const char* name) const;
    // Adds a scalar gate, or a vector of size 0 when isvector is set.
    cGate* addGate(const char* name, char type, bool isvector = false);
    // Resizes a gate vector; returns its base id, which changes when the vector has to move.
    int setGateSize(const char* name, int size);
    // True when every gate of this module is connected inside and every gate of every
    // submodule outside; raises otherwise.
    bool checkInternalConnections() const;

    // Parameters.
    int params() const { return paramv.items(); }
    cPar& par(int k);
    cPar& par(const char* name);
    int findPar(const char* name) const { return name ? paramv.find(name) : -1; }
    bool hasPar(const char* name) const { return findPar(name) >= 0; }
    // The parameter of this module or of the nearest ancestor that has one of that name.
    cPar& ancestorPar(const char* name);
    cPar* addPar(const char* name);
    // Called, in this module's context, when one of its parameters changes while an event is handled.
    virtual void handleParameterChange(const char*) {}

    // Stores the generator map; the module takes the array.
    void setRNGMap(short size, int* map);
    short rngMapSize() const { return rngmapsize; }
    // The global generator index for local index k: map[k] when mapped, else k itself.
    int mapRNG(int k) const { return k >= 0 && k < rngmapsize ? rngmap[k] : k; }
    // The generator for local index k, through the map.
    cRNG* rng(int k) const;

    // Display strings, made on first use. Type 0 is the module's, 1 the background one.
    cDisplayString& displayString();
    cDisplayString& backgroundDisplayString();
    bool hasDisplayString() const { return dispstr != nullptr; }
    bool hasBackgroundDisplayString() const { return bgdispstr != nullptr; }
    void setDisplayString(const char* text, bool immediate = true);
    void setBackgroundDisplayString(const char* text, bool immediate = true);
    void setDisplayString(int type, const char* text, bool immediate = true);
    const char* displayString(int type);
    void bubble(const char* text);

    // A message reaches one of the module's gates at time t.
    virtual void arrived(cMessage* msg, int gateId, simtime_t t) = 0;
    // Checks the declared parameters and builds the inside, as the context module in the
    // build context type. Returns 0.
    virtual int buildInside();
    // Runs the initialisation stage over this module and then its submodules; true when some
    // module needs a further stage.
    virtual bool callInitialize(int stage);
    // Runs all stages, each over the whole subtree before the next.
    virtual void callInitialize();
    // Finishes the submodules, then this module.
    virtual void callFinish();
    // Schedules the start of activity() modules.
    virtual void scheduleStart(simtime_t t) = 0;
    // Raises, before anything changes, when the module or a module below it is executing.
    void checkDeletable() const;
    virtual void deleteModule();
    virtual void changeParentTo(cModule* parent);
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
