// "Headless": a user interface without windows or prompts, for running networks end to end from
// NED and ini files in tests and scripts. It is a test library, loaded with "-l" and chosen with
// "-u Headless"; the executable itself knows nothing of it.
//
// Runs: "-r" takes run numbers separated by commas ("-r 2" or "-r 1,2"), executed in that order.
// Without "-r" every [Run n] section of the configuration runs, in ascending order of n; with no
// such section, run 1 (which then takes everything from [General] and [Parameters]).
//
// Each run is set up as the GUI sets up a run (per-run options, the configured network, startRun)
// and executed as its express mode executes events: selectNextModule and doOneEvent through the
// simulation's scheduler (so a parallel run's synchroniser works as in any run), checkTimeLimits
// after each event. A termination exception, or a scheduler with no further event, ends the run
// normally: the modules' finish() is called. Then endRun and the network is deleted. Unlike the
// express mode, ev's output stays on: what modules print goes to standard output. SIGINT,
// SIGTERM or SIGHUP stops the run at the next event boundary without finish(), says so on standard error
// with the event number and simulation time, and the remaining runs are not started.
//
// Errors are shown through ev (standard output) as the GUI shows them; the exit status is 0 when
// every run ended normally, 1 otherwise (also when set-up failed or "-h" was given). A prompt,
// such as the kernel's question for a parameter that has no value in the ini file, is an error
// naming what was asked.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "environment/arglist.h"
#include "environment/tzorvaapp.h"
#include "environment/zorvaapps.h"
#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/zrxutil.h"

namespace {

// A non-negative decimal number filling the whole text.
bool parseRunNumber(const std::string& text, int& run)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    long value = strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value > INT_MAX)
        return false;
    run = (int)value;
    return true;
}

class THeadlessApp : public TZorvaApp {
public:
    using TZorvaApp::TZorvaApp;

    int run() override;
    bool isGUI() override { return false; }
    void messageBox(const char* text) override { printf("\n<!> %s\n\n", text); }
    void sputn(const char* text, int length) override { fwrite(text, 1, length, stdout); }
    void flush() override { fflush(stdout); }
    std::string getParameter(int run, const char* fullPath) override;
    // Nobody can answer: a prompt ends the run with an error that says what was asked.
    bool gets(const char* prompt, char*, int) override;
    int askYesNo(const char*) override { return -1; }
    void printUserInterfaceHelp() override;

private:
    // The parameter last looked up without a configured value: the kernel asks for it next.
    std::string unsetParameter;

    bool runsToExecute(std::vector<int>& runs);
    bool executeRun(int run);
    bool executeEvents();
    // Shows an exception of any kind as an error; false for the caller to return.
    bool showError(cException* e);
    bool showError(const std::string& text);
};

void THeadlessApp::printUserInterfaceHelp()
{
    ev << "Headless-specific options:\n";
    ev << "  -r <runs>     Execute the given runs, e.g. -r 1,2 (run numbers separated by\n";
    ev << "                commas). Without -r, every [Run n] section is executed in\n";
    ev << "                ascending order, or run 1 when there is none.\n";
    ev << "\n";
}

std::string THeadlessApp::getParameter(int run, const char* fullPath)
{
    std::string value = TZorvaApp::getParameter(run, fullPath);
    unsetParameter = value.empty() && fullPath ? fullPath : "";
    return value;
}

bool THeadlessApp::gets(const char* prompt, char*, int)
{
    std::string asked;
    asked.swap(unsetParameter);
    if (!asked.empty())
        throw new cRuntimeError("No value for parameter `%s' in the ini file, and no user interface to ask for one",
                                asked.c_str());
    throw new cRuntimeError("No user interface to answer `%s'", prompt ? prompt : "");
}

bool THeadlessApp::showError(cException* e)
{
    displayError(e);
    delete e;
    return false;
}

bool THeadlessApp::showError(const std::string& text)
{
    cRuntimeError e("%s", text.c_str());
    displayError(&e);
    return false;
}

