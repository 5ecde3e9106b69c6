/*
 * Shows a compiled numeric expression as text by evaluating it afresh on each call, and refuses to
 * parse one.
 */
#include "kernel/cexpression.h"

#include <cstdio>

#include "kernel/cexception.h"

std::string cDoubleExpression::getAsText()
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%g", evaluate());
    return buf;
}

bool cDoubleExpression::parseText(const char*)
{
    throw new cRuntimeError("cDoubleExpression: parseText() does not work with compiled expressions");
}
