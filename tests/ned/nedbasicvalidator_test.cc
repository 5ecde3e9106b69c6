// NEDBasicValidator: unique names and their report count, expression-valued attributes in both
// expression modes, operator and function arities, index/sizeof/input/xmldoc rules, parameter and
// loop-variable references, constant formats, message-field rules, and complete sample files in
// both syntaxes that pass both validators without a finding.
#include "ned/nedbasicvalidator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ned/neddtdvalidator.h"
#include "ned/nedparser.h"
#include "nedelements.h"
#include "nedvalidatortesthelpers.h"

namespace {

// Validates a hand-built tree and returns the findings as text, empty if there are none. It takes
// ownership and deletes the tree on return, so a caller must not use or pass the same tree again.
// The flag says whether expressions are child elements (true) or plain attribute text (false).
std::string basic(NEDElement* tree, bool parsedExpressions = true)
{
    std::unique_ptr<NEDElement> owner(tree);
    NEDBasicValidator validator(parsedExpressions);
    return nedValidate(validator, tree);
}

// Gives a new element on each call, since every operand needs its own node in the tree. Tests that
// only count operands use it as filler.
NEDElement* intConst(const char* value = "1")
{
    return nedEl("const", {{"type", "int"}, {"value", value}});
}

// The string counterpart of intConst(), for arguments that must be string literals, such as
// prompts and file names.
NEDElement* stringConst(const char* value = "s")
{
    return nedEl("const", {{"type", "string"}, {"value", value}});
}

// Wraps a tree as the parsed form of one attribute: `target` names the attribute of the parent
// element that this expression stands for.
NEDElement* expr(const char* target, NEDElement* tree)
{
    return nedEl("expression", {{"target", target}}, {tree});
}

// Parses NED text (which must be free of syntax errors) and hands the tree over.
NEDElement* parseNed(const std::string& text, bool parsedExpressions = true)
{
    // The parsing mode is set before parseText(), and it has to match the flag later given to the
    // validator. The caller owns the returned tree and usually puts it in a unique_ptr.
    NEDParser parser;
    parser.setParseExpressions(parsedExpressions);
    clearErrors();
    // Captured standard error is compared with the empty string, so a mistake in a test's NED text
    // shows up here with its message and is not taken for a validator finding. The error state is
    // cleared before and after, so nothing carries over between parsing and validation.
    testing::internal::CaptureStderr();
    parser.parseText(text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    clearErrors();
    return parser.getTree();
}

// Builds the report expected for an element without a source location, where the tag stands in for
// the position: line("const", "x") gives "<const>: error: x" and a newline. Trees from parseNed()
// report "generated-code:" and a line number instead.
std::string line(const char* tag, const std::string& message)
{
    return std::string("<") + tag + ">: error: " + message + "\n";
}

// The nth element of a name yields n - 1 reports, one for each earlier element of that name. Four
// times "a" gives 0 + 1 + 2 + 3 = 6 reports and two times "b" gives one, so seven lines are
// expected, in document order.
TEST(NEDBasicValidatorTest, DuplicateNamesAreReportedOncePerEarlierOccurrence)
{
    struct Case {
        const char* parent;
        const char* child;
        const char* attr;
    };
    // Each row is a parent, the child elements that must differ within it, and the attribute
    // holding the name. Loop variables keep theirs in `param-name`, the others in `name`.
    const Case cases[] = {
        {"params", "param", "name"},         {"gates", "gate", "name"},
        {"machines", "machine", "name"},     {"submodules", "submodule", "name"},
        {"channel", "channel-attr", "name"}, {"substparams", "substparam", "name"},
        {"gatesizes", "gatesize", "name"},   {"for-loop", "loop-var", "param-name"},
    };
    for (const Case& c : cases) {
        NEDElement* parent = nedEl(c.parent);
        for (const char* name : {"a", "a", "b", "a", "b", "c", "a"}) {
            NEDElement* child = nedEl(c.child, {{c.attr, name}});
            // With a location set, the report starts with "f:a" or "f:b" in place of the tag,
            // which lets one expected text serve all eight parent types.
            child->setSourceLocation((std::string("f:") + name).c_str());
            parent->appendChild(child);
        }
        // Only the uniqueness findings matter here.
        std::string out = basic(parent, false);
        // The second "a" is reported once, the third twice, the second "b" once, the fourth "a" three times.
        std::string expected = "f:a: error: name 'a' not unique\n"
                               "f:a: error: name 'a' not unique\nf:a: error: name 'a' not unique\n"
                               "f:b: error: name 'b' not unique\n"
                               "f:a: error: name 'a' not unique\nf:a: error: name 'a' not unique\n"
                               "f:a: error: name 'a' not unique\n";
        std::string found;
        // Keeps the uniqueness lines and skips the rest, because these bare elements can lack
        // required attributes and draw other findings. The scan relies on each report ending in a
        // newline, as it steps to just past the next one.
        for (size_t pos = 0; pos < out.size();) {
            size_t end = out.find('\n', pos) + 1;
            std::string l = out.substr(pos, end - pos);
            if (l.find("not unique") != std::string::npos)
                found += l;
            // Moves on whether or not the line was kept.
            pos = end;
        }
        EXPECT_EQ(found, expected) << c.parent;
    }
}

TEST(NEDBasicValidatorTest, ThreeParametersOfOneNameGiveThreeReports)
{
    std::unique_ptr<NEDElement> tree(parseNed("simple S\n parameters: p, q, p, p;\nendsimple\n"));
    NEDBasicValidator validator(true);
    EXPECT_EQ(nedValidate(validator, tree.get()), "generated-code:2: error: name 'p' not unique\n"
                                                  "generated-code:2: error: name 'p' not unique\n"
                                                  "generated-code:2: error: name 'p' not unique\n");
}

// Many distinct names, some sharing a hash-friendly prefix: nothing is reported.
TEST(NEDBasicValidatorTest, ManyDistinctNamesPass)
{
    // Comparing each name with all earlier ones would take about 200 million comparisons for 20000
    // names, so a quadratic search would make this test noticeably slow.
    NEDElement* params = nedEl("params");
    for (int i = 0; i < 20000; i++)
        params->appendChild(nedEl("param", {{"name", ("p" + std::to_string(i)).c_str()}}));
    EXPECT_EQ(basic(params), "");
}

// Covers one-operand, two-operand and three-operand operators, and `-`, which may be either unary
// or binary.
TEST(NEDBasicValidatorTest, OperatorOperandCounts)
{
    struct Case {
        const char* name;
        int operands;
        std::string expected;
    };
    // An empty `expected` means no finding. Names are judged before operands are counted: "! ~"
    // with seven operands is reported for its space alone, and the unknown "**" is reported as
    // invalid although two operands would suit a binary operator.
    const Case cases[] = {
        {"!", 1, ""},
        {"~", 2, "operator '~' should have 1 operand, not 2"},
        {"-", 1, ""},
        {"-", 2, ""},
        {"-", 3, "operator '-' should have 1 or 2 operands, not 3"},
        {"+", 2, ""},
        {"<<", 2, ""},
        {"##", 1, "operator '##' should have 2 operands, not 1"},
        {"=", 2, ""},
        {"&&", 3, "operator '&&' should have 2 operands, not 3"},
        {"?:", 3, ""},
        {"?:", 2, "operator '?:' should have 3 operands, not 2"},
        {"**", 2, "invalid operator '**'"},
        {"a b", 2, "invalid operator 'a b' (contains space)"},
        {"! ~", 7, "invalid operator '! ~' (contains space)"},
    };
    for (const Case& c : cases) {
        // The operands are all integer constants, valid in themselves, so a finding can only
        // concern the operator.
        NEDElement* op = nedEl("operator", {{"name", c.name}});
        for (int i = 0; i < c.operands; i++)
            op->appendChild(intConst());
        EXPECT_EQ(basic(expr("value", op)), c.expected.empty() ? "" : line("operator", c.expected))
            << c.name << " " << c.operands;
    }
}

// Functions can accept more than one argument count, and a wrong count gives one message that
// names the function and the number given.
TEST(NEDBasicValidatorTest, FunctionArgumentCounts)
{
    struct Case {
        const char* name;
        int args;
        bool valid;
    };
    // `uniform` passes with two or three arguments and fails with one or four, which tests both
    // sides of its range. `myfunc` passes with none and with four, so a function that is not built
    // in is not held to a count.
    const Case cases[] = {
        {"atan2", 2, true},       {"atan2", 1, false},       {"uniform", 2, true},     {"uniform", 3, true},
        {"uniform", 1, false},    {"uniform", 4, false},     {"exponential", 1, true}, {"exponential", 2, true},
        {"triang", 4, true},      {"triang", 2, false},      {"fabs", 0, false},       {"genk_exponential", 2, true},
        {"genk_normal", 3, true}, {"genk_normal", 4, false}, {"myfunc", 0, true},      {"myfunc", 4, true},
        {"min", 5, false},
    };
    for (const Case& c : cases) {
        // Only the number of arguments varies. `fabs` with none shows that an empty argument list
        // is counted too.
        NEDElement* fn = nedEl("function", {{"name", c.name}});
        for (int i = 0; i < c.args; i++)
            fn->appendChild(intConst());
        std::string expected = c.valid ? ""
                                       : line("function", "function '" + std::string(c.name) + "' cannot take " +
                                                              std::to_string(c.args) + " operands");
        EXPECT_EQ(basic(expr("value", fn)), expected) << c.name << " " << c.args;
    }
}

// Two rules with two messages: `index` is refused in the vector size itself, where no element
// exists yet, and in a submodule that is not a vector.
TEST(NEDBasicValidatorTest, IndexOnlyInsideSubmoduleVectors)
{
    std::unique_ptr<NEDElement> tree(parseNed("module M\n"
                                              "  submodules:\n"
                                              "    v: S[index + 2];\n"
                                              "      parameters: p = index;\n"
                                              "      gatesizes: g[index];\n"
                                              "    s: S;\n"
                                              "      parameters: p = index * 2;\n"
                                              "endmodule\n"));
    // parseNed() trees are validated directly and stay owned by `tree`; passing the raw pointer to
    // basic() would delete it twice.
    NEDBasicValidator validator(true);
    EXPECT_EQ(nedValidate(validator, tree.get()),
              "generated-code:3: error: 'index' is not allowed here\n"
              "generated-code:7: error: 'index' may only occur in a submodule vector's definition\n");

    // index() with an argument, and outside every submodule.
    EXPECT_EQ(basic(nedEl("channel-attr", {{"name", "delay"}},
                          {expr("value", nedEl("function", {{"name", "index"}}, {intConst()}))})),
              line("function", "operator 'index' does not take arguments") +
                  line("function", "'index' may only occur in a submodule vector's definition"));
}

// These functions have rules on the kind and place of their arguments besides the count.
TEST(NEDBasicValidatorTest, SizeofInputAndXmldocRules)
{
    struct Case {
        const char* what;
        // Built together with the table and consumed by basic() in the loop, so each row can be
        // run only once.
        NEDElement* fn;
        std::string expected;
    };
    // Makes a function element from a name and its argument nodes, which become its children.
    auto fn = [](const char* name, std::initializer_list<NEDElement*> args) {
        return nedEl("function", {{"name", name}}, args);
    };
    // Each rule has a row on either side of its limit. For `input`, the first argument may be a
    // number but the second must be a string literal; for `xmldoc`, both must be string literals.
    // An argument count outside the range is reported alone, even where the argument types are
    // fine.
    Case cases[] = {
        {"sizeof of a name", fn("sizeof", {nedEl("ident", {{"name", "g"}})}), ""},
        {"sizeof without argument", fn("sizeof", {}), "operator 'sizeof' takes one argument"},
        {"sizeof of two", fn("sizeof", {nedEl("ident", {{"name", "g"}}), nedEl("ident", {{"name", "h"}})}),
         "operator 'sizeof' takes one argument"},
        {"sizeof of a constant", fn("sizeof", {intConst()}), "argument of operator 'sizeof' should be an identifier"},
        {"input alone", fn("input", {}), ""},
        {"input with default and prompt", fn("input", {intConst(), stringConst("How many?")}), ""},
        {"input with a numeric prompt", fn("input", {intConst(), intConst()}),
         "second argument to 'input()' must be a string literal (prompt text)"},
        {"input with three", fn("input", {intConst(), stringConst(), stringConst()}),
         "operator 'input' takes 0, 1 or 2 arguments"},
        {"xmldoc of a file", fn("xmldoc", {stringConst("a.xml")}), ""},
        {"xmldoc of a file and path", fn("xmldoc", {stringConst("a.xml"), stringConst("/r")}), ""},
        {"xmldoc without argument", fn("xmldoc", {}), "'xmldoc()' takes 1 or 2 arguments"},
        {"xmldoc with three", fn("xmldoc", {stringConst(), stringConst(), stringConst()}),
         "'xmldoc()' takes 1 or 2 arguments"},
        {"xmldoc of a number", fn("xmldoc", {intConst()}), "'xmldoc()' arguments must be string literals"},
        {"xmldoc with a numeric path", fn("xmldoc", {stringConst(), intConst()}),
         "'xmldoc()' arguments must be string literals"},
    };
    // The function is the top node of its expression here, which is where `input` is allowed.
    // Below, the same call under a "+" is refused although its argument count is valid.
    for (Case& c : cases) {
        // sizeof's ident is not a loop variable and needs no for-loop.
        EXPECT_EQ(basic(expr("value", c.fn)), c.expected.empty() ? "" : line("function", c.expected)) << c.what;
    }
    // input() inside an operator is in the wrong place.
    EXPECT_EQ(basic(expr("value", nedEl("operator", {{"name", "+"}}, {fn("input", {}), intConst()}))),
              line("function", "'input()' occurs in wrong place"));
}

// A name is looked up among the parameters of the enclosing compound module and, inside a
// for-loop, also among the loop variables. The message wording differs between the two situations.
TEST(NEDBasicValidatorTest, ParameterAndLoopVariableReferences)
{
    std::unique_ptr<NEDElement> tree(parseNed("module M\n"
                                              "  parameters: n, kind: string;\n"
                                              "  submodules:\n"
                                              "    a: kind like T;\n"
                                              "      parameters: x = n + missing;\n"
                                              "    b: nokind like T;\n"
                                              "      parameters: y = ancestor far + ref n;\n"
                                              "  connections:\n"
                                              "    for i=0..n-1, j=1..absent do\n"
                                              "      a.g[i] --> b.g[j + gone];\n"
                                              "    endfor;\n"
                                              "endmodule\n"
                                              "network net : M\n"
                                              "  parameters: n = nothere;\n"
                                              "endnetwork\n"));
    NEDBasicValidator validator(true);
    EXPECT_EQ(nedValidate(validator, tree.get()),
              "generated-code:5: error: compound module has no parameter named 'missing'\n"
              "generated-code:6: error: compound module has no parameter named 'nokind'\n"
              "generated-code:9: error: no compound module parameter or loop variable named 'absent'\n"
              "generated-code:10: error: no compound module parameter or loop variable named 'gone'\n"
              "generated-code:14: error: compound module has no parameter named 'nothere'\n");

    // An ident must name a loop variable of the nearest for-loop.
    NEDElement* loop =
        nedEl("for-loop", {},
              {nedEl("loop-var", {{"param-name", "i"}}, {expr("from-value", intConst()), expr("to-value", intConst())}),
               nedEl("connection", {{"src-gate", "a"}, {"dest-gate", "b"}},
                     {expr("src-gate-index", nedEl("ident", {{"name", "i"}})),
                      expr("dest-gate-index", nedEl("ident", {{"name", "k"}}))})});
    // `i` is declared by the loop and passes; `k` is not, so exactly one finding remains.
    EXPECT_EQ(basic(loop), line("ident", "no loop variable named 'k' in enclosing for loop"));
    // The same `i` fails without a for-loop around it.
    EXPECT_EQ(basic(expr("value", nedEl("ident", {{"name", "i"}}))),
              line("ident", "no loop variable named 'i' in enclosing for loop"));

    // A reference into another module is not looked up here.
    EXPECT_EQ(basic(expr("value", nedEl("param-ref", {{"param-name", "x"}, {"module", "sub"}}))), "");
}

// The text of a constant must fit its declared type completely; leftover characters make it
// invalid.
TEST(NEDBasicValidatorTest, ConstantFormats)
{
    struct Case {
        const char* type;
        const char* value;
        std::string expected;
    };
    // Integers may be decimal, hexadecimal or octal: "017" passes, while "08" fails because 8 is
    // no octal digit. "1e" is not a complete real, as the exponent lacks digits. An empty value
    // passes for int, real and time but not for bool, and bool is case-sensitive. Time constants
    // must be plain numbers, so "10ms" is refused.
    const Case cases[] = {
        {"bool", "true", ""},
        {"bool", "false", ""},
        {"bool", "TRUE", "bool constant should be 'true' or 'false'"},
        {"bool", "", "bool constant should be 'true' or 'false'"},
        {"int", "42", ""},
        {"int", "-7", ""},
        {"int", "0x1F", ""},
        {"int", "017", ""},
        {"int", "", ""},
        {"int", "12abc", "invalid integer constant '12abc'"},
        {"int", "1.5", "invalid integer constant '1.5'"},
        {"int", "08", "invalid integer constant '08'"},
        {"real", "1e6", ""},
        {"real", "-0.25", ""},
        {"real", "", ""},
        {"real", "1.5x", "invalid real constant '1.5x'"},
        {"real", "1e", "invalid real constant '1e'"},
        {"time", "5400", ""},
        {"time", "0.01", ""},
        {"time", "", ""},
        {"time", "10ms", "invalid value for time constant '10ms' (expected as real number)"},
        {"string", "anything at all", ""},
    };
    // A wrong type, such as a real under "int", is reported on the constant itself and not on the
    // expression around it.
    for (const Case& c : cases)
        EXPECT_EQ(basic(expr("value", nedEl("const", {{"type", c.type}, {"value", c.value}}))),
                  c.expected.empty() ? "" : line("const", c.expected))
            << c.type << " " << c.value;
}

// Whether a field is valid depends on its own attributes and on the kind of definition around it:
// structs refuse abstract fields and arrays without a size, which messages and classes may have.
TEST(NEDBasicValidatorTest, MessageFieldRules)
{
    struct Case {
        const char* definition;
        std::vector<NEDTestAttr> attrs;
        std::vector<std::string> expected;
    };
    // A field without `data-type` sets a field of the base class, so it needs a default value and
    // may be neither an array nor carry an enum. That is why a default alone passes while an empty
    // field lacks its type.
    const Case cases[] = {
        {"message", {{"data-type", "int"}, {"default-value", "5"}}, {}},
        {"message", {{"default-value", "5"}}, {}},
        {"struct", {{"data-type", "int"}, {"is-vector", "true"}, {"vector-size", "4"}}, {}},
        {"class", {{"data-type", "int"}, {"is-abstract", "true"}}, {}},
        {"struct", {{"data-type", "int"}, {"is-abstract", "true"}}, {"a struct cannot have abstract fields"}},
        {"message",
         {{"data-type", "int"}, {"is-abstract", "true"}, {"default-value", "1"}},
         {"an abstract field cannot be assigned a default value"}},
        {"struct", {{"data-type", "int"}, {"is-vector", "true"}}, {"a struct cannot have dynamic array fields"}},
        {"message", {{"data-type", "int"}, {"is-vector", "true"}}, {}},
        {"message", {}, {"missing field type"}},
        {"message", {{"is-abstract", "true"}}, {"an abstract field needs a type", "missing field type"}},
        {"message",
         {{"is-vector", "true"}, {"vector-size", "3"}, {"default-value", "0"}},
         {"cannot set array field of the base class"}},
        {"class", {{"enum-name", "Color"}, {"default-value", "0"}}, {"cannot specify enum for base class field"}},
        {"struct",
         {{"is-abstract", "true"}, {"is-vector", "true"}},
         {"a struct cannot have abstract fields", "a struct cannot have dynamic array fields",
          "an abstract field needs a type", "cannot set array field of the base class", "missing field type"}},
    };
    // One field can break several rules at once. The last case, an abstract, unsized, untyped
    // struct field, breaks five, and all are reported in a fixed order that the table must follow.
    for (const Case& c : cases) {
        // The element starts with a name only; the case adds the rest, so attributes it does not
        // list stay at their defaults.
        NEDElement* field = nedEl("field", {{"name", "f"}});
        for (const NEDTestAttr& a : c.attrs)
            field->setAttribute(a.name, a.value);
        std::string expected;
        for (const std::string& m : c.expected)
            expected += line("field", m);
        // The field sits inside `fields` inside the definition, from which its kind is known. The
        // index in the failure text tells apart cases that share a definition kind.
        EXPECT_EQ(basic(nedEl(c.definition, {{"name", "D"}}, {nedEl("fields", {}, {field})})), expected)
            << c.definition << " case " << (&c - cases);
    }
    // A field outside any definition is judged as outside a struct.
    EXPECT_EQ(basic(nedEl("field", {{"name", "f"}, {"data-type", "int"}, {"is-abstract", "true"}})), "");
}

// An attribute such as `value` can be given as an `expression` child or as text, and the
// validator's flag decides which form it demands. Findings go to the child when its target is
// wrong and to the parent when a required expression is missing.
TEST(NEDBasicValidatorTest, ExpressionValuedAttributes)
{
    // Parsed form: a child aimed at an attribute the element does not have, and a missing required one.
    EXPECT_EQ(basic(nedEl("substparam", {{"name", "p"}}, {expr("vector-size", intConst())})),
              line("expression", "'expression' element with invalid target attribute 'vector-size'") +
                  line("substparam", "expression-valued attribute 'value' not present in parsed form (missing "
                                     "'expression' element)"));
    // Only the upper bound is present, so the lower one is named as missing.
    EXPECT_EQ(
        basic(nedEl("loop-var", {{"param-name", "i"}}, {expr("to-value", intConst())})),
        line("loop-var",
             "expression-valued attribute 'from-value' not present in parsed form (missing 'expression' element)"));
    // A submodule without `vector-size` passes, because that expression is optional; requiring it
    // would reject every submodule that is not a vector.
    EXPECT_EQ(basic(nedEl("submodule", {{"name", "s"}, {"type-name", "T"}})), "");
    // Both optional index targets of a parameter reference are accepted together.
    EXPECT_EQ(basic(nedEl("param-ref", {{"param-name", "p"}, {"module", "s"}},
                          {expr("module-index", intConst()), expr("param-index", intConst())})),
              "");

    // Text form: expression children do not belong, required attributes must be filled in.
    EXPECT_EQ(basic(nedEl("conn-attr", {{"name", "delay"}, {"value", "1"}}, {expr("value", intConst())}), false),
              line("conn-attr", "'expression' element found while using non-parsed expressions\n"));
    // In text form, a required attribute left empty is a finding.
    EXPECT_EQ(basic(nedEl("channel-attr", {{"name", "delay"}}), false),
              line("channel-attr", "missing attribute 'value'"));
    // The text "0" counts as filled in, so only `to-value` is reported.
    EXPECT_EQ(basic(nedEl("loop-var", {{"param-name", "i"}, {"from-value", "0"}}), false),
              line("loop-var", "missing attribute 'to-value'"));
    // The text form needs no expression child, so the same element that failed above passes once
    // its value is set.
    EXPECT_EQ(basic(nedEl("channel-attr", {{"name", "delay"}, {"value", "1"}}), false), "");
}

// "++" selects a gate by itself and so excludes an explicit index. The check is made separately
// for each end of the connection.
TEST(NEDBasicValidatorTest, GateIndexTogetherWithPlusPlus)
{
    EXPECT_EQ(basic(nedEl("connection", {{"src-gate", "o"}, {"src-gate-plusplus", "true"}, {"dest-gate", "i"}},
                          {expr("src-gate-index", intConst())})),
              line("connection", "wrong source gate: cannot have both gate index and '++' operator specified"));
    // The mirrored case: the destination has its own message, so the two ends cannot be confused.
    EXPECT_EQ(basic(nedEl("connection", {{"src-gate", "o"}, {"dest-gate", "i"}, {"dest-gate-plusplus", "true"}},
                          {expr("dest-gate-index", intConst())})),
              line("connection", "wrong destination gate: cannot have both gate index and '++' operator specified"));
    // "++" on the source and an index on the destination do not conflict, as they concern
    // different gates.
    EXPECT_EQ(basic(nedEl("connection", {{"src-gate", "o"}, {"src-gate-plusplus", "true"}, {"dest-gate", "i"}},
                          {expr("dest-gate-index", intConst())})),
              "");
}

// A long operator chain with a parameter reference at every level: it is walked without
// recursion, and resolving the references does not climb the whole chain each time.
TEST(NEDBasicValidatorTest, DeepExpressionDoesNotOverflowTheStack)
{
    // Kept in a variable because the chain is hung below it after the module around it has been
    // built.
    NEDElement* root = nedEl("expression", {{"target", "value"}});
    // The chain needs this full setting: `p` must be declared by the module for the references to
    // resolve, and the submodule `s` has no vector size, so `index` inside it must be reported.
    NEDElement* module =
        nedEl("compound-module", {{"name", "M"}},
              {nedEl("params", {}, {nedEl("param", {{"name", "p"}})}),
               nedEl("submodules", {},
                     {nedEl("submodule", {{"name", "s"}, {"type-name", "S"}},
                            {nedEl("substparams", {}, {nedEl("substparam", {{"name", "x"}}, {root})})})})});
    // `tip` is the innermost node so far. The loop nests 100000 subtractions, each the first
    // operand of the one outside it.
    NEDElement* tip = root;
    for (int i = 0; i < 100000; i++) {
        NEDElement* op = nedEl("operator", {{"name", "-"}});
        tip->appendChild(op);
        // Every operator but the last gets `p` as its second operand; the root expression is
        // skipped, as it holds just one tree.
        if (tip != root)
            tip->appendChild(nedEl("param-ref", {{"param-name", "p"}}));
        tip = op;
    }
    // The two innermost operands complete the last subtraction, so no operator has a wrong operand
    // count. Both are invalid, which proves that the walk reaches the bottom and that lookups from
    // there still find the module and the submodule.
    tip->appendChild(nedEl("param-ref", {{"param-name", "q"}}));
    tip->appendChild(nedEl("function", {{"name", "index"}}));
    // Exactly two findings: the references to `p` along the chain must all resolve without a
    // report.
    EXPECT_EQ(basic(module), line("param-ref", "compound module has no parameter named 'q'") +
                                 line("function", "'index' may only occur in a submodule vector's definition"));
}

// Must stay free of findings, so each name in it has to resolve: `count` and `queueType` are
// parameters of Ring, `i` is the loop variable, and `index` occurs only in the vector `q`. It also
// covers conditional parameters and connections, channels with inline attributes, arrows in both
// directions and gates chosen by "++" without an index.
const char* const sampleOldSyntax = R"(// A source feeding a ring of queues.
import "queues", "sinks";

channel Link
    delay 10ms
    error 1e-9
    datarate 1e6;
endchannel

simple Source
    parameters:
        interval,
        count: const,
        label: string,
        verbose: bool,
        config: xml,
        anything: anytype;
    gates:
        out: out;
        in: ctl[];
endsimple

module Ring
    parameters:
        count,
        queueType: string;
    gates:
        in: in[];
        out: out[];
    submodules:
        q: queueType[count] like Queue;
            parameters:
                id = index,
                capacity = uniform(1, 10) + truncnormal(5, 1, 0),
                doc = xmldoc("q.xml", "/queue"),
                name = "q";
            gatesizes:
                in[2], out[sizeof(out) + 1];
        src: Source;
            parameters if count > 1:
                interval = exponential(1) * 2 - -1,
                count = count % 3 == 0 ? count : -(count),
                label = "src",
                verbose = !true || false && count >= 2,
                config = xmldoc("src.xml");
            display: "i=block/source";
    connections nocheck:
        src.out --> q[0].in[0];
        for i=0..count-2 do
            q[i].out[0] --> Link --> q[i+1].in[1];
        endfor;
        q[count-1].out[1] --> out[0] if count > 1;
        in[0] --> delay 1s datarate 1e3 --> src.ctl++;
        q[0].out++ <-- q[1].in++;
    display: "b=40,40";
endmodule

network ring : Ring
    parameters:
        count = input(3, "How many?"),
        queueType = "Fifo";
endnetwork
)";

// Adds what the first sample lacks: a channel attribute given as a sum, a hexadecimal constant,
// and a loop with two variables, both used in gate indices and in the condition. `input("src")`
// passes with a single string, since the literal rule concerns the second argument.
const char* const sampleBracedSyntax = R"(// The same ring in the braced form.
import "queues";

channel Link {
    delay = 10ms + 1s;
    datarate = 1e6;
}

simple Source {
    parameters:
        interval;
        count: const numeric;
        label: string;
    gates:
        out: out;
        in: ctl[];
}

module Ring {
    parameters:
        count;
        queueType: string;
    gates:
        in: in[];
        out: out[];
    submodules:
        q: queueType[count] like Queue;
            parameters:
                id = index;
                weight = pow(2, index) + atan2(1, 2) + 0x10;
            gatesizes:
                in[2], out[2];
        src: Source;
            parameters:
                interval = exponential(1);
                count = count;
                label = input("src");
            display: "i=block/source";
    connections:
        src.out --> q[0].in[0];
        for i=0..count-2, j=0..1 do
            q[i].out[j] --> Link --> q[i+1].in[1-j] if i != j;
        endfor;
        q[count-1].out[1] --> out[0];
        in[0] --> src.ctl++;
    display: "b=40,40";
};

network ring : Ring {
    parameters:
        count = input(3, "How many?");
        queueType = "Fifo";
}
)";

