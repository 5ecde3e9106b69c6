// NEDParser: syntax errors and their messages, operator precedence, the element tree of every
// construct (expressions in both modes, connections, loops, comments, message-compiler
// declarations), files with "~" and any line ends, and ownership of the tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "kernel/zrxutil.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"
#include "neddump.h"
#include "nedelements.h"

namespace {

// The tree without its comment attributes, for tests about shape rather than comments.
std::string withoutComments(const std::string& dump)
{
    // In a dumped value a backslash escapes the next character. The first alternative steps over
    // such a pair, so an escaped quote inside a comment does not end the match early. The leading
    // space is part of the match, which leaves the remaining attributes separated by single
    // spaces.
    static const std::regex comment(" (banner|right|trailing)-comment=\"(\\\\.|[^\"\\\\])*\"");
    return std::regex_replace(dump, comment, "");
}

// Searches depth first and tests an element before its children, so the result is the first match
// in document order: "param" in the sample tree finds interval of Source. The root itself can
// match. A null root gives null, so a missing tree shows up as a failed check. The result points
// into the tree and is not to be deleted.
const NEDElement* findFirst(const NEDElement* root, const char* tag)
{
    if (!root)
        return nullptr;
    if (std::string(root->getTagName()) == tag)
        return root;
    for (const NEDElement* child = root->getFirstChild(); child; child = child->getNextSibling())
        if (const NEDElement* found = findFirst(child, tag))
            return found;
    return nullptr;
}

// An expression tree in prefix form: (op operands...), (function args...), names of parameters
// (with ref/ancestor), $name for loop variables, constants by value.
std::string prefixForm(const NEDElement* e)
{
    std::string tag = e->getTagName();
    // Operators and functions print alike, name first and then the children in order. The
    // conditional is an operator with three children, so "a ? 1 : 2" becomes (?: a 1 2).
    if (tag == "operator" || tag == "function") {
        std::string out = "(" + std::string(e->getAttribute("name"));
        for (const NEDElement* child = e->getFirstChild(); child; child = child->getNextSibling())
            out += " " + prefixForm(child);
        return out + ")";
    }
    // ref is printed before ancestor whatever their order in the source, since the tree holds them
    // as two flags and not as a sequence.
    if (tag == "param-ref") {
        std::string prefix = std::string(e->getAttribute("is-ref")) == "true" ? "ref " : "";
        prefix += std::string(e->getAttribute("is-ancestor")) == "true" ? "ancestor " : "";
        return prefix + e->getAttribute("param-name");
    }
    if (tag == "ident")
        return "$" + std::string(e->getAttribute("name"));
    if (tag == "const")
        return e->getAttribute("value");
    // A tag not handled above still leaves a visible mark in the output, so an unexpected element
    // makes the comparison fail with its name in the message.
    return "<" + tag + ">";
}

// Keeps one parser for a whole test, so that a setting made with setStoreSource or
// setParseExpressions stays in force over several parses. It also owns the tree taken from the
// parser and holds the stderr text of the last parse. The error state is shared by the whole
// program, which is why it is cleared before and after each test and before each parse.
class NEDParserTest : public testing::Test {
protected:
    NEDParser parser;
    // Owned by the fixture, because getTree hands the tree over. The next parse and TearDown
    // delete it, so pointers obtained from findFirst are good only until the next parse.
    NEDElement* tree = nullptr;
    std::string errors;

    void SetUp() override { clearErrors(); }
    void TearDown() override
    {
        delete tree;
        clearErrors();
    }

    // Parses text; returns the dump of the tree and keeps what was printed in errors.
    std::string parse(const std::string& text, int dumpFlags = 0)
    {
        delete tree;
        clearErrors();
        // The parser reports to stderr, so the messages can be compared only by capturing the
        // stream. The capture encloses just the parse; what gtest prints later is not caught in
        // it.
        testing::internal::CaptureStderr();
        bool ok = parser.parseText(text.c_str());
        errors = testing::internal::GetCapturedStderr();
        // parseText returns true for a text with syntax errors as well. Whether the text was
        // correct shows in the captured messages, in getErrorCount and in errorsOccurred, not in
        // this result.
        EXPECT_TRUE(ok);
        tree = parser.getTree();
        return tree ? nedDump(tree, dumpFlags) : std::string();
    }

    // The expression element of a network parameter assignment x = text.
    const NEDElement* parseAssignment(const std::string& expression)
    {
        parse("network n : T {\n    parameters:\n        x = " + expression + ";\n}\n");
        const NEDElement* assignment = findFirst(tree, "substparam");
        return assignment ? assignment->getFirstChild() : nullptr;
    }

    // Goes one level below parseAssignment and dumps the constant, operator or function itself,
    // without the wrapping expression element. A missing value gives a text that equals no dump,
    // so the caller's comparison fails instead of a null pointer being followed.
    std::string assignmentDump(const std::string& expression)
    {
        const NEDElement* expr = parseAssignment(expression);
        return expr && expr->getFirstChild() ? nedDump(expr->getFirstChild()) : "<no expression>";
    }
};

const char* const sampleOldSyntax = R"(// Sample network: a source feeding a ring of queues.
// Second line of the file comment.

import "queues";  // the queue types

// Link between ring nodes
channel Link
    delay 10ms      // propagation
    datarate 1e6;   // bits per second
endchannel Link     // end of Link

// Generates jobs
simple Source
    parameters:
        interval,   // mean gap
                    // between jobs
        count: const;
    gates:
        out: out;
endsimple

module Ring
    parameters:
        count,
        queueType: string;
    gates:
        in: in[];
        out: out[];
    submodules:
        // the queues
        q: queueType[count] like Queue;
        src: Source;
            parameters:
                interval = exponential(1),
                count = count;
            display: "i=block/source";
    connections nocheck:
        src.out --> q[0].in;  // entry
        for i=0..count-2 do   // ring
            q[i].out --> Link --> q[i+1].in;
        endfor;               // end of ring
        q[count-1].out --> out[0] if count > 1;
    display: "b=40,40";
endmodule

network ring : Ring
    parameters:
        count = input(3, "How many?"),
        queueType = "Fifo";
endnetwork
)";

// The same network with braces, where a ';' follows each parameter and channel attributes are
// written with '='. Except for the comment attributes it has to give the same tree as the old
// form, so a change to one sample must be carried over to the other and to sampleTree. The module
// ends in "};" and the network in "}"; both are accepted.
const char* const sampleBracedSyntax = R"(// Sample network: a source feeding a ring of queues.
// Second line of the file comment.

import "queues";  // the queue types

// Link between ring nodes
channel Link {
    delay = 10ms;      // propagation
    datarate = 1e6;    // bits per second
}                      // end of Link

// Generates jobs
simple Source {
    parameters:
        interval;   // mean gap
                    // between jobs
        count: const;
    gates:
        out: out;
}

module Ring {
    parameters:
        count;
        queueType: string;
    gates:
        in: in[];
        out: out[];
    submodules:
        // the queues
        q: queueType[count] like Queue;
        src: Source;
            parameters:
                interval = exponential(1);
                count = count;
            display: "i=block/source";
    connections nocheck:
        src.out --> q[0].in;  // entry
        for i=0..count-2 do   // ring
            q[i].out --> Link --> q[i+1].in;
        endfor;               // end of ring
        q[count-1].out --> out[0] if count > 1;
    display: "b=40,40";
};

