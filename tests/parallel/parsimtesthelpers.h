// Helpers for transport tests: a private temporary directory, a user interface with a chosen
// command line and configuration whose idle() gives up after a deadline, and peers forked off
// the test process that always end (an alarm in the peer, a kill by the waiting test).
#ifndef ZRX_TESTS_PARALLEL_PARSIMTESTHELPERS_H
#define ZRX_TESTS_PARALLEL_PARSIMTESTHELPERS_H

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "environment/arglist.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "testapp.h"
#include "testconfig.h"

class TempDir {
public:
    std::string path;
    TempDir()
    {
        char tmpl[] = "/tmp/zrxparsim-XXXXXX";
        path = mkdtemp(tmpl); // mode 0700
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A user interface whose command line is "zorvane <switch>" and whose idle() asks to stop once
// the deadline has passed, so that a blocking receive from a dead peer ends.
class ParsimApp : public TestApp {
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::chrono::steady_clock::time_point deadline;

public:
    ParsimApp(const std::string& procSwitch, TestConfig* config, int timeoutSeconds = 20)
        : TestApp(config), deadline(std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds))
    {
        words = {"zorvane"};
        if (!procSwitch.empty())
            words.push_back(procSwitch);
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        delete args;
        args = new ArgList((int)words.size(), argv.data());
    }
    bool idle() override { return std::chrono::steady_clock::now() > deadline; }
};

// Installs a ParsimApp as ev's user interface for its lifetime.
class ParsimAppGuard {
public:
    ParsimApp* app;
    ParsimAppGuard(const std::string& procSwitch, TestConfig* config, int timeoutSeconds = 20)
        : app(new ParsimApp(procSwitch, config, timeoutSeconds))
    {
        ev.app = app;
    }
    ~ParsimAppGuard()
    {
        ev.app = nullptr;
        delete app;
    }
};

// Runs body in a child process; its result (0 for success) is the exit status. An error or a
// hang (past the alarm) ends the child with a non-zero status.
inline pid_t forkPeer(const std::function<int()>& body, int alarmSeconds = 30)
{
    fflush(stdout);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    alarm(alarmSeconds);
    int rc = 99;
    try {
        rc = body();
    }
    catch (cException* e) {
        fprintf(stderr, "peer error: %s\n", e->message());
        delete e;
        rc = 98;
    }
    catch (...) {
        rc = 97;
    }
    _exit(rc);
}

// The peer's exit status; a peer still running after the time-out is killed (-1).
inline int waitPeer(pid_t pid, int timeoutSeconds = 30)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif
