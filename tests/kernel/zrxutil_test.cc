/*
 * Pins down the exact results of the kernel's text helpers: copying and comparing strings,
 * formatting, time texts in both directions, scanning, tokenizing and type names. The tests share
 * no state, so they can run in any order. Expected texts are compared character for character,
 * padding included, so a changed column width fails as surely as a wrong value. Where a helper
 * reports an error, it throws a pointer to a heap exception, which the catching test deletes.
 */
#include "kernel/zrxutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <iomanip>
#include <string>

#include "kernel/cexception.h"
#include "testutil.h"

namespace {

TEST(StringHelpers, NullTolerance)
{
    // An empty text is copied as null, just like a null one, so a caller cannot tell the two apart
    // afterwards.
    EXPECT_EQ(zrx_strdup(""), nullptr);
    EXPECT_EQ(zrx_strdup(nullptr), nullptr);
    char* d = zrx_strdup("abc");
    EXPECT_STREQ(d, "abc");
    delete[] d;

    // Null sorts before the empty string even though both have length 0, and results are exactly
    // -1, 0 or 1.
    EXPECT_EQ(zrx_strcmp(nullptr, ""), -1);
    EXPECT_EQ(zrx_strcmp("", nullptr), 1);
    EXPECT_EQ(zrx_strcmp(nullptr, nullptr), 0);
    EXPECT_EQ(zrx_strcmp("a", "b"), -1);
    EXPECT_EQ(zrx_strcmp("b", "a"), 1);
    EXPECT_EQ(zrx_strcmp("\xe9", "a"), 1); // bytes compare unsigned

    EXPECT_EQ(zrx_strlen(nullptr), 0u);
    // It is enough that one text begins the other, whichever is shorter; null counts as an empty
    // beginning.
    EXPECT_TRUE(zrx_strmatch(nullptr, "x"));
    EXPECT_TRUE(zrx_strmatch("abc", "ab"));
    EXPECT_FALSE(zrx_strmatch("abc", "abd"));

    char buf[8] = "xyz";
    EXPECT_STREQ(zrx_strcpy(buf, nullptr), "");
    EXPECT_EQ(zrx_strcpy(nullptr, "a"), nullptr);
}

TEST(StringHelpers, PrettyTruncAndIndexedNames)
{
    char buf[64];
    // The limit excludes the terminator. At 5, two characters and three dots fit; at 2 there is no
    // room for dots, so the text is simply cut.
    EXPECT_STREQ(zrx_strprettytrunc(buf, "0123456789", 10), "0123456789");
    EXPECT_STREQ(zrx_strprettytrunc(buf, "0123456789", 5), "01...");
    EXPECT_STREQ(zrx_strprettytrunc(buf, "0123456789", 2), "01");
    EXPECT_STREQ(zrx_strprettytrunc(buf, nullptr, 5), "");

    // The name is cut to 54 characters whatever the index, which leaves room for the longest int:
    // 54 + 13 characters for "[-2147483648]".
    std::string longname(60, 'n');
    char ibuf[ZRX_INDEXEDNAME_MAX];
    EXPECT_EQ(std::string(zrx_mkindexedname(ibuf, longname.c_str(), 3)), std::string(54, 'n') + "[3]");
    // With a null buffer the function supplies the storage itself. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(std::string(zrx_mkindexedname(nullptr, longname.c_str(), -2147483647 - 1)),
              std::string(54, 'n') + "[-2147483648]");

    // The index is appended in place, so the buffer must be reset to "g" before each further call.
    char abuf[32] = "g";
    EXPECT_STREQ(zrx_appendindex(abuf, 12), "g[12]");
    strcpy(abuf, "g");
    EXPECT_STREQ(zrx_appendindex(abuf, 123), "g[123]");
    strcpy(abuf, "g");
    EXPECT_STREQ(zrx_appendindex(abuf, 7), "g[7]");
}

TEST(StringHelpers, ConcatStopsAt255)
{
    // The null argument adds nothing; a's 200 characters leave room for 55 of b's.
    std::string a(200, 'a'), b(200, 'b');
    std::string r = zrx_concat(a.c_str(), nullptr, b.c_str());
    EXPECT_EQ(r.size(), 255u);
    EXPECT_EQ(r, a + std::string(55, 'b'));
}

TEST(ZrxString, AssignmentIncludingFromOwnValue)
{
    zrx_string s;
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ((s = ""), nullptr);
    s = "hello world";
    // The new text must be copied before the old buffer is released, or the copy would read freed
    // memory. Skipping the 6 characters of "hello " leaves "world".
    s = s.c_str() + 6; // points into the current value
    EXPECT_STREQ(s.c_str(), "world");
    selfAssign(s);
    EXPECT_STREQ(s.c_str(), "world");
    // A copy has its own text: changing t must not reach s.
    zrx_string t(s);
    t = "x";
    EXPECT_STREQ(s.c_str(), "world");
}