network ring : Ring {
    parameters:
        count = input(3, "How many?");
        queueType = "Fifo";
}
)";

// The dump is compared character by character. Indentation shows the nesting, and the \n in
// comment values are two characters, a backslash and an n, since this is a raw string. Some
// elements carry right-comment="" while others have no such attribute, and the comparison tells
// the two apart. In "q: queueType[count] like Queue", Queue becomes the type-name and queueType
// the like-param. Inside the loop i is an ident, while count stays a param-ref. The time constant
// keeps its source text beside the value in seconds, 10ms and 0.01.
const char* const sampleTree =
    R"(ned-file banner-comment="// Sample network: a source feeding a ring of queues.\n// Second line of the file comment.\n\n"
  import right-comment=""
    imported-file filename="queues" right-comment="  // the queue types\n\n"
  channel name="Link" banner-comment="// Link between ring nodes\n" trailing-comment="     // end of Link\n\n"
    channel-attr name="delay" right-comment="      // propagation\n"
      expression target="value"
        const type="time" text="10ms" value="0.01"
    channel-attr name="datarate" right-comment="   // bits per second\n"
      expression target="value"
        const type="real" value="1e6"
  simple-module name="Source" banner-comment="// Generates jobs\n" trailing-comment="\n\n"
    params
      param name="interval" right-comment="   // mean gap\n                    // between jobs\n"
      param name="count" data-type="numeric const"
    gates
      gate name="out" direction="output"
  compound-module name="Ring" trailing-comment="\n\n"
    params
      param name="count"
      param name="queueType" data-type="string"
    gates
      gate name="in" direction="input" is-vector="true"
      gate name="out" direction="output" is-vector="true"
    submodules
      submodule name="q" type-name="Queue" like-param="queueType" banner-comment="        // the queues\n"
        expression target="vector-size"
          param-ref param-name="count"
      submodule name="src" type-name="Source"
        substparams
          substparam name="interval"
            expression target="value"
              function name="exponential"
                const type="int" value="1"
          substparam name="count"
            expression target="value"
              param-ref param-name="count"
        display-string value="i=block/source"
    connections check-unconnected="false"
      connection src-module="src" src-gate="out" dest-module="q" dest-gate="in" right-comment="  // entry\n"
        expression target="dest-module-index"
          const type="int" value="0"
      for-loop right-comment="   // ring\n" trailing-comment="               // end of ring\n"
        loop-var param-name="i" right-comment=""
          expression target="from-value"
            const type="int" value="0"
          expression target="to-value"
            operator name="-"
              param-ref param-name="count"
              const type="int" value="2"
        connection src-module="q" src-gate="out" dest-module="q" dest-gate="in"
          expression target="src-module-index"
            ident name="i"
          conn-attr name="channel"
            expression target="value"
              const type="string" value="Link"
          expression target="dest-module-index"
            operator name="+"
              ident name="i"
              const type="int" value="1"
      connection src-module="q" src-gate="out" dest-gate="out"
        expression target="src-module-index"
          operator name="-"
            param-ref param-name="count"
            const type="int" value="1"
        expression target="dest-gate-index"
          const type="int" value="0"
        expression target="condition"
          operator name=">"
            param-ref param-name="count"
            const type="int" value="1"
    display-string value="b=40,40"
  network name="ring" type-name="Ring"
    substparams
      substparam name="count"
        expression target="value"
          function name="input"
            const type="int" value="3"
            const type="string" value="How many?"
      substparam name="queueType"
        expression target="value"
          const type="string" value="Fifo"
)";

/*
 * Whole definitions
 */
TEST_F(NEDParserTest, SampleNetworkInTheOldSyntax)
{
    EXPECT_EQ(parse(sampleOldSyntax), sampleTree);
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(errorsOccurred());
}

TEST_F(NEDParserTest, SampleNetworkInTheBracedSyntax)
{
    std::string dump = parse(sampleBracedSyntax);
    EXPECT_EQ(errors, "");
    // Comment values include the blanks in front of the comment, and the two samples align their
    // comments differently. So the full dumps differ and only the shapes can be compared here; two
    // comments are then checked one by one.
    EXPECT_EQ(withoutComments(dump), withoutComments(sampleTree));
    const NEDElement* channel = findFirst(tree, "channel");
    ASSERT_NE(channel, nullptr);
    EXPECT_STREQ(channel->getAttribute("trailing-comment"), "                      // end of Link\n\n");
    // A comment that goes on alone on the next line still belongs to the parameter before it. The
    // value keeps both lines with their indentation.
    EXPECT_STREQ(findFirst(tree, "param")->getAttribute("right-comment"),
                 "   // mean gap\n                    // between jobs\n");
}

TEST_F(NEDParserTest, EmptyInputAndMixedForms)
{
    // Even an empty text gives a ned-file element. Its banner is a single line end that the input
    // did not contain, whereas the second text already ends in one and does not get another.
    EXPECT_EQ(parse(""), "ned-file banner-comment=\"\\n\"\n");
    EXPECT_EQ(parse("\n// just a comment\n"), "ned-file banner-comment=\"\\n// just a comment\\n\"\n");
    // The two forms may be mixed in one text, since each definition is closed in its own way. An
    // empty body leaves no params or gates child behind, and the semicolon after a closing brace
    // makes no difference to the tree.
    EXPECT_EQ(withoutComments(parse("simple A endsimple\nsimple B { }\nchannel C endchannel\nchannel D { }\n"
                                    "module E endmodule\nmodule F { };\nnetwork g : E endnetwork\n"
                                    "network h : F { }\n")),
              "ned-file\n  simple-module name=\"A\"\n  simple-module name=\"B\"\n  channel name=\"C\"\n"
              "  channel name=\"D\"\n  compound-module name=\"E\"\n  compound-module name=\"F\"\n"
              "  network name=\"g\" type-name=\"E\"\n  network name=\"h\" type-name=\"F\"\n");
    EXPECT_EQ(errors, "");
}

TEST_F(NEDParserTest, ParametersGatesAndSubmodules)
{
    // numeric is the default type and leaves no data-type attribute, so b dumps like a. The four
    // ways to write a constant parameter, from "const c" to "f: numeric const", give one and the
    // same "numeric const". Brackets without a size set just is-vector, and a gate size without
    // brackets, such as y, has no expression child.
    std::string dump = withoutComments(parse("simple A {\n"
                                             "    parameters: a; b: numeric; const c; d: const; e: const numeric;\n"
                                             "        f: numeric const; g: string; h: bool; i: xml; j: anytype;\n"
                                             "    gates: in: x, y[]; out: z[];\n"
                                             "}\n"
                                             "module M\n"
                                             "    submodules:\n"
                                             "        a: p like T;\n"
                                             "        b: T\n"
                                             "            gatesizes if n > 1: x[n], y;\n"
                                             "            gatesizes: z[2];\n"
                                             "endmodule\n"));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(dump, R"(ned-file
  simple-module name="A"
    params
      param name="a"
      param name="b"
      param name="c" data-type="numeric const"
      param name="d" data-type="numeric const"
      param name="e" data-type="numeric const"
      param name="f" data-type="numeric const"
      param name="g" data-type="string"
      param name="h" data-type="bool"
      param name="i" data-type="xml"
      param name="j" data-type="anytype"
    gates
      gate name="x" direction="input"
      gate name="y" direction="input" is-vector="true"
      gate name="z" direction="output" is-vector="true"
  compound-module name="M"
    submodules
      submodule name="a" type-name="T" like-param="p"
      submodule name="b" type-name="T"
        gatesizes
          expression target="condition"
            operator name=">"
              param-ref param-name="n"
              const type="int" value="1"
          gatesize name="x"
            expression target="vector-size"
              param-ref param-name="n"
          gatesize name="y"
        gatesizes
          gatesize name="z"
            expression target="vector-size"
              const type="int" value="2"
)");
}

