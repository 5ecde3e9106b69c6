// Expressions of the network builder computed as constants and laid out as reverse-Polish
// expressions: operators with their 32-bit rules, constants, functions, the decision between a
// constant and a stored expression, and the errors of each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/cpar.h"
#include "kernel/ctypes.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"
#include "netbuilder/cnednetworkbuilder.h"
#include "testutil.h"

namespace {

// The fixture turns a piece of expression text into a node tree and evaluates it without any
// network. The tree belongs to the fixture and is replaced by each call of parse(), so a node
// returned by an earlier call must not be used after the next one.
class ExpressionTest : public ::testing::Test {
protected:
    std::unique_ptr<NEDElement> tree;
    cNEDNetworkBuilder builder;

    // The value expression of "v = <text>" in a network's parameters.
    ExpressionNode* parse(const std::string& text)
    {
        // The error state is global, so it is cleared before parsing; otherwise an error left by
        // an earlier test would fail the check below.
        NEDParser parser;
        clearErrors();
        parser.parseText(("network x : Y parameters: v = " + text + "; endnetwork\n").c_str());
        tree.reset(parser.getTree());
        EXPECT_FALSE(errorsOccurred()) << text;
        // The path relies on the text holding one network with one assignment: from the root to
        // the network, to its parameter list, to the single entry for v.
        NEDElement* sp = tree->getFirstChild()->getFirstChildWithTag(NED_SUBSTPARAMS)->getFirstChild();
        return cNEDNetworkBuilder::findExpression(sp, "value");
    }
    // Both context arguments are null, so anything that needs a surrounding module, such as a
    // parameter reference, sizeof() or index, ends in an error instead of a value.
    double eval(const std::string& text) { return builder.evaluate(parse(text)->getFirstChild(), nullptr, nullptr); }
    std::string evalError(const std::string& text)
    {
        return errorOf([&] { eval(text); });
    }
};

TEST_F(ExpressionTest, OperatorsAndConstants)
{
    // The integer operators first cut their operands to whole numbers: 7.9 % 3.9 is 7 % 3 = 1, and
    // 5.9 & 3 is 5 & 3 = 1. The remainder takes the sign of the left side, so -7 % 3 is -1 and 7 %
    // -3 is 1. Bit operators work on unsigned 32-bit values: ~0 is 4294967295, -1 >> 28 leaves the
    // top four bits, 15, and a shift by 33 counts as a shift by 1. Times are in seconds, so 2ms is
    // 0.002.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1 + 2 * 3", 7},     {"2 ^ 10", 1024}, {"7 / 2", 3.5},   {"-7 % 3", -1}, {"7 % -3", 1}, {"7.9 % 3.9", 1},
        {"~0", 4294967295.0}, {"1 << 33", 2},   {"-1 >> 28", 15}, {"5.9 & 3", 1}, {"6 | 9", 15}, {"6 # 3", 5},
        {"1 && 0", 0},        {"2 || 0", 1},    {"1 ## 1", 0},    {"!0", 1},      {"-(3)", -3},  {"3 == 3", 1},
        {"3 != 3", 0},        {"2 < 3", 1},     {"3 <= 2", 0},    {"2 > 3", 0},   {"3 >= 3", 1}, {"0 ? 10 : 20", 20},
        {"0x10", 16},         {"010", 8},       {"1.5e3", 1500},  {"true", 1},    {"false", 0},  {"2ms", 0.002},
        {"max(3, 8)", 8},     {"exp(0)", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(eval(c.text), c.value) << c.text;
}

TEST_F(ExpressionTest, ConstantEvaluationErrors)
{
    // The zero check comes after the cut to an integer, which is why 5 % 0.5 fails like 5 % 0. The
    // two range limits differ: % refuses 5e9 because it exceeds 2147483647, while & accepts values
    // up to the signed 64-bit limit of about 9.22e18 and so refuses 1e19.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"5 % 0", "dynamic module builder: evaluate: division by zero in `%' operator"},
        {"5 % 0.5", "dynamic module builder: evaluate: division by zero in `%' operator"},
        {"5e9 % 2", "dynamic module builder: evaluate: value 5e+09 does not fit into a 32-bit integer"},
        {"1e19 & 1", "dynamic module builder: evaluate: value 1e+19 does not fit into a 64-bit integer"},
        {"\"a\" + 1", "dynamic module builder: evaluate: string literals not supported here"},
        {"nosuchfunc(1, 2)", "dynamic module builder: function nosuchfunc with 2 args not found"},
        {"input(3)", "dynamic module builder: evaluate: `input' cannot be used here"},
        {"xmldoc(\"f\")", "dynamic module builder: evaluate: `xmldoc' cannot be used here"},
        {"sizeof(g)", "dynamic module builder: evaluate: sizeof() occurs in wrong context"},
        {"n + 1", "dynamic module builder: parameter reference occurs in wrong context"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalError(c.text), c.message) << c.text;
}

TEST_F(ExpressionTest, HandMadeNodes)
{
    // Forms the text grammar cannot produce.
    OperatorNode op;
    op.setName("**");
    ConstNode* one = new ConstNode(&op);
    one->setType(NED_CONST_INT);
    one->setValue("1");
    EXPECT_EQ(errorOf([&] { builder.evaluate(&op, nullptr, nullptr); }),
              "dynamic module builder: evaluate: unexpected operator **");
    IdentNode ident;
    ident.setName("i");
    EXPECT_EQ(errorOf([&] { builder.evaluate(&ident, nullptr, nullptr); }),
              "dynamic module builder: unknown variable `i'");
    // A constant whose type was never set matches none of the known kinds and is reported as an
    // internal error rather than read as zero.
    ConstNode unset;
    EXPECT_EQ(errorOf([&] { builder.evaluate(&unset, nullptr, nullptr); }),
              "dynamic module builder: evaluate: internal error: wrong constant type");
    GateNode gate;
    EXPECT_EQ(errorOf([&] { builder.evaluate(&gate, nullptr, nullptr); }),
              "dynamic module builder: evaluate: unexpected tag gate");
    FunctionNode index;
    index.setName("index");
    EXPECT_EQ(errorOf([&] { builder.evaluate(&index, nullptr, nullptr); }),
              "dynamic module builder: evaluate: index operator cannot be used outside a submodule");
    // Compiling reports the same text as evaluating, including the word evaluate in it.
    EXPECT_EQ(errorOf([&] { builder.compile(&index, nullptr, nullptr); }),
              "dynamic module builder: evaluate: index operator cannot be used outside a submodule");
}

TEST_F(ExpressionTest, StoredOrConstant)
{
    // What can be settled while the network is built becomes a constant: literals, plain parameter
    // references, index, sizeof() and input(). References marked ref, operators and ordinary
    // functions are stored. Operators are not folded, so even 1 + 2 is stored; a minus sign before
    // a number is the exception and counts as part of the literal.
    struct Case {
        const char* text;
        bool stored;
    } cases[] = {
        {"3", false},     {"\"s\"", false},     {"n", false},        {"ref n", true},
        {"index", false}, {"sizeof(g)", false}, {"input(1)", false}, {"uniform(0, 1)", true},
        {"1 + 2", true},  {"-1", false},        {"!1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(builder.needsExpressionClass(parse(c.text)), c.stored) << c.text;
    // Only the values of parameters and attributes are ever stored.
    ExpressionNode* expr = parse("1 + 2");
    // The same text would be stored as a parameter value; as a condition below a submodule it is
    // not.
    expr->setTarget("condition");
    SubmoduleNode holder;
    // The expression is detached from the parsed tree before the holder takes it, so it never has
    // two parents.
    holder.appendChild(expr->getParent()->removeChild(expr));
    EXPECT_FALSE(builder.needsExpressionClass(expr));
}

TEST_F(ExpressionTest, ReversePolishLayout)
{
    // Operands come before their operator: 1, 2, 3, *, +. Worked on a stack, 2 * 3 gives 6 and 1 +
    // 6 gives 7. The size is asserted because the checks below index up to element 4.
    std::vector<cPar::ExprElem> e = builder.compile(parse("1 + 2 * 3")->getFirstChild(), nullptr, nullptr);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].type, 'D');
    EXPECT_EQ(e[0].d, 1);
    EXPECT_EQ(e[2].d, 3);
    EXPECT_EQ(e[3].type, '@');
    EXPECT_EQ(e[3].op, '*');
    EXPECT_EQ(e[4].op, '+');

    // D is a number, @ an operator, and a digit a function taking that many arguments. An operator
    // is one character, so <= and >= become { and }. Negating a function result is a
    // multiplication by a constant placed after it. In max(1, uniform(1, 2)) the three numbers
    // come first; the first 2 replaces the last two of them by one result, and the second 2
    // combines that with the first number.
    struct Case {
        const char* text;
        const char* kinds; // the element kinds, with the operator character after '@'
    } cases[] = {
        {"-2", "D"}, // a negative number is one constant
        {"-max(1, 2)", "DD2D@*"},
        {"1 <= 2", "DD@{"},
        {"1 >= 2", "DD@}"},
        {"1 == 2", "DD@="},
        {"1 != 2", "DD@!"},
        {"1 ? 2 : 3", "DDD@?"},
        {"1 && 2", "DD2"},
        {"~1", "D1"},
        {"uniform(1, 2)", "DD2"},
        {"max(1, uniform(1, 2))", "DDD22"},
    };
    for (const Case& c : cases) {
        std::string kinds;
        for (const cPar::ExprElem& el : builder.compile(parse(c.text)->getFirstChild(), nullptr, nullptr)) {
            kinds += el.type;
            if (el.type == '@')
                kinds += el.op;
        }
        EXPECT_EQ(kinds, c.kinds) << c.text;
    }
    // The kind 2 does not tell which function is called, so the function pointer is compared as
    // well.
    EXPECT_EQ(builder.compile(parse("1 && 2")->getFirstChild(), nullptr, nullptr)[2].f,
              findFunction("bool_and", 2)->mathFunc());

    // A long expression does not overflow the scratch area.
    std::string text = "1";
    // This makes 1501 constants and 1500 operators, 3001 elements in all, whose sum is 1501.
    for (int i = 0; i < 1500; i++)
        text += " + 1";
    std::vector<cPar::ExprElem> big = builder.compile(parse(text)->getFirstChild(), nullptr, nullptr);
    EXPECT_EQ(big.size(), 3001u);
    cPar par("big");
    // setDoubleValue() takes a plain array and its length, so the elements are copied out of the
    // vector.
    cPar::ExprElem* array = new cPar::ExprElem[big.size()];
    std::copy(big.begin(), big.end(), array);
    par.setDoubleValue(array, (int)big.size());
    EXPECT_DOUBLE_EQ(par.doubleValue(), 1501);
}

} // namespace
