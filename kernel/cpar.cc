#include "kernel/cpar.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cexpression.h"
#include "kernel/csimul.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

namespace {

struct TypeName {
    char letter;
    const char* name;
};

// Names of the type letters in error messages; O has none of its own.
const TypeName typeNames[] = {
    {'S', "string (S)"},
    {'B', "bool (B)"},
    {'L', "long (L)"},
    {'D', "double (D)"},
    {'F', "function with constant args (F)"},
    {'I', "indirect (I)"},
    {'X', "reverse Polish expression (X)"},
    {'C', "compiled expression (C)"},
    {'T', "random number from distribution (T)"},
    {'P', "pointer (P)"},
    {'M', "XML element (M)"},
};

const char* typeName(char letter)
{
    for (const TypeName& t : typeNames)
        if (t.letter == letter)
            return t.name;
    return "invalid type char";
}

// Truncates toward zero; false when the result would not be a 32-bit integer (NaN included).
bool toInt32(double d, int32_t& result)
{
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return false;
    result = (int32_t)d;
    return true;
}

bool fitsInt32(long long v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

[[noreturn]] void longRangeError(const cObject* where, const std::string& value)
{
    throw new cRuntimeError(where, "setLongValue(): value %s does not fit into a 32-bit long", value.c_str());
}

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
        n -= k - 1;
        v[n - 1] = d;
    }
};

enum StepResult { STEP_OK, STEP_MALFORMED, STEP_FPERROR };

StepResult integerRemainder(double a, double b, double& result)
{
    int32_t ia, ib;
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

bool isRef(const cPar::ExprElem& e)
{
    return toupper((unsigned char)e.type) == 'R';
}

} // namespace

cPar::cPar(const char* name)
    : cObject(name), typechar('L'), inputflag(false), changedflag(false), tkownership(false), promptstr(nullptr), val{}
{
}

cPar::cPar(const cPar& other)
    : cObject(other), typechar('L'), inputflag(false), changedflag(false), tkownership(false), promptstr(nullptr), val{}
{
    *this = other;
}

cPar::cPar(const char* name, const cPar& other) : cPar(name)
{
    *this = other;
}

cPar::~cPar() noexcept(false)
{
    cancelRedirection();
    releaseValue();
    delete[] promptstr;
}

cPar* cPar::lastInChain()
{
    cPar* p = this;
    while (p->typechar == 'I')
        p = p->val.ind;
    return p;
}

const cPar* cPar::lastInChain() const
{
    return const_cast<cPar*>(this)->lastInChain();
}

cPar* cPar::resolved()
{
    cPar* p = lastInChain();
    if (p->inputflag)
        p->read();
    return p;
}

bool cPar::chainReaches(const cPar* target) const
{
    for (const cPar* p = this;; p = p->val.ind) {
        if (p == target)
            return true;
        if (p->typechar != 'I')
            return false;
    }
}

void cPar::releaseValue(const void* keep)
{
    switch (typechar) {
    case 'S':
        if (!val.s.isshort)
            delete[] val.s.heap;
        break;
    case 'C':
        if (val.c != keep)
            delete val.c;
        break;
    case 'O':
        if (val.obj && val.obj != keep && val.obj->owner() == this)
            dropAndDelete(val.obj);
        break;
    case 'P':
        if (val.p.dupfunc || val.p.itemsize > 0) {
            if (val.p.delfunc)
                val.p.delfunc(val.p.ptr);
            else
                free(val.p.ptr);
        }
        break;
    case 'X':
        for (int i = 0; i < val.x.n; i++)
            if (isRef(val.x.elems[i]) && val.x.elems[i].p && val.x.elems[i].p->owner() == this)
                dropAndDelete(val.x.elems[i].p);
        delete[] val.x.elems;
        break;
    }
    typechar = 'L';
    val = Value{};
}

cPar& cPar::commit(char type, const Value& v, const void* keep)
{
    beforeChange();
    releaseValue(keep);
    typechar = type;
    val = v;
    return settled();
}

// Every setter ends here: a value that was set is no longer waiting for input.
cPar& cPar::settled()
{
    inputflag = false;
    afterChange();
    return *this;
}