TEST_F(NEDParserTest, NetworkOnBlocksAndConditionalAssignments)
{
    // Each "on" or "parameters" block becomes an element of its own, even when two of the same
    // kind follow each other. A condition is the first child of its block and governs the items
    // after it, here m3 in the second block and both p and q in the third.
    std::string dump = withoutComments(parse("network n : T\n"
                                             "    on: m1, m2;\n"
                                             "    on if x: m3;\n"
                                             "    parameters if x == 2: p = 1, q = 2;\n"
                                             "endnetwork\n"));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(dump, R"(ned-file
  network name="n" type-name="T"
    substmachines
      substmachine name="m1"
      substmachine name="m2"
    substmachines
      expression target="condition"
        param-ref param-name="x"
      substmachine name="m3"
    substparams
      expression target="condition"
        operator name="=="
          param-ref param-name="x"
          const type="int" value="2"
      substparam name="p"
        expression target="value"
          const type="int" value="1"
      substparam name="q"
        expression target="value"
          const type="int" value="2"
)");
}

TEST_F(NEDParserTest, MessageCompilerDeclarations)
{
    // In these declarations values are not parsed into expression trees: "5 + x", "1s 500ms" and
    // the enum value DARK are kept as written, and strings keep their quotes. The body of
    // cplusplus is the text between the double braces with its line ends. A class counts as
    // is-cobject unless noncobject is given. abstract and readonly may come in either order. A
    // field such as k[N] may leave out its type.
    std::string dump = parse(R"(cplusplus {{
#include "x.h"
}};
struct Point;
class noncobject Blob;
class cObj;
message Ping;
enum Color;

// Colors
enum Shade extends Color {
    DARK = -1;   // dark
    LIGHT;
    MID = DARK;
};

message Packet extends cPacket {
    properties:
        omitGetVerb = true;
        label = "pkt";
    fields:
        // above a field without modifiers
        int len = 5 + x;
        abstract readonly unsigned long id[4] enum(Color);
        readonly abstract cObj * owner[];
        string name = "a" "b";
        double t = 1s 500ms;
        k[N];
}
class C { }
struct S extends P { fields: char c = 'x'; }
)");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(dump, R"(ned-file
  cplusplus body="\n#include \"x.h\"\n"
  struct-decl name="Point"
  class-decl name="Blob" right-comment=""
  class-decl name="cObj" is-cobject="true"
  message-decl name="Ping"
  enum-decl name="Color" right-comment="\n\n"
  enum name="Shade" extends-name="Color" banner-comment="// Colors\n" right-comment="" trailing-comment="\n\n"
    enum-fields
      enum-field name="DARK" value="-1" right-comment="   // dark\n"
      enum-field name="LIGHT"
      enum-field name="MID" value="DARK"
  message name="Packet" extends-name="cPacket" right-comment=""
    properties
      property name="omitGetVerb" value="true"
      property name="label" value="\"pkt\""
    fields
      field name="len" data-type="int" default-value="5 + x"
      field name="id" data-type="unsigned long" is-abstract="true" is-readonly="true" is-vector="true" vector-size="4" enum-name="Color"
      field name="owner" data-type="cObj *" is-abstract="true" is-readonly="true" is-vector="true"
      field name="name" data-type="string" default-value="\"a\" \"b\""
      field name="t" data-type="double" default-value="1s 500ms"
      field name="k" is-vector="true" vector-size="N"
  class name="C" right-comment=""
  struct name="S" extends-name="P" right-comment=""
    fields right-comment=""
      field name="c" data-type="char" default-value="'x'" right-comment=""
)");
}

TEST_F(NEDParserTest, StoredSourceCode)
{
    // The setting belongs to the parser and lasts until it is changed, which the second half of
    // the test relies on. The ned-file element stores the whole text, with \r\n turned into \n.
    parser.setStoreSource(true);
    parse("// top\r\nsimple A\r\nendsimple;\r\n\r\nchannel C { delay = 1; }\r\nnetwork n : A { };\r\n"
          "enum E { X; }\r\nstruct S { }\r\n");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->getAttribute("source-code"), "// top\nsimple A\nendsimple;\n\nchannel C { delay = 1; }\n"
                                                    "network n : A { };\nenum E { X; }\nstruct S { }\n");
    // A definition's source runs from its first keyword to its end, including a semicolon after
    // the end, but without the comment above it: "// top" is in the file's text and not here.
    EXPECT_STREQ(findFirst(tree, "simple-module")->getAttribute("source-code"), "simple A\nendsimple;");
    EXPECT_STREQ(findFirst(tree, "channel")->getAttribute("source-code"), "channel C { delay = 1; }");
    EXPECT_STREQ(findFirst(tree, "network")->getAttribute("source-code"), "network n : A { };");
    EXPECT_STREQ(findFirst(tree, "enum")->getAttribute("source-code"), "enum E { X; }");
    EXPECT_STREQ(findFirst(tree, "struct")->getAttribute("source-code"), "struct S { }");

    parser.setStoreSource(false);
    parse("simple A endsimple\n");
    EXPECT_STREQ(tree->getAttribute("source-code"), "");
    // With the setting off, the attribute reads as an empty string and not as null, so it can be
    // compared directly.
    EXPECT_STREQ(findFirst(tree, "simple-module")->getAttribute("source-code"), "");
}

/*
 * Syntax errors
 */
