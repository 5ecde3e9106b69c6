// Runs the executable from outside, as a user does, and collects what it prints and its exit
// status. The paths and words handed to it are the tests' own.
#ifndef ZRX_TESTS_ENVIRONMENT_RUNZORVANE_H
#define ZRX_TESTS_ENVIRONMENT_RUNZORVANE_H

#include <string>

#include "kernel/defs.h"
#include "runcommand.h"

// Runs the executable in dir with the given arguments.
inline RunResult runZorvane(const std::string& dir, const std::string& args)
{
    return runCommand("cd '" + dir + "' && '" ZRX_ZORVANE_EXE "' " + args + " 2>&1");
}

// What the executable prints first and last, whatever happens in between.
inline const std::string banner = "Zorvane Discrete Event Simulation  (C) 2026 Zorvane developers\n"
                                  "Release: " ZRX_VERSION_STR "\n"
                                  "See the license for distribution terms and warranty disclaimer\n";
inline const std::string endLine = "\nEnd run of Zorvane\n";

// A network of the test modules' SnapshotTaker, which writes a snapshot of itself every simulated
// second.
inline const char* const snapnetNed = "simple SnapshotTaker\n"
                                      "endsimple\n"
                                      "\n"
                                      "module SnapNet\n"
                                      "    submodules:\n"
                                      "        taker: SnapshotTaker;\n"
                                      "endmodule\n"
                                      "\n"
                                      "network snapnet : SnapNet\n"
                                      "endnetwork\n";

#endif
