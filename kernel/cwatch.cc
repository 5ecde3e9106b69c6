#include "kernel/cwatch.h"

#include <cstdlib>
#include <cstring>

// Reported for the source: the copy is not yet an object of its final class.
cWatchBase::cWatchBase(const cWatchBase& other) : cObject(other)
{
    other.copyNotSupported();
}

cWatchBase& cWatchBase::operator=(const cWatchBase&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cWatchBase::dup() const
{
    copyNotSupported();
    return nullptr;
}

namespace {

// "'c' (n)": the character (a blank for control characters) and its code.
std::string charInfo(char c, int code)
{
    std::string s = "'";
    s += (code >= 0 && code < 32) ? ' ' : c;
    return s + "' (" + std::to_string(code) + ")";
}

// A quoted character, or else a number.
int charFromText(const char* text)
{
    if (!text)
        return 0;
    if (text[0] == '\'')
        return (unsigned char)text[1];
    return atoi(text);
}

} // namespace

void cWatch_bool::assign(const char* text)
{
    char c = text ? text[0] : '\0';
    r = !(c == '0' || c == 'F' || c == 'N' || c == 'f' || c == 'n');
}

std::string cWatch_char::info() const
{
    return charInfo(r, (signed char)r);
}

void cWatch_char::assign(const char* text)
{
    r = (char)charFromText(text);
}

std::string cWatch_uchar::info() const
{
    return charInfo((char)r, r);
}

void cWatch_uchar::assign(const char* text)
{
    r = (unsigned char)charFromText(text);
}

void cWatch_stdstring::assign(const char* text)
{
    if (!text)
        text = "";
    size_t len = strlen(text);
    // A lone quote is a one-character text, not an empty quoted one.
    if (len >= 2 && text[0] == '"' && text[len - 1] == '"')
        r.assign(text + 1, len - 2);
    else
        r = text;
}

const char* cWatch_cPolymorphicPtr::className() const
{
    cPolymorphic* p = pointee();
    return p ? p->className() : "n/a";
}

std::string cWatch_cPolymorphicPtr::info() const
{
    cPolymorphic* p = pointee();
    return p ? p->info() : "<null>";
}

cStructDescriptor* cWatch_cPolymorphicPtr::createDescriptor()
{
    cPolymorphic* p = pointee();
    return p ? p->createDescriptor() : nullptr;
}
