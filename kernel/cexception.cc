/*
 * Builds an exception by formatting its message, recording the module in context and then deciding
 * whether it may be thrown at all. init() does the first two steps for constructors that take a
 * code or a format, and exitIfStartupError() ends the process when main() is not running.
 * cRuntimeError adds a step that can stop in a debugger before the throw. The free functions
 * format into a local buffer first, then throw a new object or, for warnings, just show the text.
 */
#include "kernel/cexception.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/cenvir.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/zrxutil.h"

namespace {

const int FREEFUNC_BUFSIZE = 512;

const char* const debugOnErrorsExplanation =
    "\nRUNTIME ERROR. A cRuntimeError exception is about to be thrown,\n"
    "and you requested (by setting debug-on-errors=true in the ini file)\n"
    "that errors abort execution and break into the debugger.\n"
    " - on Linux or Unix-like systems: you should now probably be running the\n"
    "   simulation under gdb or another debugger. The simulation kernel will now\n"
    "   raise a SIGABRT signal which will get you into the debugger. If you're not\n"
    "   running under a debugger, you can still use the core dump for post-mortem\n"
    "   debugging.\n"
    " - on Windows: your should have a just-in-time debugger (such as\n"
    "   the Visual C++ IDE) enabled. The simulation kernel will now\n"
    "   cause a debugger interrupt to get you into the debugger -- press\n"
    "   the [Debug] button in the dialog that comes up.\n"
    "Once in the debugger, use its \"view stack trace\" command (in gdb: \"bt\")\n"
    "to see the context of the runtime error. See error text below.\n\n";

} // namespace

// Records only the context: message() gives "" and the code stays eCUSTOM.
cException::cException()
{
    storeCtx();
    exitIfStartupError();
}

cException::cException(int errcode, ...)
{
    va_list va;
    va_start(va, errcode);
    init(nullptr, errcode, errorMessage(errcode), va);
    va_end(va);
    exitIfStartupError();
}

cException::cException(const char* fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    init(nullptr, eCUSTOM, fmt, va);
    va_end(va);
    exitIfStartupError();
}

cException::cException(const cObject* where, int errcode, ...)
{
    va_list va;
    va_start(va, errcode);
    init(where, errcode, errorMessage(errcode), va);
    va_end(va);
    exitIfStartupError();
}

cException::cException(const cObject* where, const char* fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    init(where, eCUSTOM, fmt, va);
    va_end(va);
    exitIfStartupError();
}

// The member initialisers have already set the string pointers to null, so the assignment finds
// nothing to free.
cException::cException(const cException& other)
{
    *this = other;
}

cException& cException::operator=(const cException& other)
{
    if (this == &other)
        return *this;
    errorcode = other.errorcode;
    moduleid = other.moduleid;
    // The copies are made before the old strings are freed, so a failed allocation leaves the
    // pointers on text that still exists.
    char* m = zrx_strdup(other.msg);
    char* c = zrx_strdup(other.modclassname);
    char* p = zrx_strdup(other.modfullpath);
    delete[] msg;
    delete[] modclassname;
    delete[] modfullpath;
    msg = m;
    modclassname = c;
    modfullpath = p;
    return *this;
}

cException::~cException()
{
    delete[] msg;
    delete[] modclassname;
    delete[] modfullpath;
}

// Can run twice on one object, as when zrx_error() calls initVerbatim() after the constructor, so
// it frees the earlier strings first. Without a context module the id is -1 and both strings stay
// null, which the accessors turn into "".
void cException::storeCtx()
{
    cModule* mod = simulation.contextModule();
    delete[] modclassname;
    delete[] modfullpath;
    modclassname = modfullpath = nullptr;
    if (!mod) {
        moduleid = -1;
        return;
    }
    moduleid = mod->id();
    modclassname = zrx_strdup(mod->className());
    modfullpath = zrx_strdup(mod->fullPath().c_str());
}

void cException::init(const cObject* obj, int errcode, const char* fmt, va_list va)
{
    errorcode = errcode;
    char buf[MESSAGE_BUFSIZE];
    buf[0] = '\0';
    size_t len = 0;
    cModule* ctxmod = simulation.contextModule();
    // The prefix is left out for the context module itself, which storeCtx() records anyway.
    if (obj && obj != static_cast<const cObject*>(ctxmod)) {
        // An object directly inside the context module is named briefly: reports name the module.
        std::string ctxpath = ctxmod ? ctxmod->fullPath() : std::string();
        // With context net.host, an object at net.host.queue is shown as "queue", while
        // net.other.queue keeps its full path.
        std::string brief = ctxpath + "." + obj->fullName();
        std::string path = obj->fullPath();
        snprintf(buf, sizeof(buf), "(%s)%s: ", obj->className(), brief == path ? obj->fullName() : path.c_str());
        // snprintf() returns the length it wanted, which can exceed the buffer. strlen() gives
        // what was stored, at most 1023, so at least one byte is left for the message.
        len = strlen(buf);
    }
    zrx_vformatInto(buf + len, sizeof(buf) - len, fmt, va);
    delete[] msg;
    msg = zrx_strdup(buf);
    storeCtx();
}

void cException::initVerbatim(int errcode, const char* text)
{
    errorcode = errcode;
    delete[] msg;
    msg = zrx_strdup(text);
    storeCtx();
}

void cException::exitIfStartupError()
{
    if (cMainRunningFlag::isMainRunning())
        return;
    ev.printfmsg("Error during startup/shutdown: %s. Exiting.", message());
    // _exit() does not flush stdio buffers, so the report could be lost without this.
    fflush(stdout);
    // Never re-enter exit(): this may run inside static destruction.
    _exit(1);
}

