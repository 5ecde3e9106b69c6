/*
 * Holds one parameter value of changeable type: typechar names the type and val holds the data for
 * it. Setters and readers first follow a redirection ('I') to the last parameter of the chain and
 * act on that one. A setter typically builds its new value, then has commit() release the old one
 * and store it, so a refused value leaves the parameter as it was; readers go through resolved(),
 * which asks for pending input, and convert by type. An object value is deleted along with the
 * parameter's value only if this parameter owns it. Chains must stay free of loops, which
 * setRedirection() and operator= see to.
 */
#include "kernel/cpar.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/cexception.h"
#include "kernel/cexpression.h"
#include "kernel/cparimpl.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

using cparimpl::fitsInt32;
using cparimpl::statisticHooks;
using cparimpl::toInt32;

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

[[noreturn]] void longRangeError(const cObject* where, const std::string& value)
{
    throw new cRuntimeError(where, "setLongValue(): value %s does not fit into a 32-bit long", value.c_str());
}

// Upper and lower case r both mark a parameter reference. The cast matters because toupper() is
// undefined for negative values, which a plain char can hold.
bool isRef(const cPar::ExprElem& e)
{
    return toupper((unsigned char)e.type) == 'R';
}

} // namespace

cPar::cPar(const char* name)
    : cObject(name), typechar('L'), inputflag(false), changedflag(false), tkownership(false), promptstr(nullptr), val{}
{
}

// Starts as an L of 0 so that operator= finds a valid old value to release. tkownership is not
// copied: the copy begins with false.
cPar::cPar(const cPar& other)
    : cObject(other), typechar('L'), inputflag(false), changedflag(false), tkownership(false), promptstr(nullptr), val{}
{
    *this = other;
}

// Keeps the name given here, since cObject's assignment copies nothing.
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

// The loop ends because no chain leads back to itself. With a redirected to b and b to c, it
// returns c, for a and for b alike.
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

// Frees what the value owns and leaves an L of 0, so a second call frees nothing. keep is the
// object about to be stored: when a setter receives the very object already held, it must survive
// the release.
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
    case 'T':
        if (val.obj && val.obj != keep && val.obj->owner() == this)
            dropAndDelete(val.obj);
        break;
    case 'P':
        // The pointer belongs to the parameter only when configPointer() has given a dupfunc or an
        // item size; a delfunc alone does not lead to a release. free() matches the malloc() in
        // independentCopyOf().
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
    // The pointer is forgotten first, because the base version throws: without that, later reads
    // and releaseValue() would use a deleted object.
    if ((typechar == 'O' || typechar == 'T') && val.obj == obj)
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
    // The limit is 32 bits even where long has 64, so 3000000000 is refused there, before the old
    // value is touched.
    if (!fitsInt32(l))
        longRangeError(this, std::to_string(l));
    Value v{};
    v.l = (int32_t)l;
    return commit('L', v);
}

