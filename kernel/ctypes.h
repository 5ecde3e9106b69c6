// The registration objects that the kernel finds by name, and the lookups over their lists:
// module interfaces (declared gates and parameters), module types (which create modules),
// network types (which build networks), channel types (which create channels), numeric functions
// for expressions, and classes created by name (createOne). Each object belongs to its
// registration list (kernel/onstartup.h), which deletes it at exit; the objects own only their
// names and declaration texts.
#ifndef ZRX_KERNEL_CTYPES_H
#define ZRX_KERNEL_CTYPES_H

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"

class cPar;
class cChannel;
class cEnum;

// Numeric functions of expressions. MathFunc is the untyped form in which a function is stored
// and compared; it is called only after conversion back to its own signature.
typedef double (*MathFunc)(...);
typedef double (*MathFuncNoArg)();
typedef double (*MathFunc1Arg)(double);
typedef double (*MathFunc2Args)(double, double);
typedef double (*MathFunc3Args)(double, double, double);
typedef double (*MathFunc4Args)(double, double, double, double);

typedef cModule* (*ModuleCreateFunc)();
typedef cPolymorphic* (*ClassCreateFunc)();
typedef cPar* (*ParCreateFunc)();

// The declared gates and parameters of a module type. Allowed parameter types are a string of
// type letters; '*' allows every type and '#' marks the parameter constant.
class cModuleInterface : public cObject {
    friend class cModuleType;

public:
    // One entry of a static declaration table: what is 'G' (gate), 'P' (parameter) or 'E' (end).
    struct DeclarationItem {
        char what;
        const char* name;
        const char* types; // parameters
        char type;         // gates: 'I' or 'O'
    };

private:
    struct GateDecl {
        zrx_string name;
        char type = 'I';
        bool isvector = false;
    };
    struct ParamDecl {
        zrx_string name;
        zrx_string types;
    };

    std::vector<GateDecl> gatev; // its size is the number allocated
    int ngates = 0;
    std::vector<ParamDecl> paramv;
    int nparams = 0;

    // Counts destroyed interfaces, so module types know when a cached one may be gone.
    static uint64_t destroyedCount;

    cModuleInterface* findEarlierDeclaration() const;
    void compareWith(const cModuleInterface* other) const;

public:
    explicit cModuleInterface(const char* name);
    cModuleInterface(const char* name, const DeclarationItem* items);
    cModuleInterface(const cModuleInterface& other);
    ~cModuleInterface() noexcept(false) override;
    cModuleInterface& operator=(const cModuleInterface& other);
    cPolymorphic* dup() const override;

    void setup(const DeclarationItem* items);
    // Replaces an earlier, identical declaration of the same name in modinterfaces (deleting it);
    // a different one is an error.
    void checkConsistency();

    void allocateGateDecls(int n);
    void allocateParamDecls(int n);
    void addGateDecl(const char* name, char type, bool isvector = false);
    void addParamDecl(const char* name, const char* types);

    int numGates() const { return ngates; }
    const char* gateName(int k) const;
    char gateType(int k) const;
    bool isGateVector(int k) const;
    int findGate(const char* name) const;

    int numParams() const { return nparams; }
    const char* paramName(int k) const;
    const char* paramType(int k) const;
    bool isParamConst(int k) const;
    int findParam(const char* name) const;

    // Adds the declared gates, then the declared parameters, to a new module.
    void addParametersGatesTo(cModule* module);
    // Checks the types of the module's parameters and freezes the constant ones.
    void checkParametersOf(cModule* module);
};

// A module type: creates modules of one class, declared by the module interface of a name.
class cModuleType : public cObject {
    zrx_string interfacename;
    cModuleInterface* iface = nullptr; // cached, not owned
    uint64_t ifaceGeneration = 0;      // cModuleInterface::destroyedCount when cached
    ModuleCreateFunc createfunc;

public:
    cModuleType(const char* classname, const char* interfacename, ModuleCreateFunc createfunc);
    cModuleType(const cModuleType& other);
    cModuleType& operator=(const cModuleType& other);
    cPolymorphic* dup() const override { return new cModuleType(*this); }

    const char* interfaceName() const { return interfacename.c_str(); }