void cPar::ownedObjectDeleted(cObject* obj)
{
    if (typechar == 'O' && val.obj == obj)
        val.obj = nullptr;
    if (typechar == 'X')
        for (int i = 0; i < val.x.n; i++)
            if (isRef(val.x.elems[i]) && val.x.elems[i].p == obj)
                val.x.elems[i].p = nullptr;
    cObject::ownedObjectDeleted(obj);
}

cPar& cPar::setStringValue(const char* s)
{
    if (isRedirected())
        return lastInChain()->setStringValue(s);
    // Copied before the old value goes: s may point into it.
    return commit('S', stringStorageOf(s));
}

// A string value: inline when it fits, else a heap copy; null stands for "".
cPar::Value cPar::stringStorageOf(const char* s)
{
    Value v{};
    size_t len = zrx_strlen(s);
    v.s.isshort = len <= SHORT_STRING_MAX;
    if (v.s.isshort)
        memcpy(v.s.inl, s ? s : "", len + 1);
    else
        v.s.heap = zrx_strdup(s);
    return v;
}

cPar& cPar::setBoolValue(bool b)
{
    if (isRedirected())
        return lastInChain()->setBoolValue(b);
    Value v{};
    v.b = b;
    return commit('B', v);
}

cPar& cPar::setLongValue(long l)
{
    if (isRedirected())
        return lastInChain()->setLongValue(l);
    if (!fitsInt32(l))
        longRangeError(this, std::to_string(l));
    Value v{};
    v.l = (int32_t)l;
    return commit('L', v);
}

cPar& cPar::operator=(unsigned long l)
{
    if (l > (unsigned long)INT32_MAX)
        longRangeError(lastInChain(), std::to_string(l));
    return setLongValue((long)l);
}

cPar& cPar::setDoubleValue(double d)
{
    if (isRedirected())
        return lastInChain()->setDoubleValue(d);
    Value v{};
    v.d = d;
    return commit('D', v);
}

cPar& cPar::setFunction(MathFunc f, int argc, double a1, double a2, double a3, double a4)
{
    if (isRedirected())
        return lastInChain()->setFunction(f, argc, a1, a2, a3, a4);
    // Every read calls the function: a null one would crash there.
    if (!f)
        throw new cRuntimeError(this, eBADSETVALUE, typeName('F'));
    Value v{};
    v.f.f = f;
    v.f.argc = argc;
    v.f.args[0] = a1;
    v.f.args[1] = a2;
    v.f.args[2] = a3;
    v.f.args[3] = a4;
    return commit('F', v);
}

cPar& cPar::setDoubleValue(MathFuncNoArg f)
{
    return setFunction((MathFunc)f, 0, 0, 0, 0, 0);
}

cPar& cPar::setDoubleValue(MathFunc1Arg f, double p1)
{
    return setFunction((MathFunc)f, 1, p1, 0, 0, 0);
}

cPar& cPar::setDoubleValue(MathFunc2Args f, double p1, double p2)
{
    return setFunction((MathFunc)f, 2, p1, p2, 0, 0);
}

cPar& cPar::setDoubleValue(MathFunc3Args f, double p1, double p2, double p3)
{
    return setFunction((MathFunc)f, 3, p1, p2, p3, 0);
}

cPar& cPar::setDoubleValue(MathFunc4Args f, double p1, double p2, double p3, double p4)
{
    return setFunction((MathFunc)f, 4, p1, p2, p3, p4);
}

cPar& cPar::setDoubleValue(ExprElem* x, int n)
{
    if (isRedirected())
        return lastInChain()->setDoubleValue(x, n);
    if (!x)
        throw new cRuntimeError(this, eBADSETVALUE, typeName('X'));
    // A parameter held by a hard owner cannot become ours: let that owner refuse before anything changes.
    for (int i = 0; i < n; i++) {
        cPar* p = isRef(x[i]) ? x[i].p : nullptr;
        if (p && p->owner() && p->owner() != this && !p->owner()->isSoftOwner())
            take(p);
    }
    beforeChange();
    releaseValue();
    for (int i = 0; i < n; i++) {
        cPar* p = isRef(x[i]) ? x[i].p : nullptr;
        if (!p)
            continue;
        if (p->owner() != this)
            take(p);
        // Constants need no parameter object at every read.
        if (p->typechar == 'D' || p->typechar == 'L') {
            x[i].type = 'D';
            x[i].d = p->typechar == 'D' ? p->val.d : p->val.l;
            dropAndDelete(p);
        }
    }
    typechar = 'X';
    val.x.elems = x;
    val.x.n = n;
    return settled();
}

