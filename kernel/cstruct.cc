/*
 * Builds chains of field descriptors by class name and converts field values to and from text.
 * Constructing a descriptor also creates the one for its base class, whose constructor does the
 * same, so one call yields the whole inheritance chain. The chain starts out pointing at null, and
 * setStruct then aims every level at the object. The converters are static, keep no state and
 * write through one bounded print helper.
 */
#include "kernel/cstruct.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/cenum.h"
#include "kernel/cexception.h"
#include "kernel/ctypes.h"

cStructDescriptor::cStructDescriptor(const char* bcname) : cObject(), baseclassname(bcname)
{
    if (!bcname)
        return;
    // The base descriptor starts with a null object because the object is not known yet; null
    // comes back when the base class has no descriptor, and the chain ends there.
    baseclassdesc = createDescriptorFor(bcname, nullptr);
    if (baseclassdesc)
        take(baseclassdesc);
}

// Reported for the source: the copy is not yet an object of its final class.
cStructDescriptor::cStructDescriptor(const cStructDescriptor& other) : cObject(other)
{
    other.copyNotSupported();
}

cStructDescriptor::~cStructDescriptor() noexcept(false)
{
    // Deleting the base descriptor runs this same destructor on it, so the whole chain goes.
    if (baseclassdesc)
        dropAndDelete(baseclassdesc);
}

cStructDescriptor& cStructDescriptor::operator=(const cStructDescriptor&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cStructDescriptor::dup() const
{
    copyNotSupported();
    return nullptr;
}

cStructDescriptor* cStructDescriptor::createDescriptorFor(const char* classname, void* p)
{
    std::string descname = std::string(classname ? classname : "") + "Descriptor";
    cPolymorphic* obj = createOneIfClassIsKnown(descname.c_str());
    if (!obj)
        return nullptr;
    // A class registered under such a name that is no descriptor describes nothing.
    cStructDescriptor* desc = dynamic_cast<cStructDescriptor*>(obj);
    if (!desc) {
        delete obj;
        return nullptr;
    }
    desc->setStruct(p);
    return desc;
}

void cStructDescriptor::setStruct(void* ptr)
{
    // Setting only this level would leave the inherited fields reading through the old pointer.
    for (cStructDescriptor* d = this; d; d = d->baseclassdesc)
        d->p = ptr;
}

//--- text converters ---

namespace {

void printTo(char* buf, int bufsize, const char* fmt, ...) ZRX_PRINTF_ATTR(3, 4);

void printTo(char* buf, int bufsize, const char* fmt, ...)
{
    // A negative size would turn into a huge size_t in vsnprintf and lift the bound.
    if (!buf || bufsize <= 0)
        return;
    va_list va;
    va_start(va, fmt);
    vsnprintf(buf, bufsize, fmt, va);
    va_end(va);
}

} // namespace

void cStructDescriptor::long2string(long l, char* buf, int bufsize)
{
    printTo(buf, bufsize, "%ld", l);
}

void cStructDescriptor::ulong2string(unsigned long l, char* buf, int bufsize)
{
    printTo(buf, bufsize, "%lu", l);
}

// Parsing stops at the first character that is no decimal digit: "12ab" gives 12, "0x1F" gives 0.
long cStructDescriptor::string2long(const char* s)
{
    return s ? strtol(s, nullptr, 10) : 0;
}

unsigned long cStructDescriptor::string2ulong(const char* s)
{
    return s ? strtoul(s, nullptr, 10) : 0;
}

void cStructDescriptor::bool2string(bool b, char* buf, int bufsize)
{
    printTo(buf, bufsize, "%s", b ? "true" : "false");
}

// Only the first character counts: "1", "true" and "Yes" are true; "on", empty and null are false.
bool cStructDescriptor::string2bool(const char* s)
{
    char c = s ? s[0] : '\0';
    return c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y';
}

void cStructDescriptor::double2string(double d, char* buf, int bufsize)
{
    printTo(buf, bufsize, "%f", d);
}

double cStructDescriptor::string2double(const char* s)
{
    return s ? strtod(s, nullptr) : 0;
}

void cStructDescriptor::enum2string(long l, const char* enumname, char* buf, int bufsize)
{
    cEnum* e = findEnum(enumname);
    if (!e) {
        printTo(buf, bufsize, "%ld", l);
        return;
    }
    // Without the range check, a 64-bit 4294967301 would be cut to 5 and shown under the name of
    // 5.
    const char* s = l >= INT32_MIN && l <= INT32_MAX ? e->stringFor((int32_t)l) : nullptr;
    printTo(buf, bufsize, "%ld (%s)", l, s ? s : "unknown");
}

long cStructDescriptor::string2enum(const char* s, const char* enumname)
{
    if (!s)
        return 0;
    // Text from enum2string reads back here: "5 (five)" starts with a digit, and strtol stops at
    // the space, giving 5. The cast matters because isdigit is undefined for negative char values.
    if (isdigit((unsigned char)s[0]))
        return strtol(s, nullptr, 10);
    cEnum* e = findEnum(enumname);
    return e ? e->lookup(s, 0) : 0;
}

void cStructDescriptor::zrxstring2string(const zrx_string& str, char* buf, int bufsize)
{
    printTo(buf, bufsize, "%s", str.c_str());
}

void cStructDescriptor::string2zrxstring(const char* s, zrx_string& str)
{
    str = s;
}
