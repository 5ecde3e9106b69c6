// The NED scanner: its token table, longest match, the two-character tokens, "in:"/"out:", the
// code body, the CHANATTRNAME flag, token regions and the fatal exit status.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ned/nedsourcebuffer.h"
#include "ned/nedyylexer.h"
#include "nedgrammar.h"

namespace {

// One token with copies of nedyylloc and the current line, taken right after nedyylex returned it.
// Both describe the latest token, so they are saved before the next call.
struct Token {
    int code;
    NEDSourceRegion region;
    int line; // the scanner's current line right after the token
};

// Runs one complete start, read and finish cycle. Code 0 is the end of the input and is not
// stored, so a text without tokens gives an empty vector. The start check is an EXPECT because
// ASSERT macros do not compile in a function that returns a value.
std::vector<Token> scan(const std::string& text)
{
    std::vector<Token> tokens;
    EXPECT_TRUE(nedLexerStart(text.data(), text.size()));
    for (int code = nedyylex(); code != 0; code = nedyylex())
        tokens.push_back({code, nedyylloc, nedLexerCurrentLine()});
    nedLexerFinish();
    return tokens;
}

std::vector<int> codes(const std::string& text)
{
    std::vector<int> result;
    for (const Token& t : scan(text))
        result.push_back(t.code);
    return result;
}

// Writes first_line:first_column-last_line:last_column. Lines count from 1 and columns from 0, and
// the last column is the one after the token: "ab" at the start of a text is 1:0-1:2.
std::string regionText(const NEDSourceRegion& r)
{
    return std::to_string(r.first_line) + ":" + std::to_string(r.first_column) + "-" + std::to_string(r.last_line) +
           ":" + std::to_string(r.last_column);
}

TEST(NEDLexerTokens, TokenTable)
{
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    // Each row is a scan of its own, so the mode that "channel" turns on in the first row cannot
    // change the tokens of a later row. Single-character tokens come back as their character code,
    // which is why ';' stands beside named codes.
    const Case cases[] = {
        {"import network module simple channel", {INCLUDE, NETWORK, MODULE, SIMPLE, CHANNEL}},
        {"for do endfor to if on like nocheck", {FOR, DO, ENDFOR, TO, IF, ON, LIKE, NOCHECK}},
        {"true false ref ancestor input const sizeof index xmldoc",
         {TRUE_, FALSE_, REF, ANCESTOR, INPUT_, CONSTDECL, SIZEOF, SUBMODINDEX, XMLDOC}},
        {"endsimple endmodule endchannel endnetwork", {ENDSIMPLE, ENDMODULE, ENDCHANNEL, ENDNETWORK}},
        {"parameters gates gatesizes submodules connections display",
         {PARAMETERS, GATES, GATESIZES, SUBMODULES, CONNECTIONS, DISPLAY}},
        {"numeric string bool xml anytype", {NUMERICTYPE, STRINGTYPE, BOOLTYPE, XMLTYPE, ANYTYPE}},
        {"cplusplus struct message class noncobject enum extends fields properties abstract readonly",
         {CPLUSPLUS, STRUCT, MESSAGE, CLASS, NONCOBJECT, ENUM, EXTENDS, FIELDS, PROPERTIES, ABSTRACT, READONLY}},
        {"char short int long double unsigned", {CHARTYPE, SHORTTYPE, INTTYPE, LONGTYPE, DOUBLETYPE, UNSIGNED_}},
        // Keywords are whole words and case-sensitive; machines is an ordinary name.
        {"simplex Simple _for machines in2", {NAME, NAME, NAME, NAME, NAME}},
        {"|| && ## ! | & # ~", {OR, AND, XOR, NOT, BIN_OR, BIN_AND, BIN_XOR, BIN_COMPL}},
        {"<< >> == != < <= > >=", {SHIFT_LEFT, SHIFT_RIGHT, EQ, NE, LS, LE, GT, GE}},
        {"; , : = ( ) [ ] { } . ? ^ + - * / %",
         {';', ',', ':', '=', '(', ')', '[', ']', '{', '}', '.', '?', '^', '+', '-', '*', '/', '%'}},
        {"12 0x1F 0Xab 1e5 2.5 .5 3.1E-2 7e+3",
         {INTCONSTANT, INTCONSTANT, INTCONSTANT, REALCONSTANT, REALCONSTANT, REALCONSTANT, REALCONSTANT, REALCONSTANT}},
        {"\"a string\" \"\" 'c'", {STRINGCONSTANT, STRINGCONSTANT, CHARCONSTANT}},
        {"@ $ `", {INVALID_CHAR, INVALID_CHAR, INVALID_CHAR}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.text), c.expected) << c.text;
}

TEST(NEDLexerTokens, LongestMatchAndTwoCharacterTokens)
{
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    // A "--" that does not become an arrow drops the rest of its line: "a--b c\nd" gives just a
    // and d, and "--->" is dropped the same way. A real number needs a digit after the point, so
    // "1." is an integer and a '.'. An unclosed quote is one INVALID_CHAR, and scanning goes on
    // right behind it.
    const Case cases[] = {
        {"a-->b", {NAME, RIGHT_ARROW, NAME}},
        {"a<--b", {NAME, LEFT_ARROW, NAME}},
        {"a--b c\nd", {NAME, NAME}},
        {"a -- > b\nc", {NAME, NAME}},
        {"a---> b\nc", {NAME, NAME}},
        {"x // comment --> y\nz", {NAME, NAME}},
        {"a--\nb", {NAME, NAME}},
        {"in: out: in :", {IN, OUT, NAME, ':'}},
        {"input: inx:", {INPUT_, ':', NAME, ':'}},
        {"0..5 0...5 i=0 to 3",
         {INTCONSTANT, TO, INTCONSTANT, INTCONSTANT, TO, INTCONSTANT, NAME, '=', INTCONSTANT, TO, INTCONSTANT}},
        {"1. 1.x", {INTCONSTANT, '.', INTCONSTANT, '.', NAME}},
        {"10ms 1e", {INTCONSTANT, NAME, INTCONSTANT, NAME}},
        {"g++ + +", {NAME, PLUSPLUS, '+', '+'}},
        {"a<<=b", {NAME, SHIFT_LEFT, '=', NAME}},
        {"a!==b", {NAME, NE, '=', NAME}},
        {"\"no end", {INVALID_CHAR, NAME, NAME}},
        {"\"two\nlines\"", {STRINGCONSTANT}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.text), c.expected) << testing::PrintToString(c.text);
}

TEST(NEDLexerTokens, ChanAttrNameFlag)
{
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    // "channel" turns on the mode in which delay, error and datarate come back as CHANATTRNAME.
    // The nine keywords from network to enum turn it off again; import and gates leave it on.
    const Case cases[] = {
        {"delay error datarate", {NAME, NAME, NAME}},
        {"channel delay error datarate delays", {CHANNEL, CHANATTRNAME, CHANATTRNAME, CHANATTRNAME, NAME}},
        {"channel network delay", {CHANNEL, NETWORK, NAME}},
        {"channel module delay", {CHANNEL, MODULE, NAME}},
        {"channel simple delay", {CHANNEL, SIMPLE, NAME}},
        {"channel cplusplus delay", {CHANNEL, CPLUSPLUS, NAME}},
        {"channel struct delay", {CHANNEL, STRUCT, NAME}},
        {"channel message delay", {CHANNEL, MESSAGE, NAME}},
        {"channel class delay", {CHANNEL, CLASS, NAME}},
        {"channel noncobject delay", {CHANNEL, NONCOBJECT, NAME}},
        {"channel enum delay", {CHANNEL, ENUM, NAME}},
        {"channel import gates delay", {CHANNEL, INCLUDE, GATES, CHANATTRNAME}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.text), c.expected) << c.text;
}

TEST(NEDLexerTokens, ChanAttrNameSetFromOutside)
{
    std::string text = "delay delay";
    ASSERT_TRUE(nedLexerStart(text.data(), text.size()));
    EXPECT_EQ(nedyylex(), NAME);
    nedLexerSetChanAttrName(true);
    EXPECT_EQ(nedyylex(), CHANATTRNAME);
    nedLexerFinish();

    // Every scan starts with the flag off.
    EXPECT_EQ(codes("delay"), std::vector<int>{NAME});
}

TEST(NEDLexerPositions, RegionsCountLinesAndTabs)
{
    std::vector<Token> tokens = scan("ab\tc\n  \"x\ny\" d // note\n\te");
    ASSERT_EQ(tokens.size(), 5u);
    const char* expected[] = {"1:0-1:2", "1:8-1:9", "2:2-3:2", "3:3-3:4", "4:8-4:9"};
    const int lines[] = {1, 1, 3, 3, 4};
    for (size_t i = 0; i < tokens.size(); i++) {
        EXPECT_EQ(regionText(tokens[i].region), expected[i]) << i;
        EXPECT_EQ(tokens[i].line, lines[i]) << i;
    }
}

// Regions address the source buffer's text: the two count lines and columns alike.
TEST(NEDLexerPositions, RegionsAddressTheSourceBuffer)
{
    NEDSourceBuffer buffer;
    // After the lone \r, two tabs put 12 at column 16 although it is the third character of its
    // line; textOf has to follow the scanner's tab counting to find it.
    ASSERT_TRUE(buffer.loadText("module\tM\r\n  x: \"s t\";\r\t\t12ms --> y[3]\r\n"));
    const char* expected[] = {"module", "M", "x", ":", "\"s t\"", ";", "12", "ms", "-->", "y", "[", "3", "]"};
    std::vector<Token> tokens = scan(buffer.fullText());
    ASSERT_EQ(tokens.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < tokens.size(); i++)
        EXPECT_EQ(buffer.textOf(tokens[i].region), expected[i]) << i;
}

TEST(NEDLexerCodeBody, OneTokenFromOpeningToClosingBraces)
{
    std::string text = "cplusplus {{ int x; }} ;";
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText(text.c_str()));
    std::vector<Token> tokens = scan(buffer.fullText());
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].code, CPLUSPLUSBODY);
    // "cplusplus " takes columns 0 to 9 and the 12 characters of the body columns 10 to 21. The
    // region includes both pairs of braces, so two columns are cut from each end below to get the
    // inner text.
    EXPECT_EQ(regionText(tokens[1].region), "1:10-1:22");
    NEDSourceRegion inner = tokens[1].region;
    inner.first_column += 2;
    inner.last_column -= 2;
    EXPECT_EQ(buffer.textOf(inner), " int x; ");
    EXPECT_EQ(tokens[2].code, ';');
}

