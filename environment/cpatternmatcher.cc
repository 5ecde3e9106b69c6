/*
 * Compiles a glob-like pattern into a flat list of elements closed by END and matches texts
 * against it by backtracking. setPattern() fills the list; matches() and patternPrefixMatches() go
 * through doMatch(), which prepares the table of failed positions, to matchFrom(). That walks the
 * elements and, at a sequence, hands over to matchSequence(), which calls matchFrom() again for
 * the rest at each possible length. Matching writes to members, so two threads must not share one
 * object.
 */
#include "environment/cpatternmatcher.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kernel/cexception.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    return (char)toupper((unsigned char)c);
}

// Reads a run of decimal digits; a value too large for a long stays at LONG_MAX.
long readNumber(const char*& s)
{
    long v = 0;
    while (isDigit(*s)) {
        int d = *s++ - '0';
        v = v > (LONG_MAX - d) / 10 ? LONG_MAX : v * 10 + d;
    }
    return v;
}

// A numeric range at s, whose first character is the opening one: optional digits, "..",
// optional digits, then the closing character, on which close is left. Nothing is consumed
// (and false returned) unless all of it is there.
bool parseNumRange(const char* s, char closing, long& from, long& to, const char*& close)
{
    const char* p = s + 1;
    long a = isDigit(*p) ? readNumber(p) : -1;
    if (p[0] != '.' || p[1] != '.')
        return false;
    p += 2;
    long b = isDigit(*p) ? readNumber(p) : -1;
    if (*p != closing)
        return false;
    // The outputs are written only on success, with -1 for a missing bound: "{3..}" gives from 3
    // and to -1.
    from = a;
    to = b;
    close = p;
    return true;
}

// Collects text up to the next special character. For "a[3..5]b" it stores "a[" and leaves s on
// the bracket; setPattern() then makes the range 3..5 and calls it again for "]b".
void parseLiteral(const char*& s, cPatternMatcher::Elem& e)
{
    e.type = cPatternMatcher::LITERALSTRING;
    while (*s && *s != '*' && *s != '?' && *s != '{') {
        if (*s == '\\') {
            // A backslash at the very end stands for itself.
            e.literal += s[1] ? s[1] : '\\';
            s += s[1] ? 2 : 1;
            continue;
        }
        long from, to;
        const char* close;
        if (*s == '[' && parseNumRange(s, ']', from, to, close)) {
            // The bracket stays in the text; the range element starts at it.
            e.literal += '[';
            return;
        }
        e.literal += *s++;
    }
}

// Stores each member as a lo-hi pair, a single character as a pair of equals: "{a-cx}" gives
// "acxx". A "}" in first place is a member, so "{}a}" accepts "}" and "a".
void parseSet(const char*& s, cPatternMatcher::Elem& e, bool caseSensitive)
{
    s++;
    e.type = cPatternMatcher::SET;
    if (*s == '^') {
        e.type = cPatternMatcher::NEGSET;
        s++;
    }
    for (bool first = true;; first = false) {
        if (!*s)
            throw new cRuntimeError("unmatched '}' in expression");
        if (*s == '}' && !first) {
            s++;
            return;
        }
        char lo = *s, hi = lo;
        if (s[1] == '-' && s[2] && s[2] != '}') {
            hi = s[2];
            s += 3;
        }
        else {
            s++;
        }
        e.set += caseSensitive ? lo : upper(lo);
        e.set += caseSensitive ? hi : upper(hi);
    }
}

} // namespace

