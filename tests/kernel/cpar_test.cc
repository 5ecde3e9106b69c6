/*
 * Checks a parameter that holds one value at a time, tagged by a type letter that decides which
 * reads succeed and which raise a cast error. Most tests set a value through a setter or an
 * assignment operator, read it back, and compare the text of any error through errorOf. Redirected
 * parameters forward reads and writes to the end of their chain, which the redirection, assignment
 * and conversion tests follow. Instance counters in two helper classes show what a parameter
 * deletes, duplicates or shares; they are global, so each test has to leave them at zero for the
 * next one. The packing tests send a value through an in-memory buffer from one parameter to
 * another and check that refused values change nothing.
 */
#include "kernel/cpar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/carray.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cexception.h"
#include "kernel/cexpression.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "testcommbuffer.h"
#include "testutil.h"

// Counts live instances so tests see what a parameter deletes and duplicates. Outside the
// anonymous namespace so that its class name reads plainly in error texts.
class ParTracked : public cObject {
public:
    // Tests compare this with absolute numbers, so an object leaked by one test would upset the
    // counts in later ones.
    static int live;
    explicit ParTracked(const char* name = nullptr) : cObject(name) { live++; }
    // Copies have to be counted by hand: a generated copy constructor would skip the increment
    // while the destructor still decrements.
    ParTracked(const ParTracked& other) : cObject(other) { live++; }
    // The base destructor throws when the object still has an owner that must not lose it. The
    // count is lowered before the base destructor runs, so it drops even when the deletion is
    // refused.
    ~ParTracked() noexcept(false) override { live--; }
    // A parameter that owns its object calls this when it is copied, so a duplicate shows up as a
    // higher live count.
    cPolymorphic* dup() const override { return new ParTracked(*this); }
};
int ParTracked::live = 0;

// A compiled expression giving a fixed value; counts evaluations and live instances.
class ParTestExpression : public cDoubleExpression {
public:
    static int live;
    double value;
    // Goes up by one at every evaluate() call, which reveals whether a parameter caches the
    // result.
    int evaluations = 0;
    explicit ParTestExpression(double v) : value(v) { live++; }
    // The evaluation count is left out on purpose of the copy: a duplicate starts again at 0.
    ParTestExpression(const ParTestExpression& other) : cDoubleExpression(other), value(other.value) { live++; }
    ~ParTestExpression() override { live--; }
    ParTestExpression* dup() override { return new ParTestExpression(*this); }
    double evaluate() override
    {
        evaluations++;
        return value;
    }
};
int ParTestExpression::live = 0;

// A subclass sees every change bracketed, with the old value still readable before it.
class NotifyingPar : public cPar {
public:
    // Each entry joins the hook's name and the type letter seen at that moment, so the order of
    // entries shows whether the value was swapped between the two hooks.
    std::vector<std::string> log;
    explicit NotifyingPar(const char* name) : cPar(name) {}
    void beforeChange() override { log.push_back(std::string("before ") + type()); }
    void afterChange() override { log.push_back(std::string("after ") + type()); }
};

namespace {

double twice(double x)
{
    return 2 * x;
}
double sum4(double a, double b, double c, double d)
{
    return a + b + c + d;
}
double fortyTwo()
{
    return 42;
}

// Registers a function for the lifetime of the guard.
class FunctionGuard {
    // Owned by the guard: created and registered in the constructor, taken out of the registry and
    // deleted in the destructor.
    cFunctionType* ft;

public:
    // A template, so that functions with different numbers of arguments each reach the matching
    // cFunctionType constructor.
    template <typename F> FunctionGuard(const char* name, F f) : ft(new cFunctionType(name, f))
    {
        functions.instance()->add(ft);
    }
    // remove() hands back the object, which is then deleted; in this order the registry never
    // holds a dangling entry.
    ~FunctionGuard() { delete functions.instance()->remove(ft); }
};

// Tells a text kept in the parameter's own memory from one on the heap, by testing whether its
// address falls within the bytes of the object. The end is exclusive.
bool storedInside(cPar& p, const char* s)
{
    const char* begin = reinterpret_cast<const char*>(&p);
    return s >= begin && s < begin + sizeof(cPar);
}

cPar::ExprElem constant(double d)
{
    cPar::ExprElem e;
    e.type = 'D';
    e.d = d;
    return e;
}

cPar::ExprElem op(char c)
{
    cPar::ExprElem e;
    e.type = '@';
    e.op = c;
    return e;
}

cPar::ExprElem parRef(char type, cPar* p)
{
    cPar::ExprElem e;
    e.type = type;
    e.p = p;
    return e;
}

// Returns a heap array meant to be handed to setDoubleValue(), which takes it over. The count
// passed there has to equal the length of the list, since the pointer does not carry it.
cPar::ExprElem* elems(std::initializer_list<cPar::ExprElem> list)
{
    cPar::ExprElem* x = new cPar::ExprElem[list.size()];
    std::copy(list.begin(), list.end(), x);
    return x;
}

TEST(cParValues, NewParameterIsLongZero)
{
    cPar p("p");
    EXPECT_EQ(p.type(), 'L');
    EXPECT_EQ(p.longValue(), 0);
    EXPECT_STREQ(p.prompt(), "");
    EXPECT_FALSE(p.isInput());
    EXPECT_FALSE(p.changed());
    EXPECT_FALSE(p.takeOwnership());
    EXPECT_TRUE(p.isConstant());
    EXPECT_TRUE(p.isNumeric());
}

TEST(cParValues, RegisteredForCreationByName)
{
    cPolymorphic* obj = createOne("cPar");
    // The factory returns the general base type; the cast proves that a real cPar was made.
    cPar* p = dynamic_cast<cPar*>(obj);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type(), 'L');
    delete obj;
}

