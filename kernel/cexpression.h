// cExpression: the interface of expressions a parameter can hold and show as text.
// cDoubleExpression is a compiled numeric expression (a parameter of type C owns one): derived
// classes supply evaluate() and dup(); the text form is the current value.
#ifndef ZRX_KERNEL_CEXPRESSION_H
#define ZRX_KERNEL_CEXPRESSION_H

#include <string>

class cExpression {
public:
    virtual ~cExpression() {}
    virtual std::string getAsText() = 0;
    virtual bool parseText(const char* text) = 0;
    virtual cExpression* dup() = 0;
};

class cDoubleExpression : public cExpression {
public:
    std::string getAsText() override;
    // Compiled expressions have no source text to parse: always raises.
    bool parseText(const char* text) override;
    cDoubleExpression* dup() override = 0;
    virtual double evaluate() = 0;
};

#endif