TEST_F(NEDParserTest, SyntaxErrorMessages)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"simple A {\n    parameters: a b;\n}\n", "error: buffer:2: syntax error, unexpected NAME, expecting ';'\n"},
        {"foo\n", "error: buffer:1: syntax error, unexpected NAME, expecting $end\n"},
        {"module M {\n    connections:\n        a.out --> b.in\n}\n",
         "error: buffer:4: syntax error, unexpected '}', expecting ';'\n"},
        {"simple A\n    parameters: a: foo;\nendsimple\n", "error: buffer:2: syntax error, unexpected NAME\n"},
        {"simple A {\n    parameters: a; b\n}\n", "error: buffer:3: syntax error, unexpected '}', expecting ';'\n"},
        {"simple A { parameters: a, b; }\n", "error: buffer:1: syntax error, unexpected ',', expecting ';'\n"},
        {"simple A\n    parameters: delay;\nendsimple\n",
         "error: buffer:2: syntax error, unexpected CHANATTRNAME, expecting ENDSIMPLE\n"},
        {"simple A @\n", "error: buffer:1: syntax error, unexpected INVALID_CHAR, expecting ENDSIMPLE\n"},
        {"network n : T { parameters: x = ; }\n", "error: buffer:1: syntax error, unexpected ';'\n"},
        {"simple A {\n", "error: buffer:2: syntax error, unexpected $end, expecting '}'\n"},
        {"module M { connections: for i=0..2 do a --> b; endfor }\n",
         "error: buffer:1: syntax error, unexpected '}', expecting ';'\n"},
        {"module M { connections: a.out --> Fast delay 1 --> b.in; }\n",
         "error: buffer:1: syntax error, unexpected INTCONSTANT, expecting RIGHT_ARROW or NAME\n"},
        {"module M { connections: a.out --> delay 1 datarate 2 --> b.in; }\n",
         "error: buffer:1: syntax error, unexpected RIGHT_ARROW, expecting NAME\n"},
        // The parameter list reads on at the next submodule's name.
        {"module M {\n    submodules:\n        a: A;\n            parameters: x = 1;\n        b: B;\n}\n",
         "error: buffer:5: syntax error, unexpected ':', expecting '='\n"},
    };
    for (const Case& c : cases) {
        // All rows go through the same parser. The count of 1 in each row shows that it starts
        // again with every parse, and the global error flag is cleared by the helper.
        parse(c.text);
        EXPECT_EQ(errors, c.message) << c.text;
        EXPECT_TRUE(errorsOccurred()) << c.text;
        EXPECT_EQ(parser.getErrorCount(), 1) << c.text;
    }
}

TEST_F(NEDParserTest, AcceptedWhereTheOtherFormFails)
{
    // Counterparts of failing rows above. In a module with braces datarate is scanned as a plain
    // NAME, so "delay 1 datarate 2" reads as a number with the unit datarate, and then 2 needs a
    // unit too: hence "expecting NAME" at the arrow. In "delay 10ms datarate 2" the first number
    // already has its unit, and the same attributes are accepted. delay as a parameter name works
    // with braces but not in the old form of simple.
    const char* accepted[] = {
        "module M connections: a.out --> Fast delay 1 error 0 --> b.in; endmodule\n",
        "module M { connections: a.out --> delay 10ms datarate 2 --> b.in; }\n",
        "simple A { parameters: delay; error; datarate; }\n",
        "network n : T parameters: delay = 1; endnetwork\n",
    };
    for (const char* text : accepted) {
        parse(text);
        EXPECT_EQ(errors, "") << text;
    }
    // The channel type and each attribute become a conn-attr of their own, in source order. The
    // type name Fast is stored as a string constant under the name "channel", like Link in the
    // sample.
    EXPECT_EQ(withoutComments(parse(accepted[0])), R"(ned-file
  compound-module name="M"
    connections
      connection src-module="a" src-gate="out" dest-module="b" dest-gate="in"
        conn-attr name="channel"
          expression target="value"
            const type="string" value="Fast"
        conn-attr name="delay"
          expression target="value"
            const type="int" value="1"
        conn-attr name="error"
          expression target="value"
            const type="int" value="0"
)");
}

TEST_F(NEDParserTest, NestingBeyondTheStackIsMemoryExhausted)
{
    // Each open parenthesis stays on the parser stack until it is closed, so 250 of them exceed
    // the limit and 50 do not. The limit ends the parse with an ordinary error message rather than
    // a crash. Parentheses leave no trace in the tree: the 50 levels come out as the bare constant
    // 1.
    std::string deep = std::string(250, '(') + "1" + std::string(250, ')');
    parseAssignment(deep);
    EXPECT_EQ(errors, "error: buffer:3: memory exhausted\n");

    std::string shallow = std::string(50, '(') + "1" + std::string(50, ')');
    EXPECT_EQ(assignmentDump(shallow), "const type=\"int\" value=\"1\"\n");
    EXPECT_EQ(errors, "");
}

TEST_F(NEDParserTest, ParseStopsAtTheFirstErrorAndKeepsWhatItBuilt)
{
    // Elements join the tree while the text is being read and are not taken back. So A is complete
    // and B holds x, which was finished before y caused the error. z and the whole of C are
    // missing because there is no recovery after a syntax error.
    std::string dump = withoutComments(parse("simple A { parameters: a; }\n"
                                             "simple B { parameters: x y; z; }\n"
                                             "simple C { }\n"));
    EXPECT_EQ(errors, "error: buffer:2: syntax error, unexpected NAME, expecting ';'\n");
    EXPECT_EQ(dump, "ned-file\n  simple-module name=\"A\"\n    params\n      param name=\"a\"\n"
                    "  simple-module name=\"B\"\n    params\n      param name=\"x\"\n");
}

// Operands waiting on the parser stack when the error comes are deleted (the sanitizer build
// reports a leak or a double delete otherwise); the half-built assignment never joins the tree.
TEST_F(NEDParserTest, SyntaxErrorInsideAnExpression)
{
    // When the stray ';' arrives, f already has two finished arguments waiting, the sum with its
    // nested call and index, and a third is expected. That makes the error strike with several
    // unattached subtrees at once. The earlier assignment to a is complete and stays in the tree.
    std::string dump = withoutComments(parse("network n : T {\n"
                                             "    parameters:\n"
                                             "        a = 1;\n"
                                             "        x = f(1 + (2 * g(3, -y, ref z)), index, ;\n"
                                             "}\n"));
    EXPECT_EQ(errors, "error: buffer:4: syntax error, unexpected ';'\n");
    EXPECT_EQ(dump, R"(ned-file
  network name="n" type-name="T"
    substparams
      substparam name="a"
        expression target="value"
          const type="int" value="1"
)");
}

/*
 * Expressions
 */
TEST_F(NEDParserTest, PrecedenceAndAssociativity)
{
    struct Case {
        const char* expression;
        const char* tree;
    };
    // From tightest to loosest the rows give: unary operators, ^, then * / %, then + -, then the
    // shifts, then & | #, then the comparisons, then && || ##, and last ?:. Operators of one level
    // group from the left, except ^, which groups from the right. This is not C's order: & binds
    // tighter than ==, and && has the same rank as ||. With a=1, b=0, c=0, "a || b && c" is (a ||
    // b) && c and gives 0, where C gives 1.
    const Case cases[] = {
        {"a + b * c", "(+ a (* b c))"},
        {"a * b + c", "(+ (* a b) c)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a / b * c % d", "(% (* (/ a b) c) d)"},
        {"a ^ b ^ c", "(^ a (^ b c))"},
        {"a * b ^ c", "(* a (^ b c))"},
        {"-a ^ b", "(^ (- a) b)"},
        {"!a && b", "(&& (! a) b)"},
        {"~a # b", "(# (~ a) b)"},
        {"a & b == c", "(== (& a b) c)"},
        {"a | b # c & d", "(& (# (| a b) c) d)"},
        {"a << b | c", "(| (<< a b) c)"},
        {"a << b + c", "(<< a (+ b c))"},
        {"a >> b << c", "(<< (>> a b) c)"},
        {"a == b < c != d", "(!= (< (== a b) c) d)"},
        {"a >= b && c <= d", "(&& (>= a b) (<= c d))"},
        {"a || b && c ## d", "(## (&& (|| a b) c) d)"},
        {"a > b ? c : d", "(?: (> a b) c d)"},
        {"a ? b : c ? d : e", "(?: (?: a b c) d e)"},
        {"a ? b || c : d", "(?: a (|| b c) d)"},
        {"(a + b) * c", "(* (+ a b) c)"},
        {"a * (b + c)", "(* a (+ b c))"},
        {"- (a - b)", "(- (- a b))"},
        {"f(a, b + 1) * 2", "(* (f a (+ b 1)) 2)"},
    };
    for (const Case& c : cases) {
        const NEDElement* expr = parseAssignment(c.expression);
        // An ASSERT, because prefixForm follows its argument without a null check.
        ASSERT_TRUE(expr && expr->getFirstChild()) << c.expression;
        EXPECT_EQ(prefixForm(expr->getFirstChild()), c.tree) << c.expression;
        EXPECT_EQ(errors, "") << c.expression;
    }
}