TEST(cParValues, NumericConversionTable)
{
    // Created outside the table so that the row can capture it. That row runs once, and its
    // parameter takes the expression over, which is why the live count is back at 0 after the
    // loop.
    ParTestExpression* expr = new ParTestExpression(-0.5);
    struct Case {
        const char* what;
        std::function<void(cPar&)> set;
        char type;
        double d;
        long l;
        bool b;
    };
    // The long column is truncated toward zero, so -2.7 gives -2. The bool column comes from the
    // double and not from the truncated long: 0.4 and -0.5 both read as 0 but are true. For the
    // function rows, 2 * 1.75 = 3.5 reads as 3, and 1 + 2 + 3 - 6.5 = -0.5 reads as 0.
    const std::vector<Case> cases = {
        {"bool true", [](cPar& p) { p.setBoolValue(true); }, 'B', 1, 1, true},
        {"bool false", [](cPar& p) { p.setBoolValue(false); }, 'B', 0, 0, false},
        {"long", [](cPar& p) { p.setLongValue(-5); }, 'L', -5, -5, true},
        {"long zero", [](cPar& p) { p.setLongValue(0); }, 'L', 0, 0, false},
        {"double 2.7", [](cPar& p) { p.setDoubleValue(2.7); }, 'D', 2.7, 2, true},
        {"double -2.7", [](cPar& p) { p.setDoubleValue(-2.7); }, 'D', -2.7, -2, true},
        {"double 0.4", [](cPar& p) { p.setDoubleValue(0.4); }, 'D', 0.4, 0, true},
        {"nan is true", [](cPar& p) { p.setDoubleValue(NAN); }, 'D', NAN, 0, true},
        {"function 0", [](cPar& p) { p.setDoubleValue(fortyTwo); }, 'F', 42, 42, true},
        {"function 1", [](cPar& p) { p.setDoubleValue(twice, 1.75); }, 'F', 3.5, 3, true},
        {"function 4", [](cPar& p) { p.setDoubleValue(sum4, 1, 2, 3, -6.5); }, 'F', -0.5, 0, true},
        {"expression",
         [](cPar& p) {
             p.setDoubleValue(elems({constant(3), constant(4), op('-')}), 3);
         },
         'X', -1, -1, true},
        {"compiled", [&](cPar& p) { p.setDoubleValue(expr); }, 'C', -0.5, 0, true},
    };
    for (const Case& c : cases) {
        cPar p("p");
        c.set(p);
        EXPECT_EQ(p.type(), c.type) << c.what;
        EXPECT_TRUE(p.isNumeric()) << c.what;
        // NaN equals nothing, itself included, and its long read raises an error, so this row
        // skips the common checks.
        if (std::isnan(c.d)) {
            EXPECT_TRUE(std::isnan(p.doubleValue())) << c.what;
            EXPECT_TRUE(p.boolValue()) << c.what;
            continue;
        }
        EXPECT_DOUBLE_EQ(p.doubleValue(), c.d) << c.what;
        EXPECT_EQ(p.longValue(), c.l) << c.what;
        EXPECT_EQ(p.boolValue(), c.b) << c.what;
        EXPECT_EQ((double)p, c.d) << c.what;
        EXPECT_EQ((int)p, (int)c.l) << c.what;
    }
    EXPECT_EQ(ParTestExpression::live, 0);
}

TEST(cParValues, CompiledExpressionShowsItsValueAndCannotParse)
{
    ParTestExpression expr(0.125);
    EXPECT_EQ(expr.getAsText(), "0.125");
    EXPECT_EQ(errorOf([&] { expr.parseText("1+1"); }),
              "cDoubleExpression: parseText() does not work with compiled expressions");

    ParTestExpression* owned = new ParTestExpression(1);
    cPar p("p");
    p.setDoubleValue(owned);
    p.doubleValue();
    p.longValue();
    EXPECT_EQ(owned->evaluations, 2); // evaluated at every read, never cached
    // The setter has to notice that it already holds this pointer; deleting the old value first
    // would leave it with a freed expression.
    p.setDoubleValue(owned);          // set again: still alive and owned
    EXPECT_EQ(p.doubleValue(), 1);
    // One is the local expr, the other the instance held by p.
    EXPECT_EQ(ParTestExpression::live, 2);
}

TEST(cParValues, WrongTypeReadsRaiseCastError)
{
    int dummy;
    ParTracked obj("o");
    struct Case {
        std::function<void(cPar&)> set;
        std::function<void(cPar&)> read;
        const char* message;
    };
    // Each message names the type held first and the type asked for second. Conversions between
    // numbers succeed, so each row pairs a read with a value outside the reach of that read.
    const std::vector<Case> cases = {
        {[](cPar& p) { p.setLongValue(1); }, [](cPar& p) { p.stringValue(); },
         "(cPar)p: Cannot cast from type long (L) to string (S)"},
        {[](cPar& p) { p.setStringValue("x"); }, [](cPar& p) { p.doubleValue(); },
         "(cPar)p: Cannot cast from type string (S) to double (D)"},
        {[](cPar& p) { p.setStringValue("x"); }, [](cPar& p) { p.longValue(); },
         "(cPar)p: Cannot cast from type string (S) to long (L)"},
        {[](cPar& p) { p.setStringValue("x"); }, [](cPar& p) { p.boolValue(); },
         "(cPar)p: Cannot cast from type string (S) to bool (B)"},
        {[&](cPar& p) { p.setPointerValue(&dummy); }, [](cPar& p) { p.doubleValue(); },
         "(cPar)p: Cannot cast from type pointer (P) to double (D)"},
        {[&](cPar& p) { p.setObjectValue(&obj); }, [](cPar& p) { p.doubleValue(); },
         "(cPar)p: Cannot cast from type invalid type char to double (D)"},
        {[](cPar& p) { p.setXMLValue(nullptr); }, [](cPar& p) { p.boolValue(); },
         "(cPar)p: Cannot cast from type XML element (M) to bool (B)"},
        {[](cPar& p) { p.setDoubleValue(1.0); }, [](cPar& p) { p.pointerValue(); },
         "(cPar)p: Cannot cast from type double (D) to pointer (P)"},
        {[](cPar& p) { p.setDoubleValue(fortyTwo); }, [](cPar& p) { p.objectValue(); },
         "(cPar)p: Cannot cast from type function with constant args (F) to invalid type char"},
        {[](cPar& p) { p.setBoolValue(true); }, [](cPar& p) { p.xmlValue(); },
         "(cPar)p: Cannot cast from type bool (B) to XML element (M)"},
        {[](cPar& p) { p.setDoubleValue(elems({constant(1)}), 1); }, [](cPar& p) { p.stringValue(); },
         "(cPar)p: Cannot cast from type reverse Polish expression (X) to string (S)"},
        {[](cPar& p) { p.setDoubleValue(new ParTestExpression(1)); }, [](cPar& p) { p.stringValue(); },
         "(cPar)p: Cannot cast from type compiled expression (C) to string (S)"},
    };
    for (const Case& c : cases) {
        // A fresh parameter for each row, so that nothing set by an earlier row can influence the
        // error.
        cPar p("p");
        c.set(p);
        EXPECT_EQ(errorOf([&] { c.read(p); }), c.message);
    }
}

