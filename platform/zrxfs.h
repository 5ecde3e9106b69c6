// File-system queries the runtime environment needs: the current directory (of any length),
// changing it, the status of a file, and a directory search with "*" and "?" wildcards. The
// search returns names in byte order, so that what the program does with them never depends
// on the order in which the file system lists a directory.
#ifndef ZRX_PLATFORM_ZRXFS_H
#define ZRX_PLATFORM_ZRXFS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct zrx_FileStatus {
    bool isDirectory = false;
    bool isCharDevice = false; // a null device, a terminal
    // Together they name the file itself, whatever path led to it.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The current directory of the process; false (dir untouched) when it cannot be obtained.
bool zrx_getCurrentDirectory(std::string& dir);

// Makes dir the current directory; false when that fails.
bool zrx_changeDirectory(const char* dir);

// Status of the file a path names, or of an open file; false when there is none.
bool zrx_fileStatus(const char* path, zrx_FileStatus& status);
bool zrx_fileStatus(FILE* file, zrx_FileStatus& status);

// Whether name matches pattern, where "*" stands for any sequence and "?" for any one character.
bool zrx_wildcardMatch(const char* pattern, const char* name);

// Names of the entries of dir ("" means the current directory) that match the wildcard
// pattern, "." and ".." and subdirectories included, sorted by byte value. A directory that
// cannot be read gives no names.
std::vector<std::string> zrx_findFiles(const char* dir, const char* pattern);

#endif
