/*
 * Passes the simulation kernel's output, prompts, notifications, results and queries on to the
 * user interface in app, and falls back to stdout, a neutral result or an exception while app is
 * null. setup() reads the configuration, loads libraries and creates app; run() and shutdown()
 * follow in that order. Text from printf(), puts() and the stream operators gathers in evbuf until
 * a newline or flush() sends it through writeOut(). disable_tracing silences that output and some
 * of the notifications, but not prompts or message boxes.
 */
#include "kernel/cenvir.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "environment/arglist.h"
#include "environment/cinifile.h"
#include "environment/filenames.h"
#include "environment/sharedlib.h"
#include "environment/tzorvaapp.h"
#include "environment/zorvaapps.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"

// Constructed before and destroyed after the other globals: objects report to it during
// static construction and destruction.
cEnvir ev __attribute__((init_priority(101)));

namespace {
// Shared by printf, printfmsg, askYesNo and the string form of gets.
char textbuf[1024];

// Formats into the shared buffer; a text too long for it is formatted into spill instead, so
// that nothing (such as the line's newline) is cut off.
const char* formatText(std::string& spill, const char* fmt, va_list va)
{
    // The first vsnprintf() uses up va, so the second pass for a long text needs its own copy.
    va_list again;
    va_copy(again, va);
    int n = vsnprintf(textbuf, sizeof(textbuf), fmt, va);
    if (n < 0)
        textbuf[0] = '\0';
    // n is the full length without the terminator: 1023 characters still fit the buffer, while
    // 1024 go to spill. A formatting failure (n below 0) also ends here, with an empty text.
    if (n < (int)sizeof(textbuf)) {
        va_end(again);
        // Good only until the next text call overwrites textbuf, so callers use it at once or copy
        // it.
        return textbuf;
    }
    spill.resize(n);
    vsnprintf(spill.data(), n + 1, fmt, again);
    va_end(again);
    return spill.c_str();
}
} // namespace

// Stores the text first; a newline anywhere in it then sends out everything held, including what
// follows the newline.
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
    // Emptied also when tracing is disabled: text muted now must not appear once tracing is back
    // on.
    str(std::string());
    return 0;
}

// The ostream base is built before the evbuf member, so it may only store the buffer's address at
// this point.
cEnvir::cEnvir() : std::ostream(&evbuf), evbuf(this) {}

cEnvir::~cEnvir() {}

namespace {

void loadLibrariesOf(cConfiguration* config)
{
    std::string libs = config->getAsFilenames("General", "load-libs", "");
    for (const std::string& lib : splitFileNameList(libs.c_str()))
        loadSharedLibrary(lib.c_str());
}

// A given name must match a registration or start-up fails, with the choices listed first; a null
// or empty name selects the highest score.
cZorvaAppRegistration* chooseUserInterface(const char* name)
{
    cArray* list = zorvaapps.instance();
    if (name && *name) {
        cZorvaAppRegistration* reg = dynamic_cast<cZorvaAppRegistration*>(list->get(name));
        if (reg)
            return reg;
        ::printf("\nUser interface '%s' not found (not linked in or loaded dynamically).\n"
                 "Available ones are:\n",
                 name);
        for (int i = 0; i < list->items(); i++)
            if (cZorvaAppRegistration* r = dynamic_cast<cZorvaAppRegistration*>(list->get(i)))
                ::printf("  %s : %s\n", r->name(), r->info().c_str());
        throw new cRuntimeError("Could not start user interface '%s'", name);
    }
    cZorvaAppRegistration* best = nullptr;
    for (int i = 0; i < list->items(); i++) {
        cZorvaAppRegistration* r = dynamic_cast<cZorvaAppRegistration*>(list->get(i));
        // The strict comparison keeps the earlier registration on a tie: with scores 3, 7 and 7
        // the second is chosen.
        if (r && (!best || r->score() > best->score()))
            best = r;
    }
    if (!best)
        throw new cRuntimeError("No user interface (Vavure, Ridud, etc.) found");
    return best;
}

} // namespace

