// cEnvir: the environment facade. The kernel, the statistics and the builder reach the user
// interface, the configuration and the result files only through the global object ev, which
// is also an output stream. Without a user interface, output goes to standard output.
#ifndef ZRX_KERNEL_CENVIR_H
#define ZRX_KERNEL_CENVIR_H

#include <ostream>
#include <sstream>
#include <string>

#include "kernel/defs.h"

class ArgList;
class TZorvaApp;
class cEnvir;
class cConfiguration;
class cRNG;
class cGate;
class cMessage;
class cXMLElement;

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
    void startupFailed(const char* message, ArgList* args, cConfiguration* config);

public:
    cEnvir();
    ~cEnvir() override;
    cEnvir(const cEnvir&) = delete;
    cEnvir& operator=(const cEnvir&) = delete;

    // Start-up: arguments, ini files, extension libraries and the chosen user interface. Errors
    // are reported here and leave no user interface, so run() returns 1.
    void setup(int argc, char** argv);
    // The user interface's main loop; 1 without a user interface.
    int run();
    // Shuts down and deletes the user interface, then the simulation.
    void shutdown();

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

    // Prompts; cancellation, or having no user interface, raises error 30 ("Simulation cancelled").
    bool gets(const char* prompt, char* buf, int len);
    std::string gets(const char* prompt, const char* defaultReply = nullptr);
    bool askYesNo(const char* fmt, ...) ZRX_PRINTF_ATTR(2, 3);

    // Notifications.
    void objectDeleted(cObject* obj);
    void undisposedObject(cObject* obj);
    void moduleMethodCalled(cModule* from, cModule* to, const char* method);
    void messageSent(cMessage* msg, cGate* gate);
    void messageDelivered(cMessage* msg);
    void breakpointHit(const char* label, cModule* module);
    void moduleCreated(cModule* module);
    void moduleDeleted(cModule* module);
    void moduleReparented(cModule* module, cModule* oldParent);
    void connectionCreated(cGate* srcgate);
    void connectionRemoved(cGate* srcgate);
    void displayStringChanged(cGate* gate);
    void displayStringChanged(cModule* module);
    void backgroundDisplayStringChanged(cModule* module);
    void bubble(cModule* module, const char* text);

    // Results.
    void recordScalar(cModule* module, const char* name, double value);
    // Output vectors: the handle is null when nothing stores vectors; recording into a null
    // handle stores nothing.
    void* registerOutputVector(const char* modulePath, const char* vectorName, int tuple);
    void deregisterOutputVector(void* handle);
    bool recordInOutputVector(void* handle, simtime_t t, double value);
    bool recordInOutputVector(void* handle, simtime_t t, double value1, double value2);

    // Queries.
    cConfiguration* config();
    // The configured text of a module parameter, "" when none is configured.
    std::string getParameter(int run, const char* fullPath);
    // Whether an unconfigured module parameter keeps its current value as its default.
    bool getParameterUseDefault(int run, const char* fullPath);
    cRNG* rng(int k);
    int numRNGs();
    // Applies the configured generator mapping to a new module.
    void getRNGMappingFor(cModule* module);
    // Whether the module belongs to this process's partition.
    bool isModuleLocal(cModule* parent, const char* name, int index);
    // The root element of an XML file (path null or empty), or the element the path selects in
    // it; null when none does or there is no user interface. The element belongs to the user
    // interface's document cache.
    cXMLElement* getXMLDocument(const char* filename, const char* path = nullptr);
    int getParsimProcId();
    int getParsimNumPartitions();
    unsigned long getUniqueNumber();
    // The stream that a snapshot is written to, null when none can be had; every stream handed
    // out is handed back with releaseStreamForSnapshot.
    std::ostream* getStreamForSnapshot();
    void releaseStreamForSnapshot(std::ostream* os);
    unsigned extraStackForEnvir();
    bool idle();
    int argCount();
    char** argVector();
};

extern cEnvir ev;

#endif