    virtual cModule* createModuleObject();
    // Creates, names and places a module (in parent, or as the system module), registers it with
    // the simulation and adds its declared gates and parameters. vectorsize -1: not in a vector.
    virtual cModule* create(const char* name, cModule* parentmod, int vectorsize, int index);
    virtual cModule* create(const char* name, cModule* parentmod) { return create(name, parentmod, -1, 0); }
    virtual void buildInside(cModule* module);
    // Creates a module while the simulation runs: create, build, schedule start, initialize.
    virtual cModule* createScheduleInit(const char* name, cModule* parentmod);
    virtual cModuleInterface* moduleInterface();
};

// A network that builds its module tree.
class cNetworkType : public cObject {
public:
    explicit cNetworkType(const char* name = nullptr) : cObject(name) {}
    cNetworkType(const cNetworkType& other);
    cNetworkType& operator=(const cNetworkType& other);

    virtual void setupNetwork() = 0;
};

// A channel type: creates channels.
class cChannelType : public cObject {
public:
    explicit cChannelType(const char* name = nullptr) : cObject(name) {}
    cChannelType(const cChannelType& other) : cObject(other) {}
    cChannelType& operator=(const cChannelType& other);

    virtual cChannel* create(const char* name) = 0;
};

// A channel type made of factories of its delay, error and data rate parameters (any may be
// null); its channels are cBasicChannels.
class cLinkType : public cChannelType {
protected:
    ParCreateFunc delayfunc;
    ParCreateFunc errorfunc;
    ParCreateFunc dataratefunc;

public:
    cLinkType(const char* name, ParCreateFunc delayfunc, ParCreateFunc errorfunc, ParCreateFunc dataratefunc);
    cLinkType(const cLinkType& other);
    cLinkType& operator=(const cLinkType& other);
    cPolymorphic* dup() const override;

    // A cBasicChannel with the parameters that the factories make.
    cChannel* create(const char* name) override;
};

// A numeric function of 0 to 4 double arguments for expressions.
class cFunctionType : public cObject {
    MathFunc f;
    int argc;

    void checkArgCount(int given, int expected);
    MathFunc checkedFunc(const char* caller, int expected) const;

public:
    // argcount -1 takes the count from the signature; any other value must equal it.
    cFunctionType(const char* name, MathFuncNoArg f, int argcount = -1);
    cFunctionType(const char* name, MathFunc1Arg f, int argcount = -1);
    cFunctionType(const char* name, MathFunc2Args f, int argcount = -1);
    cFunctionType(const char* name, MathFunc3Args f, int argcount = -1);
    cFunctionType(const char* name, MathFunc4Args f, int argcount = -1);
    cFunctionType(const cFunctionType& other);
    cFunctionType& operator=(const cFunctionType& other);
    cPolymorphic* dup() const override;

    int argCount() const { return argc; }
    MathFunc mathFunc() const { return f; }
    // The function with its own signature; a different argument count is an error.
    MathFuncNoArg mathFuncNoArg() const;
    MathFunc1Arg mathFunc1Arg() const;
    MathFunc2Args mathFunc2Args() const;
    MathFunc3Args mathFunc3Args() const;
    MathFunc4Args mathFunc4Args() const;
};

// A class that can be created by name.
class cClassRegister : public cObject {
    ClassCreateFunc creatorfunc;

public:
    cClassRegister(const char* classname, ClassCreateFunc creatorfunc);
    cClassRegister(const cClassRegister& other);
    cClassRegister& operator=(const cClassRegister& other);
    cPolymorphic* dup() const override;

    cPolymorphic* createOne() const { return creatorfunc(); }
};

// Lookups: the first entry of that name in its list, or null.
cNetworkType* findNetwork(const char* name);
cModuleType* findModuleType(const char* name);
cModuleInterface* findModuleInterface(const char* name);
cChannelType* findChannelType(const char* name);
cLinkType* findLink(const char* name);
cEnum* findEnum(const char* name);
cFunctionType* findFunction(const char* name, int argcount);
// The function registered with that pointer, or null.
cFunctionType* findFunction(MathFunc f);

// A new object of a registered class; an unknown class is an error.
cPolymorphic* createOne(const char* classname);
// The same, but null for an unknown class.
cPolymorphic* createOneIfClassIsKnown(const char* classname);

// A new object of a registered class that must derive from T; otherwise the object is deleted
// and the error names the base ("Class \"x\" is not subclassed from cScheduler").
template <class T> T* createOneChecked(const char* classname)
{
    cPolymorphic* obj = createOne(classname);
    T* result = dynamic_cast<T*>(obj);
    if (result)
        return result;
    delete obj;
    throw new cRuntimeError("Class \"%s\" is not subclassed from %s", classname, zrx_cleantypename(typeid(T)));
}

#endif
