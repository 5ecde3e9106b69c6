/*
 * Cuts and joins file names as plain text; the current directory is looked up only in
 * toAbsolutePath, and no file is opened. The functions share two small character tests, so they
 * agree on what a separator or a blank is, and a null argument is read as an empty text.
 */
#include "environment/filenames.h"

#include <cstring>

#include "platform/zrxfs.h"

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void splitFileName(const char* path, std::string& dir, std::string& file)
{
    if (!path || !*path) {
        dir = ".";
        file = "";
        return;
    }
    const char* lastSep = nullptr;
    for (const char* s = path; *s; s++)
        if (isSeparator(*s))
            lastSep = s;
    if (!lastSep) {
        dir = ".";
        file = path;
        return;
    }
    // The end pointer lies one past the separator, so "a/b.ned" gives "a/" and "b.ned", and "a/"
    // gives "a/" and an empty file.
    dir.assign(path, lastSep + 1);
    file = lastSep + 1;
}

std::string directoryOf(const char* path)
{
    std::string dir, file;
    splitFileName(path, dir, file);
    return dir;
}

std::string tidyFileName(const char* path)
{
    std::string result;
    bool afterSeparator = false;
    for (const char* s = path ? path : ""; *s; s++) {
        if (!isSeparator(*s))
            result += *s;
        else if (!afterSeparator)
            result += '/';
        afterSeparator = isSeparator(*s);
    }
    return result;
}

std::string toAbsolutePath(const char* path)
{
    if (!path)
        path = "";
    if (isSeparator(path[0]))
        return path;
    std::string cwd;
    if (!zrx_getCurrentDirectory(cwd))
        return path;
    return cwd + "/" + path;
}

std::string concatDirAndFile(const char* dir, const char* file)
{
    if (!file)
        file = "";
    if (isSeparator(file[0]))
        return file;
    return std::string(dir ? dir : "") + "/" + file;
}

std::vector<std::string> splitFileNameList(const char* list)
{
    std::vector<std::string> words;
    const char* s = list ? list : "";
    for (;;) {
        while (isBlank(*s))
            s++;
        if (!*s)
            return words;
        std::string word;
        // The at-signs are taken before the quote is looked for, so @"my list.lst" becomes the
        // single word @my list.lst.
        while (*s == '@')
            word += *s++;
        if (*s == '"') {
            const char* end = strchr(s + 1, '"');
            // A quote that is never closed takes the rest of the list.
            if (!end)
                end = s + strlen(s);
            word.append(s + 1, end);
            s = *end ? end + 1 : end;
        }
        while (*s && !isBlank(*s))
            word += *s++;
        words.push_back(word);
    }
}