// Keeps to the field rules tested above: the struct's array has a size, the abstract fields are in
// a message and a class and have no default, and `k = 0` needs no type because it sets a base
// class field. The unsized `owner[]` is allowed since Packet is a message.
const char* const sampleMessages = R"(cplusplus {{
#include "base.h"
}};
struct Point;
class noncobject Blob;
class cObj;
message Ping;
enum Color;

// Colors
enum Shade extends Color {
    DARK = -1;
    LIGHT;
};

message Packet extends cPacket {
    properties:
        omitGetVerb = true;
    fields:
        int len = 5;
        abstract readonly unsigned long id[4] enum(Shade);
        cObj * owner[];
        string name = "a";
        double t = 1.5;
        k = 0;
}
class C { fields: abstract int x; }
struct S extends P { fields: char c = 'x'; int v[2]; }
)";

// Guards against false alarms: valid files in either syntax must pass in both expression modes,
// which makes six trees, each checked by two validators.
TEST(NEDBasicValidatorTest, ValidSampleFilesGiveNoFinding)
{
    for (const char* sample : {sampleOldSyntax, sampleBracedSyntax, sampleMessages}) {
        // The same flag goes to the parser and to NEDBasicValidator. If they differed, the
        // validator would look for expressions in the form the tree does not have and report valid
        // files.
        for (bool parsedExpressions : {true, false}) {
            std::unique_ptr<NEDElement> tree(parseNed(sample, parsedExpressions));
            // Stops here if parsing gave no tree, because both validators work on it next.
            ASSERT_TRUE(tree);
            // The structural check runs first, so a tree with wrong elements or attributes shows
            // up as such before the finer rules are applied.
            NEDDTDValidator dtd;
            EXPECT_EQ(nedValidate(dtd, tree.get()), "") << sample << parsedExpressions;
            // Made anew for each tree, because the mode is fixed in the constructor.
            NEDBasicValidator basicValidator(parsedExpressions);
            EXPECT_EQ(nedValidate(basicValidator, tree.get()), "") << sample << parsedExpressions;
        }
    }
}

} // namespace
