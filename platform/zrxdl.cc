/*
 * Opens a shared library with dlopen and, on failure, passes on dlerror's text.
 */
#include "platform/zrxdl.h"

#include <dlfcn.h>

bool zrx_loadLibrary(const char* fileName, std::string& error)
{
    if (dlopen(fileName, RTLD_NOW | RTLD_GLOBAL))
        return true;
    const char* text = dlerror();
    error = text ? text : "unknown error";
    return false;
}
