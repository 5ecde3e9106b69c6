/*
 * Collects the matching names in the constructor and hands them out one by one through next(), so
 * files created in between are not seen.
 */
#include "environment/cfilenameglobber.h"

#include <cstring>
#include <stdexcept>

#include "environment/filenames.h"
#include "platform/zrxfs.h"

cFileNameGlobber::cFileNameGlobber(const char* pattern)
{
    if (!pattern)
        pattern = "";
    if (!strpbrk(pattern, "*?")) {
        names.push_back(pattern);
        return;
    }
    const char* name = pattern;
    // Leaves name just past the last separator: "ned/a*.ned" splits into the directory "ned/" and
    // the name "a*.ned".
    for (const char* s = pattern; *s; s++)
        if (*s == '/' || *s == '\\')
            name = s + 1;
    std::string dir(pattern, name);
    if (dir.find_first_of("*?") != std::string::npos)
        throw std::runtime_error(dir + ": wildcard characters in directory names are not allowed");
    // Either separator may have been written; the search needs the system's.
    dir = tidyFileName(dir.c_str());
    for (const std::string& found : zrx_findFiles(dir.c_str(), name))
        names.push_back(dir + found);
}

const char* cFileNameGlobber::next()
{
    return pos < names.size() ? names[pos++].c_str() : nullptr;
}