TEST(cParValues, NonNumericGettersReturnTheirValue)
{
    int dummy;
    ParTracked obj("o");
    cPar p("p");
    // The setter returns the parameter, which allows the read to be chained onto it.
    EXPECT_EQ(p.setPointerValue(&dummy).pointerValue(), &dummy);
    EXPECT_EQ((void*)p, &dummy);
    // The cast names the object overload outright, as opposed to the ones for other pointer types.
    p = static_cast<cObject*>(&obj);
    EXPECT_EQ(p.type(), 'O');
    EXPECT_EQ(p.objectValue(), &obj);
    EXPECT_EQ(obj.owner(), &defaultList); // not taken without the flag
    // The address is only stored and compared here, so an int can stand for the node; reading
    // through this pointer would be invalid.
    cXMLElement* node = reinterpret_cast<cXMLElement*>(&dummy);
    p = node;
    EXPECT_EQ(p.type(), 'M');
    EXPECT_EQ(p.xmlValue(), node);
    EXPECT_FALSE(p.isNumeric());
    EXPECT_FALSE(p.isConstant());
}

// Long values are 32-bit: narrowing checks the range instead of wrapping or invoking undefined behaviour.
TEST(cParValues, LongValueOutOfRangeRaisesInsteadOfWrapping)
{
    // The two finite limits lie just outside the range: 2147483648 is one above the largest 32-bit
    // value and -2147483649 one below the smallest.
    const double bad[] = {NAN, INFINITY, -INFINITY, 2147483648.0, -2147483649.0, 1e300};
    for (double d : bad) {
        cPar p("p");
        p.setDoubleValue(d);
        EXPECT_EQ(errorOf([&] { p.longValue(); }), "(cPar)p: Floating point exception") << d;
    }
    cPar p("p");
    // The fraction is dropped before the range counts, so 2147483647.9 reads as 2147483647,
    // although the double itself is above the limit.
    EXPECT_EQ(p.setDoubleValue(2147483647.9).longValue(), 2147483647);
    EXPECT_EQ(p.setDoubleValue(-2147483648.9).longValue(), -2147483648L);

    // A known value to find again after the refused assignments below.
    p.setLongValue(7);
    EXPECT_EQ(errorOf([&] { p.setLongValue(2147483648L); }),
              "(cPar)p: setLongValue(): value 2147483648 does not fit into a 32-bit long");
    // The text must show the unsigned number. Converted to a signed long first, it would become
    // -1, which fits and would be stored silently.
    EXPECT_EQ(errorOf([&] { p = ULONG_MAX; }),
              "(cPar)p: setLongValue(): value 18446744073709551615 does not fit into a 32-bit long");
    // Narrowed to 32 bits this would wrap to -294967296 and pass the check, so the full value has
    // to reach it.
    EXPECT_EQ(errorOf([&] { p = 4000000000u; }),
              "(cPar)p: setLongValue(): value 4000000000 does not fit into a 32-bit long");
    EXPECT_EQ(p.longValue(), 7);
    EXPECT_EQ(p.setLongValue(INT32_MIN).longValue(), INT32_MIN);
}

TEST(cParValues, AssignmentOperatorsPickTheSetter)
{
    cPar p("p");
    struct Case {
        const char* what;
        std::function<void()> assign;
        char type;
        double value;
    };
    const std::vector<Case> cases = {
        {"char sign-extended", [&] { p = (char)-1; }, 'L', -1},
        {"unsigned char", [&] { p = (unsigned char)255; }, 'L', 255},
        {"short", [&] { p = (short)-2; }, 'L', -2},
        {"unsigned short", [&] { p = (unsigned short)65535; }, 'L', 65535},
        {"int", [&] { p = -3; }, 'L', -3},
        {"unsigned int", [&] { p = 3u; }, 'L', 3},
        {"long", [&] { p = -4L; }, 'L', -4},
        {"unsigned long", [&] { p = 4UL; }, 'L', 4},
        {"bool", [&] { p = true; }, 'B', 1},
        {"double", [&] { p = 0.25; }, 'D', 0.25},
        {"long double", [&] { p = 0.5L; }, 'D', 0.5},
    };
    // All rows assign to the same parameter, so the type check also shows that each assignment
    // replaces the type left by the row before.
    for (const Case& c : cases) {
        c.assign();
        EXPECT_EQ(p.type(), c.type) << c.what;
        EXPECT_EQ(p.doubleValue(), c.value) << c.what;
    }
    p = "text";
    EXPECT_STREQ((const char*)p, "text");
}

TEST(cParValues, ShortTextsLiveInsideLongOnesOnTheHeap)
{
    // With its terminator a text of 27 characters takes 28 bytes, the most that is kept inside the
    // parameter; one more character moves the text to the heap.
    const std::string s27(27, 'a');
    const std::string s28(28, 'b');
    cPar p("p");
    p.setStringValue(s27.c_str());
    EXPECT_EQ(p.stringValue(), s27);
    EXPECT_TRUE(storedInside(p, p.stringValue()));
    p.setStringValue(s28.c_str());
    EXPECT_EQ(p.stringValue(), s28);
    EXPECT_FALSE(storedInside(p, p.stringValue()));

    // The new text has to be copied before the old heap block is freed. Dropping the first of 28
    // characters leaves 27, so the result also moves from the heap back inside.
    p.setStringValue(p.stringValue() + 1); // a text inside the value being replaced
    EXPECT_EQ(p.stringValue(), s28.substr(1));
    // A null text is stored as an empty one, and the type is still string.
    p.setStringValue(nullptr);
    EXPECT_EQ(p.type(), 'S');
    EXPECT_STREQ(p.stringValue(), "");
}

