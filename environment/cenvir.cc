#include "kernel/cenvir.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/cobject.h"

// Constructed before and destroyed after the other globals: objects report to it during
// static construction and destruction.
cEnvir ev __attribute__((init_priority(101)));

namespace {
// Shared by printf and printfmsg.
char textbuf[1024];
}  // namespace

std::streamsize basic_evbuf::xsputn(const char* s, std::streamsize n)
{
    std::streamsize r = std::stringbuf::xsputn(s, n);
    if (memchr(s, '\n', n))
        sync();
    return r;
}

int basic_evbuf::sync()
{
    std::string text = str();
    if (!envir->disable_tracing && !text.empty())
        envir->writeOut(text.data(), text.size());
    str(std::string());
    return 0;
}

cEnvir::cEnvir() : std::ostream(&evbuf), evbuf(this) {}

cEnvir::~cEnvir() {}

void cEnvir::writeOut(const char* s, size_t n)
{
    // No user interface can exist yet: output goes to standard output.
    fwrite(s, 1, n, stdout);
}

void cEnvir::printf(const char* fmt, ...)
{
    if (disable_tracing)
        return;
    va_list va;
    va_start(va, fmt);
    vsnprintf(textbuf, sizeof(textbuf), fmt, va);
    va_end(va);
    if (textbuf[0])
        evbuf.sputn(textbuf, strlen(textbuf));
}

void cEnvir::puts(const char* text)
{
    if (disable_tracing || !text)
        return;
    evbuf.sputn(text, strlen(text));
}

void cEnvir::sputn(const char* text, int n)
{
    if (disable_tracing)
        return;
    writeOut(text, n);
}

cEnvir& cEnvir::flush()
{
    if (disable_tracing)
        return *this;
    evbuf.pubsync();
    fflush(stdout);
    return *this;
}

void cEnvir::flushlastline()
{
    if (evbuf.in_avail() > 0 || !evbuf.str().empty())
        evbuf.sputn("\n", 1);
}

void cEnvir::printfmsg(const char* fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    vsnprintf(textbuf, sizeof(textbuf), fmt, va);
    va_end(va);
    ::printf("\n<!> %s\n\n", textbuf);
    fflush(stdout);
}

void cEnvir::objectDeleted(cObject*)
{
    // Only a user interface listens for deletions.
}

void cEnvir::moduleMethodCalled(cModule*, cModule*, const char*)
{
    // Only a user interface animates method calls.
}

void cEnvir::undisposedObject(cObject* obj)
{
    ::printf("<!> WARNING: global object variable (DISCOURAGED) detected: (%s)`%s' at %p\n", obj->className(),
             obj->fullPath().c_str(), (void*)obj);
}