cPar& cPar::setDoubleValue(cDoubleExpression* expr)
{
    if (isRedirected())
        return lastInChain()->setDoubleValue(expr);
    if (!expr)
        throw new cRuntimeError(this, eBADSETVALUE, typeName('C'));
    Value v{};
    v.c = expr;
    return commit('C', v, expr);
}

cPar& cPar::setPointerValue(void* ptr)
{
    if (isRedirected())
        return lastInChain()->setPointerValue(ptr);
    if (typechar != 'P') {
        Value v{};
        v.p.ptr = ptr;
        return commit('P', v);
    }
    // Only the pointer changes: the old one is not released and the configuration stays.
    beforeChange();
    val.p.ptr = ptr;
    return settled();
}

cPar& cPar::setObjectValue(cObject* obj)
{
    if (isRedirected())
        return lastInChain()->setObjectValue(obj);
    if (tkownership && obj && obj->owner() != this)
        take(obj);
    Value v{};
    v.obj = obj;
    return commit('O', v, obj);
}

cPar& cPar::setXMLValue(cXMLElement* node)
{
    if (isRedirected())
        return lastInChain()->setXMLValue(node);
    Value v{};
    v.xml = node;
    return commit('M', v);
}

cPar& cPar::setRedirection(cPar* target)
{
    if (isRedirected())
        return lastInChain()->setRedirection(target);
    if (!target)
        throw new cRuntimeError(this, eBADSETVALUE, typeName('I'));
    if (target->chainReaches(this))
        throw new cRuntimeError(this, eCIRCREF);
    Value v{};
    v.ind = target;
    return commit('I', v);
}

void cPar::configPointer(DeleteFunc delfunc, DupFunc dupfunc, size_t itemsize)
{
    if (typechar != 'P')
        throw new cRuntimeError(this, "configPointer(): type is '%c'; should be 'P'", typechar);
    val.p.delfunc = delfunc;
    val.p.dupfunc = dupfunc;
    val.p.itemsize = itemsize;
}

void cPar::castError(const char* totype) const
{
    throw new cRuntimeError(this, eCAST, typeName(typechar), totype);
}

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
    if (st.size() != 1)
        throw new cRuntimeError(this, eBADEXP);
    return *st.top(1);
}

double cPar::doubleValue()
{
    cPar* p = resolved();
    switch (p->typechar) {
    case 'B':
        return p->val.b ? 1 : 0;
    case 'L':
        return p->val.l;
    case 'D':
        return p->val.d;
    case 'F':
        return p->evaluateFunction();
    case 'X':
        return p->evaluateExpression();
    case 'C':
        return p->val.c->evaluate();
    default:
        p->castError(typeName('D'));
    }
}

long cPar::longValue()
{
    cPar* p = resolved();
    switch (p->typechar) {
    case 'B':
        return p->val.b ? 1 : 0;
    case 'L':
        return p->val.l;
    case 'D':
    case 'F':
    case 'X':
    case 'C': {
        int32_t l;
        if (!toInt32(p->doubleValue(), l))
            throw new cRuntimeError(p, eFPERR);
        return l;
    }
    default:
        p->castError(typeName('L'));
    }
}

bool cPar::boolValue()
{
    cPar* p = resolved();
    switch (p->typechar) {
    case 'B':
        return p->val.b;
    case 'L':
        return p->val.l != 0;
    case 'D':
    case 'F':
    case 'X':
    case 'C':
        return p->doubleValue() != 0;
    default:
        p->castError(typeName('B'));
    }
}

