// A user interface for tests: records what ev hands it, answers prompts from a script, and
// lets a test install generators. Installing it as ev.app and removing it is scoped.
#ifndef ZRX_TESTS_SUPPORT_TESTAPP_H
#define ZRX_TESTS_SUPPORT_TESTAPP_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "environment/tzorvaapp.h"

class TestApp : public TZorvaApp {
public:
    std::string output;                // what sputn received
    std::vector<std::string> messages; // what messageBox received
    std::deque<std::string> replies;   // answers to gets(); running out means cancel
    std::deque<int> yesNoAnswers;      // answers to askYesNo()
    std::vector<cObject*> deleted;     // objects reported through objectDeleted
    bool recordDeletions = false;

    explicit TestApp(cConfiguration* config = nullptr);
    ~TestApp() override;

    // Takes ownership of the generators; they replace any earlier ones.
    void setRNGs(const std::vector<cRNG*>& generators);
    void setPrintUndisposed(bool on) { printUndisposed = on; }
    // Takes ownership of the manager; it replaces any earlier one.
    void setOutVectorManager(cOutputVectorManager* manager);

    int run() override { return 0; }
    bool isGUI() override { return false; }
    void messageBox(const char* text) override { messages.push_back(text); }
    void sputn(const char* text, int length) override { output.append(text, length); }
    void flush() override {}
    bool gets(const char* prompt, char* buffer, int size) override;
    int askYesNo(const char* question) override;
    void objectDeleted(cObject* obj) override;
};

// Installs a user interface on ev for its lifetime and then puts back the one before, also when
// the test fails. Every test that installs one goes through it, so no test leaves ev pointing at
// a destroyed user interface. In a fixture, hold it in a std::optional emplaced by SetUp().
class UserInterfaceGuard {
    TZorvaApp* previous;

public:
    explicit UserInterfaceGuard(TZorvaApp* app);
    ~UserInterfaceGuard();
    UserInterfaceGuard(const UserInterfaceGuard&) = delete;
    UserInterfaceGuard& operator=(const UserInterfaceGuard&) = delete;
};

// Installs a new TestApp as ev's user interface for its lifetime; the app is removed from ev
// before it is deleted.
class TestAppGuard {
    std::unique_ptr<TestApp> owner;
    UserInterfaceGuard installed;

public:
    TestApp* app;
    explicit TestAppGuard(cConfiguration* config = nullptr);
};

#endif
