// Runs the executable from outside, as a user does, and collects what it prints and its exit
// status. The paths and words handed to it are the tests' own.
#ifndef ZRX_TESTS_ENVIRONMENT_RUNZORVANE_H
#define ZRX_TESTS_ENVIRONMENT_RUNZORVANE_H

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "kernel/defs.h"

struct RunResult {
    std::string output; // standard output and standard error together
    int status = -1;
};

// Runs the executable in dir with the given arguments.
inline RunResult runZorvane(const std::string& dir, const std::string& args)
{
    std::string command = "cd '" + dir + "' && '" ZRX_ZORVANE_EXE "' " + args + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
        result.output.append(buf, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// What the executable prints first and last, whatever happens in between.
inline const std::string banner = "Zorvane Discrete Event Simulation  (C) 2026 Zorvane developers\n"
                                  "Release: " ZRX_VERSION_STR "\n"
                                  "See the license for distribution terms and warranty disclaimer\n";
inline const std::string endLine = "\nEnd run of Zorvane\n";

#endif
