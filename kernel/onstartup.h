// Start-up registration. A static ExecuteOnStartup object holds a callback that fills a
// registration list; the environment runs all pending callbacks once main() has started, and
// again after each extension library is loaded. cSingleton is a registration list: a named
// cArray created on first use, outside the ownership tree, that owns what is registered in it
// and deletes it at exit. The registration macros at the end are what model and library code
// use; they name the registration classes, so code that expands them includes kernel/ctypes.h.
#ifndef ZRX_KERNEL_ONSTARTUP_H
#define ZRX_KERNEL_ONSTARTUP_H

#include "kernel/carray.h"
#include "kernel/defs.h"

class ExecuteOnStartup {
    void (*code_to_exec)();
    ExecuteOnStartup* next;
    static ExecuteOnStartup* head;

public:
    explicit ExecuteOnStartup(void (*code)());
    // A pending object that goes away (a test's local one, say) leaves the list intact.
    ~ExecuteOnStartup();
    // Copies would share the list link of the original.
    ExecuteOnStartup(const ExecuteOnStartup&) = delete;
    ExecuteOnStartup& operator=(const ExecuteOnStartup&) = delete;

    void execute() { code_to_exec(); }
    // Runs the pending callbacks, most recently constructed first. Each leaves the pending list
    // before it runs: after a failure the failed and the completed ones never run again, the
    // rest stay pending for the next call.
    static void executeAll();
};

// A registration list. Global instances are constant-initialised, so registration code in any
// translation unit may use them, whatever the order of static construction.
template <class T> class cSingleton {
    T* inst;
    const char* tname;

public:
    constexpr explicit cSingleton(const char* name) : inst(nullptr), tname(name) {}
    // At exit: deletes the list and with it everything registered.
    ~cSingleton() { clear(); }
    cSingleton(const cSingleton&) = delete;
    cSingleton& operator=(const cSingleton&) = delete;

    T* instance()
    {
        if (!inst) {
            inst = new T(tname, 0, 10);
            inst->removeFromOwnershipTree();
        }
        return inst;
    }
    bool exists() const { return inst != nullptr; }
    void clear()
    {
        T* list = inst;
        inst = nullptr;
        delete list;
    }
};

// The kernel's registration lists.
extern cSingleton<cArray> networks;      // cNetworkType
extern cSingleton<cArray> modinterfaces; // cModuleInterface
extern cSingleton<cArray> modtypes;      // cModuleType
extern cSingleton<cArray> channeltypes;  // cChannelType, cLinkType
extern cSingleton<cArray> functions;     // cFunctionType
extern cSingleton<cArray> classes;       // cClassRegister
extern cSingleton<cArray> enums;         // cEnum

#define ZRX_CONCAT_(a, b) a##b
#define ZRX_CONCAT(a, b) ZRX_CONCAT_(a, b)
#define ZRX_UNIQUE(prefix) ZRX_CONCAT(prefix, __LINE__)

// Runs CODE at start-up. One use per source line.
#define EXECUTE_ON_STARTUP(CODE)                                                                                       \
    namespace {                                                                                                        \
    void ZRX_UNIQUE(zrx_startup_code_)()                                                                               \
    {                                                                                                                  \
        CODE;                                                                                                          \
    }                                                                                                                  \
    ExecuteOnStartup ZRX_UNIQUE(zrx_startup_)(ZRX_UNIQUE(zrx_startup_code_));                                          \
    }

// Makes CLASSNAME creatable by name with createOne(); it needs a default constructor.
#define Register_Class(CLASSNAME)                                                                                      \
    namespace {                                                                                                        \
    cPolymorphic* ZRX_CONCAT(zrx_classfactory_, CLASSNAME)()                                                           \
    {                                                                                                                  \
        return new CLASSNAME;                                                                                          \
    }                                                                                                                  \
    }                                                                                                                  \
    EXECUTE_ON_STARTUP(                                                                                                \
        classes.instance()->add(new cClassRegister(#CLASSNAME, ZRX_CONCAT(zrx_classfactory_, CLASSNAME))))

// Makes the function NAME, taking ARGCOUNT doubles and returning a double, usable in expressions.
#define Register_Function(NAME, ARGCOUNT)                                                                              \
    EXECUTE_ON_STARTUP(functions.instance()->add(new cFunctionType(#NAME, NAME, ARGCOUNT)))

// Registers the simple module class CLASSNAME as a module type of the same name, declared by the
// module interface INTERFACENAME (or by the interface named after the class).
#define Define_Module_Like(CLASSNAME, INTERFACENAME)                                                                   \
    namespace {                                                                                                        \
    cModule* ZRX_CONCAT(zrx_modulefactory_, CLASSNAME)()                                                               \
    {                                                                                                                  \
        return new CLASSNAME;                                                                                          \
    }                                                                                                                  \
    }                                                                                                                  \
    EXECUTE_ON_STARTUP(modtypes.instance()->add(                                                                       \
        new cModuleType(#CLASSNAME, #INTERFACENAME, ZRX_CONCAT(zrx_modulefactory_, CLASSNAME))))
#define Define_Module(CLASSNAME) Define_Module_Like(CLASSNAME, CLASSNAME)

// Registers a module interface from a declaration table (cModuleInterface::DeclarationItem[]).
#define Register_ModuleInterface(NAME, ITEMS)                                                                          \
    EXECUTE_ON_STARTUP(modinterfaces.instance()->add(new cModuleInterface(#NAME, ITEMS)))

#endif