const char* cPar::stringValue()
{
    cPar* p = resolved();
    if (p->typechar != 'S')
        p->castError(typeName('S'));
    return p->rawString();
}

void* cPar::pointerValue()
{
    cPar* p = resolved();
    if (p->typechar != 'P')
        p->castError(typeName('P'));
    return p->val.p.ptr;
}

cObject* cPar::objectValue()
{
    cPar* p = resolved();
    if (p->typechar != 'O')
        p->castError(typeName('O'));
    return p->val.obj;
}

cXMLElement* cPar::xmlValue()
{
    cPar* p = resolved();
    if (p->typechar != 'M')
        p->castError(typeName('M'));
    return p->val.xml;
}

const char* cPar::prompt() const
{
    const char* s = lastInChain()->promptstr;
    return s ? s : "";
}

void cPar::setPrompt(const char* s)
{
    cPar* p = lastInChain();
    char* copy = zrx_strdup(s);
    delete[] p->promptstr;
    p->promptstr = copy;
}

bool cPar::changed()
{
    cPar* p = lastInChain();
    bool ch = p->changedflag;
    p->changedflag = false;
    return ch;
}

bool cPar::isNumeric() const
{
    return strchr("BCDFLTX", type()) != nullptr;
}

bool cPar::isConstant() const
{
    return strchr("BDLS", typechar) != nullptr;
}

void cPar::cancelRedirection()
{
    if (!isRedirected())
        return;
    typechar = 'L';
    val = Value{};
}

cPar& cPar::convertToConst()
{
    if (!strchr("FXCI", typechar))
        return *this;
    double d = doubleValue();
    cancelRedirection();
    return setDoubleValue(d);
}

bool cPar::equalsTo(cPar* other)
{
    if (!other || typechar != other->typechar)
        return false;
    const Value& o = other->val;
    switch (typechar) {
    case 'B':
        return val.b == o.b;
    case 'L':
        return val.l == o.l;
    case 'D':
        return val.d == o.d;
    case 'M':
        return val.xml == o.xml;
    case 'O':
        return val.obj == o.obj;
    case 'P':
        return val.p.ptr == o.p.ptr;
    case 'S':
        return strcmp(rawString(), other->rawString()) == 0;
    case 'F':
        if (val.f.f != o.f.f || val.f.argc != o.f.argc)
            return false;
        for (int i = 0; i < val.f.argc; i++)
            if (val.f.args[i] != o.f.args[i])
                return false;
        return true;
    case 'C':
        throw new cRuntimeError(this, "equalsTo() with C type not implemented");
    case 'X':
        throw new cRuntimeError(this, "equalsTo() with X type not implemented");
    default:
        return false;
    }
}

int cPar::cmpbyvalue(cObject* a, cObject* b)
{
    double x = check_and_cast<cPar*>(a)->doubleValue();
    double y = check_and_cast<cPar*>(b)->doubleValue();
    return x < y ? -1 : x > y ? 1 : 0;
}

// The elements of other's expression with its owned parameters duplicated; on failure no
// duplicate survives.
void cPar::copyExprOf(const cPar& other, Value& v) const
{
    int n = other.val.x.n;
    v.x.n = n;
    v.x.elems = new ExprElem[n > 0 ? n : 0];
    int done = 0;
    try {
        for (; done < n; done++) {
            v.x.elems[done] = other.val.x.elems[done];
            if (isRef(v.x.elems[done]) && v.x.elems[done].p)
                v.x.elems[done].p = static_cast<cPar*>(v.x.elems[done].p->dup());
        }
    }
    catch (...) {
        for (int i = 0; i < done; i++)
            if (isRef(v.x.elems[i]))
                delete v.x.elems[i].p;
        delete[] v.x.elems;
        throw;
    }
}

