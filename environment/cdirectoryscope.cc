/*
 * Pairs a change of the process's current directory with the change back: the constructor saves
 * the old directory, and leave() or the destructor returns to it, with mustRestore telling which
 * of them still has to act.
 */
#include "environment/cdirectoryscope.h"

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "platform/zrxfs.h"

cDirectoryScope::cDirectoryScope(const char* dir)
{
    if (!dir)
        return;
    if (!zrx_getCurrentDirectory(savedDir))
        throw new cRuntimeError("Cannot get the name of current directory");
    if (!zrx_changeDirectory(dir))
        throw new cRuntimeError("Cannot temporarily change to directory `%s' (does it exist?)", dir);
    mustRestore = true;
}

cDirectoryScope::~cDirectoryScope()
{
    if (mustRestore && !zrx_changeDirectory(savedDir.c_str()))
        ev.printf("Cannot change back to directory `%s'\n", savedDir.c_str());
}

void cDirectoryScope::leave()
{
    if (!mustRestore)
        return;
    // Cleared first, so that the destructor does not try again when the change fails.
    mustRestore = false;
    if (!zrx_changeDirectory(savedDir.c_str()))
        throw new cRuntimeError("Cannot change back to directory `%s'", savedDir.c_str());
}