void cPatternMatcher::setPattern(const char* pat, bool dottedPath, bool fullString, bool caseSensitive)
{
    // Parsing fills a local list, so an exception from parseSet() leaves the current pattern and
    // its slots untouched.
    std::vector<Elem> elems;
    const char* s = pat ? pat : "";
    while (*s) {
        Elem e;
        const char* close;
        switch (*s) {
        case '*':
            if (s[1] == '*') {
                e.type = ANYSEQ;
                s += 2;
            }
            else {
                e.type = dottedPath ? COMMONSEQ : ANYSEQ;
                s++;
            }
            break;
        case '?':
            e.type = dottedPath ? COMMONCHAR : ANYCHAR;
            s++;
            break;
        case '{':
            if (parseNumRange(s, '}', e.from, e.to, close)) {
                e.type = NUMRANGE;
                s = close + 1;
            }
            else {
                parseSet(s, e, caseSensitive);
            }
            break;
        case '[':
            if (!elems.empty() && elems.back().type == LITERALSTRING && parseNumRange(s, ']', e.from, e.to, close)) {
                // The "]" begins the next literal.
                e.type = NUMRANGE;
                s = close;
            }
            else {
                parseLiteral(s, e);
            }
            break;
        default:
            parseLiteral(s, e);
        }
        elems.push_back(e);
    }
    // A substring search is a full match with ANYSEQ at both ends; an empty pattern gets just one,
    // which serves as both.
    if (!fullString) {
        if (elems.empty() || elems.back().type != ANYSEQ)
            elems.emplace_back().type = ANYSEQ;
        if (elems.front().type != ANYSEQ)
            elems.insert(elems.begin(), Elem())->type = ANYSEQ;
    }
    // END demands the end of the text, and it puts the last real element at size() - 2, which the
    // matching code relies on.
    elems.emplace_back().type = END;

    pattern.swap(elems);
    iscasesensitive = caseSensitive;
    seqSlot.assign(pattern.size(), -1);
    numSeqs = 0;
    for (size_t k = 0; k < pattern.size(); k++)
        if (pattern[k].type == ANYSEQ || pattern[k].type == COMMONSEQ)
            seqSlot[k] = numSeqs++;
}

bool cPatternMatcher::matchChar(const Elem& e, char c) const
{
    switch (e.type) {
    case ANYCHAR:
        return true;
    case COMMONCHAR:
        return c != '.';
    default: {
        // The set's bounds were uppercased when compiled, so only the text character is converted
        // here. A negated set accepts "." even in dotted-path mode.
        unsigned char u = (unsigned char)(iscasesensitive ? c : upper(c));
        bool in = false;
        for (size_t i = 0; i + 1 < e.set.size() && !in; i += 2)
            in = (unsigned char)e.set[i] <= u && u <= (unsigned char)e.set[i + 1];
        return e.type == SET ? in : !in;
    }
    }
}

bool cPatternMatcher::matchLiteral(const char* s, const std::string& literal, size_t length) const
{
    // The text's terminator never equals a literal character, so a short text stops the loop.
    for (size_t i = 0; i < length; i++) {
        if (iscasesensitive ? s[i] != literal[i] : upper(s[i]) != upper(literal[i]))
            return false;
    }
    return true;
}

// Tries the shortest sequence first and lengthens it by one character per round. A COMMONSEQ may
// stop in front of a "." but not cross it, so the rest is still tried at the dot: "*.b" on "a.b"
// fails at position 0 and succeeds at 1.
bool cPatternMatcher::matchSequence(const char* begin, const char* s, int k, int suffixLength)
{
    bool common = pattern[k].type == COMMONSEQ;
    // Within one doMatch() call, whether the elements after k match depends only on the position,
    // so a failure holds for later visits too. A lone sequence is entered once and needs no table.
    unsigned char* known = numSeqs >= 2 ? &failed[seqSlot[k] * (textLength + 1)] : nullptr;
    for (const char* p = s;; p++) {
        size_t pos = p - begin;
        if (!known || !known[pos]) {
            if (matchFrom(begin, p, k + 1, suffixLength))
                return true;
            if (known)
                known[pos] = 1;
        }
        if (!*p || (common && *p == '.'))
            return false;
    }
}

