// The exception classes of the framework. Errors are thrown as pointers to heap-allocated
// objects; whoever catches one reports it and deletes it. Each carries an error code, a message
// and the class, path and id of the module that was in context when it was made.
#ifndef ZRX_KERNEL_CEXCEPTION_H
#define ZRX_KERNEL_CEXCEPTION_H

#include <cstdarg>

#include "kernel/defs.h"
#include "kernel/errmsg.h"

// Raise a cRuntimeError: with a code, the table text formatted with the arguments;
// with a format, code 56 ("User error: ...").
[[noreturn]] void zrx_error(int errcode, ...);
[[noreturn]] void zrx_error(const char* fmt, ...) ZRX_PRINTF_ATTR(1, 2);
[[noreturn]] void zrx_terminate(int errcode, ...);
[[noreturn]] void zrx_terminate(const char* fmt, ...) ZRX_PRINTF_ATTR(1, 2);
// Show a warning through ev; nothing is raised.
void zrx_warning(int errcode, ...);
void zrx_warning(const char* fmt, ...) ZRX_PRINTF_ATTR(1, 2);

class cException {
    friend void zrx_error(int errcode, ...);
    friend void zrx_terminate(int errcode, ...);

protected:
    int32_t errorcode = eCUSTOM;
    char* msg = nullptr;
    char* modclassname = nullptr;
    char* modfullpath = nullptr;
    int32_t moduleid = -1;

    void storeCtx();
    void init(const cObject* obj, int errcode, const char* fmt, va_list va);
    // Sets code and message verbatim (text already formatted).
    void initVerbatim(int errcode, const char* text);
    // An exception made while main() is not running cannot be thrown: report and exit.
    void exitIfStartupError();

    // For subclass constructors, which build the message and check themselves.
    struct NoInit {};
    explicit cException(NoInit) {}

public:
    enum { MESSAGE_BUFSIZE = 1024 };

    cException();
    explicit cException(int errcode, ...);
    explicit cException(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);
    cException(const cObject* where, int errcode, ...);
    cException(const cObject* where, const char* fmt, ...) ZRX_PRINTF_ATTR(3, 4);
    cException(const cException& other);
    cException& operator=(const cException& other);
    virtual ~cException();

    int errorCode() const { return errorcode; }
    const char* message() const { return msg ? msg : ""; }
    const char* moduleClassName() const { return modclassname ? modclassname : ""; }
    const char* moduleFullPath() const { return modfullpath ? modfullpath : ""; }
    int moduleID() const { return moduleid; }
};

// A normal or forced end of the simulation.
class cTerminationException : public cException {
public:
    explicit cTerminationException(int errcode, ...);
    explicit cTerminationException(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);
};

// An error.
class cRuntimeError : public cException {
    void breakIntoDebuggerIfRequested();

public:
    explicit cRuntimeError(int errcode, ...);
    explicit cRuntimeError(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);
    cRuntimeError(const cObject* where, int errcode, ...);
    cRuntimeError(const cObject* where, const char* fmt, ...) ZRX_PRINTF_ATTR(3, 4);
};

// Ends the running activity() module.
class cEndModuleException : public cException {
    bool todelete;

public:
    explicit cEndModuleException(bool moduleToBeDeleted = false);
    bool moduleToBeDeleted() const { return todelete; }
};

// Unwinds a coroutine stack when its module is deleted.
class cStackCleanupException : public cException {
public:
    cStackCleanupException();
};

#endif
