// Running a shell command from a test and reading back the files it leaves.
#ifndef ZRX_TESTS_SUPPORT_RUNCOMMAND_H
#define ZRX_TESTS_SUPPORT_RUNCOMMAND_H

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

struct RunResult {
    std::string output; // what the command printed
    int status = -1;    // its exit status; -1 when it could not be run or was killed
};

// Runs the command through the shell; the command redirects standard error itself if wanted.
inline RunResult runCommand(const std::string& command)
{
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

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif
