// How the NED library reports problems. NEDError prints one line about the NED source on
// standard error, keeps it for callers whose user does not see standard error, and sets the
// process-wide errors-occurred flag, which the loader tests after each stage; NEDException is thrown (as a heap pointer
// the catcher deletes) by the library's own code paths; NEDInternalError reports an inconsistency in the library itself
// and ends the process.
#ifndef ZRX_NED_NEDERROR_H
#define ZRX_NED_NEDERROR_H

#include <string>
#include <vector>

class NEDElement;

#define NED_PRINTF_ATTR(fmt, first) __attribute__((format(printf, fmt, first)))

// The NED library's exception: an owned message, formatted printf-style (at most 1023 characters).
class NEDException {
    std::string msg;

public:
    explicit NEDException(const char* format, ...) NED_PRINTF_ATTR(2, 3);
    const char* errorMessage() const { return msg.c_str(); }
};

// Reports an error in the NED source, located at context (its source location, else its tag)
// when one is given, and sets the errors-occurred flag.
void NEDError(const NEDElement* context, const char* format, ...) NED_PRINTF_ATTR(2, 3);

bool errorsOccurred();
// Clears the flag and the lines kept.
void clearErrors();

// The first lines that NEDError printed since clearErrors() (at most maxKeptErrorLines, each
// without its newline), and how many it printed in all.
constexpr size_t maxKeptErrorLines = 100;
const std::vector<std::string>& keptErrorLines();
size_t errorLineCount();

// Reports an internal inconsistency found at srcfile:srcline and ends the process with status -1.
[[noreturn]] void NEDInternalError(const char* srcfile, int srcline, const NEDElement* context, const char* format, ...)
    NED_PRINTF_ATTR(4, 5);

#endif
