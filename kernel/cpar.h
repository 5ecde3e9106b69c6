// cPar: the kernel's typed value, used for module parameters, channel properties and message
// parameters. It holds one value whose type letter may change at every assignment: S string,
// B bool, L long (32-bit), D double, F function of constant arguments, X reverse-Polish
// expression, C compiled expression, T random variate drawn from a statistic, P raw pointer,
// O object, M XML element, or I redirection to another cPar that then receives every read and
// write. A parameter owns its long strings, expressions (with the parameters they hold),
// duplicated pointer blocks and, when it took them, its objects and statistics; it is a hard
// owner of those. Numeric reads convert between the numeric types and never allocate. A value
// still marked as input is read in (configuration, default, user) by the first getter that
// needs it. Values are parsed from and shown as text.
#ifndef ZRX_KERNEL_CPAR_H
#define ZRX_KERNEL_CPAR_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

#include "kernel/cobject.h"
#include "kernel/ctypes.h"

class cDoubleExpression;
class cStatistic;
class cXMLElement;

class cPar : public cObject {
public:
    // One element of a reverse-Polish expression. type: 'D' constant d; 'P' another parameter p
    // (not owned); 'R' a parameter p owned by the expression; '0'..'4' a function f of that many
    // arguments; '@' the operator op. Letters are accepted in either case.
    struct ExprElem {
        char type;
        union {
            double d;
            cPar* p;
            MathFunc f;
            char op;
        };
    };

    // Release and copy functions of a pointer value (configPointer). Without a delete function a
    // released block goes to free(), so duplicates and copied blocks must come from malloc().
    typedef void (*DeleteFunc)(void*);
    typedef void* (*DupFunc)(void*);

    // What a 'T' value needs of the statistics classes, which sit above the kernel: the stats
    // subsystem installs it at start-up. The kernel holds the statistic as a plain cObject.
    struct StatisticHooks {
        double (*random)(cObject* stat);
        bool (*isStatistic)(const cObject* obj);
    };
    static void setStatisticHooks(const StatisticHooks& hooks);

    // Texts up to this length are stored inside the parameter.
    enum { SHORT_STRING_MAX = 27 };

private:
    struct StrVal {
        bool isshort;
        union {
            char* heap;
            char inl[SHORT_STRING_MAX + 1];
        };
    };
    struct FuncVal {
        MathFunc f;
        int argc;
        double args[4];
    };
    struct ExprVal {
        ExprElem* elems;
        int n;
    };
    struct PtrVal {
        void* ptr;
        DeleteFunc delfunc;
        DupFunc dupfunc;
        size_t itemsize;
    };
    union Value {
        StrVal s;
        bool b;
        int32_t l;
        double d;
        FuncVal f;
        cPar* ind;
        ExprVal x;
        cDoubleExpression* c;
        PtrVal p;
        cObject* obj; // O, and the statistic of T
        cXMLElement* xml;
    };

    char typechar;
    bool inputflag;
    bool changedflag;
    bool tkownership;
    char* promptstr;
    Value val;

    cPar* lastInChain();
    const cPar* lastInChain() const;
    // The last parameter of the chain, its value read in first if it is still an input.
    cPar* resolved();
    const char* rawString() const { return val.s.isshort ? val.s.inl : val.s.heap; }
    static Value stringStorageOf(const char* s);
    bool chainReaches(const cPar* target) const;
    cPar& setFunction(MathFunc f, int argc, double a1, double a2, double a3, double a4);
    // Releases the old value, except an owned pointer that is being stored again (keep).
    void releaseValue(const void* keep = nullptr);
    cPar& commit(char type, const Value& v, const void* keep = nullptr);
    cPar& settled();
    Value independentCopyOf(const cPar& other) const;
    void copyExprOf(const cPar& other, Value& v) const;
    double evaluateExpression();
    double evaluateFunction() const;
    cPar& setStatistic(cObject* stat);
    double drawRandom() const;
    [[noreturn]] void castError(const char* totype) const;
    void checkPackable() const;
    Value unpackValue(char type, cCommBuffer* buffer);
    void unpackFunction(cCommBuffer* buffer, Value& v);
    void unpackString(cCommBuffer* buffer, Value& v);
    std::string functionText() const;
    bool setFunctionFromText(const std::string& text);
    bool setXMLFromText(const char* text);
    void askUser(const std::string& path);

protected:
    // Forgets an owned object before refusing its deletion, so no pointer to freed memory stays.
    void ownedObjectDeleted(cObject* obj) override;

public:
    explicit cPar(const char* name = nullptr);
    cPar(const cPar& other);
    cPar(const char* name, const cPar& other);
    ~cPar() noexcept(false) override;
    cPar& operator=(const cPar& other);
    cPolymorphic* dup() const override { return new cPar(*this); }

    std::string info() const override;
    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;
    void forEachChild(cVisitor* v) override;

