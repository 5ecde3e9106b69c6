/*
 * Checks how cPatternMatcher compiles a pattern and matches texts against it. Most of the
 * behaviour is held in a table whose rows give a pattern, a set of mode bits, a text and the
 * expected answer; one loop feeds each row to a fresh matcher. Separate tests cover what a table
 * cannot show: running time, failed calls to setPattern(), copying, the printed form of a compiled
 * pattern, and patternPrefixMatches(). In each of them setPattern() comes first, since it fixes
 * both the pattern and the mode for the calls that follow.
 */
#include "environment/cpatternmatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

namespace {

// Bits that are combined with | and become the three flags of setPattern(). Leaving out DOTTED
// lets "*" and "?" match dots, leaving out FULL lets the pattern match anywhere in the text, and
// leaving out CASE ignores case.
enum Mode { DOTTED = 1, FULL = 2, CASE = 4 };

// One row of the table. For example, "*.queue" in dotted mode does not match "a.b.queue", because
// the star would have to cross the dot after "a"; without DOTTED the same pair matches.
struct MatchCase {
    const char* pattern;
    int mode;
    const char* text;
    bool expected;
};

// clang-format off
const MatchCase matchCases[] = {
    // dotted-path mode: "*" and "?" stop at dots, "**" crosses them
    {"*.queue",         DOTTED | FULL | CASE, "a.queue",           true},
    {"*.queue",         DOTTED | FULL | CASE, "a.b.queue",         false},
    {"**.queue",        DOTTED | FULL | CASE, "a.queue",           true},
    {"**.queue",        DOTTED | FULL | CASE, "a.b.queue",         true},
    {"a?c",             DOTTED | FULL | CASE, "abc",               true},
    {"a?c",             DOTTED | FULL | CASE, "a.c",               false},
    {"net.*",           DOTTED | FULL | CASE, "net.",              true},
    {"net.*",           DOTTED | FULL | CASE, "net.a.b",           false},
    {"**",              DOTTED | FULL | CASE, "",                  true},
    // without dotted paths a single star and "?" match dots too
    {"*.queue",         FULL | CASE,          "a.b.queue",         true},
    {"a?c",             FULL | CASE,          "a.c",               true},
    // numeric ranges after literal text, between literal brackets
    {"host[0..5]",      DOTTED | FULL | CASE, "host[0]",           true},
    {"host[0..5]",      DOTTED | FULL | CASE, "host[5]",           true},
    {"host[0..5]",      DOTTED | FULL | CASE, "host[6]",           false},
    {"host[0..5]",      DOTTED | FULL | CASE, "host5",             false},
    {"host[..5]",       DOTTED | FULL | CASE, "host[0]",           true},
    {"host[..5]",       DOTTED | FULL | CASE, "host[6]",           false},
    {"host[3..]",       DOTTED | FULL | CASE, "host[4711]",        true},
    {"host[3..]",       DOTTED | FULL | CASE, "host[2]",           false},
    {"**.host[2..3].p", DOTTED | FULL | CASE, "net.host[3].p",     true},
    {"[0..5]",          DOTTED | FULL | CASE, "[3]",               true},
    {"[0..5]",          DOTTED | FULL | CASE, "[0..5]",            false},
    {"*[1..2]",         DOTTED | FULL | CASE, "x[2]",              true},
    // numeric ranges in braces
    {"{10..20}",        DOTTED | FULL | CASE, "15",                true},
    {"{10..20}",        DOTTED | FULL | CASE, "9",                 false},
    {"{10..20}",        DOTTED | FULL | CASE, "155",               false},
    {"x{..}y",          DOTTED | FULL | CASE, "x0042y",            true},
    {"x{..}y",          DOTTED | FULL | CASE, "xy",                false},
    // digit runs too long for a long saturate instead of wrapping
    {"{0..}",           DOTTED | FULL | CASE, "99999999999999999999999999", true},
    {"{..100}",         DOTTED | FULL | CASE, "99999999999999999999999999", false},
    {"{5..99999999999999999999999999}", DOTTED | FULL | CASE, "7", true},
    // a malformed range is a set / literal text
    {"{1..x}",          DOTTED | FULL | CASE, "x",                 true},
    {"a[1..x]",         DOTTED | FULL | CASE, "a[1..x]",           true},
    // sets
    {"x{a-c}y",         DOTTED | FULL | CASE, "xby",               true},
    {"x{a-c}y",         DOTTED | FULL | CASE, "xdy",               false},
    {"x{^a-c}y",        DOTTED | FULL | CASE, "xby",               false},
    {"x{^a-c}y",        DOTTED | FULL | CASE, "xdy",               true},
    {"{}a}",            DOTTED | FULL | CASE, "}",                 true},
    {"{}a}",            DOTTED | FULL | CASE, "a",                 true},
    {"{}a}",            DOTTED | FULL | CASE, "b",                 false},
    {"{a-}",            DOTTED | FULL | CASE, "-",                 true},
    {"{^}}",            DOTTED | FULL | CASE, "}",                 false},
    {"{^}}",            DOTTED | FULL | CASE, "x",                 true},
    {"{ab}",            DOTTED | FULL | CASE, "",                  false},
    // escapes; a backslash at the very end stands for itself
    {"a\\*b",           DOTTED | FULL | CASE, "a*b",               true},
    {"a\\*b",           DOTTED | FULL | CASE, "axb",               false},
    {"a\\{b",           DOTTED | FULL | CASE, "a{b",               true},
    {"ab\\",            DOTTED | FULL | CASE, "ab\\",              true},
    {"ab\\",            DOTTED | FULL | CASE, "ab",                false},
    // case
    {"ABC",             DOTTED | FULL,        "abc",               true},
    {"ABC",             DOTTED | FULL | CASE, "abc",               false},
    {"{a-c}",           DOTTED | FULL,        "B",                 true},
    {"{a-c}",           DOTTED | FULL | CASE, "B",                 false},
    {"{^a-c}",          DOTTED | FULL,        "B",                 false},
    // the end test: a literal at the end only matches texts with that ending
    {"*ab",             FULL | CASE,          "xxab",              true},
    {"*ab",             FULL | CASE,          "xxac",              false},
    {"ab",              FULL | CASE,          "b",                 false},
    // without full-string mode the pattern may match anywhere
    {"queue",           DOTTED | CASE,        "the.queue.length",  true},
    {"queue",           DOTTED | CASE,        "the.q.length",      false},
    {"",                DOTTED | CASE,        "anything",          true},
    {"",                DOTTED | FULL | CASE, "",                  true},
    {"",                DOTTED | FULL | CASE, "x",                 false},
};
// clang-format on

TEST(cPatternMatcher, MatchTable)
{
    for (const MatchCase& c : matchCases) {
        cPatternMatcher m;
        // Each masked value is zero or the bit itself, such as 2 for FULL, and turns into false or
        // true when passed as a flag.
        m.setPattern(c.pattern, c.mode & DOTTED, c.mode & FULL, c.mode & CASE);
        EXPECT_EQ(m.matches(c.text), c.expected)
            << "pattern '" << c.pattern << "' mode " << c.mode << " text '" << c.text << "'";
    }
}

TEST(cPatternMatcher, ManyStarsAgainstLongTextStayFast)
{
    // Plain backtracking would need about C(2000, 12) steps here.
    cPatternMatcher m;
    // Twelve "*a" pairs can be laid over 2000 letters in a huge number of ways, and without a "b"
    // in the text all of them fail. No time is measured: a matcher that tried them one by one
    // would simply not finish.
    m.setPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", false, true, true);
    std::string text(2000, 'a');
    EXPECT_FALSE(m.matches(text.c_str()));
    // The added "b" makes the same pattern match, so the quick answer above is not just a refusal
    // of long input.
    EXPECT_TRUE(m.matches((text + "b").c_str()));
}

TEST(cPatternMatcher, UnmatchedBraceRaisesAndKeepsTheOldPattern)
{
    cPatternMatcher m;
    m.setPattern("abc", true, true, true);
    // A set that is still open at the end of the pattern is an error, with or without characters
    // after the brace.
    EXPECT_EQ(errorOf([&] { m.setPattern("x{abc", true, true, true); }), "unmatched '}' in expression");
    EXPECT_EQ(errorOf([&] { m.setPattern("{^", true, true, true); }), "unmatched '}' in expression");
    // "abc" still matches after two failed calls, so setPattern() must not give up the old pattern
    // before the new one has been compiled.
    EXPECT_TRUE(m.matches("abc"));
}

TEST(cPatternMatcher, CopiesMatchIndependently)
{
    cPatternMatcher a;
    a.setPattern("**.p", true, true, true);
    // The copy must hold its own compiled pattern: b keeps matching "**.p" after a has been given
    // "q".
    cPatternMatcher b = a;
    a.setPattern("q", true, true, true);
    EXPECT_TRUE(b.matches("x.y.p"));
    EXPECT_FALSE(a.matches("x.y.p"));
}

TEST(cPatternMatcher, Dump)
{
    // The printed form shows what the mode did to the pattern. Sets are printed as pairs of
    // bounds, so {a-c} gives SET(ac) and the single x gives NEGSET(xx). Without DOTTED, "*" is
    // printed as "**" and "?" as "?!"; without FULL, a "**" is added at both ends; without CASE,
    // the bounds are in upper case. An open lower bound is printed as -1.
    struct {
        const char* pattern;
        int mode;
        const char* printed;
    } cases[] = {
        {"**.host[0..5]*?{a-c}{^x}", DOTTED | FULL | CASE, "** \".host[\" 0..5 \"]\" * ? SET(ac) NEGSET(xx)  "},
        {"a*?{..7}", FULL | CASE, "\"a\" ** ?! -1..7  "},
        {"q", DOTTED | CASE, "** \"q\" **  "},
        {"{a-c}", DOTTED | FULL, "SET(AC)  "},
    };
    for (const auto& c : cases) {
        cPatternMatcher m;
        m.setPattern(c.pattern, c.mode & DOTTED, c.mode & FULL, c.mode & CASE);
        // Capturing has to start before dump(), which writes to standard output, and ends when the
        // text is fetched.
        testing::internal::CaptureStdout();
        m.dump();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.pattern;
    }
}

TEST(cPatternMatcher, PatternPrefixMatches)
{
    cPatternMatcher m;
    m.setPattern("**.host[*].rng-0", true, true, true);
    // The offset 11 splits this line into "net.host[3]" and ".rng-". The first part must match the
    // pattern up to its closing literal "].rng-0", the second must occur in that literal, and the
    // result is what the literal has left after it: "0".
    const char* line = "net.host[3].rng-";
    ASSERT_NE(m.patternPrefixMatches(line, 11), nullptr);
    EXPECT_STREQ(m.patternPrefixMatches(line, 11), "0");
    EXPECT_EQ(m.patternPrefixMatches("net.router[3].rng-", 13), nullptr); // prefix does not match
    EXPECT_EQ(m.patternPrefixMatches("net.host[3].seed-", 11), nullptr);  // suffix not in the literal

    m.setPattern("net.host.rng-12", true, true, true);
    // Here the whole pattern is one literal. The offset 8 cuts after "net.host", and "12" remains
    // after ".rng-".
    EXPECT_STREQ(m.patternPrefixMatches("net.host.rng-", 8), "12");

    m.setPattern("**.rng-*", true, true, true); // no literal at the end
    EXPECT_EQ(m.patternPrefixMatches("net.rng-", 3), nullptr);

    // The pattern itself is accepted without case sensitivity; the error comes only from the call
    // to patternPrefixMatches().
    m.setPattern("abc", true, true, false);
    EXPECT_EQ(errorOf([&] { m.patternPrefixMatches("abc", 0); }),
              "cPatternMatcher: patternPrefixMatches() doesn't support case-insensitive match");
}

} // namespace