bool cPatternMatcher::matchFrom(const char* begin, const char* s, int k, int suffixLength)
{
    int last = (int)pattern.size() - 2;
    for (;; k++) {
        const Elem& e = pattern[k];
        switch (e.type) {
        case LITERALSTRING: {
            size_t length = e.literal.size();
            // In a prefix match the last literal is compared without its final suffixLength
            // characters, the part that lies beyond the line.
            if (suffixLength > 0 && k == last)
                length -= std::min(length, (size_t)suffixLength);
            if (!matchLiteral(s, e.literal, length))
                return false;
            s += length;
            break;
        }
        case ANYCHAR:
        case COMMONCHAR:
        case SET:
        case NEGSET:
            if (!*s || !matchChar(e, *s))
                return false;
            s++;
            break;
        case NUMRANGE: {
            if (!isDigit(*s))
                return false;
            // The whole digit run is taken and never shortened: "{1..3}4" doesn't match "24",
            // since 24 is read and is out of range.
            long v = readNumber(s);
            if ((e.from >= 0 && v < e.from) || (e.to >= 0 && v > e.to))
                return false;
            break;
        }
        case ANYSEQ:
        case COMMONSEQ:
            return matchSequence(begin, s, k, suffixLength);
        default:
            return *s == '\0';
        }
    }
}

bool cPatternMatcher::doMatch(const char* text, int k, int suffixLength)
{
    // Each row has one position more than the text has characters, because a sequence can also end
    // at the terminator. Failures hold for one text only, so the table is cleared per call.
    if (numSeqs >= 2) {
        textLength = strlen(text);
        failed.assign(numSeqs * (textLength + 1), 0);
    }
    return matchFrom(text, text, k, suffixLength);
}

bool cPatternMatcher::matches(const char* text)
{
    if (pattern.empty() || !text)
        return false;
    // A pattern that ends in a literal only matches texts with that ending.
    size_t n = pattern.size();
    // Comparing the last two characters spares the full walk: "**.delay" rejects "net.rate" on
    // "te" against "ay". Case-insensitive patterns skip this, as their letters may differ in case.
    if (iscasesensitive && n >= 2 && pattern[n - 2].type == LITERALSTRING) {
        const std::string& lit = pattern[n - 2].literal;
        size_t len = strlen(text);
        if (lit.size() >= 2 && len >= 2 &&
            (text[len - 1] != lit[lit.size() - 1] || text[len - 2] != lit[lit.size() - 2]))
            return false;
    }
    return doMatch(text, 0, 0);
}

// For "**.vector.enabled" and the line "net.host.vector." with offset 9, the suffix "vector." is
// found in the last literal, rest becomes "enabled", and the line must match the pattern with
// those 7 characters left off. When nothing is left over, the result is an empty string, not null.
const char* cPatternMatcher::patternPrefixMatches(const char* line, int suffixOffset)
{
    if (!iscasesensitive)
        throw new cRuntimeError("cPatternMatcher: patternPrefixMatches() doesn't support case-insensitive match");
    if (pattern.size() < 2 || pattern[pattern.size() - 2].type != LITERALSTRING)
        return nullptr;
    const std::string& lit = pattern[pattern.size() - 2].literal;
    size_t lineLength = strlen(line);
    const char* suffix = line + (suffixOffset < 0 ? 0 : std::min((size_t)suffixOffset, lineLength));
    size_t pos = lit.find(suffix);
    if (pos == std::string::npos)
        return nullptr;
    rest = lit.substr(pos + strlen(suffix));
    if (!doMatch(line, 0, (int)rest.size()))
        return nullptr;
    return rest.c_str();
}

// Sets print as their stored pairs, so "{a-z}" shows as SET(az), and an open range bound shows as
// -1.
void cPatternMatcher::dump() const
{
    for (const Elem& e : pattern) {
        switch (e.type) {
        case LITERALSTRING:
            printf("\"%s\"", e.literal.c_str());
            break;
        case ANYCHAR:
            printf("?!");
            break;
        case COMMONCHAR:
            printf("?");
            break;
        case SET:
            printf("SET(%s)", e.set.c_str());
            break;
        case NEGSET:
            printf("NEGSET(%s)", e.set.c_str());
            break;
        case NUMRANGE:
            printf("%ld..%ld", e.from, e.to);
            break;
        case ANYSEQ:
            printf("**");
            break;
        case COMMONSEQ:
            printf("*");
            break;
        default:
            break;
        }
        printf(" ");
    }
}
