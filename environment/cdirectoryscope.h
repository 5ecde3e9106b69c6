// cDirectoryScope: changes the current directory for the length of a scope (reading an included
// ini file, processing a list file), so that relative names inside resolve against the right
// directory, and changes back afterwards.
#ifndef ZRX_ENVIRONMENT_CDIRECTORYSCOPE_H
#define ZRX_ENVIRONMENT_CDIRECTORYSCOPE_H

#include <string>

class cDirectoryScope {
    std::string savedDir;
    bool mustRestore = false;

public:
    // Changes to dir; a null dir changes nothing. Raises cRuntimeError when the current
    // directory cannot be read or dir cannot be entered.
    explicit cDirectoryScope(const char* dir);
    // Changes back unless leave() did; a destructor cannot raise, so a failure here is printed.
    ~cDirectoryScope();
    cDirectoryScope(const cDirectoryScope&) = delete;
    cDirectoryScope& operator=(const cDirectoryScope&) = delete;

    // Changes back now; raises cRuntimeError when that fails.
    void leave();
};

#endif