TEST(NEDLexerCodeBody, BodyOverSeveralLinesKeepsEverything)
{
    std::vector<Token> tokens = scan("{{\n  if (a) { b(); } // } not the end\n\t\"}\" }}x");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].code, CPLUSPLUSBODY);
    EXPECT_EQ(regionText(tokens[0].region), "1:0-3:14");
    EXPECT_EQ(tokens[0].line, 3);
    EXPECT_EQ(tokens[1].code, NAME);
}

TEST(NEDLexerCodeBody, UnterminatedBodyEndsTheInput)
{
    EXPECT_EQ(codes("cplusplus {{ never closed"), std::vector<int>{CPLUSPLUS});
    // The next scan starts in the normal state.
    EXPECT_EQ(codes("a }} b"), (std::vector<int>{NAME, '}', '}', NAME}));
}

TEST(NEDLexerRestart, EveryScanStartsAtLineOne)
{
    scan("a\nb\nc\n");
    std::vector<Token> tokens = scan("\n  z");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(regionText(tokens[0].region), "2:2-2:3");
}

TEST(NEDLexerFatal, ExitsWithStatusTwo)
{
    // The call ends the process, so EXPECT_EXIT runs it in a child process and matches its stderr.
    // The anchored pattern allows nothing but the message and one line end.
    EXPECT_EXIT(nedLexerFatalError("input in flex scanner failed"), testing::ExitedWithCode(2),
                "^input in flex scanner failed\n$");
}

} // namespace