    // Called around every change made by a setter or an assignment.
    virtual void beforeChange() {}
    virtual void afterChange() { changedflag = true; }
    // The value as text; B, L, D, S and registered F values read back through setFromText.
    virtual std::string getAsText() const;
    // Parses the text into the value; type '?' accepts any form, a type letter only the forms of
    // that type. Returns false, leaving the value as it was, when the text does not fit.
    virtual bool setFromText(const char* text, char type);
    // Resolves an input value: the configuration's entry, else the current value when the
    // configuration says to take the default, else the user's answer. Returns the parameter.
    cPar& read();

    // Setters act on the last parameter of a redirection chain and return it.
    cPar& setStringValue(const char* s);
    cPar& setBoolValue(bool b);
    cPar& setLongValue(long l);
    cPar& setDoubleValue(double d);
    cPar& setDoubleValue(MathFuncNoArg f);
    cPar& setDoubleValue(MathFunc1Arg f, double p1);
    cPar& setDoubleValue(MathFunc2Args f, double p1, double p2);
    cPar& setDoubleValue(MathFunc3Args f, double p1, double p2, double p3);
    cPar& setDoubleValue(MathFunc4Args f, double p1, double p2, double p3, double p4);
    // Takes over the array (allocated with new[]) and the parameters of its 'R' elements.
    cPar& setDoubleValue(ExprElem* x, int n);
    // Takes over the expression.
    cPar& setDoubleValue(cDoubleExpression* expr);
    // Every read draws from the statistic (random()); taken when the take-ownership flag is set.
    // A template, so that only code that knows cStatistic (the stats subsystem) instantiates it.
    template <class S, std::enable_if_t<std::is_base_of_v<cStatistic, S>, int> = 0> cPar& setDoubleValue(S* stat)
    {
        return setStatistic(static_cast<cObject*>(stat));
    }
    cPar& setPointerValue(void* ptr);
    cPar& setObjectValue(cObject* obj);
    cPar& setXMLValue(cXMLElement* node);
    cPar& setRedirection(cPar* target);
    void configPointer(DeleteFunc delfunc, DupFunc dupfunc, size_t itemsize = 0);

    // Getters read the last parameter of a redirection chain.
    bool boolValue();
    long longValue();
    double doubleValue();
    const char* stringValue();
    void* pointerValue();
    cObject* objectValue();
    cXMLElement* xmlValue();

    char type() const { return lastInChain()->typechar; }
    const char* prompt() const;
    void setPrompt(const char* s);
    bool isInput() const { return lastInChain()->inputflag; }
    void setInput(bool input) { lastInChain()->inputflag = input; }
    // Returns whether the value changed since the last call, and clears the mark.
    bool changed();
    void takeOwnership(bool tk) { tkownership = tk; }
    bool takeOwnership() const { return tkownership; }
    bool isNumeric() const;
    bool isConstant() const;
    bool isRedirected() const { return typechar == 'I'; }
    cPar* redirection() const { return isRedirected() ? val.ind : nullptr; }
    void cancelRedirection();
    // Freezes a computed (F, X, T, C) or redirected value as a double.
    cPar& convertToConst();
    bool equalsTo(cPar* other);
    // Orders two parameters by their double values: -1, 0 or 1.
    static int cmpbyvalue(cObject* a, cObject* b);

    cPar& operator=(bool b) { return setBoolValue(b); }
    cPar& operator=(const char* s) { return setStringValue(s); }
    cPar& operator=(char c) { return setLongValue((signed char)c); }
    cPar& operator=(unsigned char c) { return setLongValue(c); }
    cPar& operator=(int i) { return setLongValue(i); }
    cPar& operator=(unsigned int i) { return setLongValue((long)i); }
    cPar& operator=(short i) { return setLongValue(i); }
    cPar& operator=(unsigned short i) { return setLongValue(i); }
    cPar& operator=(long l) { return setLongValue(l); }
    cPar& operator=(unsigned long l);
    cPar& operator=(double d) { return setDoubleValue(d); }
    cPar& operator=(long double d) { return setDoubleValue((double)d); }
    cPar& operator=(void* ptr) { return setPointerValue(ptr); }
    cPar& operator=(cObject* obj) { return setObjectValue(obj); }
    cPar& operator=(cXMLElement* node) { return setXMLValue(node); }

    operator bool() { return boolValue(); }
    operator char() { return (char)longValue(); }
    operator unsigned char() { return (unsigned char)longValue(); }
    operator int() { return (int)longValue(); }
    operator unsigned int() { return (unsigned int)longValue(); }
    operator short() { return (short)longValue(); }
    operator unsigned short() { return (unsigned short)longValue(); }
    operator long() { return longValue(); }
    operator unsigned long() { return (unsigned long)longValue(); }
    operator double() { return doubleValue(); }
    operator long double() { return doubleValue(); }
    operator const char*() { return stringValue(); }
    operator void*() { return pointerValue(); }
    operator cObject*() { return objectValue(); }
    operator cXMLElement*() { return xmlValue(); }
};

#endif
