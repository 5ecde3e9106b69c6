#include "kernel/cpar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/cenvir.h"
#include "kernel/cexpression.h"
#include "kernel/cmodpar.h"
#include "kernel/ctypes.h"
#include "kernel/cxmlelement.h"
#include "kernelfixtures.h"
#include "tempdir.h"
#include "testapp.h"
#include "testconfig.h"
#include "testutil.h"

// A compiled expression of a fixed value. Outside the anonymous namespace so that its class name
// reads plainly.
class TextTestExpression : public cDoubleExpression {
public:
    double value;
    explicit TextTestExpression(double v) : value(v) {}
    TextTestExpression* dup() override { return new TextTestExpression(*this); }
    double evaluate() override { return value; }
};

namespace {

double answer()
{
    return 42;
}

double notRegistered(double a, double b)
{
    return a + b;
}

// Registers a function for the lifetime of the guard.
class FunctionGuard {
    cFunctionType* ft;

public:
    template <typename F> FunctionGuard(const char* name, F f) : ft(new cFunctionType(name, f))
    {
        functions.instance()->add(ft);
    }
    ~FunctionGuard() { delete functions.instance()->remove(ft); }
    FunctionGuard(const FunctionGuard&) = delete;
    FunctionGuard& operator=(const FunctionGuard&) = delete;
};

// Every form of setFromText with the type letters that accept or refuse it. A refused text must
// leave the value as it was: the parameter starts as long -99.
TEST(cParText, ParsingTable)
{
    FunctionGuard zeroArgs("answer", &answer);
    struct Row {
        const char* text;
        char type;
        bool accepted;
        char resultType;
        const char* resultText;
    };
    const Row rows[] = {
        // surrounding blanks, and integers by type letter
        {" \t42 \t", '?', true, 'L', "42"},
        {"42", 'L', true, 'L', "42"},
        {"42", 'D', true, 'D', "42"},
        {"42", 'd', true, 'D', "42"}, // letters are taken in upper case
        {"42", 'S', false, 0, nullptr},
        {"42", 'B', false, 0, nullptr},
        {"-17", '?', true, 'L', "-17"},
        {"+-5", '?', false, 0, nullptr},
        {"5-3", '?', false, 0, nullptr},
        {"3000000000", '?', false, 0, nullptr}, // beyond a 32-bit long
        {"3000000000", 'D', true, 'D', "3e+09"},
        // empty texts
        {"", '?', false, 0, nullptr},
        {" \t ", '?', false, 0, nullptr},
        {nullptr, '?', false, 0, nullptr},
        // bools
        {"true", '?', true, 'B', "true"},
        {"TRUE", 'B', true, 'B', "true"},
        {"True", 'b', true, 'B', "true"},
        {"False", '?', true, 'B', "false"},
        {"tRUE", '?', false, 0, nullptr},
        {"false", 'L', false, 0, nullptr},
        {"1", 'B', true, 'B', "true"},
        {"0", 'B', true, 'B', "false"},
        {"1", '?', true, 'L', "1"},
        {"2", 'B', false, 0, nullptr},
        // characters
        {"'A'", '?', true, 'L', "65"},
        {"'A'", 'L', true, 'L', "65"},
        {"'A'", 'D', false, 0, nullptr},
        {"'AB'", '?', false, 0, nullptr},
        // strings: kept as typed, no escape processing
        {"\"abc\"", '?', true, 'S', "\"abc\""},
        {"\"abc\"", 'S', true, 'S', "\"abc\""},
        {"\"\"", '?', true, 'S', "\"\""},
        {"\"a\\\"b\"", '?', true, 'S', "\"a\\\"b\""},
        {"\"x\"", 'L', false, 0, nullptr},
        {"\"", '?', false, 0, nullptr},
        {"\"abc", '?', false, 0, nullptr},
        // reals
        {"2.5e-3", '?', true, 'D', "0.0025"},
        {"2.5e-3", 'D', true, 'D', "0.0025"},
        {"2.5e-3", 'L', false, 0, nullptr},
        {"-.5", '?', true, 'D', "-0.5"},
        {"1.2.3", '?', false, 0, nullptr},
        {"e", '?', false, 0, nullptr},
        // times
        {"100ms", '?', true, 'D', "0.1"},
        {"1h 30m", 'D', true, 'D', "5400"},
        {"100ms", 'L', false, 0, nullptr},
        {"5 x", '?', false, 0, nullptr},
        {"-5s", '?', false, 0, nullptr},
        // function calls with constant arguments
        {"max(1,2ms)", '?', true, 'F', "max(1,0.002)"},
        {"max( 1 ,\t2ms )", 'F', true, 'F', "max(1,0.002)"},
        {"fabs(-3)", '?', true, 'F', "fabs(-3)"},
        {"answer()", '?', true, 'F', "answer()"},
        {"answer( )", '?', true, 'F', "answer()"},
        {"max(1,2,3)", '?', false, 0, nullptr}, // only a two-argument max exists
        {"max (1,2)", '?', false, 0, nullptr},  // the name is taken as written
        {"max(1,2)", 'D', false, 0, nullptr},
        {"max(1,2)*3", '?', false, 0, nullptr}, // nothing may follow the call
        {"max(,2)", '?', false, 0, nullptr},
        {"max(1;2)", '?', false, 0, nullptr},
        {"max(1,2", '?', false, 0, nullptr},
        {"answer()x", '?', false, 0, nullptr},
        {"nosuchfunction(1)", '?', false, 0, nullptr},
        {"word", '?', false, 0, nullptr},
        // XML references that do not parse, or are not allowed
        {"xmldoc(\"a.xml\"", '?', false, 0, nullptr},
        {"xmldoc(a.xml)", '?', false, 0, nullptr},
        {"xmldoc(\"a.xml\") x", '?', false, 0, nullptr},
        {"xmldoc(\"a.xml\", \"/b\"", '?', false, 0, nullptr},
        {"xmldoc(\"a.xml\")", 'D', false, 0, nullptr},
        {"", 0, false, 0, nullptr},
        {"42", 0, false, 0, nullptr}, // a letter of 0 allows nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text ? row.text : "(null)") + " as " + (row.type ? row.type : '0'));
        cPar p("p");
        p.setLongValue(-99);
        EXPECT_EQ(p.setFromText(row.text, row.type), row.accepted);
        EXPECT_EQ(p.type(), row.accepted ? row.resultType : 'L');
        EXPECT_EQ(p.getAsText(), row.accepted ? row.resultText : "-99");
    }
}

TEST(cParText, ParsedValuesReadBackAsNumbers)
{
    cPar p("p");
    ASSERT_TRUE(p.setFromText("max(1,2ms)", '?'));
    EXPECT_DOUBLE_EQ(p.doubleValue(), 1);
    ASSERT_TRUE(p.setFromText("fabs(-2.5)", '?'));
    EXPECT_DOUBLE_EQ(p.doubleValue(), 2.5);
    ASSERT_TRUE(p.setFromText("'\xe9'", '?')); // a character code is never negative
    EXPECT_EQ(p.longValue(), 0xe9);
    ASSERT_TRUE(p.setFromText("\"inner \\\"quoted\\\" text\"", '?'));
    EXPECT_STREQ(p.stringValue(), "inner \\\"quoted\\\" text");
}

//--- XML references ---

// A file of two hosts, read through the document cache of a test user interface.
class cParXML : public ::testing::Test {
protected:
    TempDir dir{"zrx_parxml"};
    TestAppGuard ui;
    std::string file = dir.write("hosts.xml", "<hosts>\n"
                                              "  <host name=\"a\"/>\n"
                                              "  <host name=\"b\"/>\n"
                                              "</hosts>\n");
    std::string quoted = "\"" + file + "\"";
};

TEST_F(cParXML, ReferencesGiveTheElementFromTheDocumentCache)
{
    cPar root("root");
    ASSERT_TRUE(root.setFromText(("xmldoc(" + quoted + ")").c_str(), '?'));
    EXPECT_EQ(root.type(), 'M');
    ASSERT_NE(root.xmlValue(), nullptr);
    EXPECT_STREQ(root.xmlValue()->getTagName(), "hosts");
    EXPECT_EQ(root.getAsText(), "<hosts> from " + file + ":1");
    EXPECT_EQ(root.info(), "<hosts> from " + file + ":1 (M)");

    // Blanks around the parts; the same file gives the same tree.
    cPar host("host");
    ASSERT_TRUE(host.setFromText((" xmldoc ( " + quoted + " , \"/hosts/host[@name='b']\" ) ").c_str(), 'm'));
    EXPECT_EQ(host.xmlValue(), root.xmlValue()->getLastChild());
    EXPECT_EQ(host.info(), "<host> from " + file + ":3 (M)");
}

TEST_F(cParXML, PathsSeeTheNamesOfTheContextModule)
{
    TestModule b("b", 7);
    ContextGuard context(&b);
    cPar p("p");
    ASSERT_TRUE(p.setFromText(("xmldoc(" + quoted + ", \"//host[@name=$MODULE_NAME]\")").c_str(), '?'));
    ASSERT_NE(p.xmlValue(), nullptr);
    EXPECT_STREQ(p.xmlValue()->getAttribute("name"), "b");
}

// Every failure leaves the value as it was.
TEST_F(cParXML, ReferencesThatFindNothing)
{
    cPar p("p");
    p.setLongValue(3);
    EXPECT_EQ(errorOf([&] { p.setFromText(("xmldoc(" + quoted + ", \"/hosts/router\")").c_str(), '?'); }),
              "(cPar)p: xmldoc(" + quoted + ", \"/hosts/router\"): element not found");
    std::string missing = dir.path("missing.xml");
    EXPECT_EQ(errorOf([&] { p.setFromText(("xmldoc(\"" + missing + "\")").c_str(), '?'); }),
              "Error reading `" + missing + "': Parse error: failed to load external entity \"" + missing +
                  "\" at line " + missing + ":0");
    EXPECT_FALSE(p.setFromText(("xmldoc(" + quoted + ")").c_str(), 'S'));
    EXPECT_EQ(p.type(), 'L');
    EXPECT_EQ(p.longValue(), 3);
}

// Without a user interface no document can be read, so a well-formed reference finds no element:
// an error for the parameter, not a false return.
TEST(cParText, XMLReferenceThatFindsNoElementRaises)
{
    cPar p("p");
    p.setLongValue(3);
    EXPECT_EQ(errorOf([&] { p.setFromText(" xmldoc (\"a.xml\" , \"/root/b\" ) ", '?'); }),
              "(cPar)p: xmldoc (\"a.xml\" , \"/root/b\" ): element not found");
    EXPECT_EQ(errorOf([&] { p.setFromText("xmldoc(\"a\\\".xml\")", 'M'); }),
              "(cPar)p: xmldoc(\"a\\\".xml\"): element not found");
    EXPECT_EQ(p.type(), 'L');
    EXPECT_EQ(p.longValue(), 3);
}

// What getAsText shows for B, L, D, S and registered F reads back to an equal value.
TEST(cParText, TextReadsBackToAnEqualValue)
{
    const std::vector<std::function<void(cPar&)>> values = {
        [](cPar& p) { p.setBoolValue(false); },
        [](cPar& p) { p.setLongValue(-2147483647 - 1); },
        [](cPar& p) { p.setDoubleValue(0.125); },
        [](cPar& p) { p.setDoubleValue(-1.5e-7); },
        [](cPar& p) { p.setDoubleValue(7); },
        [](cPar& p) { p.setStringValue("with blanks and 'quotes'"); },
        [](cPar& p) { p.setStringValue(""); },
        [](cPar& p) { p.setDoubleValue(findFunction("max", 2)->mathFunc2Args(), 0.5, -3); },
    };
    for (const auto& set : values) {
        cPar original("original");
        set(original);
        cPar copy("copy");
        SCOPED_TRACE(original.getAsText());
        EXPECT_TRUE(copy.setFromText(original.getAsText().c_str(), original.type()));
        EXPECT_TRUE(copy.equalsTo(&original));
    }
}

// Numbers at the ends of the double and long ranges, by type letter. An overflowing number is
// refused like any malformed one (an infinity's text would not read back); an underflowing one
// becomes zero or a denormal; a huge finite one is kept. Every accepted value reads back.
TEST(cParText, NumbersAtTheEndsOfTheirRange)
{
    struct Row {
        const char* text;
        char type;
        const char* resultText; // null: refused
    };
    const Row rows[] = {
        // reals
        {"1e999", '?', nullptr},
        {"1e999", 'D', nullptr},
        {"-2e322", '?', nullptr},
        {"-2e322", 'D', nullptr},
        {"1.8e308", 'D', nullptr},
        {"1.7976931348623157e308", '?', "1.79769e+308"},
        {"-1.7976931348623157e308", 'D', "-1.79769e+308"},
        {"1e-400", '?', "0"},
        {"-1e-400", 'D', "-0"},
        {"4.9e-324", 'D', "4.94066e-324"},
        {"2.2250738585072014e-308", '?', "2.22507e-308"},
        {"1e999", 'L', nullptr},
        // integers: beyond a 64-bit conversion, beyond 32 bits, and the 32-bit ends
        {"99999999999999999999", '?', nullptr},
        {"99999999999999999999", 'D', nullptr},
        {"-99999999999999999999", 'L', nullptr},
        {"2147483648", 'L', nullptr},
        {"-2147483649", '?', nullptr},
        {"2147483647", 'L', "2147483647"},
        {"-2147483648", '?', "-2147483648"},
        {"9223372036854775807", 'D', "9.22337e+18"},
        // times: a term or the sum may overflow
        {"1e999s", '?', nullptr},
        {"1e308h", 'D', nullptr},
        {"1e308 1e308", '?', nullptr},
        {"inf", '?', nullptr},
        {"1e308s", 'D', "1e+308"},
        {"1e-400ms", '?', "0"},
        // constant arguments of function calls
        {"max(1e999,1)", '?', nullptr},
        {"max(1,-2e322)", 'F', nullptr},
        {"max(1,1e308h)", '?', nullptr},
        {"max(1e308,1)", '?', "max(1e+308,1)"},
        {"max(1e-400,-1e-400)", 'F', "max(0,0)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " as " + row.type);
        cPar p("p");
        p.setLongValue(-99);
        EXPECT_EQ(p.setFromText(row.text, row.type), row.resultText != nullptr);
        EXPECT_EQ(p.getAsText(), row.resultText ? row.resultText : "-99");
        if (!row.resultText)
            continue;
        cPar copy("copy");
        EXPECT_TRUE(copy.setFromText(p.getAsText().c_str(), p.type()));
        EXPECT_EQ(copy.type(), p.type());
        EXPECT_NEAR(copy.doubleValue(), p.doubleValue(), 1e-5 * std::fabs(p.doubleValue())); // "%g" precision
    }
}

// getAsText and info of every type.
TEST(cParText, TextAndInfoOfEveryType)
{
    FunctionGuard zeroArgs("answer", &answer);
    cPar target("target");
    target.setDoubleValue(1.5);
    cObject foreign("foreign");
    cPar::ExprElem* expr = new cPar::ExprElem[1];
    expr[0].type = 'D';
    expr[0].d = 1;

    struct Row {
        const char* what;
        std::function<void(cPar&)> set;
        std::string text;
        std::string info;
    };
    const std::vector<Row> rows = {
        {"bool", [](cPar& p) { p.setBoolValue(true); }, "true", "true (B)"},
        {"long", [](cPar& p) { p.setLongValue(-7); }, "-7", "-7 (L)"},
        {"double", [](cPar& p) { p.setDoubleValue(0.1); }, "0.1", "0.1 (D)"},
        {"double %g", [](cPar& p) { p.setDoubleValue(1234567.0); }, "1.23457e+06", "1.23457e+06 (D)"},
        {"string", [](cPar& p) { p.setStringValue("abc"); }, "\"abc\"", "\"abc\" (S)"},
        {"function", [](cPar& p) { p.setDoubleValue(findFunction("max", 2)->mathFunc2Args(), 1, 0.25); }, "max(1,0.25)",
         "max(1,0.25) (F)"},
        {"no-arg function", [](cPar& p) { p.setDoubleValue(&answer); }, "answer()", "answer() (F)"},
        {"unregistered function", [](cPar& p) { p.setDoubleValue(&notRegistered, 2, 3); }, "unknown(2,3)",
         "unknown(2,3) (F)"},
        {"compiled", [](cPar& p) { p.setDoubleValue(new TextTestExpression(2.5)); }, "compiled expression 2.5",
         "compiled expression"},
        {"expression", [&](cPar& p) { p.setDoubleValue(expr, 1); }, "reverse Polish expression",
         "reverse Polish expression"},
        {"redirection", [&](cPar& p) { p.setRedirection(&target); }, "1.5", "--> " + target.fullPath()},
        {"object", [&](cPar& p) { p.setObjectValue(&foreign); }, "object " + foreign.fullPath(),
         foreign.fullPath() + " (O)"},
        {"null object", [](cPar& p) { p.setObjectValue(nullptr); }, "object NULL", "null (O)"},
        {"pointer", [](cPar& p) { p.setPointerValue(reinterpret_cast<void*>(0x1234)); }, "pointer 0x1234",
         "0x1234 (P)"},
        {"null xml", [](cPar& p) { p.setXMLValue(nullptr); }, "NULL", "null (M)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cPar p("p");
        row.set(p);
        EXPECT_EQ(p.getAsText(), row.text);
        EXPECT_EQ(p.info(), row.info);
    }
}

TEST(cParText, WriteContents)
{
    cPar target("target");
    target.setStringValue("v");
    cPar p("p");
    p.setLongValue(12);
    std::ostringstream plain;
    p.writeContents(plain);
    EXPECT_EQ(plain.str(), "  Type:  L\n  Value: 12\n");

    p.setRedirection(&target);
    std::ostringstream redirected;
    p.writeContents(redirected);
    EXPECT_EQ(redirected.str(), "  Type:   redirection ('I')\n  Target: " + target.fullPath() + "\n");
}

//--- reading input values ---

// Records every question with the default reply it was offered.
class AskingApp : public TestApp {
public:
    std::vector<std::pair<std::string, std::string>> asked;
    explicit AskingApp(cConfiguration* config) : TestApp(config) {}
    bool gets(const char* prompt, char* buffer, int size) override
    {
        asked.emplace_back(prompt, buffer);
        return TestApp::gets(prompt, buffer, size);
    }
};

// A module "net" with an input parameter "p" holding long 5; the configuration and the user's
// replies are set per test.
class cParRead : public ::testing::Test {
protected:
    TestConfig* config = new TestConfig;
    AskingApp* app = new AskingApp(config);
    TestModule net{"net", 1};
    cModulePar* p = new cModulePar("p");
    std::optional<UserInterfaceGuard> ui;

    ~cParRead() noexcept override {}
    void SetUp() override
    {
        ui.emplace(app);
        p->setOwnerModule(&net);
        p->setLongValue(5);
        p->setInput(true);
    }
    void TearDown() override
    {
        ui.reset();
        delete app;
        delete p;
    }
};

TEST_F(cParRead, ConfiguredValueComesFirst)
{
    config->set("Parameters", "net.p", "\"configured\"");
    config->set("Parameters", "net.p.use-default", "true");
    app->replies = {"7"};
    EXPECT_STREQ(p->stringValue(), "configured"); // a getter reads the input value first
    EXPECT_FALSE(p->isInput());
    EXPECT_TRUE(app->asked.empty());
    EXPECT_EQ(app->replies.size(), 1u);
}

TEST_F(cParRead, ConfiguredValueThatDoesNotParseIsAnError)
{
    config->set("Parameters", "net.p", "1 2 3");
    EXPECT_EQ(errorOf([&] { p->read(); }), "Wrong value `1 2 3' for parameter `net.p'");
    EXPECT_TRUE(p->isInput());
    EXPECT_EQ(p->type(), 'L');
    EXPECT_TRUE(app->asked.empty());
}

TEST_F(cParRead, UseDefaultKeepsTheCurrentValue)
{
    config->set("Parameters", "net.p.use-default", "true");
    app->replies = {"7"};
    EXPECT_EQ(p->longValue(), 5);
    EXPECT_FALSE(p->isInput());
    EXPECT_TRUE(app->asked.empty());
}

// Reading a redirected parameter asks about its own path, but the default clears the flag at the
// end of the chain, where the value is.
TEST_F(cParRead, UseDefaultClearsTheFlagAtTheEndOfTheChain)
{
    config->set("Parameters", "net.front.use-default", "true");
    cModulePar front("front");
    front.setOwnerModule(&net);
    front.setRedirection(p);
    front.read();
    EXPECT_FALSE(p->isInput());
    EXPECT_EQ(p->longValue(), 5);
    EXPECT_TRUE(app->asked.empty());
}

TEST_F(cParRead, UserIsAskedUntilAReplyParses)
{
    config->set("Parameters", "net.p.use-default", "false");
    TempDir dir("zrx_parread");
    std::string file = dir.write("x.xml", "<x/>");
    std::string reference = "xmldoc(\"" + file + "\", \"/y\")";
    app->replies = {"two", reference, " 2.5 "};
    EXPECT_EQ(&p->read(), p);
    EXPECT_EQ(p->type(), 'D');
    EXPECT_DOUBLE_EQ(p->doubleValue(), 2.5);
    EXPECT_FALSE(p->isInput());
    const std::pair<std::string, std::string> question{"Enter parameter `net.p':", "5"};
    EXPECT_EQ(app->asked, (std::vector<std::pair<std::string, std::string>>(3, question)));
    EXPECT_EQ(app->messages, (std::vector<std::string>{"Syntax error, please try again.",
                                                       "(cModulePar)net.p: " + reference + ": element not found"}));
}

TEST_F(cParRead, OwnPromptReplacesTheQuestion)
{
    p->setPrompt("How many %s hosts?"); // shown as it stands, never used as a format
    p->setStringValue("abc");
    p->setInput(true);
    app->replies = {"\"given\""};
    EXPECT_STREQ(p->stringValue(), "given");
    ASSERT_EQ(app->asked.size(), 1u);
    EXPECT_EQ(app->asked[0].first, "How many %s hosts?");
    EXPECT_EQ(app->asked[0].second, "\"abc\"");
}

TEST_F(cParRead, CancellingLeavesTheValueUnread)
{
    app->replies = {"nonsense"};
    try {
        p->longValue();
        FAIL() << "no error";
    }
    catch (cRuntimeError* e) {
        EXPECT_EQ(e->errorCode(), eCANCEL);
        delete e;
    }
    EXPECT_EQ(app->asked.size(), 2u);
    EXPECT_TRUE(p->isInput());
    EXPECT_EQ(p->type(), 'L');
}

// Comparing values is not reading them: it must not ask the user.
TEST_F(cParRead, ComparingDoesNotAsk)
{
    p->setStringValue("same");
    p->setInput(true);
    cPar other("other");
    other.setStringValue("same");
    app->replies = {"\"different\""};
    EXPECT_TRUE(p->equalsTo(&other));
    EXPECT_TRUE(app->asked.empty());
    EXPECT_TRUE(p->isInput());
}

// Without a user interface nothing is configured and nobody can answer: a cancellation, not a crash.
TEST(cParReadWithoutUserInterface, IsCancelled)
{
    ASSERT_EQ(ev.app, nullptr);
    cPar p("p");
    p.setInput(true);
    try {
        p.doubleValue();
        FAIL() << "no error";
    }
    catch (cRuntimeError* e) {
        EXPECT_EQ(e->errorCode(), eCANCEL);
        delete e;
    }
    EXPECT_TRUE(p.isInput());
}

} // namespace