TEST(cParValues, NullTypedPointersAreRefusedAndChangeNothing)
{
    cPar p("p");
    p.setLongValue(9);
    // The casts pick the overload to be tested; a bare nullptr would fit several of them.
    EXPECT_EQ(errorOf([&] { p.setDoubleValue((cPar::ExprElem*)nullptr, 2); }),
              "(cPar)p: setValue(): Type reverse Polish expression (X) does not suit arg types");
    EXPECT_EQ(errorOf([&] { p.setDoubleValue((cDoubleExpression*)nullptr); }),
              "(cPar)p: setValue(): Type compiled expression (C) does not suit arg types");
    EXPECT_EQ(errorOf([&] { p.setRedirection(nullptr); }),
              "(cPar)p: setValue(): Type indirect (I) does not suit arg types");
    EXPECT_EQ(errorOf([&] { p.setDoubleValue((MathFunc2Args) nullptr, 1, 2); }),
              "(cPar)p: setValue(): Type function with constant args (F) does not suit arg types");
    // Arguments are checked before the old value is released, so a refused call leaves both type
    // and value as they were.
    EXPECT_EQ(p.type(), 'L');
    EXPECT_EQ(p.longValue(), 9);
}

TEST(cParValues, SettersClearInputAndMarkChanged)
{
    cPar p("p");
    p.setInput(true);
    p.setPrompt("Give it");
    EXPECT_TRUE(p.isInput());
    EXPECT_STREQ(p.prompt(), "Give it");
    p.setDoubleValue(1.5);
    // Storing a value answers the question, so the parameter no longer counts as waiting for
    // input; the prompt text stays.
    EXPECT_FALSE(p.isInput());
    // Reading the flag also clears it: the first call reports the change, the second finds nothing
    // new.
    EXPECT_TRUE(p.changed());
    EXPECT_FALSE(p.changed());
    EXPECT_STREQ(p.prompt(), "Give it");
}

TEST(cParValues, ChangesAreBracketedByTheHooks)
{
    NotifyingPar p("p");
    p.setDoubleValue(1.0);
    p.setStringValue("s");
    cPar src("src");
    src.setBoolValue(true);
    // The base operator is named in full because the subclass's own generated assignment hides it
    // and does not accept a plain cPar.
    p.cPar::operator=(src);
    // The type goes from L to D, then S, then B. Each change logs the old letter before and the
    // new one after, and assigning from another parameter is bracketed like a setter.
    EXPECT_EQ(p.log, (std::vector<std::string>{"before L", "after D", "before D", "after S", "before S", "after B"}));
    p.log.clear();
    EXPECT_EQ(errorOf([&] { p.setRedirection(nullptr); }),
              "(NotifyingPar)p: setValue(): Type indirect (I) does not suit arg types");
    EXPECT_TRUE(p.log.empty()); // a refused setter does not announce a change
}

TEST(cParRedirection, ReadsAndWritesGoToTheEndOfTheChain)
{
    cPar r("r");
    cPar q("q");
    cPar p("p");
    r.setDoubleValue(1.5);
    q.setRedirection(&r);
    // Now p leads to q and q to r; the value itself is in r alone.
    p.setRedirection(&q);
    EXPECT_TRUE(p.isRedirected());
    EXPECT_EQ(p.redirection(), &q);
    EXPECT_FALSE(p.isConstant());
    // The type reported is that of the value at the end, not a letter for the redirection.
    EXPECT_EQ(p.type(), 'D');
    EXPECT_DOUBLE_EQ(p.doubleValue(), 1.5);

    cPar& changed = p.setLongValue(4);
    // The setter returns the parameter it really changed, so calls chained onto it act on r and
    // not on p.
    EXPECT_EQ(&changed, &r);
    EXPECT_EQ(r.type(), 'L');
    EXPECT_EQ(r.longValue(), 4);
    // Writing through the chain leaves its links in place.
    EXPECT_EQ(p.redirection(), &q);

    p.setPrompt("ask");
    p.setInput(true);
    EXPECT_STREQ(r.prompt(), "ask");
    EXPECT_TRUE(r.isInput());
    p.setInput(false); // an input value would be asked for before the read
    EXPECT_FALSE(r.isInput());
    // The error names r, where the read ended up, although the call was made on p.
    EXPECT_EQ(errorOf([&] { p.stringValue(); }), "(cPar)r: Cannot cast from type long (L) to string (S)");
}

TEST(cParRedirection, CircularReferencesAreRefused)
{
    cPar p("p");
    cPar q("q");
    cPar r("r");
    // The shortest loop is a parameter pointing at itself.
    EXPECT_EQ(errorOf([&] { p.setRedirection(&p); }), "(cPar)p: cPar indirection would create circular reference");
    p.setRedirection(&q);
    EXPECT_EQ(errorOf([&] { q.setRedirection(&p); }), "(cPar)q: cPar indirection would create circular reference");
    q.setRedirection(&r);
    // With p leading to q and q to r, this link would close a loop of three. The check therefore
    // has to follow the whole chain, not just the next step.
    EXPECT_EQ(errorOf([&] { r.setRedirection(&p); }), "(cPar)r: cPar indirection would create circular reference");
    // The refused call leaves r with its initial value and no link.
    EXPECT_EQ(r.type(), 'L');
    EXPECT_FALSE(r.isRedirected());
}

TEST(cParRedirection, RedirectingARedirectedParameterMovesItsTarget)
{
    cPar p("p");
    cPar q("q");
    cPar r("r");
    r.setDoubleValue(8);
    p.setRedirection(&q);
    // Since p is already redirected, this call is forwarded like any other setter and lands on q.
    // To give p itself a new target, the old redirection has to be cancelled first.
    p.setRedirection(&r);
    EXPECT_EQ(p.redirection(), &q);
    EXPECT_EQ(q.redirection(), &r);
    EXPECT_EQ(p.doubleValue(), 8);
}

TEST(cParRedirection, CancellingAndDestroyingLeaveTheTargetAlone)
{
    cPar q("q");
    q.setStringValue("kept");
    {
        cPar p("p");
        p.setRedirection(&q);
        p.cancelRedirection();
        // Cancelling gives back the initial long zero; the value of the former target is not
        // copied.
        EXPECT_EQ(p.type(), 'L');
        EXPECT_EQ(p.longValue(), 0);
        // Redirected once more so that the destructor runs with the link in place; the text of q
        // must survive that too.
        p.setRedirection(&q);
    }
    EXPECT_STREQ(q.stringValue(), "kept");
    q.cancelRedirection(); // not redirected: nothing happens
    EXPECT_STREQ(q.stringValue(), "kept");
}