bool THeadlessApp::runsToExecute(std::vector<int>& runs)
{
    const char* list = args ? args->argValue('r', 0) : nullptr;
    if (list) {
        std::string text = list;
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(',', start);
            std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            int run;
            if (!parseRunNumber(word, run))
                return showError("Invalid run list `" + text + "': expected run numbers separated by commas");
            runs.push_back(run);
            if (comma == std::string::npos)
                return true;
            start = comma + 1;
        }
    }
    cConfiguration* cfg = getConfig();
    int sections = cfg ? cfg->getNumSections() : 0;
    for (int i = 0; i < sections; i++) {
        const char* name = cfg->getSectionName(i);
        int run;
        if (name && strncmp(name, "Run ", 4) == 0 && parseRunNumber(name + 4, run))
            runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    if (runs.empty())
        runs.push_back(1);
    return true;
}

int THeadlessApp::run()
{
    if (!initialized)
        return 1;
    std::vector<int> runs;
    if (!runsToExecute(runs))
        return 1;
    bool ok = true;
    for (int run : runs) {
        if (interrupted())
            return 1;
        ok = executeRun(run) && ok;
    }
    return ok ? 0 : 1;
}

// One run from set-up to endRun; the network is gone afterwards, whatever happened.
bool THeadlessApp::executeRun(int run)
{
    bool ok = true;
    bool started = false;
    try {
        readPerRunOptions(run);
        cNetworkType* network = findNetwork(networkName.c_str());
        if (!network) {
            ev.printfmsg("Network '%s' not found.", networkName.c_str());
            return false;
        }
        simulation.setupNetwork(network, run);
        started = true;
        startRun();
    }
    catch (cException* e) {
        ok = showError(e);
    }
    catch (std::exception& e) {
        ok = showError(std::string("standard C++ exception ") + zrx_cleantypename(typeid(e)) + ": " + e.what());
    }
    catch (...) {
        ok = showError("unknown exception");
    }

    if (ok) {
        startClock();
        ok = executeEvents();
        stopClock();
        if (outVectorManager)
            outVectorManager->flush();
        if (outScalarManager)
            outScalarManager->flush();
        // finish() only after a normal end, as in the GUI.
        if (ok) {
            try {
                simulation.callFinish();
                ev.flushlastline();
            }
            catch (cException* e) {
                ok = showError(e);
            }
        }
    }
    if (started) {
        try {
            endRun();
        }
        catch (cException* e) {
            ok = showError(e);
        }
    }
    try {
        simulation.deleteNetwork();
    }
    catch (cException* e) {
        ok = showError(e);
    }
    return ok;
}

// True when the run ended normally: no event left or a termination exception.
bool THeadlessApp::executeEvents()
{
    try {
        if (simulation.scheduler())
            simulation.scheduler()->executionResumed();
        // An interrupt stops the run as a user's stop would, so it did not end normally; a
        // synchroniser that gave up waiting because of it returns no module either.
        for (;;) {
            cSimpleModule* module = interrupted() ? nullptr : simulation.selectNextModule();
            if (!module) {
                if (!interrupted())
                    return true;
                reportInterruptedRun();
                return false;
            }
            simulation.doOneEvent(module);
            checkTimeLimits();
        }
    }
    catch (cTerminationException* e) {
        stoppedWithTerminationException(e);
        displayMessage(e);
        delete e;
        return true;
    }
    catch (cException* e) {
        stoppedWithException(e);
        showError(e);
        // A stop request cut the event short (a snapshot whose FIFO was still waiting for its
        // reader): the program ends as that request asks, and says so.
        reportInterruptedRun();
        return false;
    }
    catch (std::exception& e) {
        return showError(std::string("standard C++ exception ") + zrx_cleantypename(typeid(e)) + ": " + e.what());
    }
    catch (...) {
        return showError("unknown exception");
    }
}

} // namespace

Register_ZorvaApp("Headless", THeadlessApp, 1, "runs networks without windows or prompts (tests)");