// A copy of other's value that this parameter can own; objects it must own are made but not yet
// taken.
cPar::Value cPar::independentCopyOf(const cPar& other) const
{
    Value v = other.val;
    switch (other.typechar) {
    case 'S':
        if (!v.s.isshort)
            v.s.heap = zrx_strdup(other.val.s.heap);
        break;
    case 'C':
        v.c = other.val.c ? other.val.c->dup() : nullptr;
        break;
    case 'O':
        if (v.obj && v.obj->owner() == &other)
            v.obj = static_cast<cObject*>(v.obj->dup());
        break;
    case 'P':
        if (!v.p.ptr)
            break;
        if (v.p.dupfunc) {
            v.p.ptr = v.p.dupfunc(v.p.ptr);
        }
        else if (v.p.itemsize > 0) {
            v.p.ptr = malloc(v.p.itemsize);
            memcpy(v.p.ptr, other.val.p.ptr, v.p.itemsize);
        }
        break;
    case 'X':
        copyExprOf(other, v);
        break;
    }
    return v;
}

cPar& cPar::operator=(const cPar& other)
{
    if (this == &other)
        return *this;
    cPar* dst = this;
    while (dst->typechar == 'I') {
        dst = dst->val.ind;
        if (dst == &other)
            return *this;
    }
    // Copying a redirection must not close a loop through this parameter.
    if (other.typechar == 'I' && other.val.ind->chainReaches(dst))
        throw new cRuntimeError(dst, eCIRCREF);

    Value v = dst->independentCopyOf(other);
    dst->beforeChange();
    dst->releaseValue();
    dst->cObject::operator=(other);
    dst->typechar = other.typechar;
    dst->changedflag = other.changedflag;
    dst->inputflag = other.inputflag;
    char* prompt = zrx_strdup(other.promptstr);
    delete[] dst->promptstr;
    dst->promptstr = prompt;
    dst->val = v;
    if (dst->typechar == 'O' && v.obj != other.val.obj)
        dst->take(v.obj);
    if (dst->typechar == 'X')
        for (int i = 0; i < v.x.n; i++)
            if (isRef(v.x.elems[i]) && v.x.elems[i].p)
                dst->take(v.x.elems[i].p);
    dst->afterChange();
    return *this;
}

void cPar::forEachChild(cVisitor* v)
{
    if (typechar == 'O' && val.obj)
        v->visit(val.obj);
}

void cPar::checkPackable() const
{
    switch (typechar) {
    case 'D':
    case 'L':
    case 'S':
    case 'C':
        return;
    case 'F':
        if (!findFunction(val.f.f))
            throw new cRuntimeError(this, "netPack(): cannot transmit unregistered function");
        return;
    case 'O':
        if (val.obj && val.obj->owner() != this)
            throw new cRuntimeError(this, "netPack(): cannot transmit pointer to \"external\" object");
        return;
    case 'I':
        throw new cRuntimeError(this, "netPack(): transmitting indirect values (type 'I') not supported");
    case 'X':
        throw new cRuntimeError(this, "netPack(): transmitting expressions (type 'X') not supported");
    case 'P':
        throw new cRuntimeError(this, "netPack(): cannot transmit pointer to unknown data structure (type 'P')");
    case 'M':
        throw new cRuntimeError(this, "netPack(): cannot transmit pointer to XML element (type 'M')");
    default:
        throw new cRuntimeError(this, "netPack: unsupported type '%c'", typechar);
    }
}

// Every refusal comes before the first byte is packed, so a failed pack leaves no partial record.
void cPar::netPack(cCommBuffer* buffer)
{
    checkPackable();
    cObject::netPack(buffer);
    buffer->pack(typechar);
    buffer->pack(inputflag);
    buffer->pack(changedflag);
    buffer->pack(promptstr);
    switch (typechar) {
    case 'D':
        buffer->pack(val.d);
        break;
    case 'L':
        buffer->pack((long)val.l);
        break;
    case 'F':
        buffer->pack(findFunction(val.f.f)->name());
        buffer->pack(val.f.argc);
        for (double a : val.f.args)
            buffer->pack(a);
        break;
    case 'O':
        if (buffer->packFlag(val.obj != nullptr))
            buffer->packObject(val.obj);
        break;
    case 'S':
        buffer->pack(val.s.isshort);
        buffer->pack(val.s.isshort ? val.s.inl : val.s.heap);
        break;
    }
}