TEST(cParAssignment, CopiesAreIndependent)
{
    // Forty characters do not fit inside the parameter, so the copy needs a heap block of its own.
    const std::string longtext(40, 'z');
    cPar src("src");
    src.setStringValue(longtext.c_str());
    src.setPrompt("prompt");
    src.setInput(true);
    src.takeOwnership(true);
    cPar copy(src);
    EXPECT_STREQ(copy.name(), "src");
    EXPECT_STREQ(copy.prompt(), "prompt");
    EXPECT_TRUE(copy.isInput());
    // The ownership flag is a setting of the source and does not come along with the value.
    EXPECT_FALSE(copy.takeOwnership());
    src.setInput(false); // input values would be asked for before the reads below
    copy.setInput(false);
    EXPECT_EQ(copy.stringValue(), longtext);
    // Equal texts at different addresses: a shared block would be freed twice.
    EXPECT_NE(copy.stringValue(), src.stringValue());
    src.setStringValue("other");
    EXPECT_EQ(copy.stringValue(), longtext);

    // The explicit name wins; only the content comes from the second argument.
    cPar named("named", copy);
    EXPECT_STREQ(named.name(), "named");
    EXPECT_EQ(named.stringValue(), longtext);

    cPar* dup = static_cast<cPar*>(named.dup());
    EXPECT_TRUE(dup->equalsTo(&named));
    delete dup;

    // Assigning to itself must not free the heap text before copying from it.
    selfAssign(named);
    EXPECT_EQ(named.stringValue(), longtext);
}

TEST(cParAssignment, OwnedObjectsAreDuplicatedForeignOnesShared)
{
    ParTracked foreign("foreign");
    {
        cPar owner("owner");
        // The flag must be set before the object is stored, because it is consulted at that
        // moment.
        owner.takeOwnership(true);
        owner.setObjectValue(new ParTracked("mine"));
        cPar sharer("sharer");
        sharer.setObjectValue(&foreign);
        // One is foreign, the other the object owned by owner.
        EXPECT_EQ(ParTracked::live, 2);

        cPar a("a");
        a = owner;
        // Copying from an owning parameter duplicates the object, which makes three.
        EXPECT_EQ(ParTracked::live, 3);
        EXPECT_NE(a.objectValue(), owner.objectValue());
        // The duplicate belongs to a, although takeOwnership() was never called on it.
        EXPECT_EQ(a.objectValue()->owner(), &a);
        EXPECT_STREQ(a.objectValue()->name(), "mine");

        cPar b("b");
        b = sharer;
        // An object that the source does not own is shared by address, and its owner stays the
        // same.
        EXPECT_EQ(b.objectValue(), &foreign);
        EXPECT_EQ(foreign.owner(), &defaultList);
    }
    // The scope's end deleted the original and the duplicate of "mine"; foreign, declared outside,
    // remains.
    EXPECT_EQ(ParTracked::live, 1);
}

TEST(cParAssignment, CompiledExpressionAndPointerBlocksAreCopied)
{
    {
        cPar src("src");
        src.setDoubleValue(new ParTestExpression(2.5));
        cPar copy(src);
        // Each parameter holds its own expression, so both can delete theirs at the end of the
        // scope.
        EXPECT_EQ(ParTestExpression::live, 2);
        EXPECT_EQ(copy.doubleValue(), 2.5);
    }
    EXPECT_EQ(ParTestExpression::live, 0);

    cPar blocks("blocks");
    int* data = static_cast<int*>(malloc(2 * sizeof(int)));
    data[0] = 11;
    data[1] = 22;
    blocks.setPointerValue(data);
    // Giving a size and no functions makes a copy of the parameter duplicate that many bytes.
    blocks.configPointer(nullptr, nullptr, 2 * sizeof(int));
    cPar copy(blocks);
    int* copied = static_cast<int*>(copy.pointerValue());
    // An assertion and not an expectation: with a shared block the comparisons below would prove
    // nothing.
    ASSERT_NE(copied, data);
    EXPECT_EQ(copied[0], 11);
    EXPECT_EQ(copied[1], 22);

    int shared = 5;
    cPar plain("plain");
    plain.setPointerValue(&shared);
    cPar plaincopy(plain);
    // Without configPointer() nothing is known about the data, so the copy just receives the same
    // address.
    EXPECT_EQ(plaincopy.pointerValue(), &shared);
}

// Global because the parameter calls a plain function, which has no other place to keep a count.
int deletions = 0;
void countingDelete(void* p)
{
    deletions++;
    free(p);
}
// Adds 100 so that the result tells who made the copy: 1 becomes 101 through this function, but
// would stay 1 in a copy of the bytes. The block comes from malloc() because countingDelete()
// releases it with free().
void* dupInt(void* p)
{
    int* copy = static_cast<int*>(malloc(sizeof(int)));
    *copy = *static_cast<int*>(p) + 100;
    return copy;
}

TEST(cParPointer, ConfiguredPointersAreReleasedAndDuplicated)
{
    deletions = 0;
    {
        cPar p("p");
        int* data = static_cast<int*>(malloc(sizeof(int)));
        *data = 1;
        p.setPointerValue(data);
        // Has to follow setPointerValue(), since configuring is refused unless the parameter
        // already holds a pointer.
        p.configPointer(countingDelete, dupInt);
        cPar copy(p);
        EXPECT_EQ(*static_cast<int*>(copy.pointerValue()), 101);

        int* other = static_cast<int*>(malloc(sizeof(int)));
        // The functions configured before stay in force for the new pointer. The old block is now
        // the test's to free, as it does below.
        p.setPointerValue(other); // only the pointer changes: data is not released
        EXPECT_EQ(deletions, 0);
        free(data);
    }
    EXPECT_EQ(deletions, 2); // other, and the copy's duplicate

    // Lives on the stack, so passing it to countingDelete() would call free() on memory that
    // malloc() did not provide.
    int local = 3;
    cPar unconfigured("u");
    unconfigured.setPointerValue(&local);
    unconfigured.configPointer(countingDelete, nullptr, 0); // no copy rule: never released
    // Leaving the pointer type is the moment at which an owned block would be released; the count
    // shows that it was not.
    unconfigured.setLongValue(0);
    EXPECT_EQ(deletions, 2);

    EXPECT_EQ(errorOf([&] { unconfigured.configPointer(nullptr, nullptr, 4); }),
              "(cPar)u: configPointer(): type is 'L'; should be 'P'");
}

