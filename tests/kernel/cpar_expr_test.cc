// Reverse-Polish expressions held by a parameter: the operator table, functions, references to
// other parameters, and the faults that make an expression unusable.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/cdefaultlist.h"
#include "kernel/cexception.h"
#include "kernel/cpar.h"
#include "testutil.h"

namespace {

// The type letter of an element decides which of its other fields is meaningful: d for a constant,
// op for an operator, p for a parameter, f for a function. The helpers below set just that field.
typedef cPar::ExprElem Elem;

// The letter can be overridden so that a test can feed in 'd', the lower-case spelling of a
// constant, or 'Z', which the evaluator has to reject.
Elem num(double d, char type = 'D')
{
    Elem e;
    e.type = type;
    e.d = d;
    return e;
}

Elem op(char c)
{
    Elem e;
    e.type = '@';
    e.op = c;
    return e;
}

// The letter settles ownership. With 'P' or 'p' the parameter stays with its present owner; with
// 'R' or 'r' the expression takes it over, and may replace it by its value.
Elem ref(char type, cPar* p)
{
    Elem e;
    e.type = type;
    e.p = p;
    return e;
}

// The digit tells how many values the function takes from the stack. MathFunc hides the real
// signature, so the digit must agree with the function that was cast, or the call passes the wrong
// number of arguments.
Elem fn(char type, MathFunc f)
{
    Elem e;
    e.type = type;
    e.f = f;
    return e;
}

double seven()
{
    return 7;
}
double negate(double a)
{
    return -a;
}
// Not commutative, so swapped arguments show: 10 and 4 must give 6, not -6.
double minus(double a, double b)
{
    return a - b;
}
double mul3(double a, double b, double c)
{
    return a * b * c;
}
// Gives each argument its own decimal place, so the result spells out the order of arrival: 1, 2,
// 3, 4 gives 1234, and a reversed call would give 4321.
double digits4(double a, double b, double c, double d)
{
    return a * 1000 + b * 100 + c * 10 + d;
}

// Gives the parameter a copy of the elements; it takes over the copy.
cPar& setExpr(cPar& p, const std::vector<Elem>& x)
{
    // The count is passed along with the array because a bare pointer carries no length.
    Elem* copy = new Elem[x.size()];
    std::copy(x.begin(), x.end(), copy);
    return p.setDoubleValue(copy, (int)x.size());
}

// The fault tests reuse this struct and leave result at 0, since no value is ever compared there.
struct ExprCase {
    const char* what;
    std::vector<Elem> x;
    double result;
};

// Twenty values fill the stack exactly; nineteen additions fold them.
std::vector<Elem> fullStackSum()
{
    std::vector<Elem> x(20, num(1));
    // Each addition replaces two values by one, so 20 - 19 = 1 value is left, as a well-formed
    // expression requires.
    x.insert(x.end(), 19, op('+'));
    return x;
}

TEST(cParExpression, OperatorAndFunctionTable)
{
    // Operands are listed deepest first, so {3, 4, '-'} means 3 - 4 = -1. The remainder rows work
    // on truncated integers: 7.9 % 2.9 becomes 7 % 2 = 1. INT32_MIN % -1 needs a row of its own
    // because its quotient, 2147483648, does not fit into 32 bits and the plain division is
    // undefined in C++.
    const std::vector<ExprCase> cases = {
        {"constant", {num(2.5)}, 2.5},
        {"lower-case letters", {num(2, 'd'), num(3, 'd'), op('+')}, 5},
        {"subtraction order", {num(3), num(4), op('-')}, -1},
        {"product", {num(3), num(4), op('*')}, 12},
        {"floating division", {num(1), num(4), op('/')}, 0.25},
        {"remainder", {num(7), num(2), op('%')}, 1},
        {"remainder of truncated operands", {num(7.9), num(2.9), op('%')}, 1},
        {"remainder takes the sign of a", {num(-7), num(3), op('%')}, -1},
        {"remainder by -1 of the smallest long", {num(INT32_MIN), num(-1), op('%')}, 0},
        {"remainder of the smallest long", {num(INT32_MIN), num(3), op('%')}, -2},
        {"power", {num(2), num(10), op('^')}, 1024},
        {"equal", {num(2), num(2), op('=')}, 1},
        {"equal, false", {num(2), num(3), op('=')}, 0},
        {"not equal", {num(2), num(3), op('!')}, 1},
        {"less", {num(2), num(3), op('<')}, 1},
        {"less, false", {num(3), num(3), op('<')}, 0},
        {"greater", {num(3), num(2), op('>')}, 1},
        {"less or equal", {num(3), num(3), op('{')}, 1},
        {"less or equal, false", {num(4), num(3), op('{')}, 0},
        {"greater or equal", {num(3), num(3), op('}')}, 1},
        {"greater or equal, false", {num(2), num(3), op('}')}, 0},
        {"conditional true", {num(1), num(5), num(6), op('?')}, 5},
        {"conditional false", {num(0), num(5), num(6), op('?')}, 6},
        {"nested", {num(1), num(2), op('+'), num(4), op('*'), num(2), op('/')}, 6},
        {"function of 0", {fn('0', (MathFunc)seven)}, 7},
        {"function of 1", {num(3), fn('1', (MathFunc)negate)}, -3},
        {"function of 2, deepest first", {num(10), num(4), fn('2', (MathFunc)minus)}, 6},
        {"function of 3", {num(2), num(3), num(4), fn('3', (MathFunc)mul3)}, 24},
        {"function of 4", {num(1), num(2), num(3), num(4), fn('4', (MathFunc)digits4)}, 1234},
        {"function below others", {num(100), num(10), num(4), fn('2', (MathFunc)minus), op('+')}, 106},
        {"twenty values", fullStackSum(), 20},
    };
    for (const ExprCase& c : cases) {
        cPar p("x");
        setExpr(p, c.x);
        // Even a lone constant stays an expression; it is not turned into a plain double when it
        // is set.
        EXPECT_EQ(p.type(), 'X') << c.what;
        EXPECT_DOUBLE_EQ(p.doubleValue(), c.result) << c.what;
    }
}

// The faults surface when the value is read. Setting the expression lies outside errorOf, so a
// setter that raised would fail the test.
TEST(cParExpression, MalformedExpressionsRaiseError32)
{
    cPar* none = nullptr;
    std::vector<Elem> pushes21(21, num(1));
    const std::vector<ExprCase> cases = {
        {"two values left", {num(1), num(2)}, 0},
        {"operator outside the table", {num(1), num(2), op('&')}, 0},
        {"21 pushes", pushes21, 0},
        {"two-operand operator on one value", {num(1), op('+')}, 0},
        {"conditional on two values", {num(1), num(2), op('?')}, 0},
        {"function without enough values", {num(1), fn('2', (MathFunc)minus)}, 0},
        {"null function", {num(1), fn('1', nullptr)}, 0},
        {"null function of 0", {fn('0', nullptr)}, 0},
        {"null parameter", {ref('P', none)}, 0},
        {"unknown element type", {num(1, 'Z')}, 0},
        {"function pushing onto a full stack",
         [] {
             // Twenty values already fill the stack. A function of no arguments removes nothing
             // before it pushes, so its result would be the 21st value.
             std::vector<Elem> x(20, num(1));
             x.push_back(fn('0', (MathFunc)seven));
             return x;
         }(),
         0},
    };
    for (const ExprCase& c : cases) {
        cPar p("x");
        setExpr(p, c.x);
        EXPECT_EQ(errorOf([&] { p.doubleValue(); }), "(cPar)x: Badly formed Reverse Polish expression") << c.what;
    }

    cPar empty("x");
    // The array itself is not null, so the setter accepts it; with a count of 0 the evaluation
    // ends without any value to return.
    empty.setDoubleValue(new Elem[1], 0);
    EXPECT_EQ(errorOf([&] { empty.doubleValue(); }), "(cPar)x: Badly formed Reverse Polish expression");
}

// A zero or unrepresentable right operand of '%' must not reach the hardware division.
TEST(cParExpression, RemainderFaultsRaiseFloatingPointError)
{
    // The range check must come before narrowing: 4294967296 is 2 to the power 32 and would wrap
    // to 0, while 0.5 fits but truncates to 0.
    const std::vector<ExprCase> cases = {
        {"zero", {num(7), num(0), op('%')}, 0},
        {"truncates to zero", {num(7), num(0.5), op('%')}, 0},
        {"nan divisor", {num(7), num(NAN), op('%')}, 0},
        {"infinite divisor", {num(7), num(INFINITY), op('%')}, 0},
        {"divisor beyond 32 bits", {num(7), num(4294967296.0), op('%')}, 0},
        {"dividend beyond 32 bits", {num(1e10), num(3), op('%')}, 0},
        {"nan dividend", {num(NAN), num(3), op('%')}, 0},
    };
    for (const ExprCase& c : cases) {
        cPar p("x");
        setExpr(p, c.x);
        EXPECT_EQ(errorOf([&] { p.doubleValue(); }), "(cPar)x: Floating point exception") << c.what;
        // Reading as long evaluates the expression too, so it has to raise the same error.
        EXPECT_EQ(errorOf([&] { p.longValue(); }), "(cPar)x: Floating point exception") << c.what;
    }
}

TEST(cParExpression, EvaluatedAtEveryRead)
{
    cPar q("q");
    q.setDoubleValue(1);
    cPar p("p");
    setExpr(p, {ref('P', &q), num(10), op('*')});
    EXPECT_EQ(p.doubleValue(), 10);
    // Changes the type of q as well as its value; the expression still reads it as a double, 3 *
    // 10 = 30.
    q.setLongValue(3);
    EXPECT_EQ(p.doubleValue(), 30);
    EXPECT_EQ(p.longValue(), 30);
    EXPECT_TRUE(p.boolValue());
    EXPECT_EQ(q.owner(), &defaultList); // 'P' references are not taken

    cPar bad("q2");
    bad.setStringValue("text");
    setExpr(p, {ref('p', &bad)});
    // The error names q2, not p, because the cast fails inside the referenced parameter.
    EXPECT_EQ(errorOf([&] { p.doubleValue(); }), "(cPar)q2: Cannot cast from type string (S) to double (D)");
}

TEST(cParExpression, OwnedConstantsAreFoldedOthersTaken)
{
    // The checks below are relative to this count, since other objects may already be alive.
    int before = cObject::liveObjectCount();
    cPar* d = new cPar("d");
    d->setDoubleValue(0.5);
    cPar* l = new cPar("l");
    l->setLongValue(4);
    cPar* f = new cPar("f");
    // Holds a function call, here giving -2, so it is not a plain constant and must survive inside
    // the expression.
    f->setDoubleValue(negate, 2);
    cPar* redirected = new cPar("i");
    cPar target("t");
    target.setDoubleValue(100);
    redirected->setRedirection(&target);
    {
        cPar p("p");
        // Evaluates to 0.5 + 4 - 2 + 100 = 102.5. Left alive are f, redirected, target and p,
        // hence the count of 4.
        setExpr(p, {ref('R', d), ref('r', l), op('+'), ref('R', f), op('+'), ref('R', redirected), op('+')});
        // The constants were replaced by their values and deleted; the others belong to p.
        EXPECT_EQ(cObject::liveObjectCount(), before + 4);
        EXPECT_EQ(f->owner(), &p);
        EXPECT_EQ(redirected->owner(), &p);
        EXPECT_DOUBLE_EQ(p.doubleValue(), 102.5);

        cPar copy(p);
        // The copy adds itself and its own duplicates of f and the redirected parameter, which
        // makes three more.
        EXPECT_EQ(cObject::liveObjectCount(), before + 7);
        // The duplicated redirection still points at the same target, so the copy follows this
        // change: 0.5 + 4 - 2 + 200 = 202.5.
        target.setDoubleValue(200);
        EXPECT_DOUBLE_EQ(copy.doubleValue(), 202.5);
        p.setLongValue(0); // releases f and the redirected parameter
        EXPECT_DOUBLE_EQ(copy.doubleValue(), 202.5);
        EXPECT_EQ(cObject::liveObjectCount(), before + 5);
    }
    EXPECT_EQ(cObject::liveObjectCount(), before + 1);
}

TEST(cParExpression, DeletingAnOwnedReferenceIsRefusedAndForgotten)
{
    cPar* f = new cPar("f");
    f->setDoubleValue(negate, 2);
    cPar p("p");
    setExpr(p, {ref('R', f)});
    // rfind() with position 0 matches at the start of the text only, so this checks the prefix of
    // a longer message.
    EXPECT_EQ(errorOf([&] { delete f; }).rfind("Object f is currently in (cPar).p, it cannot be deleted.", 0), 0u);
    // The memory of f is released although its destructor threw, so p must have dropped the
    // pointer; reading through it would touch freed memory.
    EXPECT_EQ(errorOf([&] { p.doubleValue(); }), "(cPar)p: Badly formed Reverse Polish expression");
}

} // namespace