cPar::Value cPar::unpackValue(char type, cCommBuffer* buffer)
{
    Value v{};
    switch (type) {
    case 'D':
        buffer->unpack(v.d);
        return v;
    case 'L': {
        long l;
        buffer->unpack(l);
        if (!fitsInt32(l))
            throw new cRuntimeError(this, "netUnpack(): long value %ld out of range", l);
        v.l = (int32_t)l;
        return v;
    }
    case 'F':
        unpackFunction(buffer, v);
        return v;
    case 'O':
        v.obj = buffer->checkFlag() ? buffer->unpackObject() : nullptr;
        return v;
    case 'S':
        unpackString(buffer, v);
        return v;
    case 'C':
        throw new cRuntimeError(this, "netUnpack(): compiled expressions (type 'C') are not transmitted");
    case 'I':
    case 'P':
    case 'X':
    case 'M':
        throw new cRuntimeError(this, "netUnpack(): unpacking types I, P, X, M not implemented");
    default:
        throw new cRuntimeError(this, "netUnpack: unsupported type '%c'", type);
    }
}

void cPar::unpackFunction(cCommBuffer* buffer, Value& v)
{
    zrx_string fname;
    buffer->unpack(fname);
    buffer->unpack(v.f.argc);
    for (double& a : v.f.args)
        buffer->unpack(a);
    cFunctionType* ft = findFunction(fname.c_str(), v.f.argc);
    if (!ft)
        throw new cRuntimeError(this, "netUnpack(): transmitted function `%s' with %d args not registered here",
                                fname.c_str(), v.f.argc);
    v.f.f = ft->mathFunc();
}

// The storage follows the text's length, whatever the sender's flag claims.
void cPar::unpackString(cCommBuffer* buffer, Value& v)
{
    bool isshort;
    buffer->unpack(isshort);
    zrx_string s;
    buffer->unpack(s);
    v = stringStorageOf(s.data());
}

// Everything is read and checked before the parameter changes, so a refusal leaves it as it was.
void cPar::netUnpack(cCommBuffer* buffer)
{
    zrx_string newname; // the cObject part
    char type;
    bool input, changed;
    zrx_string prompt;
    buffer->unpack(newname);
    buffer->unpack(type);
    buffer->unpack(input);
    buffer->unpack(changed);
    buffer->unpack(prompt);
    Value v = unpackValue(type, buffer);

    setName(newname.data());
    cancelRedirection();
    releaseValue();
    typechar = type;
    val = v;
    inputflag = input;
    changedflag = changed;
    delete[] promptstr;
    promptstr = zrx_strdup(prompt.data());
    if (type == 'O' && v.obj)
        take(v.obj);
}

//--- text ---

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string withoutSurroundingBlanks(const char* text)
{
    if (!text)
        return "";
    while (isBlank(*text))
        text++;
    size_t len = strlen(text);
    while (len > 0 && isBlank(text[len - 1]))
        len--;
    return std::string(text, len);
}

// A letter of '\0' must allow nothing, although strchr finds the terminator.
bool allows(char type, const char* letters)
{
    return type != '\0' && strchr(letters, type) != nullptr;
}

bool madeOnlyOf(const char* s, const char* chars)
{
    return s[strspn(s, chars)] == '\0';
}

bool isTrueWord(const std::string& s)
{
    return s == "true" || s == "TRUE" || s == "True";
}

bool isFalseWord(const std::string& s)
{
    return s == "false" || s == "FALSE" || s == "False";
}

bool setIntegerFromText(cPar& p, const char* s, char type)
{
    if (!allows(type, "?LD"))
        return false;
    errno = 0;
    char* end;
    long long v = strtoll(s, &end, 10);
    if (end == s || *end || errno == ERANGE)
        return false;
    if (type == 'D') {
        p.setDoubleValue((double)v);
        return true;
    }
    // A number beyond 32 bits is refused as text rather than raised as an error or wrapped.
    if (!fitsInt32(v))
        return false;
    p.setLongValue((long)v);
    return true;
}

// A number that overflows a double is refused rather than stored as an infinity, whose text
// ("-inf") would not read back. The same holds for times and function arguments below.
bool setRealFromText(cPar& p, const char* s)
{
    char* end;
    double d = strtod(s, &end);
    if (end == s || *end || !std::isfinite(d))
        return false;
    p.setDoubleValue(d);
    return true;
}