TEST_F(NEDParserTest, ExpressionElements)
{
    struct Case {
        const char* expression;
        const char* tree;
    };
    // A minus before a number is folded into the constant's text and makes no operator. Two of
    // them cancel, so "- -5" is 5 and "- - -1e3" is -1e3, with the digits left as written; before
    // a parameter the minus stays an operator. Time parts side by side form one constant, 3600 +
    // 1800 = 5400 for "1h 30m", while a '+' between them makes an operator with two constants. The
    // argument of sizeof is an ident and not a param-ref, and index and input read the same with
    // and without empty parentheses.
    const Case cases[] = {
        {"-5", "const type=\"int\" value=\"-5\"\n"},
        {"-(5)", "const type=\"int\" value=\"-5\"\n"},
        {"- -5", "const type=\"int\" value=\"5\"\n"},
        {"-(-2.5)", "const type=\"real\" value=\"2.5\"\n"},
        {"- - -1e3", "const type=\"real\" value=\"-1e3\"\n"},
        {"0x1F", "const type=\"int\" value=\"0x1F\"\n"},
        {"-x", "operator name=\"-\"\n  param-ref param-name=\"x\"\n"},
        {"true", "const type=\"bool\" value=\"true\"\n"},
        {"false", "const type=\"bool\" value=\"false\"\n"},
        {"\"a b\"", "const type=\"string\" value=\"a b\"\n"},
        {"1h 30m", "const type=\"time\" text=\"1h 30m\" value=\"5400\"\n"},
        {"1s 500ms", "const type=\"time\" text=\"1s 500ms\" value=\"1.5\"\n"},
        {"1s + 500ms", "operator name=\"+\"\n  const type=\"time\" text=\"1s\" value=\"1\"\n"
                       "  const type=\"time\" text=\"500ms\" value=\"0.5\"\n"},
        {"0.1234567ms", "const type=\"time\" text=\"0.1234567ms\" value=\"0.0001234567\"\n"},
        {"!a", "operator name=\"!\"\n  param-ref param-name=\"a\"\n"},
        {"~a", "operator name=\"~\"\n  param-ref param-name=\"a\"\n"},
        {"a ? 1 : 2", "operator name=\"?:\"\n  param-ref param-name=\"a\"\n  const type=\"int\" value=\"1\"\n"
                      "  const type=\"int\" value=\"2\"\n"},
        {"ref p", "param-ref param-name=\"p\" is-ref=\"true\"\n"},
        {"ancestor p", "param-ref param-name=\"p\" is-ancestor=\"true\"\n"},
        {"ref ancestor p", "param-ref param-name=\"p\" is-ref=\"true\" is-ancestor=\"true\"\n"},
        {"ancestor ref p", "param-ref param-name=\"p\" is-ref=\"true\" is-ancestor=\"true\"\n"},
        {"index", "function name=\"index\"\n"},
        {"index()", "function name=\"index\"\n"},
        {"sizeof(out)", "function name=\"sizeof\"\n  ident name=\"out\"\n"},
        {"f()", "function name=\"f\"\n"},
        {"g(1, a, 3, 4)", "function name=\"g\"\n  const type=\"int\" value=\"1\"\n  param-ref param-name=\"a\"\n"
                          "  const type=\"int\" value=\"3\"\n  const type=\"int\" value=\"4\"\n"},
        {"input", "function name=\"input\"\n"},
        {"input()", "function name=\"input\"\n"},
        {"input(1)", "function name=\"input\"\n  const type=\"int\" value=\"1\"\n"},
        {"input(1, \"Count\")",
         "function name=\"input\"\n  const type=\"int\" value=\"1\"\n  const type=\"string\" value=\"Count\"\n"},
        {"xmldoc(\"a.xml\")", "function name=\"xmldoc\"\n  const type=\"string\" value=\"a.xml\"\n"},
        {"xmldoc(\"a.xml\", \"/r\")",
         "function name=\"xmldoc\"\n  const type=\"string\" value=\"a.xml\"\n  const type=\"string\" value=\"/r\"\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assignmentDump(c.expression), c.tree) << c.expression;
        EXPECT_EQ(errors, "") << c.expression;
    }
}

TEST_F(NEDParserTest, TimeConstantValuesReadBackExactly)
{
    // The values are chosen to need many digits. "2d 7h 13m 0.5us" is 172800 + 25200 + 780 +
    // 0.0000005 seconds, that is 198780.0000005; printed with six significant digits it would lose
    // the last part.
    const char* texts[] = {"0.1234567ms", "1.000000001s", "3ns", "1h 0.123456789s", "2d 7h 13m 0.5us", "1e-3s"};
    for (const char* text : texts) {
        const NEDElement* expr = parseAssignment(text);
        ASSERT_TRUE(expr && expr->getFirstChild()) << text;
        const char* value = expr->getFirstChild()->getAttribute("value");
        // Exact equality is intended: the stored decimal text has to give back the very same
        // double. It is read in two ways, by strtod and by strToSimtime, which takes a number
        // without a unit as seconds.
        EXPECT_EQ(strtod(value, nullptr), strToSimtime(text)) << text << " gave " << value;
        EXPECT_EQ(strToSimtime(value), strToSimtime(text)) << text << " gave " << value;
    }
}

// These four errors are found while elements are built, not by the grammar, so the parse goes on
// and e is still read. The result stays usable in shape: a refused minus is dropped and its
// operand kept, and a time constant with an unknown unit gets the value -1. The message for "-1h"
// quotes the converted value 3600, not the source text.
TEST_F(NEDParserTest, TreeBuildingErrorsLetTheParseGoOn)
{
    std::string dump = withoutComments(parse("network n : T {\n"
                                             "    parameters:\n"
                                             "        a = -true;\n"
                                             "        b = 5 sec;\n"
                                             "        c = -\"s\";\n"
                                             "        d = -1h;\n"
                                             "        e = 1;\n"
                                             "}\n"));
    EXPECT_EQ(errors, "error: buffer:3: unary minus not accepted before 'true'\n"
                      "error: buffer:4: invalid time constant '5 sec'\n"
                      "error: buffer:5: unary minus not accepted before 's'\n"
                      "error: buffer:6: unary minus not accepted before '3600'\n");
    EXPECT_EQ(parser.getErrorCount(), 4);
    EXPECT_TRUE(errorsOccurred());
    EXPECT_EQ(dump, R"(ned-file
  network name="n" type-name="T"
    substparams
      substparam name="a"
        expression target="value"
          const type="bool" value="true"
      substparam name="b"
        expression target="value"
          const type="time" text="5 sec" value="-1"
      substparam name="c"
        expression target="value"
          const type="string" value="s"
      substparam name="d"
        expression target="value"
          const type="time" text="1h" value="3600"
      substparam name="e"
        expression target="value"
          const type="int" value="1"
)");
}

TEST_F(NEDParserTest, LongTextsInErrorsAreCut)
{
    // Quoted text is limited to 100 characters, while the rest of the message stays whole. In the
    // second message the "1 " counts too, which leaves room for 98 of the 150 letters.
    std::string name(150, 'x');
    parseAssignment("-\"" + name + "\"");
    EXPECT_EQ(errors, "error: buffer:3: unary minus not accepted before '" + name.substr(0, 100) + "'\n");
    parseAssignment("1 " + name);
    EXPECT_EQ(errors, "error: buffer:3: invalid time constant '1 " + name.substr(0, 98) + "'\n");
}

TEST_F(NEDParserTest, ExpressionsKeptAsText)
{
    // In this mode an expression becomes an attribute with its source text instead of an
    // expression child. Blanks inside are kept: brackets give what stands between them, as in " n
    // + 1 ", while an assigned value starts at its first token.
    parser.setParseExpressions(false);
    std::string dump = withoutComments(parse("module M {\n"
                                             "    submodules:\n"
                                             "        a: A[ n + 1 ];\n"
                                             "            parameters if x > 1:\n"
                                             "                x = 3;\n"
                                             "                t = 5 sec;\n"
                                             "                u = -true;\n"
                                             "                v = f( a , b );\n"
                                             "            gatesizes: g[2 * n];\n"
                                             "    connections:\n"
                                             "        a[i].out[j + 1] <-- in[k] if i < 3;\n"
                                             "        a.x --> Fast --> out;\n"
                                             "        a.y --> delay 1ms + 2ms --> out;\n"
                                             "        for i=0..n-1 do a[i].z --> out[i]; endfor;\n"
                                             "}\n"));
    // Time constants are still checked when expressions stay text, so "5 sec" is reported. The
    // minus before true is not, since no operator is built for it, and "-true" is stored as it
    // stands.
    EXPECT_EQ(errors, "error: buffer:6: invalid time constant '5 sec'\n");
    // The raw string needs the longer delimiter because the expected value "f( a , b )" contains a
    // parenthesis followed by a quote, which would end a plain raw string.
    EXPECT_EQ(dump, R"--(ned-file
  compound-module name="M"
    submodules
      submodule name="a" type-name="A" vector-size=" n + 1 "
        substparams condition="x > 1"
          substparam name="x" value="3"
          substparam name="t" value="5 sec"
          substparam name="u" value="-true"
          substparam name="v" value="f( a , b )"
        gatesizes
          gatesize name="g" vector-size="2 * n"
    connections
      connection condition="i < 3" src-gate="in" src-gate-index="k" dest-module="a" dest-module-index="i" dest-gate="out" dest-gate-index="j + 1" arrow-direction="left"
      connection src-module="a" src-gate="x" dest-gate="out"
        conn-attr name="channel" value="Fast"
      connection src-module="a" src-gate="y" dest-gate="out"
        conn-attr name="delay" value="1ms + 2ms"
      for-loop
        loop-var param-name="i" from-value="0" to-value="n-1"
        connection src-module="a" src-module-index="i" src-gate="z" dest-gate="out" dest-gate-index="i"
)--");
}

TEST_F(NEDParserTest, AssignmentInBothModes)
{
    const char* text =
        "module M {\n    submodules:\n        s: S;\n            parameters:\n                x = 3;\n}\n";
    parse(text);
    const NEDElement* assignment = findFirst(tree, "substparam");
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(nedDump(assignment), "substparam name=\"x\"\n  expression target=\"value\"\n"
                                   "    const type=\"int\" value=\"3\"\n");

    // The switch applies from the next parse on. That parse deletes the tree the pointer above
    // leads into, so the assignment has to be looked up again before it is used.
    parser.setParseExpressions(false);
    parse(text);
    assignment = findFirst(tree, "substparam");
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(nedDump(assignment), "substparam name=\"x\" value=\"3\"\n");
}

/*
 * Connections
 */
TEST_F(NEDParserTest, LeftArrowSwapsSidesWithIndicesOnBoth)
{
    // With "<--" the right side is the source, so names, indices and ++ marks have to change sides
    // together. The index expressions stay in source order and just their target names change: for
    // a[1].out[2] <-- b[3].in[4] the children are 1, 2, 3, 4, the first two for the destination. A
    // connection through a channel has two arrows but is swapped once. The last line uses "-->" to
    // show that nothing of the swap carries over into the next connection.
    std::string dump = withoutComments(parse("module M {\n"
                                             "    connections:\n"
                                             "        a[1].out[2] <-- b[3].in[4] display \"m=s\";\n"
                                             "        a.out[5] <-- b.in;\n"
                                             "        a.out++ <-- in++;\n"
                                             "        out <-- Fast <-- b.x;\n"
                                             "        a.o --> b.i;\n"
                                             "}\n"));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(dump, R"(ned-file
  compound-module name="M"
    connections
      connection src-module="b" src-gate="in" dest-module="a" dest-gate="out" arrow-direction="left"
        expression target="dest-module-index"
          const type="int" value="1"
        expression target="dest-gate-index"
          const type="int" value="2"
        expression target="src-module-index"
          const type="int" value="3"
        expression target="src-gate-index"
          const type="int" value="4"
        display-string value="m=s"
      connection src-module="b" src-gate="in" dest-module="a" dest-gate="out" arrow-direction="left"
        expression target="dest-gate-index"
          const type="int" value="5"
      connection src-gate="in" src-gate-plusplus="true" dest-module="a" dest-gate="out" dest-gate-plusplus="true" arrow-direction="left"
      connection src-module="b" src-gate="x" dest-gate="out" arrow-direction="left"
        conn-attr name="channel"
          expression target="value"
            const type="string" value="Fast"
      connection src-module="a" src-gate="o" dest-module="b" dest-gate="i"
)");
}

TEST_F(NEDParserTest, LoopVariablesAreIdentsInsideTheLoopOnly)
{
    // A loop variable is known from the moment its own bounds are read, so the bounds of j already
    // see i as an ident. n is no loop variable and stays a param-ref. After endfor the name i has
    // lost its special meaning, and a[i] in the last connection refers to a parameter. The bounds
    // of j are written with three dots, which mean the same as two.
    std::string dump = withoutComments(parse("module M {\n"
                                             "    connections:\n"
                                             "        for i=0..n-1, j=i...i+1 do\n"
                                             "            a[i].out --> b[j+1].in;\n"
                                             "        endfor;\n"
                                             "        a[i].out --> b.in[i];\n"
                                             "}\n"));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(dump, R"(ned-file
  compound-module name="M"
    connections
      for-loop
        loop-var param-name="i"
          expression target="from-value"
            const type="int" value="0"
          expression target="to-value"
            operator name="-"
              param-ref param-name="n"
              const type="int" value="1"
        loop-var param-name="j"
          expression target="from-value"
            ident name="i"
          expression target="to-value"
            operator name="+"
              ident name="i"
              const type="int" value="1"
        connection src-module="a" src-gate="out" dest-module="b" dest-gate="in"
          expression target="src-module-index"
            ident name="i"
          expression target="dest-module-index"
            operator name="+"
              ident name="j"
              const type="int" value="1"
      connection src-module="a" src-gate="out" dest-module="b" dest-gate="in"
        expression target="src-module-index"
          param-ref param-name="i"
        expression target="dest-gate-index"
          param-ref param-name="i"
)");
}

/*
 * Comments
 */
TEST_F(NEDParserTest, CommentsInTheirPlaces)
{
    // The blank line separates the file comment from the banner of A; without it the two would be
    // one block. A comment behind a definition's first line is its right-comment, and one behind
    // the end keyword its trailing-comment, which also takes in the blank line that follows.
    parse("// file comment\n"
          "\n"
          "// banner of A\n"
          "simple A        // right of A\n"
          "    parameters:\n"
          "        // banner of p\n"
          "        p,      // right of p\n"
          "        q;\n"
          "endsimple A     // trailing of A\n"
          "\n"
          "channel C {\n"
          "    // about delay\n"
          "    delay = 1;  // one\n"
          "    error = 0;  // zero\n"
          "}\n"
          "message Msg {\n"
          "    fields:\n"
          "        // not a banner: the field has no modifiers\n"
          "        int a;\n"
          "        // banner of b\n"
          "        readonly int b;  // right of b\n"
          "}\n");
    EXPECT_EQ(errors, "");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->getAttribute("banner-comment"), "// file comment\n\n");
    const NEDElement* simple = findFirst(tree, "simple-module");
    EXPECT_STREQ(simple->getAttribute("banner-comment"), "// banner of A\n");
    EXPECT_STREQ(simple->getAttribute("right-comment"), "        // right of A\n");
    EXPECT_STREQ(simple->getAttribute("trailing-comment"), "     // trailing of A\n\n");
    const NEDElement* p = findFirst(tree, "param");
    EXPECT_STREQ(p->getAttribute("banner-comment"), "        // banner of p\n");
    EXPECT_STREQ(p->getAttribute("right-comment"), "      // right of p\n");
    const NEDElement* delay = findFirst(tree, "channel-attr");
    const NEDElement* error = delay->getNextSibling();
    EXPECT_STREQ(delay->getAttribute("banner-comment"), "    // about delay\n");
    EXPECT_STREQ(delay->getAttribute("right-comment"), "  // one\n");
    // "// one" stands between the two attributes but on the line of the first, so it belongs to
    // delay as its right-comment and must not appear again as the banner of error.
    EXPECT_STREQ(error->getAttribute("banner-comment"), "");
    EXPECT_STREQ(error->getAttribute("right-comment"), "  // zero\n");
    const NEDElement* a = findFirst(tree, "field");
    const NEDElement* b = a->getNextSibling();
    // The comment above a field is kept when the field starts with a modifier, as b does with
    // readonly. a has none, so the comment above it is not attached to it.
    EXPECT_STREQ(a->getAttribute("banner-comment"), "");
    EXPECT_STREQ(b->getAttribute("banner-comment"), "        // banner of b\n");
    EXPECT_STREQ(b->getAttribute("right-comment"), "  // right of b\n");
}

