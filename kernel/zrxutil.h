// Small building blocks every subsystem uses: the owned string zrx_string and the null-tolerant
// string helpers, bounded formatting, conversions between simulation time and text, a minimal
// formatted scanner, the clean-up of run-time type names and a string tokenizer.
#ifndef ZRX_KERNEL_ZRXUTIL_H
#define ZRX_KERNEL_ZRXUTIL_H

#include <cstdarg>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "kernel/cexception.h"
#include "kernel/cpolymorphic.h"
#include "kernel/defs.h"

// Null-tolerant string functions. Strings that objects own are null when empty.
char* zrx_strdup(const char* s);
char* zrx_strcpy(char* dst, const char* src);
int zrx_strcmp(const char* a, const char* b);
bool zrx_strmatch(const char* a, const char* b);
size_t zrx_strlen(const char* s);
char* zrx_concat(const char* s1, const char* s2, const char* s3 = nullptr, const char* s4 = nullptr);
char* zrx_strprettytrunc(char* dst, const char* src, unsigned n);
char* zrx_mkindexedname(char* buf, const char* name, int index);
char* zrx_appendindex(char* buf, unsigned int index);

// Room needed by zrx_mkindexedname: 54 name characters, two brackets, 11 index characters, terminator.
enum { ZRX_INDEXEDNAME_MAX = 54 + 2 + 11 + 1 };

// An owned zero-terminated string; empty is stored as null.
class zrx_string {
    char* str = nullptr;

public:
    zrx_string() = default;
    zrx_string(const char* s) : str(zrx_strdup(s)) {}
    zrx_string(const zrx_string& other) : str(zrx_strdup(other.str)) {}
    ~zrx_string() { delete[] str; }

    const char* c_str() const { return str ? str : ""; }
    // The raw pointer: null when empty.
    const char* data() const { return str; }
    bool empty() const { return !str; }

    const char* operator=(const char* s);
    zrx_string& operator=(const zrx_string& other);
    operator const char*() const { return c_str(); }
};

// Simulation time and text.
char* simtimeToStr(simtime_t t, char* buf = nullptr);
char* simtimeToStrShort(simtime_t t, char* buf = nullptr);
simtime_t strToSimtime(const char* str);
simtime_t strToSimtime0(const char*& str);

// Minimal scanner for the statistics loaders: %d %u %ld %lu %lg %g, white space, '#' ends.
// Bounded printf-style formatting, the one way the kernel formats text. Into a fixed buffer the
// text is cut where the buffer is full (and always terminated); into a string it is whole. A null
// format gives the empty text.
void zrx_vformatInto(char* buf, size_t size, const char* fmt, va_list va);
std::string zrx_vformat(const char* fmt, va_list va);
std::string zrx_format(const char* fmt, ...) ZRX_PRINTF_ATTR(1, 2);

int zrx_vsscanf(const char* text, const char* format, va_list va);
int zrx_sscanf(const char* text, const char* format, ...);

// The class name shown everywhere: the demangled run-time name without "class "/"struct ".
// The returned pointer is stable for the life of the process.
const char* zrx_cleantypename(const std::type_info& t);

// Down-cast with a type test: raises an error for a null pointer or a wrong dynamic type.
template <class T, class P> T check_and_cast(P* p)
{
    typedef typename std::remove_pointer<T>::type Target;
    if (!p)
        throw new cRuntimeError("check_and_cast(): cannot cast NULL pointer to type '%s'",
                                zrx_cleantypename(typeid(Target)));
    T ret = dynamic_cast<T>(p);
    if (!ret)
        throw new cRuntimeError("check_and_cast(): cannot cast (%s *)%s to type '%s'", p->className(),
                                p->fullPath().c_str(), zrx_cleantypename(typeid(Target)));
    return ret;
}

// Splits a string into tokens at any of the delimiter characters.
class cStringTokenizer {
    char* str;
    char* rest;
    char* strend;
    std::string delimiters;

public:
    cStringTokenizer(const char* s, const char* delim = nullptr);
    ~cStringTokenizer();
    cStringTokenizer(const cStringTokenizer&) = delete;
    cStringTokenizer& operator=(const cStringTokenizer&) = delete;

    void setDelimiter(const char* delim);
    const char* nextToken();
    bool hasMoreTokens() const { return rest != nullptr; }
    std::vector<std::string> asVector();
};

#endif