void skipBlanks(const char*& s)
{
    while (isBlank(*s))
        s++;
}

// A double-quoted item; a quote preceded by a backslash does not end it, and the backslash stays.
bool readQuoted(const char*& s, std::string& item)
{
    if (*s != '"')
        return false;
    const char* begin = ++s;
    while (*s && !(*s == '"' && s[-1] != '\\'))
        s++;
    if (!*s)
        return false;
    item.assign(begin, s - begin);
    s++;
    return true;
}

struct XMLReference {
    std::string file;
    std::string path;
    bool hasPath = false;
};

// xmldoc("file") or xmldoc("file", "path"), blanks allowed around the parts.
bool parseXMLReference(const char* s, XMLReference& ref)
{
    s += strlen("xmldoc");
    skipBlanks(s);
    if (*s++ != '(')
        return false;
    skipBlanks(s);
    if (!readQuoted(s, ref.file))
        return false;
    skipBlanks(s);
    if (*s == ',') {
        s++;
        skipBlanks(s);
        if (!readQuoted(s, ref.path))
            return false;
        ref.hasPath = true;
        skipBlanks(s);
    }
    if (*s++ != ')')
        return false;
    skipBlanks(s);
    return *s == '\0';
}

// The constant arguments of a call, "(a,b)" without whitespace. An empty argument or anything
// after the ")" is refused: "f(1)*2" must not quietly become f(1).
bool readArguments(const char* s, int argc, double* args)
{
    s++; // the "("
    for (int i = 0; i < argc; i++) {
        const char* begin = s;
        args[i] = strToSimtime0(s);
        if (s == begin || !std::isfinite(args[i]) || *s != (i == argc - 1 ? ')' : ','))
            return false;
        s++;
    }
    return *s == '\0';
}

} // namespace

bool cPar::setFromText(const char* text, char type)
{
    std::string s = withoutSurroundingBlanks(text);
    if (s.empty())
        return false;
    char t = (char)toupper((unsigned char)type);
    const char* str = s.c_str();
    if (isTrueWord(s) || isFalseWord(s)) {
        if (!allows(t, "?B"))
            return false;
        setBoolValue(isTrueWord(s));
        return true;
    }
    if (t == 'B' && (s == "1" || s == "0")) {
        setBoolValue(s == "1");
        return true;
    }
    if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
        if (!allows(t, "?L"))
            return false;
        setLongValue((unsigned char)s[1]);
        return true;
    }
    if (s[0] == '"') {
        if (!allows(t, "?S") || s.size() < 2 || s.back() != '"')
            return false;
        setStringValue(s.substr(1, s.size() - 2).c_str());
        return true;
    }
    if (madeOnlyOf(str, "+-0123456789"))
        return setIntegerFromText(*this, str, t);
    if (madeOnlyOf(str, "+-.eE0123456789"))
        return allows(t, "?D") && setRealFromText(*this, str);
    double seconds = strToSimtime(str);
    if (seconds >= 0) {
        if (!allows(t, "?D") || !std::isfinite(seconds))
            return false;
        setDoubleValue(seconds);
        return true;
    }
    if (strncmp(str, "xmldoc", 6) == 0)
        return allows(t, "?M") && setXMLFromText(str);
    return allows(t, "?F") && setFunctionFromText(s);
}

bool cPar::setXMLFromText(const char* text)
{
    XMLReference ref;
    if (!parseXMLReference(text, ref))
        return false;
    // No XML document can be loaded yet, so no reference finds its element.
    throw new cRuntimeError(this, "%s: element not found", text);
}

bool cPar::setFunctionFromText(const std::string& text)
{
    size_t paren = text.find('(');
    if (paren == std::string::npos)
        return false;
    std::string name = text.substr(0, paren);
    std::string call;
    for (size_t i = paren; i < text.size(); i++)
        if (!isspace((unsigned char)text[i]))
            call += text[i];
    int argc = call.compare(0, 2, "()") == 0 ? 0 : 1 + (int)std::count(call.begin(), call.end(), ',');
    if (argc > 4)
        return false;
    cFunctionType* ft = findFunction(name.c_str(), argc);
    if (!ft)
        return false;
    double args[4] = {0, 0, 0, 0};
    if (argc == 0 ? call != "()" : !readArguments(call.c_str(), argc, args))
        return false;
    setFunction(ft->mathFunc(), argc, args[0], args[1], args[2], args[3]);
    return true;
}