TEST(cParAssignment, IntoARedirectedParameterGoesToTheChainEnd)
{
    cPar target("target");
    cPar p("p");
    p.setRedirection(&target);
    cPar src("src");
    src.setDoubleValue(6.5);
    // The assignment writes to target through p and leaves p redirected; it does not turn p into a
    // copy of src.
    p = src;
    EXPECT_EQ(target.doubleValue(), 6.5);
    EXPECT_TRUE(p.isRedirected());

    p = target; // the source is on the chain: nothing happens
    EXPECT_EQ(target.doubleValue(), 6.5);
    EXPECT_TRUE(p.isRedirected());
}

// Copying a redirection that leads back to the destination would make every read loop forever.
TEST(cParAssignment, CopyingARedirectionIntoItsOwnChainIsRefused)
{
    cPar r("r");
    cPar q("q");
    cPar p("p");
    r.setDoubleValue(1);
    q.setRedirection(&r);
    p.setRedirection(&q);
    // The copy would make r point at q, while q already points at r.
    EXPECT_EQ(errorOf([&] { r = p; }), "(cPar)r: cPar indirection would create circular reference");
    EXPECT_EQ(r.type(), 'D');
    EXPECT_EQ(p.doubleValue(), 1);

    cPar s("s");
    // The copy takes over the first link of p, which is q, and not the end of the chain, r.
    s = p; // a copy of a redirection points at the same target
    EXPECT_EQ(s.redirection(), &q);
}

TEST(cParEquality, ComparesOwnTypeAndValue)
{
    ParTracked obj("o");
    struct Case {
        const char* what;
        std::function<void(cPar&)> a;
        std::function<void(cPar&)> b;
        bool equal;
    };
    // These helpers build setters. They capture the argument by value because the setter runs long
    // after the helper has returned.
    auto lng = [](long v) { return [v](cPar& p) { p.setLongValue(v); }; };
    auto dbl = [](double v) { return [v](cPar& p) { p.setDoubleValue(v); }; };
    // Only the pointer is captured, so the text must outlive the table; this is why longtext is a
    // local of the test.
    auto str = [](const char* v) { return [v](cPar& p) { p.setStringValue(v); }; };
    const std::string longtext(30, 'q');
    // The type is part of the comparison, so long 3 and double 3 differ although they read alike.
    // A stored function equals another only if its arguments match too.
    const std::vector<Case> cases = {
        {"same long", lng(3), lng(3), true},
        {"other long", lng(3), lng(4), false},
        {"long and double", lng(3), dbl(3), false},
        {"same double", dbl(0.5), dbl(0.5), true},
        {"bools", [](cPar& p) { p.setBoolValue(true); }, [](cPar& p) { p.setBoolValue(true); }, true},
        {"short texts", str("abc"), str("abc"), true},
        {"long texts", str(longtext.c_str()), str(longtext.c_str()), true},
        {"different texts", str("abc"), str("abd"), false},
        {"same function", [](cPar& p) { p.setDoubleValue(twice, 1); }, [](cPar& p) { p.setDoubleValue(twice, 1); },
         true},
        {"function args", [](cPar& p) { p.setDoubleValue(twice, 1); }, [](cPar& p) { p.setDoubleValue(twice, 2); },
         false},
        {"same object", [&](cPar& p) { p.setObjectValue(&obj); }, [&](cPar& p) { p.setObjectValue(&obj); }, true},
        {"null xml", [](cPar& p) { p.setXMLValue(nullptr); }, [](cPar& p) { p.setXMLValue(nullptr); }, true},
    };
    for (const Case& c : cases) {
        cPar a("a");
        cPar b("b");
        c.a(a);
        c.b(b);
        EXPECT_EQ(a.equalsTo(&b), c.equal) << c.what;
    }

    cPar target("t");
    cPar a("a");
    cPar b("b");
    a.setRedirection(&target);
    b.setRedirection(&target);
    // Both would read the same value from target, yet the result is false.
    EXPECT_FALSE(a.equalsTo(&b)); // redirections never compare equal

    cPar x("x");
    x.setDoubleValue(elems({constant(1)}), 1);
    // Compared with itself on purpose: the error is raised even where identity alone could have
    // answered.
    EXPECT_EQ(errorOf([&] { x.equalsTo(&x); }), "(cPar)x: equalsTo() with X type not implemented");
    cPar c("c");
    c.setDoubleValue(new ParTestExpression(1));
    EXPECT_EQ(errorOf([&] { c.equalsTo(&c); }), "(cPar)c: equalsTo() with C type not implemented");
}

TEST(cParEquality, CmpByValueOrdersByDouble)
{
    cPar a("a");
    cPar b("b");
    a.setLongValue(2);
    b.setDoubleValue(2.5);
    // Both sides are read as double, so values of different types can be ordered: 2 < 2.5 gives
    // -1, and the swapped call gives 1.
    EXPECT_EQ(cPar::cmpbyvalue(&a, &b), -1);
    EXPECT_EQ(cPar::cmpbyvalue(&b, &a), 1);
    // A true bool reads as 1, which equals the double 1 set next, so the result is 0 where
    // equalsTo() would see two types.
    b.setBoolValue(true);
    a.setDoubleValue(1);
    EXPECT_EQ(cPar::cmpbyvalue(&a, &b), 0);
}

