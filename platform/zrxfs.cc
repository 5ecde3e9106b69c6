/*
 * Wraps the system's directory and status calls so that failures come back as false or an empty
 * list. Both status overloads share one conversion from struct stat, and the directory search
 * passes each entry name through the wildcard matcher before sorting.
 */
#include "platform/zrxfs.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void fill(const struct stat& st, zrx_FileStatus& status)
{
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isCharDevice = S_ISCHR(st.st_mode);
    status.device = (uint64_t)st.st_dev;
    status.inode = (uint64_t)st.st_ino;
}

} // namespace

bool zrx_getCurrentDirectory(std::string& dir)
{
    // No fixed limit: grow the buffer until the name fits.
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            dir = buf.data();
            return true;
        }
        if (errno != ERANGE)
            return false;
        // ERANGE means the name did not fit: 256 bytes become 512, then 1024, and so on.
        buf.resize(buf.size() * 2);
    }
}

bool zrx_changeDirectory(const char* dir)
{
    return dir && chdir(dir) == 0;
}

bool zrx_fileStatus(const char* path, zrx_FileStatus& status)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return false;
    fill(st, status);
    return true;
}

bool zrx_fileStatus(FILE* file, zrx_FileStatus& status)
{
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0)
        return false;
    fill(st, status);
    return true;
}

bool zrx_wildcardMatch(const char* pattern, const char* name)
{
    // Greedy walk that backtracks only to the last "*": linear for any pattern.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || *pattern == *name) {
            pattern++;
            name++;
        }
        else if (star) {
            pattern = star + 1;
            // Lets the last "*" take one more character and tries again behind it. For "*ab" and
            // "aab", "b" fails on the second "a"; the retry from there matches "ab".
            name = ++resume;
        }
        else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern must match nothing: "a*" accepts "a",
    // while "a?" does not.
    while (*pattern == '*')
        pattern++;
    return *pattern == '\0';
}

std::vector<std::string> zrx_findFiles(const char* dir, const char* pattern)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir && *dir ? dir : ".");
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        if (zrx_wildcardMatch(pattern, e->d_name))
            names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
