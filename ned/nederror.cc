#include "ned/nederror.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ned/nedelement.h"

namespace {

bool errorsFlag = false;

// Messages are cut at 1023 characters.
std::string formatMessage(const char* format, va_list va)
{
    char buf[1024];
    vsnprintf(buf, sizeof(buf), format, va);
    return buf;
}

bool hasLocation(const NEDElement* context)
{
    return context->getSourceLocation()[0] != '\0';
}

} // namespace

NEDException::NEDException(const char* format, ...)
{
    va_list va;
    va_start(va, format);
    msg = formatMessage(format, va);
    va_end(va);
}

void NEDError(const NEDElement* context, const char* format, ...)
{
    va_list va;
    va_start(va, format);
    std::string msg = formatMessage(format, va);
    va_end(va);

    if (!context)
        fprintf(stderr, "error: %s\n", msg.c_str());
    else if (hasLocation(context))
        fprintf(stderr, "%s: error: %s\n", context->getSourceLocation(), msg.c_str());
    else
        fprintf(stderr, "<%s>: error: %s\n", context->getTagName(), msg.c_str());
    errorsFlag = true;
}

bool errorsOccurred()
{
    return errorsFlag;
}

void clearErrors()
{
    errorsFlag = false;
}

void NEDInternalError(const char* srcfile, int srcline, const NEDElement* context, const char* format, ...)
{
    va_list va;
    va_start(va, format);
    std::string msg = formatMessage(format, va);
    va_end(va);

    const char* file = srcfile ? srcfile : "";
    if (!context)
        fprintf(stderr, "INTERNAL ERROR: %s:%d: %s\n", file, srcline, msg.c_str());
    else if (hasLocation(context))
        fprintf(stderr, "INTERNAL ERROR: %s:%d: %s: %s\n", file, srcline, context->getSourceLocation(), msg.c_str());
    else
        fprintf(stderr, "INTERNAL ERROR: %s:%d: <%s>: %s\n", file, srcline, context->getTagName(), msg.c_str());
    exit(-1);
}
