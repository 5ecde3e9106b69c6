// Minimal user interfaces for the start-up tests of the executable, loaded with "-l".
// "StartupTest" writes all output to standard output and answers no prompts; its run reports
// set-up failure with 1. "StartupThrows" fails in its constructor with an exception that is not
// a cException: a std::runtime_error, or an int when [General] "startup-test-throw" is "int".
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "environment/tzorvaapp.h"
#include "environment/zorvaapps.h"
#include "kernel/cconfig.h"

namespace {

class StartupTestApp : public TZorvaApp {
public:
    using TZorvaApp::TZorvaApp;
    int run() override { return isInitialized() ? 0 : 1; }
    bool isGUI() override { return false; }
    void messageBox(const char* text) override { printf("\n<!> %s\n\n", text); }
    void sputn(const char* text, int length) override { fwrite(text, 1, length, stdout); }
    void flush() override { fflush(stdout); }
    bool gets(const char*, char*, int) override { return true; }
    int askYesNo(const char*) override { return -1; }
    void printUserInterfaceHelp() override { printf("StartupTest-specific options: none\n\n"); }
};

class StartupThrowsApp : public StartupTestApp {
public:
    StartupThrowsApp(ArgList* args, cConfiguration* config) : StartupTestApp(args, config)
    {
        const char* kind = config ? config->getAsString("General", "startup-test-throw", "") : "";
        if (kind && strcmp(kind, "int") == 0)
            throw 42;
        throw std::runtime_error("the user interface cannot start");
    }
};

} // namespace

Register_ZorvaApp("StartupTest", StartupTestApp, 5, "start-up test interface");
Register_ZorvaApp("StartupThrows", StartupThrowsApp, 4, "start-up test interface that fails");
