// Fuzzes cPatternMatcher: the first byte picks the modes, the rest up to the first newline is
// the pattern and what follows is the text. Compiling, matching and the prefix query must never
// read out of bounds, crash or hang; a malformed pattern may only raise its error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "environment/cpatternmatcher.h"
#include "fuzzmain.h"
#include "kernel/cexception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zrx_fuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    uint8_t modes = data[0];
    std::string rest((const char*)data + 1, size - 1);
    size_t newline = rest.find('\n');
    std::string pattern = rest.substr(0, newline);
    std::string text = newline == std::string::npos ? "" : rest.substr(newline + 1);
    // Matching works on C strings.
    pattern = pattern.c_str();
    text = text.c_str();

    cPatternMatcher m;
    try {
        m.setPattern(pattern.c_str(), modes & 1, modes & 2, modes & 4);
    }
    catch (cException* e) {
        delete e;
        return 0;
    }
    m.matches(text.c_str());
    cPatternMatcher copy = m;
    copy.matches(pattern.c_str());
    if (modes & 4) {
        int offset = text.empty() ? 0 : (int)(modes >> 3) % (int)(text.size() + 1);
        if (const char* r = m.patternPrefixMatches(text.c_str(), offset))
            (void)strlen(r);
    }
    return 0;
}