// Errors end in startupFailed(), which leaves app null, and run() then returns 1. Until the
// hand-over to the user interface, args and config own their objects, so each step must keep them
// pointing at what the handlers have to delete.
void cEnvir::setup(int argc, char** argv)
{
    ArgList* args = nullptr;
    cConfiguration* config = nullptr;
    try {
        simulation.init();
        ExecuteOnStartup::executeAll();

        args = new ArgList(argc, argv);

        cIniFile* iniFile = new cIniFile;
        config = iniFile;
        // Later -f files add to the first one, and earlier entries win: with "-f a.ini -f b.ini" a
        // key set in both takes its value from a.ini.
        const char* first = args->argValue('f', 0);
        iniFile->readFile(first ? first : "zorvane.ini");
        for (int k = 1; const char* name = args->argValue('f', k); k++)
            iniFile->readFile(name);

        // Libraries come before the look-ups of the configuration class and the user interface,
        // since either may be registered by one of them.
        for (int k = 0; const char* lib = args->argValue('l', k); k++)
            loadSharedLibrary(lib);
        loadLibrariesOf(config);

        std::string configClass = config->getAsString("General", "configuration-class", "");
        if (!configClass.empty()) {
            cConfiguration* newConfig = createOneChecked<cConfiguration>(configClass.c_str());
            // Both stay owned while the new one is filled in, so an error there leaks neither.
            std::unique_ptr<cConfiguration> ini(config);
            config = newConfig;
            newConfig->initializeFrom(ini.get());
            // The old configuration is gone from here on, so initializeFrom() has to take over
            // whatever the new one needs.
            ini.reset();
            loadLibrariesOf(config);
        }

        const char* uiName = args->argValue('u', 0);
        // Declared outside the if because uiName points into it until the choice is made.
        std::string configuredName;
        if (!uiName) {
            configuredName = config->getAsString("General", "user-interface", "");
            uiName = configuredName.c_str();
        }
        cZorvaAppRegistration* reg = chooseUserInterface(uiName);
        ::printf("Setting up %s...\n", reg->name());

        // Owned by the user interface from here on: if its constructor fails, its base class's
        // destructor has already deleted both.
        ArgList* uiArgs = args;
        cConfiguration* uiConfig = config;
        args = nullptr;
        config = nullptr;
        TZorvaApp* ui = reg->createOne(uiArgs, uiConfig);
        // Set before setup() so that what setup() prints goes to the interface, and so that
        // startupFailed() can delete it on an error.
        app = ui;
        app->setup();
        isgui = app->isGUI();
    }
    catch (cException* e) {
        // Exceptions are thrown as pointers, so the handler owns e; its message has to be used
        // before the delete.
        startupFailed(e->message(), args, config);
        delete e;
    }
    // Start-up errors of any other kind are reported the same way rather than ending the program.
    catch (std::exception& e) {
        std::string text = std::string("standard C++ exception ") + zrx_cleantypename(typeid(e)) + ": " + e.what();
        startupFailed(text.c_str(), args, config);
    }
    catch (...) {
        startupFailed("unknown exception", args, config);
    }
}

// The message goes first, while an interface that failed in its own setup() can still show it.
// args and config are null once an interface has been asked for, so nothing is deleted twice.
void cEnvir::startupFailed(const char* message, ArgList* args, cConfiguration* config)
{
    printfmsg("Error during startup: %s", message);
    if (app) {
        TZorvaApp* ui = app;
        // Null before the delete, so calls made to ev during destruction fall back instead of
        // reaching a half-destroyed object.
        app = nullptr;
        delete ui;
    }
    delete args;
    delete config;
}

int cEnvir::run()
{
    return app ? app->run() : 1;
}

void cEnvir::shutdown()
{
    if (app) {
        app->shutdown();
        TZorvaApp* ui = app;
        app = nullptr;
        delete ui;
    }
    simulation.shutdown();
}