/*
 * Files
 */
class NEDParserFileTest : public NEDParserTest {
protected:
    // A fresh directory for each test, removed with its content in TearDown, so tests cannot see
    // each other's files. Expected messages contain its path and have to be put together at run
    // time.
    std::filesystem::path dir;

    void SetUp() override
    {
        NEDParserTest::SetUp();
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/zrx_nedparser_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        NEDParserTest::TearDown();
    }

    // Creates or overwrites a file in the test directory and returns its full path. Binary mode
    // keeps \r and \r\n exactly as given. The stream is a temporary that is closed at the end of
    // its statement, so the content is on disk before the path is returned. Directories named in
    // the file name must exist already.
    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Parses a file; returns parseFile's result and keeps what was printed in errors.
    bool parseFile(const std::string& name)
    {
        // Works like parse, but returns the parser's result instead of expecting success, because
        // some tests want a failure. After a file that cannot be read, tree is null.
        delete tree;
        clearErrors();
        testing::internal::CaptureStderr();
        bool ok = parser.parseFile(name.c_str());
        errors = testing::internal::GetCapturedStderr();
        tree = parser.getTree();
        return ok;
    }
};

// Replaces each \n by the given line end. The input must use plain \n; a \r already in it would be
// copied unchanged.
std::string withLineEnds(const std::string& text, const char* lineEnd)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string(lineEnd) : std::string(1, c);
    return out;
}

