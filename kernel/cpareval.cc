// The evaluation of computed values: functions of constant arguments (F) and reverse-Polish
// expressions (X), on a fixed operand stack so that a read never allocates.
#include <cctype>
#include <cmath>

#include "kernel/cexception.h"
#include "kernel/cpar.h"
#include "kernel/cparimpl.h"

using cparimpl::toInt32;

namespace {

// The pointer is kept under the one type MathFunc, so argc alone decides which signature it is
// cast back to. It must match the function's real parameter count, since a call through the wrong
// type is undefined. args may be null only for argc 0.
double callFunction(MathFunc f, int argc, const double* args)
{
    switch (argc) {
    case 0:
        return reinterpret_cast<MathFuncNoArg>(f)();
    case 1:
        return reinterpret_cast<MathFunc1Arg>(f)(args[0]);
    case 2:
        return reinterpret_cast<MathFunc2Args>(f)(args[0], args[1]);
    case 3:
        return reinterpret_cast<MathFunc3Args>(f)(args[0], args[1], args[2]);
    default:
        return reinterpret_cast<MathFunc4Args>(f)(args[0], args[1], args[2], args[3]);
    }
}

// The evaluator's operand stack: fixed size, so evaluating never allocates.
class OperandStack {
    enum { CAPACITY = 20 };
    double v[CAPACITY];
    int n = 0;

public:
    int size() const { return n; }
    bool push(double d)
    {
        if (n == CAPACITY)
            return false;
        v[n++] = d;
        return true;
    }
    // The k values on top, deepest first.
    double* top(int k) { return v + n - k; }
    // Replaces the k values on top by one.
    void replace(int k, double d)
    {
        // k must be at least 1: with k = 2 the size drops by one and the lower slot takes the
        // result, while k = 0 would grow the stack without the capacity check in push().
        n -= k - 1;
        v[n - 1] = d;
    }
};

// The helpers return codes because they have no cPar to name in an exception; evaluateExpression()
// turns STEP_FPERROR into eFPERR and STEP_MALFORMED into eBADEXP.
enum StepResult { STEP_OK, STEP_MALFORMED, STEP_FPERROR };

StepResult integerRemainder(double a, double b, double& result)
{
    int32_t ia, ib;
    // Both operands are truncated first, so 7.9 % 3.2 gives 7 % 3 = 1, and 5 % 0.5 fails because
    // the divisor becomes 0.
    if (!toInt32(a, ia) || !toInt32(b, ib) || ib == 0)
        return STEP_FPERROR;
    // INT32_MIN % -1 overflows in hardware; the remainder by -1 is always 0.
    result = ib == -1 ? 0 : ia % ib;
    return STEP_OK;
}

StepResult binaryOperator(char op, double a, double b, double& result)
{
    switch (op) {
    case '+':
        result = a + b;
        return STEP_OK;
    case '-':
        result = a - b;
        return STEP_OK;
    case '*':
        result = a * b;
        return STEP_OK;
    case '/':
        result = a / b;
        return STEP_OK;
    case '%':
        return integerRemainder(a, b, result);
    case '^':
        result = pow(a, b);
        return STEP_OK;
    case '=':
        result = a == b;
        return STEP_OK;
    case '!':
        result = a != b;
        return STEP_OK;
    case '<':
        result = a < b;
        return STEP_OK;
    case '>':
        result = a > b;
        return STEP_OK;
    case '{':
        result = a <= b;
        return STEP_OK;
    case '}':
        result = a >= b;
        return STEP_OK;
    default:
        return STEP_MALFORMED;
    }
}

StepResult applyOperator(char op, OperandStack& st)
{
    if (op == '?') {
        if (st.size() < 3)
            return STEP_MALFORMED;
        double* v = st.top(3);
        // With operands 1, 5, 9 the nonzero condition picks 5 and three slots collapse into one.
        // Both alternatives were evaluated before this point, so neither is skipped.
        st.replace(3, v[0] != 0 ? v[1] : v[2]);
        return STEP_OK;
    }
    if (st.size() < 2)
        return STEP_MALFORMED;
    double* v = st.top(2);
    double result;
    StepResult r = binaryOperator(op, v[0], v[1], result);
    if (r == STEP_OK)
        st.replace(2, result);
    return r;
}

StepResult applyFunction(MathFunc f, int argc, OperandStack& st)
{
    if (!f)
        return STEP_MALFORMED;
    if (argc == 0)
        return st.push(callFunction(f, 0, nullptr)) ? STEP_OK : STEP_MALFORMED;
    if (st.size() < argc)
        return STEP_MALFORMED;
    // The function reads its arguments in place; the call finishes before replace() overwrites the
    // deepest one with the result.
    st.replace(argc, callFunction(f, argc, st.top(argc)));
    return STEP_OK;
}

StepResult applyElement(const cPar::ExprElem& e, OperandStack& st)
{
    char type = (char)toupper((unsigned char)e.type);
    switch (type) {
    case 'D':
        return st.push(e.d) ? STEP_OK : STEP_MALFORMED;
    case 'P':
    case 'R':
        // Reading the parameter may run another expression, which works on an operand stack of its
        // own, so the limit of 20 holds per expression.
        return e.p && st.push(e.p->doubleValue()) ? STEP_OK : STEP_MALFORMED;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
        return applyFunction(e.f, type - '0', st);
    case '@':
        return applyOperator(e.op, st);
    default:
        return STEP_MALFORMED;
    }
}
} // namespace

double cPar::evaluateFunction() const
{
    return callFunction(val.f.f, val.f.argc, val.f.args);
}

double cPar::evaluateExpression()
{
    if (val.x.n <= 0)
        throw new cRuntimeError(this, eBADEXP);
    OperandStack st;
    for (int i = 0; i < val.x.n; i++) {
        StepResult r = applyElement(val.x.elems[i], st);
        if (r == STEP_FPERROR)
            throw new cRuntimeError(this, eFPERR);
        if (r != STEP_OK)
            throw new cRuntimeError(this, eBADEXP);
    }
    // A well-formed expression leaves exactly one value: 2, 3, then operator '-' ends with -1, but
    // 2, 3 alone leaves two operands and is refused.
    if (st.size() != 1)
        throw new cRuntimeError(this, eBADEXP);
    return *st.top(1);
}