// Pairs a time in seconds with its text. Formatting tables use t as the input, the parsing table
// uses it as the expected result.
struct TimeCase {
    double t;
    const char* text;
};

// Into a string the text is whole, however long; into a buffer it is cut where the buffer is
// full and still terminated. A null format is the empty text.
TEST(Formatting, BoundedAndWhole)
{
    const std::string longWord(300, 'x');
    EXPECT_EQ(zrx_format("%s-%d", longWord.c_str(), 42), longWord + "-42");
    EXPECT_EQ(zrx_format("%g|%5s|", 0.25, "ab"), "0.25|   ab|");
    EXPECT_EQ(zrx_format(nullptr), "");

    char buf[8];
    // Refills the buffer with '#' before each call, so that bytes left untouched can be
    // recognised, and turns its arguments into the va_list that the function takes.
    auto into = [&](size_t size, const char* fmt, ...) {
        memset(buf, '#', sizeof(buf));
        va_list va;
        va_start(va, fmt);
        zrx_vformatInto(buf, size, fmt, va);
        va_end(va);
    };
    // The size includes the terminator: 8 bytes hold 7 characters.
    into(sizeof(buf), "%s", "abcdefghij");
    EXPECT_STREQ(buf, "abcdefg");
    into(4, "%d", 123456);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(buf[4], '#'); // nothing written past the size given
    // With size 0 not even a terminator is written.
    into(0, "%d", 1);
    EXPECT_EQ(buf[0], '#');
    into(sizeof(buf), nullptr);
    EXPECT_STREQ(buf, "");
}

TEST(SimtimeToStr, Table)
{
    // The bracketed part shows at most two units and drops the rest without rounding: 86399 s is
    // 23h 59m 59s and shows as 23h 59m. From 100 days (8640000 s) the hours go too.
    const TimeCase cases[] = {
        {0, "0.0000000  ( 0.00s)"},
        {1.5, "     1.5  ( 1.50s)"},
        {90, "      90 ( 1m 30s)"},
        {7200, "    7200 ( 2h  0m)"},
        {90000, "   90000 ( 1d  1h)"},
        {0.25, "0.2500000000 (250ms)"},
        {2e-5, "2.00000000e-05 ( 20us)"},
        // The printed value includes the 1e-16 nudge.
        {3e-8, "3.00000001e-08 ( 30ns)"},
        {-1, "-1.00000000e+00 ( <1ns)"},
        {1e7, "1.00000000e+07 (115d)"},
        // Each band edge opens the next row; just below it the row before still applies. Below
        // one second the nudge lands exactly on the edge.
        {9.99e-10, "9.99000100e-10 ( <1ns)"},
        {1e-9 - 1e-16, "1.00000000e-09 (  1ns)"},
        {9.99e-7, "9.99000000e-07 (999ns)"},
        {1e-6 - 1e-16, "1.00000000e-06 (  1us)"},
        {9.99e-4, "9.99000000e-04 (999us)"},
        {1e-3 - 1e-16, "0.0010000000 (  1ms)"},
        {0.999, "0.9990000000 (999ms)"},
        {1 - 1e-16, "       1  ( 1.00s)"},
        {59.5, "    59.5  (59.50s)"},
        {60, "      60 ( 1m  0s)"},
        {3599, "    3599 (59m 59s)"},
        {3600, "    3600 ( 1h  0m)"},
        {86399, "   86399 (23h 59m)"},
        {86400, "   86400 ( 1d  0h)"},
        {8639999, " 8639999 (99d 23h)"},
        {8640000, "8.64000000e+06 (100d)"},
    };
    // With the default 6 digits a failing 1 - 1e-16 would be printed as 1, the same as its
    // neighbour.
    for (const auto& c : cases)
        EXPECT_STREQ(simtimeToStr(c.t), c.text) << std::setprecision(17) << c.t;
}

TEST(SimtimeToStr, SeparateBuffersDoNotInterfere)
{
    // Both results are alive at once, which needs a separate buffer for each. The last check
    // reuses a only after the comparison.
    char a[48], b[48];
    simtimeToStr(1.5, a);
    simtimeToStr(90, b);
    EXPECT_STRNE(a, b);
    EXPECT_STREQ(simtimeToStrShort(0.002, a), "2ms");
}