void cEnvir::writeOut(const char* s, size_t n)
{
    if (app)
        app->sputn(s, (int)n);
    else
        fwrite(s, 1, n, stdout);
}

//--- text output ---

void cEnvir::printf(const char* fmt, ...)
{
    if (disable_tracing)
        return;
    std::string spill;
    va_list va;
    va_start(va, fmt);
    const char* text = formatText(spill, fmt, va);
    va_end(va);
    if (text[0])
        evbuf.sputn(text, strlen(text));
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
    if (app)
        app->flush();
    else
        fflush(stdout);
    return *this;
}

void cEnvir::flushlastline()
{
    // Text still in evbuf is a line without its newline; adding one makes xsputn() send both, so a
    // pending "50%" leaves as a complete line.
    if (!evbuf.str().empty())
        evbuf.sputn("\n", 1);
}

void cEnvir::printfmsg(const char* fmt, ...)
{
    std::string spill;
    va_list va;
    va_start(va, fmt);
    const char* text = formatText(spill, fmt, va);
    va_end(va);
    if (app) {
        app->messageBox(text);
        return;
    }
    ::printf("\n<!> %s\n\n", text);
    fflush(stdout);
}

//--- prompts ---

// Without a user interface nobody can answer: that is a cancellation, not a crash.
bool cEnvir::gets(const char* prompt, char* buf, int len)
{
    if (!app || app->gets(prompt, buf, len))
        throw new cRuntimeError(eCANCEL);
    return true;
}

std::string cEnvir::gets(const char* prompt, const char* defaultReply)
{
    // textbuf carries the default in, cut to 1023 characters if longer, and the reply out; the
    // return copies it before the shared buffer is used again.
    snprintf(textbuf, sizeof(textbuf), "%s", defaultReply ? defaultReply : "");
    if (!app || app->gets(prompt, textbuf, sizeof(textbuf) - 1))
        throw new cRuntimeError(eCANCEL);
    return textbuf;
}

bool cEnvir::askYesNo(const char* fmt, ...)
{
    std::string spill;
    va_list va;
    va_start(va, fmt);
    const char* question = formatText(spill, fmt, va);
    va_end(va);
    // Three outcomes: below 0 is a cancellation and throws, 0 is no and anything above is yes.
    int answer = app ? app->askYesNo(question) : -1;
    if (answer < 0)
        throw new cRuntimeError(eCANCEL);
    return answer != 0;
}

//--- notifications ---

void cEnvir::objectDeleted(cObject* obj)
{
    // Sent even with tracing disabled, so an interface that keeps pointers to objects can drop
    // them in time.
    if (app)
        app->objectDeleted(obj);
}

void cEnvir::undisposedObject(cObject* obj)
{
    if (app) {
        app->undisposedObject(obj);
        return;
    }
    ::printf("<!> WARNING: global object variable (DISCOURAGED) detected: (%s)`%s' at %p\n", obj->className(),
             obj->fullPath().c_str(), (void*)obj);
}

void cEnvir::moduleMethodCalled(cModule* from, cModule* to, const char* method)
{
    if (app && !disable_tracing)
        app->moduleMethodCalled(from, to, method);
}

void cEnvir::messageSent(cMessage* msg, cGate* gate)
{
    if (app && !disable_tracing)
        app->messageSent(msg, gate);
}

void cEnvir::messageDelivered(cMessage* msg)
{
    if (app && !disable_tracing)
        app->messageDelivered(msg);
}

void cEnvir::breakpointHit(const char* label, cModule* module)
{
    if (app)
        app->breakpointHit(label, module);
}

void cEnvir::moduleCreated(cModule* module)
{
    // Changes to the model's structure and display strings, here and below, are sent regardless of
    // disable_tracing, so that an interface's picture of the model stays complete.
    if (app)
        app->moduleCreated(module);
}

void cEnvir::moduleDeleted(cModule* module)
{
    if (app)
        app->moduleDeleted(module);
}

void cEnvir::moduleReparented(cModule* module, cModule* oldParent)
{
    if (app)
        app->moduleReparented(module, oldParent);
}

