// cPatternMatcher: glob-like patterns, compiled once by setPattern() into a list of elements and
// then matched any number of times. Every ini-file key is compiled into one, and the GUI's
// object search compiles its filters with it.
//
// The language: "?" one character, "*" any sequence, "**" any sequence including dots (in
// dotted-path mode "?" and "*" do not match "."), "{a..b}" a decimal number in a range (either
// bound may be omitted), "{abc}", "{a-z}", "{^...}" character sets, "[a..b]" after literal text
// a number between literal brackets, "\" makes the next character literal.
#ifndef ZRX_ENVIRONMENT_CPATTERNMATCHER_H
#define ZRX_ENVIRONMENT_CPATTERNMATCHER_H

#include <string>
#include <vector>

class cPatternMatcher {
public:
    enum ElemType {
        LITERALSTRING = 0,
        ANYCHAR,
        COMMONCHAR, // any character except "."
        SET,
        NEGSET,
        NUMRANGE,
        ANYSEQ,
        COMMONSEQ, // any sequence without "."
        END
    };

    struct Elem {
        int type = END;
        std::string literal;
        std::string set; // pairs of characters (lo, hi)
        long from = -1;  // -1: open
        long to = -1;
    };

private:
    std::vector<Elem> pattern;
    bool iscasesensitive = true;
    std::string rest;

    // Sequence elements that backtracking may revisit get a slot in a table of positions
    // already known to fail, so that no pattern takes exponential time.
    std::vector<int> seqSlot; // per element, -1 when it is not a sequence
    int numSeqs = 0;
    std::vector<unsigned char> failed;
    size_t textLength = 0;

    bool doMatch(const char* text, int k, int suffixLength);
    bool matchFrom(const char* begin, const char* s, int k, int suffixLength);
    bool matchSequence(const char* begin, const char* s, int k, int suffixLength);
    bool matchLiteral(const char* s, const std::string& literal, size_t length) const;
    bool matchChar(const Elem& e, char c) const;

public:
    cPatternMatcher() = default;

    // Compiles the pattern, replacing any earlier one (kept when the pattern is malformed).
    void setPattern(const char* pattern, bool dottedPath, bool fullString, bool caseSensitive);

    bool matches(const char* text);

    // Whether the pattern could match a text that begins with line; if so, what the pattern's
    // last literal holds after the part of line from suffixOffset on. Null when not. The result
    // stays valid until the next call.
    const char* patternPrefixMatches(const char* line, int suffixOffset);

    // Prints the element list to standard output.
    void dump() const;

    const std::vector<Elem>& elements() const { return pattern; }
};

#endif
