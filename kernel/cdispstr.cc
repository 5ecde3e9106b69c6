#include "kernel/cdispstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "kernel/cenvir.h"
#include "kernel/zrxutil.h"

namespace {

// Null reads as "": owned empty strings are null, parsed empty ones point at a zero byte.
bool sameText(const char* a, const char* b)
{
    return strcmp(a ? a : "", b ? b : "") == 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control characters written as a backslash and a letter, position by position.
const char escapeLetters[] = "bfnrt";
const char escapedControls[] = "\b\f\n\r\t";

// Decodes the escape whose backslash s points at. Returns the position after it; code is the
// character code, 0 for one that ends the current item, -1 for a backslash at the very end.
const char* decodeEscape(const char* s, int& code)
{
    s++;
    if (!*s) {
        code = -1;
        return s;
    }
    if (const char* letter = strchr(escapeLetters, *s)) {
        code = escapedControls[letter - escapeLetters];
        return s + 1;
    }
    if (*s != 'x') {
        code = (unsigned char)*s;
        return s + 1;
    }
    s++;
    code = 0;
    for (int n = 0; n < 2 && hexValue(*s) >= 0; n++, s++)
        code = code * 16 + hexValue(*s);
    return s;
}

void appendEscaped(std::string& out, const char* s)
{
    for (; s && *s; s++) {
        unsigned char c = (unsigned char)*s;
        if (const char* control = strchr(escapedControls, c)) {
            out += '\\';
            out += escapeLetters[control - escapedControls];
        }
        else if (c < 32 || c >= 128) {
            char hex[8];
            snprintf(hex, sizeof(hex), "\\x%2.2X", c);
            out += hex;
        }
        else {
            if (strchr(";,=\\", c))
                out += '\\';
            out += (char)c;
        }
    }
}

// Upper bound of the number of tags in a text: every ';' may separate two.
int maxTags(const char* s)
{
    int n = 1;
    for (; *s; s++)
        if (*s == ';')
            n++;
    return n;
}

} // namespace

cDisplayString::cDisplayString(const char* text)
{
    dispstr = zrx_strdup(text);
    doParse(dispstr);
}

cDisplayString::cDisplayString(const cDisplayString& other) : cDisplayString(other.getString()) {}

cDisplayString::~cDisplayString()
{
    clearTags();
    delete[] dispstr;
}

cDisplayString& cDisplayString::operator=(const cDisplayString& other)
{
    parse(other.getString());
    return *this;
}

cDisplayString& cDisplayString::operator=(const char* text)
{
    parse(text);
    return *this;
}

void cDisplayString::setRoleToConnection(cGate* gate)
{
    object = gate;
    role = ROLE_CONNECTION;
}

void cDisplayString::setRoleToModule(cModule* module)
{
    object = module;
    role = ROLE_MODULE;
}

void cDisplayString::setRoleToModuleBackground(cModule* module)
{
    object = module;
    role = ROLE_MODULEBACKGROUND;
}

bool cDisplayString::parse(const char* text)
{
    if (sameText(getString(), text))
        return true;
    // Copied first: text may point into this display string's own buffer or arguments.
    char* copy = zrx_strdup(text);
    bool ok = doParse(copy);
    delete[] dispstr;
    dispstr = copy;
    changed();
    return ok;
}

const char* cDisplayString::getString() const
{
    if (needsassemble)
        assemble();
    return dispstr ? dispstr : "";
}

const char* cDisplayString::getTagName(int k) const
{
    if (k < 0 || k >= numtags)
        return nullptr;
    return tags[k].name ? tags[k].name : "";
}

int cDisplayString::getNumArgs(int k) const
{
    return k >= 0 && k < numtags ? tags[k].numargs : -1;
}

int cDisplayString::getNumArgs(const char* tagname) const
{
    return getNumArgs(findTag(tagname));
}

const char* cDisplayString::getTagArg(int k, int i) const
{
    if (k < 0 || k >= numtags || i < 0 || i >= tags[k].numargs)
        return "";
    const char* arg = tags[k].args[i];
    return arg ? arg : "";
}

const char* cDisplayString::getTagArg(const char* tagname, int i) const
{
    return getTagArg(findTag(tagname), i);
}

bool cDisplayString::setTagArg(int k, int i, const char* value)
{
    if (k < 0 || k >= numtags || i < 0 || i >= MAXARGS)
        return false;
    Tag& tag = tags[k];
    bool extended = i >= tag.numargs;
    if (extended)
        tag.numargs = i + 1;
    if (sameText(tag.args[i], value)) {
        // New empty slots still change the text ("t" becomes "t=,,").
        if (extended)
            changed();
        return true;
    }
    // Copied before the old value is freed: value may point into it.
    char* copy = zrx_strdup(value);
    freeIfOwned(tag.args[i]);
    tag.args[i] = copy;
    changed();
    return true;
}

bool cDisplayString::setTagArg(const char* tagname, int i, const char* value)
{
    // Checked before the tag is inserted, so that a refused call changes nothing.
    if (i < 0 || i >= MAXARGS)
        return false;
    return setTagArg(insertTag(tagname), i, value);
}

bool cDisplayString::setTagArg(const char* tagname, int i, long value)
{
    char text[32];
    snprintf(text, sizeof(text), "%ld", value);
    return setTagArg(tagname, i, text);
}

int cDisplayString::insertTag(const char* tagname, int atIndex)
{
    int existing = findTag(tagname);
    if (existing >= 0)
        return existing;
    if (atIndex < 0)
        atIndex = 0;
    if (atIndex > numtags)
        atIndex = numtags;
    Tag* newtags = new Tag[numtags + 1]();
    std::copy(tags, tags + atIndex, newtags);
    std::copy(tags + atIndex, tags + numtags, newtags + atIndex + 1);
    newtags[atIndex].name = zrx_strdup(tagname);
    delete[] tags;
    tags = newtags;
    numtags++;
    changed();
    return atIndex;
}

bool cDisplayString::removeTag(int k)
{
    if (k < 0 || k >= numtags)
        return false;
    freeIfOwned(tags[k].name);
    for (int i = 0; i < tags[k].numargs; i++)
        freeIfOwned(tags[k].args[i]);
    std::copy(tags + k + 1, tags + numtags, tags + k);
    numtags--;
    changed();
    return true;
}

bool cDisplayString::removeTag(const char* tagname)
{
    return removeTag(findTag(tagname));
}

bool cDisplayString::doParse(const char* text)
{
    clearTags();
    if (!text || !*text)
        return true;

    // Decoding never makes the text longer, and every separator turns into one zero byte.
    size_t size = strlen(text) + 1;
    buffer = new char[size];
    bufferend = buffer + size;
    tags = new Tag[maxTags(text)]();
    numtags = 1;

    char* d = buffer;
    Tag* tag = tags;
    tag->name = d;
    bool ok = true;
    // Set while the rest of the current item is dropped (a zero code, or an argument too many).
    bool dropping = false;
    for (const char* s = text; *s;) {
        if (*s == '\\') {
            int code;
            s = decodeEscape(s, code);
            if (code == 0)
                dropping = true;
            else if (code > 0 && !dropping)
                *d++ = (char)code;
            continue;
        }
        char c = *s++;
        if (c != ';' && c != '=' && c != ',') {
            if (!dropping)
                *d++ = c;
            continue;
        }
        *d++ = '\0';
        dropping = false;
        if (c == ';') {
            tag = &tags[numtags++];
            tag->name = d;
        }
        else if (c == '=') {
            // A further "=" discards the arguments before it.
            std::fill(tag->args, tag->args + MAXARGS, nullptr);
            tag->args[0] = d;
            tag->numargs = 1;
        }
        else if (tag->numargs == MAXARGS) {
            ok = false;
            dropping = true;
        }
        else {
            tag->args[tag->numargs++] = d;
        }
    }
    *d = '\0';
    return ok;
}

void cDisplayString::clearTags()
{
    for (int k = 0; k < numtags; k++) {
        freeIfOwned(tags[k].name);
        for (int i = 0; i < tags[k].numargs; i++)
            freeIfOwned(tags[k].args[i]);
    }
    delete[] tags;
    tags = nullptr;
    numtags = 0;
    delete[] buffer;
    buffer = bufferend = nullptr;
}

void cDisplayString::assemble() const
{
    std::string out;
    for (int k = 0; k < numtags; k++) {
        if (k > 0)
            out += ';';
        appendEscaped(out, tags[k].name);
        for (int i = 0; i < tags[k].numargs; i++) {
            out += i == 0 ? '=' : ',';
            appendEscaped(out, tags[k].args[i]);
        }
    }
    delete[] dispstr;
    dispstr = zrx_strdup(out.c_str());
    needsassemble = false;
}

int cDisplayString::findTag(const char* tagname) const
{
    for (int k = 0; k < numtags; k++)
        if (sameText(tags[k].name, tagname))
            return k;
    return -1;
}

bool cDisplayString::isInBuffer(const char* p) const
{
    // std::less gives a total order even for pointers into different arrays.
    std::less<const char*> before;
    return buffer && !before(p, buffer) && before(p, bufferend);
}

void cDisplayString::freeIfOwned(char* p) const
{
    if (p && !isInBuffer(p))
        delete[] p;
}

void cDisplayString::changed()
{
    needsassemble = true;
    notify();
}

void cDisplayString::notify()
{
    switch (role) {
    case ROLE_CONNECTION:
        ev.displayStringChanged(static_cast<cGate*>(object));
        break;
    case ROLE_MODULE:
        ev.displayStringChanged(static_cast<cModule*>(object));
        break;
    case ROLE_MODULEBACKGROUND:
        ev.backgroundDisplayStringChanged(static_cast<cModule*>(object));
        break;
    }
}
