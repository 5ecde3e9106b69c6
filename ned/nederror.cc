/*
 * Formats messages printf-style and writes them to standard error. NEDError also updates the
 * process-wide state, which is the flag, the line count and the first lines; clearErrors() resets
 * the three together. Building a NEDException or calling NEDInternalError leaves that state alone.
 */
#include "ned/nederror.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ned/nedelement.h"

namespace {

bool errorsFlag = false;
size_t lineCount = 0;

// Built at the first call, so it is ready even if an error is reported while other static objects
// are being constructed.
std::vector<std::string>& keptLines()
{
    static std::vector<std::string> lines;
    return lines;
}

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

    std::string line;
    // A message "bad" gives "a.ned:3: error: bad" when the element's location is a.ned:3, and
    // "<gate>: error: bad" for a gate element without one.
    if (!context)
        line = "error: " + msg;
    else if (hasLocation(context))
        line = std::string(context->getSourceLocation()) + ": error: " + msg;
    else
        line = std::string("<") + context->getTagName() + ">: error: " + msg;
    fprintf(stderr, "%s\n", line.c_str());
    errorsFlag = true;

    // Counted even when the line is no longer kept: after 150 errors the count is 150 and the list
    // holds 100.
    lineCount++;
    if (keptLines().size() < maxKeptErrorLines) {
        // A few messages end in a newline of their own.
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        keptLines().push_back(line);
    }
}

bool errorsOccurred()
{
    return errorsFlag;
}

void clearErrors()
{
    errorsFlag = false;
    keptLines().clear();
    lineCount = 0;
}

const std::vector<std::string>& keptErrorLines()
{
    // This is the live list, so later errors extend it and clearErrors() empties it; a caller that
    // needs a snapshot must copy it.
    return keptLines();
}

size_t errorLineCount()
{
    return lineCount;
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
