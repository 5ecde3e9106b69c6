#include "parallel/cparsimcomm.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"

namespace {
// A decimal number (with an optional minus sign) at s; end points past it. False when there
// is none or it does not fit an int.
bool parseInt(const char* s, int& value, const char*& end)
{
    char* e;
    errno = 0;
    long v = strtol(s, &e, 10);
    end = e;
    if (e == s || (*s != '-' && (*s < '0' || *s > '9')) || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = (int)v;
    return true;
}
} // namespace

void cParsimCommunications::readProcIdSwitch(int& procId, int& numPartitions)
{
    int argc = ev.argCount();
    char** argv = ev.argVector();
    const char* arg = nullptr;
    for (int i = 1; i < argc && !arg; i++)
        if (argv[i] && strncmp(argv[i], "-p", 2) == 0)
            arg = argv[i];
    if (!arg)
        throw new cRuntimeError("%s: missing -p<procId>,<numPartitions> switch on the command line", className());

    // Both numbers must be there in full: "-px,3" or "-p1,3abc" is as wrong as "-p1".
    int id = -1, count = 0;
    const char* end;
    bool ok = parseInt(arg + 2, id, end) && *end == ',' && parseInt(end + 1, count, end) && *end == '\0';
    if (!ok || id < 0 || id >= count)
        throw new cRuntimeError("%s: invalid switch '%s' -- should have the format -p<procId>,<numPartitions>",
                                className(), arg);
    procId = id;
    numPartitions = count;
}

void cParsimCommunications::broadcast(cCommBuffer* buffer, int tag)
{
    // Kept as thrown, so that catchers of the concrete error class still see it.
    std::exception_ptr first;
    int n = getNumPartitions();
    int self = getProcId();
    for (int p = 0; p < n; p++) {
        if (p == self)
            continue;
        try {
            send(buffer, tag, p);
        }
        catch (cException* e) {
            if (first)
                delete e;
            else
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}