TEST(cParConvertToConst, FreezesComputedAndRedirectedValues)
{
    cPar x("x");
    cPar ref("ref");
    ref.setDoubleValue(2);
    // Evaluates to 2 * 3 = 6 at the moment of conversion. Later changes to ref must no longer
    // reach x, which is what setting it to 100 tests.
    x.setDoubleValue(elems({parRef('P', &ref), constant(3), op('*')}), 3);
    x.convertToConst();
    ref.setDoubleValue(100);
    EXPECT_EQ(x.type(), 'D');
    EXPECT_EQ(x.doubleValue(), 6);

    ParTestExpression* expr = new ParTestExpression(7);
    cPar c("c");
    c.setDoubleValue(expr);
    c.convertToConst();
    EXPECT_EQ(c.type(), 'D');
    EXPECT_EQ(c.doubleValue(), 7);
    // Converting deletes the compiled expression once its value has been taken.
    EXPECT_EQ(ParTestExpression::live, 0);

    cPar f("f");
    f.setDoubleValue(twice, 4);
    EXPECT_EQ(f.convertToConst().doubleValue(), 8);
    EXPECT_EQ(f.type(), 'D');

    cPar target("target");
    target.setDoubleValue(3.5);
    cPar p("p");
    p.setRedirection(&target);
    // Takes the value from the end of the chain and drops the link, so the write that follows
    // changes p and leaves target alone.
    p.convertToConst();
    EXPECT_FALSE(p.isRedirected());
    EXPECT_EQ(p.type(), 'D');
    EXPECT_EQ(p.doubleValue(), 3.5);
    p.setDoubleValue(1);
    EXPECT_EQ(target.doubleValue(), 3.5);

    cPar s("s");
    s.setStringValue("text");
    // Text and long values are constant already and keep their type; the long is not turned into a
    // double.
    s.convertToConst();
    EXPECT_STREQ(s.stringValue(), "text");
    cPar l("l");
    l.setLongValue(5);
    l.convertToConst();
    EXPECT_EQ(l.type(), 'L');
}

TEST(cParOwnership, ObjectsTakenOnlyWithTheFlagAndDeletedWithTheParameter)
{
    {
        cPar p("p");
        p.takeOwnership(true);
        ParTracked* obj = new ParTracked("obj");
        p.setObjectValue(obj);
        EXPECT_EQ(obj->owner(), &p);
        // Storing the same object again must not delete it as the old value before taking it as
        // the new one.
        p.setObjectValue(obj); // set again: still there, still owned
        EXPECT_EQ(ParTracked::live, 1);
        EXPECT_EQ(obj->owner(), &p);
        // Replacing the value by another type deletes the owned object at once.
        p.setLongValue(1);
        EXPECT_EQ(ParTracked::live, 0);
        // Left in place so that the parameter's destructor has something to delete.
        p.setObjectValue(new ParTracked("second"));
    }
    EXPECT_EQ(ParTracked::live, 0);
}

TEST(cParOwnership, DeletingAnOwnedObjectIsRefusedAndForgotten)
{
    cPar p("p");
    p.takeOwnership(true);
    ParTracked* obj = new ParTracked("obj");
    p.setObjectValue(obj);
    // The destructor of the object throws because p owns it. Its memory is gone all the same, so p
    // must forget the pointer or its own destructor would delete it again.
    EXPECT_EQ(errorOf([&] { delete obj; }),
              "Object obj is currently in (cPar).p, it cannot be deleted. If this error occurs inside cPar, it needs "
              "to be changed to call drop() before it can delete that object. If this error occurs inside cPar's "
              "destructor and obj is a class member, cPar needs to call drop() in the destructor");
    EXPECT_EQ(p.objectValue(), nullptr); // the parameter does not delete it a second time
}

TEST(cParOwnership, ObjectHeldByAHardOwnerIsRefusedBeforeAnyChange)
{
    cArray arr("arr");
    ParTracked* obj = new ParTracked("obj");
    arr.add(obj);
    cPar p("p");
    p.takeOwnership(true);
    // A value to look for afterwards, which shows whether the refused call had already released
    // it.
    p.setDoubleValue(1.25);
    EXPECT_EQ(errorOf([&] { p.setObjectValue(obj); }),
              "(ParTracked)obj is currently in (cArray).arr, it cannot be inserted into (cPar).p");
    // The owner is asked before the old value is touched, so the double survives and the array
    // keeps its object.
    EXPECT_EQ(p.type(), 'D');
    EXPECT_EQ(obj->owner(), &arr);
}

TEST(cParOwnership, VisitorSeesTheObjectValue)
{
    struct Collect : cVisitor {
        std::vector<cObject*> seen;
        void visit(cObject* obj) override { seen.push_back(obj); }
    } v;
    ParTracked obj("obj");
    cPar p("p");
    // The initial long value has no object to visit.
    p.forEachChild(&v);
    EXPECT_TRUE(v.seen.empty());
    p.setObjectValue(&obj);
    p.forEachChild(&v);
    // The object is visited although the parameter does not own it; visiting depends on the value,
    // not on ownership.
    EXPECT_EQ(v.seen, std::vector<cObject*>{&obj});
}

// Round trip of one value through a buffer into a fresh parameter.
class cParPacking : public ::testing::Test {
protected:
    TestCommBuffer buf;
    // The two names differ so that a test can see the name arrive with the value.
    cPar out{"out"};
    cPar in{"in"};

    // The parameters' destructors may throw, so a generated destructor would have a looser
    // exception specification than the one it overrides in ::testing::Test, which does not
    // compile. As written, an exception escaping from here ends the program.
    ~cParPacking() noexcept override {}

    void roundTrip()
    {
        out.netPack(&buf);
        in.netUnpack(&buf);
        // Unpacking must read exactly what packing wrote; anything left over would be taken for
        // the start of the next value.
        EXPECT_TRUE(buf.isBufferEmpty());
    }
};

TEST_F(cParPacking, ValuesAndFlagsRoundTrip)
{
    out.setPrompt("question");
    out.setDoubleValue(-0.125);
    // Comes after the value because storing a value clears the input flag.
    out.setInput(true);
    roundTrip();
    EXPECT_STREQ(in.name(), "out");
    EXPECT_EQ(in.type(), 'D');
    EXPECT_STREQ(in.prompt(), "question");
    EXPECT_TRUE(in.isInput());
    EXPECT_TRUE(in.changed());
    in.setInput(false); // an input value would be asked for before the read
    EXPECT_EQ(in.doubleValue(), -0.125);

    out.setLongValue(INT32_MIN);
    roundTrip();
    EXPECT_EQ(in.type(), 'L');
    EXPECT_EQ(in.longValue(), INT32_MIN);
    EXPECT_FALSE(in.isInput());
}