std::string cPar::functionText() const
{
    cFunctionType* ft = findFunction(val.f.f);
    std::string text = ft ? ft->name() : "unknown";
    if (val.f.argc < 0 || val.f.argc > 4)
        return text + zrx_format("() with %d args", val.f.argc);
    text += "(";
    for (int i = 0; i < val.f.argc; i++) {
        if (i > 0)
            text += ",";
        text += zrx_format("%g", val.f.args[i]);
    }
    return text + ")";
}

std::string cPar::getAsText() const
{
    switch (typechar) {
    case 'I':
        return val.ind->getAsText();
    case 'B':
        return val.b ? "true" : "false";
    case 'C':
        return "compiled expression " + val.c->getAsText();
    case 'D':
        return zrx_format("%g", val.d);
    case 'F':
        return functionText();
    case 'L':
        return zrx_format("%ld", (long)val.l);
    case 'M':
        // The element's tag and source location come with the XML element class.
        return val.xml ? "XML element" : "NULL";
    case 'O':
        return "object " + (val.obj ? val.obj->fullPath() : std::string("NULL"));
    case 'P':
        return zrx_format("pointer %p", val.p.ptr);
    case 'S':
        return std::string("\"") + rawString() + "\"";
    case 'X':
        return "reverse Polish expression";
    default:
        return "???";
    }
}

std::string cPar::info() const
{
    switch (typechar) {
    case 'B':
        return val.b ? "true (B)" : "false (B)";
    case 'C':
        return "compiled expression";
    case 'D':
        return zrx_format("%g (D)", val.d);
    case 'F':
        return functionText() + " (F)";
    case 'I':
        return "--> " + val.ind->fullPath();
    case 'L':
        return zrx_format("%ld (L)", (long)val.l);
    case 'M':
        return val.xml ? "XML element (M)" : "null (M)";
    case 'O':
        return (val.obj ? val.obj->fullPath() : std::string("null")) + " (O)";
    case 'P':
        return zrx_format("0x%" PRIxPTR " (P)", (uintptr_t)val.p.ptr);
    case 'S':
        return std::string("\"") + rawString() + "\" (S)";
    case 'X':
        return "reverse Polish expression";
    default:
        return "? (unknown type)";
    }
}

void cPar::writeContents(std::ostream& os)
{
    if (isRedirected()) {
        os << "  Type:   redirection ('I')\n";
        os << "  Target: " << val.ind->fullPath() << "\n";
        return;
    }
    os << "  Type:  " << typechar << "\n";
    os << "  Value: " << getAsText() << "\n";
}

//--- input ---

cPar& cPar::read()
{
    int currentRun = simulation.runNumber();
    std::string path = fullPath();
    std::string configured = ev.getParameter(currentRun, path.c_str());
    if (!configured.empty()) {
        if (!setFromText(configured.c_str(), '?'))
            throw new cRuntimeError("Wrong value `%s' for parameter `%s'", configured.c_str(), path.c_str());
        return *this;
    }
    if (ev.getParameterUseDefault(currentRun, path.c_str())) {
        lastInChain()->inputflag = false;
        return *this;
    }
    askUser(path);
    return *this;
}

// Asks until a reply parses; cancelling raises out of ev.gets.
void cPar::askUser(const std::string& path)
{
    std::string question = *prompt() ? std::string(prompt()) : "Enter parameter `" + path + "':";
    for (;;) {
        std::string reply = ev.gets(question.c_str(), getAsText().c_str());
        try {
            if (setFromText(reply.c_str(), '?'))
                return;
            ev.printfmsg("%s", "Syntax error, please try again.");
        }
        catch (cException* e) {
            ev.printfmsg("%s", e->message());
            delete e;
        }
    }
}