void cEnvir::connectionCreated(cGate* srcgate)
{
    if (app)
        app->connectionCreated(srcgate);
}

void cEnvir::connectionRemoved(cGate* srcgate)
{
    if (app)
        app->connectionRemoved(srcgate);
}

void cEnvir::displayStringChanged(cGate* gate)
{
    if (app)
        app->displayStringChanged(gate);
}

void cEnvir::displayStringChanged(cModule* module)
{
    if (app)
        app->displayStringChanged(module);
}

void cEnvir::backgroundDisplayStringChanged(cModule* module)
{
    if (app)
        app->backgroundDisplayStringChanged(module);
}

void cEnvir::bubble(cModule* module, const char* text)
{
    if (app && isgui && !disable_tracing)
        app->bubble(module, text);
}

//--- results ---

void cEnvir::recordScalar(cModule* module, const char* name, double value)
{
    if (app)
        app->recordScalar(module, name, value);
}

void* cEnvir::registerOutputVector(const char* modulePath, const char* vectorName, int tuple)
{
    return app ? app->registerOutputVector(modulePath, vectorName, tuple) : nullptr;
}

void cEnvir::deregisterOutputVector(void* handle)
{
    if (app)
        app->deregisterOutputVector(handle);
}

bool cEnvir::recordInOutputVector(void* handle, simtime_t t, double value)
{
    return app && app->recordInOutputVector(handle, t, value);
}

bool cEnvir::recordInOutputVector(void* handle, simtime_t t, double value1, double value2)
{
    return app && app->recordInOutputVector(handle, t, value1, value2);
}

//--- queries ---

cConfiguration* cEnvir::config()
{
    return app ? app->getConfig() : nullptr;
}

std::string cEnvir::getParameter(int run, const char* fullPath)
{
    return app ? app->getParameter(run, fullPath) : std::string();
}

bool cEnvir::getParameterUseDefault(int run, const char* fullPath)
{
    return app && app->getParameterUseDefault(run, fullPath);
}

cRNG* cEnvir::rng(int k)
{
    // There is no generator to hand back, so every index is out of range; the 0 in the message
    // agrees with numRNGs().
    if (!app)
        throw new cRuntimeError("RNG index %d is out of range (num-rngs=%d, check the configuration)", k, 0);
    return app->rng(k);
}

int cEnvir::numRNGs()
{
    return app ? app->numRNGs() : 0;
}

void cEnvir::getRNGMappingFor(cModule* module)
{
    if (app)
        app->getRNGMappingFor(module);
}

bool cEnvir::isModuleLocal(cModule* parent, const char* name, int index)
{
    return app ? app->isModuleLocal(parent, name, index) : true;
}

cXMLElement* cEnvir::getXMLDocument(const char* filename, const char* path)
{
    return app ? app->getXMLDocument(filename, path) : nullptr;
}

int cEnvir::getParsimProcId()
{
    return app ? app->getParsimProcId() : 0;
}

int cEnvir::getParsimNumPartitions()
{
    return app ? app->getParsimNumPartitions() : 0;
}

unsigned long cEnvir::getUniqueNumber()
{
    return app ? app->getUniqueNumber() : 0;
}

std::ostream* cEnvir::getStreamForSnapshot()
{
    return app ? app->getStreamForSnapshot() : nullptr;
}

void cEnvir::releaseStreamForSnapshot(std::ostream* os)
{
    if (app)
        app->releaseStreamForSnapshot(os);
}

unsigned cEnvir::extraStackForEnvir()
{
    return app ? app->extraStackForEnvir() : 0;
}

bool cEnvir::idle()
{
    return app ? app->idle() : false;
}

int cEnvir::argCount()
{
    // argList() may itself be null, hence the second test; argVector() applies the same one, so a
    // missing list gives a count of 0 and a null vector.
    return app && app->argList() ? app->argList()->argCount() : 0;
}

char** cEnvir::argVector()
{
    return app && app->argList() ? app->argList()->argVector() : nullptr;
}
