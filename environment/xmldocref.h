// A parameter value written in an ini file as xmldoc("file") or xmldoc("file", "path") names
// its file relative to that ini file; rebaseXMLDocFileName() rewrites the name so that it holds
// wherever the program runs.
#ifndef ZRX_ENVIRONMENT_XMLDOCREF_H
#define ZRX_ENVIRONMENT_XMLDOCREF_H

#include <string>

// For a value that begins with the word xmldoc, the file name (from the first double quote to
// the next one not escaped by a backslash) joined to baseDir and tidied; any other value, one
// without both quotes, or an empty baseDir gives the value unchanged.
std::string rebaseXMLDocFileName(const std::string& value, const std::string& baseDir);

#endif
