// File-name functions of the runtime environment: splitting a path into directory and file,
// tidying separators, making a path absolute and joining a directory with a file name. Both "/"
// and "\" are read as separators, so that files written on either kind of system work; what
// these functions produce uses "/".
#ifndef ZRX_ENVIRONMENT_FILENAMES_H
#define ZRX_ENVIRONMENT_FILENAMES_H

#include <string>
#include <vector>

// dir is the path up to and including its last separator, file the rest; without a separator
// dir is "." and file the whole path; a null or empty path gives "." and "".
void splitFileName(const char* path, std::string& dir, std::string& file);

// The dir part of splitFileName().
std::string directoryOf(const char* path);

// Every run of separators becomes a single "/".
std::string tidyFileName(const char* path);

// A path that begins with a separator is returned as it is; any other is put after the current
// directory and a separator (unchanged when the current directory cannot be obtained).
std::string toAbsolutePath(const char* path);

// An absolute file is returned as it is; any other becomes dir, a separator and file.
std::string concatDirAndFile(const char* dir, const char* file);

// Splits a list of file names as the configuration writes it (see cIniFile::getAsFilenames):
// words separated by blanks and tabs, where a name that holds blanks is written in double quotes,
// after the "@" or "@@" that marks a list file. The quotes are removed, the at-signs kept.
std::vector<std::string> splitFileNameList(const char* list);

#endif
