#include "environment/xmldocref.h"

#include <cctype>

#include "environment/filenames.h"

namespace {

// tidyFileName(), except that a backslash escaping a quote or a backslash is kept as written:
// the name is still inside the parameter's quoted text.
std::string tidyQuotedName(const std::string& name)
{
    std::string result;
    for (size_t i = 0; i < name.size(); i++) {
        char c = name[i];
        if (c == '\\' && i + 1 < name.size() && (name[i + 1] == '"' || name[i + 1] == '\\')) {
            result.append(name, i, 2);
            i++;
        }
        else if (c != '/' && c != '\\') {
            result += c;
        }
        else if (result.empty() || result.back() != '/') {
            result += '/';
        }
    }
    return result;
}

} // namespace

std::string rebaseXMLDocFileName(const std::string& value, const std::string& baseDir)
{
    const size_t word = 6; // "xmldoc"
    if (baseDir.empty() || value.compare(0, word, "xmldoc") != 0 ||
        (value.size() > word && isalnum((unsigned char)value[word])))
        return value;
    size_t open = value.find('"', word);
    if (open == std::string::npos)
        return value;
    size_t close = open + 1;
    for (; close < value.size(); close++) {
        // A quote after a backslash is part of the name, unless that backslash is escaped too.
        bool escaped = value[close - 1] == '\\' && !(close >= open + 3 && value[close - 2] == '\\');
        if (value[close] == '"' && !escaped)
            break;
    }
    if (close >= value.size())
        return value;
    std::string name = value.substr(open + 1, close - open - 1);
    return value.substr(0, open + 1) + tidyQuotedName(concatDirAndFile(baseDir.c_str(), name.c_str())) +
           value.substr(close);
}