cPar& cPar::operator=(unsigned long l)
{
    // Checked before the cast: where long has 32 bits, 4294967295 would turn into -1 and pass as
    // valid.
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

// The parameter takes over the array x, which must come from new[] because releaseValue() ends
// with delete[], and also the parameters it refers to.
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
            // An L parameter of 5 turns into an element of type D holding 5.0; the number is read
            // before the parameter is deleted.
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

cPar::StatisticHooks cparimpl::statisticHooks;

void cPar::setStatisticHooks(const StatisticHooks& hooks)
{
    statisticHooks = hooks;
}

cPar& cPar::setStatistic(cObject* stat)
{
    if (isRedirected())
        return lastInChain()->setStatistic(stat);
    if (!stat)
        throw new cRuntimeError(this, eBADSETVALUE, typeName('T'));
    // Without tkownership the statistic is only referenced, and its owner must keep it alive.
    // Taking it comes before commit(), so an owner's refusal leaves the old value standing.
    if (tkownership && stat->owner() != this)
        take(stat);
    Value v{};
    v.obj = stat;
    return commit('T', v, stat);
}

// A statistic can only have been set where the statistics classes are linked in, and they
// install the hooks at start-up; a null one arrives only from an unpacked or deleted value.
double cPar::drawRandom() const
{
    if (!val.obj)
        throw new cRuntimeError(this, "doubleValue(): no distribution to draw from (type 'T')");
    if (!statisticHooks.random)
        throw new cRuntimeError(this, "doubleValue(): statistics support is not installed (type 'T')");
    return statisticHooks.random(val.obj);
}

cPar& cPar::setPointerValue(void* ptr)
{
    if (isRedirected())
        return lastInChain()->setPointerValue(ptr);
    if (typechar != 'P') {
        // A new P value has neither functions nor an item size: the pointer is only borrowed until
        // configPointer() is called.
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
    // On a parameter already redirected, the end of the chain is redirected instead: with a
    // leading to b, a.setRedirection(c) makes b lead to c. To point a itself elsewhere, call
    // cancelRedirection() first.
    if (isRedirected())
        return lastInChain()->setRedirection(target);
    if (!target)
        throw new cRuntimeError(this, eBADSETVALUE, typeName('I'));
    // If target's chain already passes through this parameter, the new link would close a loop and
    // lastInChain() would never return.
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

// F, X, C and T values are worked out at the time of reading, so two reads of one parameter can
// differ; a T draws a new number each time. S, P, O and M have no numeric form and are refused.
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
    case 'T':
        return p->drawRandom();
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
    case 'C':
    case 'T': {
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
    case 'T':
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
    // Copied first, since s may be the present prompt, as returned by prompt().
    char* copy = zrx_strdup(s);
    delete[] p->promptstr;
    p->promptstr = copy;
}

bool cPar::changed()
{
    cPar* p = lastInChain();
    // Reading clears the flag, so two callers polling the same parameter, or parameters redirected
    // to it, would take the notice from each other.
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
    // Goes by this parameter's own letter: a redirected one does not count as constant, even if
    // its target does.
    return strchr("BDLS", typechar) != nullptr;
}

void cPar::cancelRedirection()
{
    if (!isRedirected())
        return;
    // Leaves an L of 0, not the target's value; the target is untouched, and the change hooks are
    // not called.
    typechar = 'L';
    val = Value{};
}

cPar& cPar::convertToConst()
{
    if (!strchr("FXTCI", typechar))
        return *this;
    // The order matters. With a redirected to b holding 3, the value is read while the link still
    // exists; then the link is cut, and a becomes a D of 3. Without the cut, setDoubleValue()
    // would follow the link and overwrite b.
    double d = doubleValue();
    cancelRedirection();
    return setDoubleValue(d);
}

bool cPar::equalsTo(cPar* other)
{
    // Letters must match and redirections are not followed: an L of 1 differs from a D of 1.0, and
    // two redirected parameters compare as unequal even with the same target.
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
    case 'T':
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
        // Only finished elements are undone: the one at index done still holds the pointer of
        // other's parameter, whose dup() failed.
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
    // Begins as a plain copy; the cases then replace what the source owns. An object with another
    // owner stays shared, as does a pointer with neither dupfunc nor item size.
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
    case 'T':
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
        // The source lies on this parameter's own chain, so reading this parameter already leads
        // through it: nothing to copy.
        if (dst == &other)
            return *this;
    }
    // Copying a redirection must not close a loop through this parameter.
    if (other.typechar == 'I' && other.val.ind->chainReaches(dst))
        throw new cRuntimeError(dst, eCIRCREF);

    // Copied while dst is still unchanged: a dup() that throws leaves it whole.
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
    // A pointer that differs from the source's is a fresh duplicate that dst must take, or
    // releaseValue() would not delete it later; an equal one is shared and keeps its owner.
    if ((dst->typechar == 'O' || dst->typechar == 'T') && v.obj != other.val.obj)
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
    // The object is visited whoever owns it; parameters inside an X expression are not reported.
    if ((typechar == 'O' || typechar == 'T') && val.obj)
        v->visit(val.obj);
}
