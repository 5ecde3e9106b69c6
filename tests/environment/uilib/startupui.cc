// A minimal user interface for the start-up tests of the executable, loaded with "-l": it writes
// all output to standard output and answers no prompts. Its run reports set-up failure with 1.
#include <cstdio>

#include "environment/tzorvaapp.h"
#include "environment/zorvaapps.h"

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

} // namespace

Register_ZorvaApp("StartupTest", StartupTestApp, 5, "start-up test interface");