// Parses the same sample with three kinds of line ends and expects equal dumps, line numbers
// included. The file is written under one name each time, because the path is part of the dump.
// For the comparison with sampleTree the filename attribute is inserted at offset 8, directly
// behind the word "ned-file".
TEST_F(NEDParserFileTest, SourceLocationsWhateverTheLineEnds)
{
    std::string expected;
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
        std::string path = write("ring.ned", withLineEnds(sampleOldSyntax, lineEnd));
        ASSERT_TRUE(parseFile(path));
        EXPECT_EQ(errors, "");
        std::string dump = nedDump(tree, NEDDUMP_LOCATIONS);
        EXPECT_NE(dump.find("simple-module name=\"Source\" banner-comment=\"// Generates jobs\\n\" "
                            "trailing-comment=\"\\n\\n\" @" +
                            path + ":14\n"),
                  std::string::npos)
            << dump;
        EXPECT_NE(dump.find("param name=\"count\" data-type=\"numeric const\" @" + path + ":17\n"), std::string::npos);
        EXPECT_NE(dump.find("submodule name=\"src\" type-name=\"Source\" @" + path + ":32\n"), std::string::npos);
        EXPECT_NE(dump.find("for-loop right-comment=\"   // ring\\n\" trailing-comment=\"               // end of "
                            "ring\\n\" @" +
                            path + ":39\n"),
                  std::string::npos);
        EXPECT_NE(dump.find("network name=\"ring\" type-name=\"Ring\" @" + path + ":47\n"), std::string::npos);
        // Apart from the file name, the tree is the one parsed from text.
        EXPECT_EQ(nedDump(tree), std::string(sampleTree).insert(8, " filename=\"" + path + "\""));
        // The first pass, with plain \n, sets the dump that the other two passes are measured
        // against.
        if (expected.empty())
            expected = dump;
        EXPECT_EQ(dump, expected) << testing::PrintToString(lineEnd);
    }
}