//--- subclasses ---

cTerminationException::cTerminationException(int errcode, ...) : cException(NoInit())
{
    // A variadic constructor cannot pass its arguments on to another one, so the base is built
    // empty with NoInit and filled in here.
    va_list va;
    va_start(va, errcode);
    init(nullptr, errcode, errorMessage(errcode), va);
    va_end(va);
    exitIfStartupError();
}

cTerminationException::cTerminationException(const char* fmt, ...) : cException(NoInit())
{
    va_list va;
    va_start(va, fmt);
    init(nullptr, eCUSTOM, fmt, va);
    va_end(va);
    exitIfStartupError();
}

cRuntimeError::cRuntimeError(int errcode, ...) : cException(NoInit())
{
    va_list va;
    va_start(va, errcode);
    init(nullptr, errcode, errorMessage(errcode), va);
    va_end(va);
    exitIfStartupError();
    // Runs inside the constructor, before the throw, so the debugger sees the stack of the code
    // that raised the error.
    breakIntoDebuggerIfRequested();
}

cRuntimeError::cRuntimeError(const char* fmt, ...) : cException(NoInit())
{
    va_list va;
    va_start(va, fmt);
    init(nullptr, eCUSTOM, fmt, va);
    va_end(va);
    exitIfStartupError();
    breakIntoDebuggerIfRequested();
}

cRuntimeError::cRuntimeError(const cObject* where, int errcode, ...) : cException(NoInit())
{
    va_list va;
    va_start(va, errcode);
    init(where, errcode, errorMessage(errcode), va);
    va_end(va);
    exitIfStartupError();
    breakIntoDebuggerIfRequested();
}

cRuntimeError::cRuntimeError(const cObject* where, const char* fmt, ...) : cException(NoInit())
{
    va_list va;
    va_start(va, fmt);
    init(where, eCUSTOM, fmt, va);
    va_end(va);
    exitIfStartupError();
    breakIntoDebuggerIfRequested();
}

void cRuntimeError::breakIntoDebuggerIfRequested()
{
    if (!ev.debugOnErrors)
        return;
    fputs(debugOnErrorsExplanation, stdout);
    if (moduleid == -1)
        printf("<!> Error: %s.\n", message());
    else
        printf("<!> Error in module (%s) %s: %s.\n", moduleClassName(), moduleFullPath(), message());
    // The default action of SIGTRAP kills the process without flushing stdio, so the text must go
    // out first. If a debugger resumes the program, the constructor returns and the exception is
    // thrown as usual.
    fflush(stdout);
    raise(SIGTRAP);
}

cEndModuleException::cEndModuleException(bool moduleToBeDeleted) : cException(NoInit()), todelete(moduleToBeDeleted)
{
    storeCtx();
    exitIfStartupError();
}

cStackCleanupException::cStackCleanupException() : cException(NoInit())
{
    storeCtx();
    exitIfStartupError();
}

//--- free functions ---

void zrx_error(int errcode, ...)
{
    char buf[FREEFUNC_BUFSIZE];
    va_list va;
    va_start(va, errcode);
    zrx_vformatInto(buf, sizeof(buf), errorMessage(errcode), va);
    va_end(va);
    // Passing the text through "%s" keeps a percent sign in it from being read as a format again.
    // This constructor sets eCUSTOM and may already stop in the debugger; initVerbatim() then
    // stores the real code with the same text.
    cRuntimeError* e = new cRuntimeError("%s", buf);
    e->initVerbatim(errcode, buf);
    throw e;
}

void zrx_error(const char* fmt, ...)
{
    char buf[FREEFUNC_BUFSIZE];
    va_list va;
    va_start(va, fmt);
    zrx_vformatInto(buf, sizeof(buf), fmt, va);
    va_end(va);
    // The finished text becomes the argument of the eUSER table entry, which supplies both the
    // code and the wording around it.
    throw new cRuntimeError(eUSER, buf);
}

void zrx_terminate(int errcode, ...)
{
    char buf[FREEFUNC_BUFSIZE];
    va_list va;
    va_start(va, errcode);
    zrx_vformatInto(buf, sizeof(buf), errorMessage(errcode), va);
    va_end(va);
    // As in zrx_error(), the code is eCUSTOM until initVerbatim() replaces it.
    cTerminationException* e = new cTerminationException("%s", buf);
    e->initVerbatim(errcode, buf);
    throw e;
}

void zrx_terminate(const char* fmt, ...)
{
    char buf[FREEFUNC_BUFSIZE];
    va_list va;
    va_start(va, fmt);
    zrx_vformatInto(buf, sizeof(buf), fmt, va);
    va_end(va);
    throw new cTerminationException("%s", buf);
}

namespace {
void showWarning(const char* text)
{
    cModule* mod = simulation.contextModule();
    if (mod)
        ev.printfmsg("Module %s: %s.", mod->fullPath().c_str(), text);
    else
        ev.printfmsg("%s.", text);
}
} // namespace

void zrx_warning(int errcode, ...)
{
    char buf[FREEFUNC_BUFSIZE];
    va_list va;
    va_start(va, errcode);
    zrx_vformatInto(buf, sizeof(buf), errorMessage(errcode), va);
    va_end(va);
    showWarning(buf);
}

void zrx_warning(const char* fmt, ...)
{
    char buf[FREEFUNC_BUFSIZE];
    va_list va;
    va_start(va, fmt);
    zrx_vformatInto(buf, sizeof(buf), fmt, va);
    va_end(va);
    showWarning(buf);
}
