#include "kernel/cstlwatch.h"

#include "kernel/ctypes.h"

Register_Class(cStdVectorWatcherDescriptor);

std::string cStdVectorWatcherBase::info() const
{
    int n = size();
    return n == 0 ? "empty" : "size=" + std::to_string(n);
}

std::string cStdVectorWatcherBase::detailedInfo() const
{
    std::string s;
    int n = size();
    for (int i = 0; i < n && i < 3; i++)
        s += std::string(fullName()) + "[" + std::to_string(i) + "] = " + at(i) + "\n";
    if (n > 3)
        s += "...\n";
    return s;
}

cStructDescriptor* cStdVectorWatcherBase::createDescriptor()
{
    cStdVectorWatcherDescriptor* desc = new cStdVectorWatcherDescriptor();
    desc->setStruct(this);
    return desc;
}

cStdVectorWatcherDescriptor::cStdVectorWatcherDescriptor() : cStructDescriptor("cStdVectorWatcherBase") {}

// A descriptor created by class name describes nothing until it is pointed at a watch.
const char* cStdVectorWatcherDescriptor::getFieldName(int field)
{
    return field == 0 && watcher() ? watcher()->fullName() : nullptr;
}

const char* cStdVectorWatcherDescriptor::getFieldTypeString(int field)
{
    return field == 0 && watcher() ? watcher()->elemTypeName() : nullptr;
}

int cStdVectorWatcherDescriptor::getArraySize(int field)
{
    return field == 0 && watcher() ? watcher()->size() : 0;
}

bool cStdVectorWatcherDescriptor::getFieldAsString(int field, int i, char* buf, int bufsize)
{
    // An index past the end (the vector may have shrunk since the size was read) has no value.
    if (field != 0 || !watcher() || i < 0 || i >= watcher()->size())
        return false;
    zrxstring2string(watcher()->at(i).c_str(), buf, bufsize);
    return true;
}
