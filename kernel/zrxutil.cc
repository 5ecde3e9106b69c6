/*
 * Turns plain C strings into copies, tokens, numbers and simulation times, and formats values back
 * into text. The variadic zrx_format and zrx_sscanf are thin shells over the va_list versions, and
 * strToSimtime is a strict shell over strToSimtime0. Some functions can return a static buffer:
 * the next such call overwrites it, so text that must last has to be copied, and threads must not
 * share it. Strings from zrx_strdup come from new[] and belong to the caller, as zrx_string relies
 * on.
 */
#include "kernel/zrxutil.h"

#include <cxxabi.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeindex>
#include <unordered_map>

#include "kernel/cexception.h"

// Null and "" both give null, so a null result does not mean failure. Release the copy with
// delete[].
char* zrx_strdup(const char* s)
{
    if (!s || !*s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char* p = new char[n];
    memcpy(p, s, n);
    return p;
}

char* zrx_strcpy(char* dst, const char* src)
{
    if (!dst)
        return nullptr;
    if (!src) {
        *dst = '\0';
        return dst;
    }
    // memmove rather than strcpy, because src may overlap dst, for instance when it points further
    // into the same buffer.
    memmove(dst, src, strlen(src) + 1);
    return dst;
}

// Null sorts before every real string, even "", so null and "" are different here although
// zrx_strdup maps both to null.
int zrx_strcmp(const char* a, const char* b)
{
    if (!a && !b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    int r = strcmp(a, b); // strcmp compares as unsigned char
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Compares up to the end of the shorter string: "ab" matches "abc", and both null and "" match
// anything.
bool zrx_strmatch(const char* a, const char* b)
{
    if (!a || !b)
        return true;
    for (; *a && *b; a++, b++)
        if (*a != *b)
            return false;
    return true;
}

size_t zrx_strlen(const char* s)
{
    return s ? strlen(s) : 0;
}

// Joins the parts in one shared buffer and silently cuts the result at 255 characters. Null parts
// are skipped.
char* zrx_concat(const char* s1, const char* s2, const char* s3, const char* s4)
{
    static char buf[256];
    size_t len = 0;
    for (const char* s : {s1, s2, s3, s4}) {
        for (; s && *s && len < sizeof(buf) - 1; s++)
            buf[len++] = *s;
    }
    buf[len] = '\0';
    return buf;
}

// dst needs n + 1 bytes. With n = 6, "abcdefgh" is cut to "abcdef" and its last three characters
// become dots: "abc...". Below n = 3 there is no room for dots, so the text is just cut.
char* zrx_strprettytrunc(char* dst, const char* src, unsigned n)
{
    if (!src) {
        *dst = '\0';
        return dst;
    }
    size_t len = strlen(src);
    if (len <= n) {
        memmove(dst, src, len + 1);
        return dst;
    }
    memmove(dst, src, n);
    dst[n] = '\0';
    if (n >= 3)
        memcpy(dst + n - 3, "...", 3);
    return dst;
}

char* zrx_mkindexedname(char* buf, const char* name, int index)
{
    static char staticbuf[ZRX_INDEXEDNAME_MAX];
    if (!buf)
        buf = staticbuf;
    // Cutting the name at 54 characters keeps the index and closing bracket whole even for the
    // longest int. A caller's buffer must hold ZRX_INDEXEDNAME_MAX bytes.
    snprintf(buf, ZRX_INDEXEDNAME_MAX, "%.54s[%d]", name ? name : "", index);
    return buf;
}

// Extends buf in place, so the caller must leave room for up to 12 more characters. One and two
// digits are written by hand: 42 gives '0' + 4, then '0' + 2.
char* zrx_appendindex(char* buf, unsigned int index)
{
    char* s = buf + strlen(buf);
    *s++ = '[';
    if (index < 10) {
        *s++ = '0' + index;
    }
    else if (index < 100) {
        *s++ = '0' + index / 10;
        *s++ = '0' + index % 10;
    }
    else {
        s += snprintf(s, 12, "%u", index);
    }
    *s++ = ']';
    *s = '\0';
    return buf;
}

// Returns the raw pointer, which is null after assigning null or "".
const char* zrx_string::operator=(const char* s)
{
    char* old = str;
    str = zrx_strdup(s); // copy first: s may point into the old value
    delete[] old;
    return str;
}

zrx_string& zrx_string::operator=(const zrx_string& other)
{
    if (this != &other)
        *this = other.str;
    return *this;
}

#ifdef ZRX_SANITIZE
void zrx_invariantFailed(const char* condition, const char* file, int line)
{
    fprintf(stderr, "%s:%d: kernel invariant violated: %s\n", file, line, condition);
    abort();
}
#endif

//--- formatting ---

void zrx_vformatInto(char* buf, size_t size, const char* fmt, va_list va)
{
    // With no room even for the terminator, buf is left untouched.
    if (size == 0)
        return;
    vsnprintf(buf, size, fmt ? fmt : "", va);
}

std::string zrx_vformat(const char* fmt, va_list va)
{
    char small[128];
    va_list again;
    // The first vsnprintf uses up va, so a possible second pass needs its own copy. Every return
    // path must end that copy.
    va_copy(again, va);
    int len = vsnprintf(small, sizeof(small), fmt ? fmt : "", va);
    if (len < 0) {
        va_end(again);
        return std::string();
    }
    if ((size_t)len < sizeof(small)) {
        va_end(again);
        return std::string(small, len);
    }
    // vsnprintf reported the full length, so the second pass fits exactly: 200 characters need 201
    // bytes, and the resize then drops the terminator. A null fmt never gets here, since its empty
    // text fits in small.
    std::string text((size_t)len + 1, '\0');
    vsnprintf(&text[0], text.size(), fmt, again);
    va_end(again);
    text.resize(len);
    return text;
}

std::string zrx_format(const char* fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    std::string text = zrx_vformat(fmt, va);
    va_end(va);
    return text;
}

//--- simulation time ---

namespace {
const int SIMTIME_BUFSIZE = 48;
}

// A caller's buf must have at least SIMTIME_BUFSIZE bytes, because that size is assumed whatever
// buffer is passed.
char* simtimeToStr(simtime_t t, char* buf)
{
    static char staticbuf[SIMTIME_BUFSIZE];
    if (!buf)
        buf = staticbuf;
    const size_t n = SIMTIME_BUFSIZE;
    if (t == 0.0) {
        snprintf(buf, n, "0.0000000  ( 0.00s)");
        return buf;
    }
    // The casts below truncate, so a value a rounding error under a whole unit would show one unit
    // less. The offset lifts small values over that edge; from 1 second up it is lost in double
    // precision.
    double x = t + 1e-16;
    if (x < 1e-9)
        snprintf(buf, n, "%8.8e ( <1ns)", x);
    else if (x < 1e-6)
        snprintf(buf, n, "%8.8e (%3dns)", x, (int)(x * 1e9));
    else if (x < 1e-3)
        snprintf(buf, n, "%8.8e (%3dus)", x, (int)(x * 1e6));
    else if (x < 1.0)
        snprintf(buf, n, "%.10f (%3dms)", x, (int)(x * 1000));
    else if (x < 60.0) {
        // Works in whole hundredths: 12.5 s gives c = 1250, shown as 12 and 50.
        int c = (int)(x * 100);
        snprintf(buf, n, "%8.8g  (%2d.%2.2ds)", x, c / 100, c % 100);
    }
    else if (x < 3600.0) {
        int s = (int)x;
        snprintf(buf, n, "%8.8g (%2dm %2ds)", x, s / 60, s % 60);
    }
    else if (x < 86400.0) {
        int s = (int)x;
        snprintf(buf, n, "%8.8g (%2dh %2dm)", x, s / 3600, (s % 3600) / 60);
    }
    else if (x < 8640000.0) {
        // Below 100 days the seconds still fit an int. 90000 s gives 1 day, and the remaining 3600
        // s give 1 hour.
        int s = (int)x;
        snprintf(buf, n, "%8.8g (%2dd %2dh)", x, (int)(x / 86400), (s % 86400) / 3600);
    }
    else
        snprintf(buf, n, "%8.8e (%2gd)", x, floor(x / 86400));
    return buf;
}

// Needs the same buffer size as simtimeToStr, but stays in seconds up to an hour: 90 gives "90s",
// while 3725 gives "1h 2m".
char* simtimeToStrShort(simtime_t t, char* buf)
{
    static char staticbuf[SIMTIME_BUFSIZE];
    if (!buf)
        buf = staticbuf;
    const size_t n = SIMTIME_BUFSIZE;
    if (t == 0.0) {
        snprintf(buf, n, "0s");
        return buf;
    }
    double x = t + 1e-16;
    if (x < 1e-9)
        snprintf(buf, n, "%.5gs", x);
    else if (x < 1e-6)
        snprintf(buf, n, "%.5gns", x * 1e9);
    else if (x < 1e-3)
        snprintf(buf, n, "%.5gus", x * 1e6);
    else if (x < 1.0)
        snprintf(buf, n, "%.5gms", x * 1000);
    else if (x < 3600.0)
        snprintf(buf, n, "%.5gs", x);
    else if (x < 86400.0) {
        int s = (int)x;
        snprintf(buf, n, "%dh %dm", s / 3600, (s % 3600) / 60);
    }
    else if (x < 864000000.0) {
        int s = (int)x;
        snprintf(buf, n, "%dd %dh", (int)(x / 86400), (s % 86400) / 3600);
    }
    else
        snprintf(buf, n, "%.5gs", x);
    return buf;
}

// Adds up number and unit pairs and moves str to the first character it could not use, so the
// caller can check what is left. "1m 30s" gives 1 * 60 + 30 * 1 = 90 with str at the end.
simtime_t strToSimtime0(const char*& str)
{
    // Units are matched as prefixes in this order, so "ms" must stand before "m"; otherwise "5ms"
    // would be read as 5 minutes with "s" left over.
    static const struct {
        const char* name;
        double factor;
    } units[] = {{"ns", 1e-9}, {"us", 1e-6}, {"ms", 1e-3}, {"s", 1}, {"m", 60}, {"h", 3600}, {"d", 86400}};

    double sum = 0;
    const char* s = str;
    if (!*s)
        return 0;
    for (;;) {
        while (*s == ' ' || *s == '\t')
            s++;
        char* end;
        double num = strtod(s, &end);
        if (end == s)
            break; // no number: stop here
        s = end;
        while (*s == ' ' || *s == '\t')
            s++;
        double factor = 0;
        for (const auto& u : units) {
            size_t len = strlen(u.name);
            if (strncmp(s, u.name, len) == 0) {
                factor = u.factor;
                s += len;
                break;
            }
        }
        // No table entry has factor 0, so 0 means that no unit matched. Parsing ends here: "5 3s"
        // gives 5 and leaves "3s".
        if (factor == 0) {
            sum += num; // a number without unit counts as seconds
            break;
        }
        sum += num * factor;
        if (!*s)
            break;
    }
    str = s;
    return sum;
}

// Blank text and text with unparsed leftovers give -1. Trailing blanks are accepted, since
// strToSimtime0 skips them while looking for another number.
simtime_t strToSimtime(const char* str)
{
    while (*str == ' ' || *str == '\t')
        str++;
    if (!*str)
        return -1;
    simtime_t t = strToSimtime0(str);
    return *str ? -1 : t;
}

//--- scanner ---

int zrx_vsscanf(const char* s, const char* fmt, va_list va)
{
    // Each conversion is a separate sscanf with %n added, which tells how far to move s. The
    // result is the number of values stored before the format ended or the input stopped matching.
    int count = 0;
    for (;;) {
        if (*fmt == '\0' || *fmt == '#')
            return count;
        // White space in the format matches any amount in the input, including none.
        if (isspace((unsigned char)*fmt)) {
            while (isspace((unsigned char)*s))
                s++;
            fmt++;
            continue;
        }
        if (*fmt != '%')
            throw new cRuntimeError("zrx_vsscanf: unexpected char in format: '%s'", fmt);

        int consumed = 0;
        int ok;
        if (strncmp(fmt, "%d", 2) == 0) {
            ok = sscanf(s, "%d%n", va_arg(va, int*), &consumed);
            fmt += 2;
        }
        else if (strncmp(fmt, "%u", 2) == 0) {
            ok = sscanf(s, "%u%n", va_arg(va, unsigned int*), &consumed);
            fmt += 2;
        }
        else if (strncmp(fmt, "%ld", 3) == 0) {
            ok = sscanf(s, "%ld%n", va_arg(va, long*), &consumed);
            fmt += 3;
        }
        else if (strncmp(fmt, "%lu", 3) == 0) {
            ok = sscanf(s, "%lu%n", va_arg(va, unsigned long*), &consumed);
            fmt += 3;
        }
        else if (strncmp(fmt, "%lg", 3) == 0) {
            ok = sscanf(s, "%lg%n", va_arg(va, double*), &consumed);
            fmt += 3;
        }
        else if (strncmp(fmt, "%g", 2) == 0) {
            // Unlike the standard scanf, %g stores into a double here, so the argument must be a
            // double*.
            ok = sscanf(s, "%lg%n", va_arg(va, double*), &consumed);
            fmt += 2;
        }
        else
            throw new cRuntimeError("zrx_vsscanf: unsupported format '%s'", fmt);
        // Covers both a mismatch (0) and the end of the input (EOF). Earlier arguments keep their
        // values.
        if (ok != 1)
            return count;
        s += consumed;
        count++;
    }
}

int zrx_sscanf(const char* text, const char* format, ...)
{
    va_list va;
    va_start(va, format);
    int n;
    // The scanner throws on a bad format, and va_end must run on that path too.
    try {
        n = zrx_vsscanf(text, format, va);
    }
    catch (...) {
        va_end(va);
        throw;
    }
    va_end(va);
    return n;
}

//--- type names ---

const char* zrx_cleantypename(const std::type_info& t)
{
    // Never freed: class names are asked for during static destruction too.
    static auto* cache = new std::unordered_map<std::type_index, std::string>();
    auto it = cache->find(std::type_index(t));
    if (it != cache->end())
        return it->second.c_str();

    std::string name;
    // Demangling would give the long basic_string template name instead.
    if (t == typeid(std::string)) {
        name = "std::string";
    }
    else {
        int status = 0;
        char* demangled = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
        name = (status == 0 && demangled) ? demangled : t.name();
        // The demangler allocates with malloc, hence free and not delete[]. A failed call gives
        // null, which free accepts.
        free(demangled);
        // A raw name used as fallback can start with its length, as in "7cObject"; dropping the
        // digits leaves "cObject".
        size_t k = 0;
        while (k < name.size() && isdigit((unsigned char)name[k]))
            k++;
        name.erase(0, k);
        for (const char* prefix : {"class ", "struct "})
            if (name.compare(0, strlen(prefix), prefix) == 0)
                name.erase(0, strlen(prefix));
    }
    // Map elements do not move when the table grows, so pointers handed out earlier stay valid.
    return cache->emplace(std::type_index(t), std::move(name)).first->second.c_str();
}

//--- tokenizer ---

cStringTokenizer::cStringTokenizer(const char* s, const char* delim)
{
    if (!s)
        s = "";
    // Works on a private copy, because nextToken writes terminators into the text.
    size_t len = strlen(s);
    str = new char[len + 1];
    memcpy(str, s, len + 1);
    rest = str;
    strend = str + len;
    setDelimiter(delim);
}

cStringTokenizer::~cStringTokenizer()
{
    delete[] str;
}

void cStringTokenizer::setDelimiter(const char* delim)
{
    // Null or "" selects the space alone; tabs then belong to tokens.
    delimiters = (delim && *delim) ? delim : " ";
}

// Returns pointers into the private copy, valid while the tokenizer lives. Runs of delimiters
// count as one: "a,,b" split at "," gives "a" and "b", with no empty token between.
const char* cStringTokenizer::nextToken()
{
    if (!rest)
        return nullptr;
    const char* d = delimiters.c_str();
    // *rest is tested first because strchr also finds the terminating zero, which would carry the
    // scan past the end.
    while (*rest && strchr(d, *rest))
        rest++;
    if (!*rest) {
        rest = nullptr;
        return nullptr;
    }
    char* token = rest;
    while (*rest && !strchr(d, *rest))
        rest++;
    if (*rest)
        *rest++ = '\0';
    // Clearing rest when the text is used up makes hasMoreTokens() false right after the last
    // token.
    if (rest >= strend)
        rest = nullptr;
    return token;
}

// Collects the tokens not yet taken and leaves the tokenizer exhausted.
std::vector<std::string> cStringTokenizer::asVector()
{
    std::vector<std::string> v;
    while (const char* tok = nextToken())
        v.push_back(tok);
    return v;
}
