/*
 * Finds single-letter options by rescanning argv on each call, ignoring case and skipping argv[0].
 */
#include "environment/arglist.h"

#include <cctype>
#include <cstring>

namespace {
bool isOption(const char* arg, char letter)
{
    return arg[0] == '-' && arg[1] != '\0' && tolower((unsigned char)arg[1]) == tolower((unsigned char)letter);
}
} // namespace

bool ArgList::argGiven(char letter) const
{
    for (int i = 1; i < argc; i++)
        if (isOption(argv[i], letter))
            return true;
    return false;
}

const char* ArgList::argValue(char letter, int n) const
{
    for (int i = 1; i < argc; i++) {
        // n drops only on a match: for -f a -f b, n = 1 passes the first and yields b.
        if (!isOption(argv[i], letter) || n-- > 0)
            continue;
        if (strlen(argv[i]) > 2)
            return argv[i] + 2;
        // A detached value cannot start with '-': -n -5 yields null, while -n-5 yields -5.
        if (i + 1 < argc && argv[i + 1][0] != '-')
            return argv[i + 1];
        return nullptr;
    }
    return nullptr;
}
