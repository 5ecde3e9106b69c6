// cEnvir: the environment facade. The kernel, the statistics and the builder reach the user
// interface, the configuration and the result files only through the global object ev, which
// is also an output stream. Without a user interface, output goes to standard output.
#ifndef ZRX_KERNEL_CENVIR_H
#define ZRX_KERNEL_CENVIR_H

#include <ostream>
#include <sstream>

#include "kernel/defs.h"

class TZorvaApp;
class cEnvir;

// Collects stream output and hands it on at each newline.
class basic_evbuf : public std::stringbuf {
    cEnvir* envir;

public:
    explicit basic_evbuf(cEnvir* e) : envir(e) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
};

class cEnvir : public std::ostream {
    friend class basic_evbuf;

public:
    // The active user interface; owned.
    TZorvaApp* app = nullptr;
    // When set, text output and the message and method-call notifications are dropped.
    bool disable_tracing = false;
    // Copy of the "debug-on-errors" configuration key.
    bool debugOnErrors = false;

private:
    basic_evbuf evbuf;
    bool isgui = false;

    void writeOut(const char* s, size_t n);

public:
    cEnvir();
    ~cEnvir() override;
    cEnvir(const cEnvir&) = delete;
    cEnvir& operator=(const cEnvir&) = delete;

    bool disabled() const { return disable_tracing; }
    bool isGUI() const { return isgui; }

    // Text output.
    void printf(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);
    void puts(const char* text);
    void sputn(const char* text, int n);
    cEnvir& flush();
    void flushlastline();
    // Shown even while disabled: a message box, or "\n<!> %s\n\n" on standard output.
    void printfmsg(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);

    // Notifications.
    void objectDeleted(cObject* obj);
    void undisposedObject(cObject* obj);
    void moduleMethodCalled(cModule* from, cModule* to, const char* method);
};

extern cEnvir ev;

#endif