TEST_F(NEDParserFileTest, SyntaxErrorLineWhateverTheLineEnds)
{
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
        std::string path =
            write("bad.ned", withLineEnds("// 1\n// 2\n\nsimple A\n    parameters:\n        a,\n        b c;\n"
                                          "endsimple\n",
                                          lineEnd));
        EXPECT_TRUE(parseFile(path));
        EXPECT_EQ(errors, "error: " + path + ":7: syntax error, unexpected NAME, expecting ';' or ','\n")
            << testing::PrintToString(lineEnd);
        EXPECT_TRUE(errorsOccurred());
        ASSERT_NE(tree, nullptr);
        EXPECT_STREQ(tree->getAttribute("filename"), path.c_str());
    }
}

TEST_F(NEDParserFileTest, FilesThatCannotBeRead)
{
    // The two names fail at different points. The missing file cannot be opened, whereas on Linux
    // a directory can be opened for reading and fails at the read. Both have to end in the same
    // message, a false result and no tree.
    for (std::string name : {(dir / "missing.ned").string(), dir.string()}) {
        EXPECT_FALSE(parseFile(name));
        EXPECT_EQ(errors, "error: cannot read " + name + "\n");
        EXPECT_EQ(tree, nullptr);
        EXPECT_TRUE(errorsOccurred());
    }
}

// Changes HOME for the lifetime of the object: null removes the variable, while an empty string
// sets it to nothing, which is a different case. The destructor restores the earlier state, also
// when a failed ASSERT leaves the test early. The environment belongs to the whole process, so
// objects of this class must end in the reverse order of their creation.
class ScopedHome {
    std::string saved;
    // Kept apart from saved, because an empty saved text cannot tell a variable that was set to
    // nothing from one that did not exist.
    bool wasSet;

public:
    explicit ScopedHome(const char* value) : wasSet(getenv("HOME") != nullptr)
    {
        // The value is copied into a string, since the pointer from getenv may become invalid once
        // setenv changes the variable.
        if (wasSet)
            saved = getenv("HOME");
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
    }
    ~ScopedHome()
    {
        if (wasSet)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
    }
};

TEST_F(NEDParserFileTest, TildeStandsForTheHomeDirectory)
{
    write("home.ned", "simple A\n    parameters: a b;\nendsimple\n");
    ScopedHome home(dir.c_str());
    EXPECT_TRUE(parseFile("~/home.ned"));
    // The home directory is used just for opening the file. Messages and the filename attribute
    // show the name as it was passed in, with the tilde.
    EXPECT_EQ(errors, "error: ~/home.ned:2: syntax error, unexpected NAME, expecting ';' or ','\n");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->getAttribute("filename"), "~/home.ned");
}

TEST_F(NEDParserFileTest, TildeWithoutAHomeOpensNothing)
{
    // A directory literally named "~" in the working directory must not be read instead.
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "~");
    write("~/home.ned", "simple A endsimple\n");
    // Makes the trap reachable: from here the relative path "~/home.ned" names a real file, so
    // code that opened the name without replacing the tilde would succeed. The checks in the loop
    // are EXPECTs that do not leave the function, so the old directory is restored before TearDown
    // deletes this one.
    std::filesystem::current_path(dir);
    // An unset and an empty HOME are tried separately. The cast gives both list items one type,
    // which the loop over a braced list needs.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedHome home(value);
        EXPECT_FALSE(parseFile("~/home.ned"));
        EXPECT_EQ(errors, "error: cannot read ~/home.ned\n");
        EXPECT_EQ(tree, nullptr);
    }
    std::filesystem::current_path(cwd);
}

TEST_F(NEDParserFileTest, LongFileNamesAreKeptWhole)
{
    std::string path = write("long.ned", "simple A endsimple\n");
    std::string longName = dir.string();
    // Each "/." names the same directory again, so 600 of them add 1200 characters without
    // changing which file is meant. A name cut to a fixed length would open something else or
    // nothing at all.
    for (int i = 0; i < 600; i++)
        longName += "/.";
    longName += "/long.ned";
    ASSERT_GT(longName.size(), 1200u);
    EXPECT_TRUE(parseFile(longName));
    EXPECT_EQ(errors, "");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->getAttribute("filename"), longName.c_str());
    EXPECT_EQ(tree->getNumChildren(), 1);

    ScopedHome home(dir.c_str());
    // Replaces the directory prefix by a tilde, so the expanded name is as long as the one above.
    // This checks that replacing the tilde copes with a long remainder too.
    EXPECT_TRUE(parseFile("~" + longName.substr(dir.string().size())));
    EXPECT_EQ(errors, "");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getNumChildren(), 1);
}

TEST_F(NEDParserFileTest, BackslashesInTheStoredFileName)
{
    // On Linux a backslash is an ordinary character in a file name, so this is one file and not a
    // file in a directory a. It has to be opened under exactly this name. Slashes replace
    // backslashes just in the stored filename attribute; the source location keeps the name that
    // was passed in.
    std::string path = write("a\\b.ned", "// about b\n\nsimple B endsimple\n");
    EXPECT_TRUE(parseFile(path));
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->getAttribute("filename"), (dir / "a/b.ned").c_str());
    EXPECT_STREQ(tree->getAttribute("banner-comment"), "// about b\n\n");
    EXPECT_EQ(std::string(findFirst(tree, "simple-module")->getSourceLocation()), path + ":3");
}

/*
 * Ownership
 */
TEST_F(NEDParserTest, GetTreeHandsTheTreeOver)
{
    parse("simple A endsimple\n");
    ASSERT_NE(tree, nullptr);
    // The first getTree, called in the parse helper, gave the tree away, so a second call finds
    // nothing. Otherwise the fixture and the parser would both delete the same tree.
    EXPECT_EQ(parser.getTree(), nullptr);
    EXPECT_STREQ(tree->getTagName(), "ned-file");
    EXPECT_STREQ(tree->getAttribute("filename"), "");
    // Text that came from no file has an empty filename attribute, and its elements are located in
    // "generated-code", while error messages for such text say "buffer".
    EXPECT_EQ(std::string(tree->getFirstChild()->getSourceLocation()), "generated-code:1");
}

// Trees not taken are deleted by the next parse or by the parser (the sanitizer build reports leaks).
TEST(NEDParserOwnership, TreesNotTakenAreDeleted)
{
    // Uses its own parser, because the fixture's parse helper takes the tree after each call. A is
    // replaced by the second parse without being taken, B is taken and deleted here, and C is
    // still inside the parser when it is destroyed. That covers the three ways in which a tree can
    // end.
    NEDParser parser;
    EXPECT_TRUE(parser.parseText("simple A endsimple\n"));
    EXPECT_TRUE(parser.parseText("simple B endsimple\n"));
    NEDElement* tree = parser.getTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->getFirstChild()->getAttribute("name"), "B");
    delete tree;
    EXPECT_TRUE(parser.parseText("simple C endsimple\n"));
}

TEST(NEDParserOwnership, NullTextIsRefused)
{
    // There is no fixture here, so the test clears the global error state itself, before the call
    // and at the end, to leave nothing behind for other tests. Null is refused with a false result
    // and a message without a line number, unlike an empty text, which is valid input.
    clearErrors();
    NEDParser parser;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parser.parseText(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: unable to allocate work memory\n");
    EXPECT_EQ(parser.getTree(), nullptr);
    clearErrors();
}

} // namespace
