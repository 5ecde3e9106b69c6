// Text-file helpers shared by the density estimator tests.
#ifndef ZRX_TESTS_STATS_DENSITYTESTHELPERS_H
#define ZRX_TESTS_STATS_DENSITYTESTHELPERS_H

#include <cstdio>
#include <sstream>
#include <string>

// The whole content of a temporary file written by save.
template <typename F> std::string savedText(F save)
{
    FILE* f = tmpfile();
    save(f);
    std::string text;
    rewind(f);
    for (int c; (c = fgetc(f)) != EOF;)
        text += (char)c;
    fclose(f);
    return text;
}

// Loads text into obj through a temporary file.
template <typename T> void loadText(T& obj, const std::string& text)
{
    FILE* f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    try {
        obj.loadFromFile(f);
    }
    catch (...) {
        fclose(f);
        throw;
    }
    fclose(f);
}

// text with the first occurrence of from replaced by to (which must exist).
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

template <typename T> std::string contentsOf(T& obj)
{
    std::ostringstream os;
    obj.writeContents(os);
    return os.str();
}

#endif