TEST_F(cParPacking, TextsKeepTheirStorage)
{
    const std::string s27(27, 's');
    const std::string s28(28, 'h');
    // Covers the empty text and both sides of the limit. The same receiver is used throughout, so
    // it also has to switch its storage from one text to the next.
    for (const std::string& s : {std::string(), s27, s28}) {
        out.setStringValue(s.c_str());
        roundTrip();
        EXPECT_EQ(in.type(), 'S');
        EXPECT_EQ(in.stringValue(), s);
        EXPECT_EQ(storedInside(in, in.stringValue()), s.size() <= 27) << s.size();
    }
}

TEST_F(cParPacking, RegisteredFunctionsTravelByName)
{
    // Must be in place before packing: the sender looks up the function's name, and the receiver
    // turns that name back into a function.
    FunctionGuard g("sum4", sum4);
    out.setDoubleValue(sum4, 1, 2, 3, 4);
    roundTrip();
    EXPECT_EQ(in.type(), 'F');
    EXPECT_EQ(in.doubleValue(), 10);
    // Holds only if the receiver found the very same function and all four arguments arrived.
    EXPECT_TRUE(in.equalsTo(&out));
}

TEST_F(cParPacking, OwnedObjectsTravelWithTheParameter)
{
    // Supplies the class name used as the key below, and counts as one live instance itself.
    ParTracked probe;
    // The receiving side creates an empty object by its class name and then fills it from the
    // buffer.
    TestCommBuffer::factories()[probe.className()] = [] { return new ParTracked(); };
    out.takeOwnership(true);
    out.setObjectValue(new ParTracked("payload"));
    roundTrip();
    ASSERT_EQ(in.type(), 'O');
    ASSERT_NE(in.objectValue(), nullptr);
    EXPECT_NE(in.objectValue(), out.objectValue());
    EXPECT_STREQ(in.objectValue()->name(), "payload");
    // The receiver owns what it unpacked, although takeOwnership() was never called on it.
    EXPECT_EQ(in.objectValue()->owner(), &in);

    // A null object can be sent: it arrives as type 'O' with no object. Storing it also deletes
    // the payload on the sending side.
    out.setObjectValue(nullptr);
    roundTrip();
    EXPECT_EQ(in.type(), 'O');
    EXPECT_EQ(in.objectValue(), nullptr);
    EXPECT_EQ(ParTracked::live, 1); // the probe: the old received object went with its value
}

TEST_F(cParPacking, UntransmittableValuesAreRefusedBeforePacking)
{
    int dummy;
    ParTracked foreign("foreign");
    cPar target("target");
    struct Case {
        std::function<void()> set;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[&] { out.setBoolValue(true); }, "(cPar)out: netPack: unsupported type 'B'"},
        {[&] { out.setRedirection(&target); },
         "(cPar)out: netPack(): transmitting indirect values (type 'I') not supported"},
        {[&] { out.setDoubleValue(elems({constant(1)}), 1); },
         "(cPar)out: netPack(): transmitting expressions (type 'X') not supported"},
        {[&] { out.setPointerValue(&dummy); },
         "(cPar)out: netPack(): cannot transmit pointer to unknown data structure (type 'P')"},
        {[&] { out.setXMLValue(nullptr); }, "(cPar)out: netPack(): cannot transmit pointer to XML element (type 'M')"},
        {[&] { out.setObjectValue(&foreign); }, "(cPar)out: netPack(): cannot transmit pointer to \"external\" object"},
        {[&] { out.setDoubleValue(twice, 1); }, "(cPar)out: netPack(): cannot transmit unregistered function"},
    };
    for (const Case& c : cases) {
        // Needed after the row that redirects out: without it, the setters of later rows would be
        // forwarded to target and out would stay indirect.
        out.cancelRedirection();
        c.set();
        EXPECT_EQ(errorOf([&] { out.netPack(&buf); }), c.message);
        // The refusal comes before anything is written, so the buffer holds no half-packed
        // parameter.
        EXPECT_EQ(buf.size(), 0u) << c.message;
    }
}

TEST_F(cParPacking, UnpackRefusesWhatItCannotRebuild)
{
    // Writes by hand the fields that come before any value: name, type letter, two flags and the
    // prompt. The order has to match what netUnpack() reads.
    auto header = [&](char type) {
        buf.pack("name");
        buf.pack(type);
        buf.pack(false);
        buf.pack(false);
        buf.pack((const char*)nullptr);
    };
    // The value that must still be there after all the failed attempts below.
    in.setDoubleValue(0.75);

    header('F');
    buf.pack("nosuchfunction");
    buf.pack(2);
    // Four arguments follow whatever the argument count says, so a function of 2 also has four
    // numbers in the buffer.
    for (int i = 0; i < 4; i++)
        buf.pack(1.0);
    EXPECT_EQ(errorOf([&] { in.netUnpack(&buf); }),
              "(cPar)in: netUnpack(): transmitted function `nosuchfunction' with 2 args not registered here");

    // These types are refused by their letter alone, so no value is packed after the header. The
    // same buffer is used again each time, so a refusal has to consume its whole record or the
    // next header would be misread.
    for (char type : {'I', 'P', 'X', 'M'}) {
        header(type);
        EXPECT_EQ(errorOf([&] { in.netUnpack(&buf); }),
                  "(cPar)in: netUnpack(): unpacking types I, P, X, M not implemented");
    }
    header('L');
    // This is 2 to the power 32, which would wrap to 0 in 32 bits; the range must be checked on
    // the wide value.
    buf.pack(4294967296L);
    EXPECT_EQ(errorOf([&] { in.netUnpack(&buf); }), "(cPar)in: netUnpack(): long value 4294967296 out of range");

    // The sender packs no expression for C; the receiver has nothing to evaluate.
    out.setDoubleValue(new ParTestExpression(1));
    // A separate buffer, so that this record is not mixed with the handmade ones.
    TestCommBuffer cbuf;
    // Packing type 'C' raises nothing; the refusal comes from the receiver.
    out.netPack(&cbuf);
    EXPECT_EQ(errorOf([&] { in.netUnpack(&cbuf); }),
              "(cPar)in: netUnpack(): compiled expressions (type 'C') are not transmitted");

    // Even the name is unchanged, though it comes first in every record: the receiver has to read
    // and check everything before it stores any of it.
    EXPECT_STREQ(in.name(), "in");
    EXPECT_EQ(in.type(), 'D');
    EXPECT_EQ(in.doubleValue(), 0.75);
}

} // namespace
