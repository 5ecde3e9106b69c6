// cFileNameGlobber: enumerates the file names that match a pattern with "*" and "?" in its last
// component (NED files named with wildcards, list files). A pattern without wildcards is given
// back once as it is, whether or not such a file exists.
#ifndef ZRX_ENVIRONMENT_CFILENAMEGLOBBER_H
#define ZRX_ENVIRONMENT_CFILENAMEGLOBBER_H

#include <string>
#include <vector>

class cFileNameGlobber {
    std::vector<std::string> names;
    size_t pos = 0;

public:
    // Wildcards in the directory part throw std::runtime_error.
    explicit cFileNameGlobber(const char* pattern);

    // The next name (the pattern's directory part followed by the name found), or null when
    // there are no more. Valid until the globber is destroyed.
    const char* next();
};

#endif
