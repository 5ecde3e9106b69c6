// Watches over std::vector variables: the user interface shows the vector's size and its
// elements as text, through cStdVectorWatcherDescriptor as one array field.
#ifndef ZRX_KERNEL_CSTLWATCH_H
#define ZRX_KERNEL_CSTLWATCH_H

#include <sstream>
#include <string>
#include <vector>

#include "kernel/cexception.h"
#include "kernel/cstruct.h"
#include "kernel/cwatch.h"

class cStdVectorWatcherBase : public cWatchBase {
public:
    explicit cStdVectorWatcherBase(const char* name) : cWatchBase(name) {}

    bool supportsAssignment() const override { return false; }
    std::string info() const override;
    // The first three elements, one line each.
    std::string detailedInfo() const override;
    cStructDescriptor* createDescriptor() override;

    virtual const char* elemTypeName() const = 0;
    virtual int size() const = 0;
    // Element i as text; i outside the vector is an error.
    virtual std::string at(int i) const = 0;
};

template <class T> class cStdVectorWatcher : public cStdVectorWatcherBase {
    std::vector<T>& v;
    std::string classname;

public:
    cStdVectorWatcher(const char* name, std::vector<T>& var)
        : cStdVectorWatcherBase(name), v(var),
          classname(std::string("std::vector<") + zrx_cleantypename(typeid(T)) + ">")
    {
    }
    const char* className() const override { return classname.c_str(); }
    const char* elemTypeName() const override { return zrx_cleantypename(typeid(T)); }
    int size() const override { return (int)v.size(); }
    std::string at(int i) const override
    {
        if (i < 0 || i >= size())
            throw new cRuntimeError(this, eARRAY);
        std::ostringstream os;
        os << v[i];
        return os.str();
    }
};

template <class T> void makeVectorWatch(const char* name, std::vector<T>& var)
{
    new cStdVectorWatcher<T>(name, var);
}

#define WATCH_VECTOR(variable) makeVectorWatch(#variable, (variable))

// Describes a watched vector (its struct pointer is the cStdVectorWatcherBase) as one field: an
// array of basic values named after the watch.
class cStdVectorWatcherDescriptor : public cStructDescriptor {
    cStdVectorWatcherBase* watcher() const { return static_cast<cStdVectorWatcherBase*>(getStruct()); }

public:
    cStdVectorWatcherDescriptor();

    int getFieldCount() override { return 1; }
    const char* getFieldName(int field) override;
    int getFieldType(int field) override { return field == 0 ? FT_BASIC_ARRAY : 6; }
    const char* getFieldTypeString(int field) override;
    const char* getFieldEnumName(int) override { return nullptr; }
    int getArraySize(int field) override;
    bool getFieldAsString(int field, int i, char* buf, int bufsize) override;
    bool setFieldAsString(int, int, const char*) override { return false; }
    sFieldWrapper* getFieldWrapper(int, int) override { return nullptr; }
    const char* getFieldStructName(int) override { return nullptr; }
    void* getFieldStructPointer(int, int) override { return nullptr; }
};

#endif