TEST(SimtimeToStrShort, Table)
{
    // Unlike the long form, negative times keep their value. Days go up to 9999: 863999999 s is
    // one second short of 10000 days, while 1e9 s falls back to plain seconds.
    const TimeCase cases[] = {
        {0, "0s"},       {0.002, "2ms"},   {7200, "2h 0m"}, {3e-8, "30ns"},  {2e-5, "20us"},
        {12.5, "12.5s"}, {90000, "1d 1h"}, {-3, "-3s"},     {1e9, "1e+09s"}, {863999999, "9999d 23h"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(simtimeToStrShort(c.t), c.text) << c.t;
}

TEST(StrToSimtime, Table)
{
    // Units add up (1h 30m is 3600 + 1800), blanks between them are optional and a bare number
    // means seconds. -1 marks a text that is empty or cannot be parsed to its end.
    const TimeCase cases[] = {
        {5400, "1h 30m"},  {0.01, "10ms"}, {65, "1m5s"}, {5, "5"},    {5, "5s "},
        {-1, "5 x"},       {-1, "ms"},     {-1, ""},     {-1, "   "}, {86400.5, "1d 0.5s"},
        {1.5e-6, "1.5us"}, {2e-9, "2ns"},  {-1, "3 mx"},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(strToSimtime(c.text), c.t) << '"' << c.text << '"';
}

TEST(StrToSimtime0, StopsWhereParsingEnds)
{
    // The pointer itself is moved: 10 and 5 are added, the blanks skipped, and s is left at the
    // first text that is no time.
    const char* s = "10s 5 rest";
    EXPECT_DOUBLE_EQ(strToSimtime0(s), 15);
    EXPECT_STREQ(s, "rest");

    const char* t = "2m x";
    EXPECT_DOUBLE_EQ(strToSimtime0(t), 120);
    EXPECT_STREQ(t, "x");

    // Here an empty text gives 0, where strToSimtime gives -1.
    const char* e = "";
    EXPECT_DOUBLE_EQ(strToSimtime0(e), 0);
}

TEST(Vsscanf, ConversionsAndErrors)
{
    int i = 0;
    double d = 0;
    EXPECT_EQ(zrx_sscanf("12 3.5", "%d %lg", &i, &d), 2);
    EXPECT_EQ(i, 12);
    EXPECT_DOUBLE_EQ(d, 3.5);

    long l = 0;
    unsigned long ul = 0;
    // The '#' in the format takes no argument and does not add to the count.
    EXPECT_EQ(zrx_sscanf("  -7   9 #rest", "%ld %lu #", &l, &ul), 2);
    EXPECT_EQ(l, -7);
    EXPECT_EQ(ul, 9u);

    // Input that does not match only lowers the count; a bad format, as below, throws.
    EXPECT_EQ(zrx_sscanf("x", "%d", &i), 0);

    try {
        zrx_sscanf("1", "%s", &i);
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "zrx_vsscanf: unsupported format '%s'");
        delete e;
    }
    // The first %d is read normally; the message then quotes the format from the offending
    // character on.
    try {
        zrx_sscanf("1", "%d,%d", &i, &i);
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "zrx_vsscanf: unexpected char in format: ',%d'");
        delete e;
    }
}

TEST(StringTokenizer, Tokens)
{
    // A run of delimiters separates only once, so the double space yields no empty token.
    cStringTokenizer t("a  b", " ");
    EXPECT_STREQ(t.nextToken(), "a");
    EXPECT_STREQ(t.nextToken(), "b");
    EXPECT_EQ(t.nextToken(), nullptr);
    EXPECT_FALSE(t.hasMoreTokens());

    cStringTokenizer trailing("x,y,,", ",");
    EXPECT_EQ(trailing.asVector(), (std::vector<std::string>{"x", "y"}));

    // hasMoreTokens() only says that text is left, not that it holds a token, so callers must
    // still check nextToken() for null. A null delimiter means blanks.
    cStringTokenizer onlydelims("   ", nullptr);
    EXPECT_TRUE(onlydelims.hasMoreTokens());
    EXPECT_EQ(onlydelims.nextToken(), nullptr);

    cStringTokenizer nulltext(nullptr, "");
    EXPECT_EQ(nulltext.nextToken(), nullptr);

    // A new delimiter applies to the text not yet read: the remaining "b;c" is split at the
    // semicolon.
    cStringTokenizer changing("a b;c", " ");
    EXPECT_STREQ(changing.nextToken(), "a");
    changing.setDelimiter(";");
    EXPECT_STREQ(changing.nextToken(), "b");
    EXPECT_STREQ(changing.nextToken(), "c");
}

struct SomeStruct {};
class SomeClass {
public:
    virtual ~SomeClass() {}
};

TEST(CleanTypeName, DemangledAndStable)
{
    EXPECT_STREQ(zrx_cleantypename(typeid(std::string)), "std::string");
    EXPECT_STREQ(zrx_cleantypename(typeid(int)), "int");
    const char* a = zrx_cleantypename(typeid(SomeClass));
    EXPECT_STREQ(a, "(anonymous namespace)::SomeClass");
    // Compares pointers, not texts: asking again for the same type returns the same stored string.
    EXPECT_EQ(a, zrx_cleantypename(typeid(SomeClass)));
}

} // namespace
