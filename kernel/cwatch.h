// Watches: named objects that make a module's variables visible, and where possible editable, in
// the user interface. A watch refers to its variable and never owns it; like any new object it
// lands in the default owner (the module in context), and lists delete the watches they own
// instead of reporting them as undisposed. Watches cannot be copied.
//
// Models create them with createWatch() (or the WATCH macros), createAssignableWatch() for numeric
// variables, and makeVectorWatch() (kernel/cstlwatch.h) for vectors.
#ifndef ZRX_KERNEL_CWATCH_H
#define ZRX_KERNEL_CWATCH_H

#include <sstream>
#include <string>
#include <type_traits>

#include "kernel/cobject.h"
#include "kernel/zrxutil.h"

class cWatchBase : public cObject {
public:
    explicit cWatchBase(const char* name) : cObject(name) {}
    cWatchBase(const cWatchBase& other);
    cWatchBase& operator=(const cWatchBase& other);
    cPolymorphic* dup() const override;

    virtual bool supportsAssignment() const = 0;
    // Sets the variable from text; only called when supportsAssignment() is true.
    virtual void assign(const char*) {}
};

class cWatch_bool : public cWatchBase {
    bool& r;

public:
    cWatch_bool(const char* name, bool& var) : cWatchBase(name), r(var) {}
    const char* className() const override { return "bool"; }
    bool supportsAssignment() const override { return true; }
    std::string info() const override { return r ? "true" : "false"; }
    void assign(const char* text) override;
};

class cWatch_char : public cWatchBase {
    char& r;

public:
    cWatch_char(const char* name, char& var) : cWatchBase(name), r(var) {}
    const char* className() const override { return "char"; }
    bool supportsAssignment() const override { return true; }
    std::string info() const override;
    void assign(const char* text) override;
};

class cWatch_uchar : public cWatchBase {
    unsigned char& r;

public:
    cWatch_uchar(const char* name, unsigned char& var) : cWatchBase(name), r(var) {}
    const char* className() const override { return "unsigned char"; }
    bool supportsAssignment() const override { return true; }
    std::string info() const override;
    void assign(const char* text) override;
};

class cWatch_stdstring : public cWatchBase {
    std::string& r;

public:
    cWatch_stdstring(const char* name, std::string& var) : cWatchBase(name), r(var) {}
    const char* className() const override { return "std::string"; }
    bool supportsAssignment() const override { return true; }
    std::string info() const override { return "\"" + r + "\""; }
    void assign(const char* text) override;
};

// Shows an object through its own class name, description and descriptor.
class cWatch_cPolymorphic : public cWatchBase {
    cPolymorphic& r;

public:
    cWatch_cPolymorphic(const char* name, cPolymorphic& obj) : cWatchBase(name), r(obj) {}
    const char* className() const override { return r.className(); }
    bool supportsAssignment() const override { return false; }
    std::string info() const override { return r.info(); }
    cStructDescriptor* createDescriptor() override { return r.createDescriptor(); }
};

// Shows the object a pointer variable points to, whatever it points to at the moment. The
// variable may be a pointer to any cPolymorphic subclass; it is read with its own type.
class cWatch_cPolymorphicPtr : public cWatchBase {
    const void* ref;
    cPolymorphic* (*read)(const void* ref);

    template <class T> static cPolymorphic* readAs(const void* ref) { return *static_cast<T* const*>(ref); }

public:
    template <class T> cWatch_cPolymorphicPtr(const char* name, T*& ptr) : cWatchBase(name), ref(&ptr), read(&readAs<T>)
    {
        static_assert(std::is_base_of<cPolymorphic, T>::value, "the pointer must be to a cPolymorphic");
    }
    cPolymorphic* pointee() const { return read(ref); }
    const char* className() const override;
    bool supportsAssignment() const override { return false; }
    std::string info() const override;
    cStructDescriptor* createDescriptor() override;
};

// A variable of a type with stream insertion and extraction (the numeric types).
template <class T> class cGenericAssignableWatch : public cWatchBase {
    T& r;

public:
    cGenericAssignableWatch(const char* name, T& var) : cWatchBase(name), r(var) {}
    const char* className() const override { return zrx_cleantypename(typeid(T)); }
    bool supportsAssignment() const override { return true; }
    std::string info() const override
    {
        std::ostringstream os;
        os << r;
        return os.str();
    }
    // Text without a readable value leaves the variable alone (extraction would store 0).
    void assign(const char* text) override
    {
        std::istringstream is(text ? text : "");
        T value;
        if (is >> value)
            r = value;
    }
};

template <class T> void createAssignableWatch(const char* name, T& var)
{
    new cGenericAssignableWatch<T>(name, var);
}

inline void createWatch(const char* name, bool& var)
{
    new cWatch_bool(name, var);
}
inline void createWatch(const char* name, char& var)
{
    new cWatch_char(name, var);
}
inline void createWatch(const char* name, unsigned char& var)
{
    new cWatch_uchar(name, var);
}
inline void createWatch(const char* name, std::string& var)
{
    new cWatch_stdstring(name, var);
}
template <class T> void createWatch(const char* name, T& var)
{
    static_assert(std::is_arithmetic<T>::value, "use WATCH_OBJ, WATCH_PTR or WATCH_VECTOR for this variable");
    createAssignableWatch(name, var);
}

#define WATCH(variable) createWatch(#variable, (variable))
#define WATCH_OBJ(variable) new cWatch_cPolymorphic(#variable, (variable))
#define WATCH_PTR(variable) new cWatch_cPolymorphicPtr(#variable, (variable))

#endif
