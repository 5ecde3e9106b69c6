#include "environment/sharedlib.h"

#include <string>

#include "kernel/cexception.h"
#include "kernel/onstartup.h"
#include "platform/zrxdl.h"

void loadSharedLibrary(const char* name)
{
    // Libraries are named without their suffix, so one name serves every platform.
    std::string fileName = std::string(name) + ".so";
    std::string error;
    if (!zrx_loadLibrary(fileName.c_str(), error))
        throw new cRuntimeError("%s", ("Cannot load library '" + fileName + "': " + error).c_str());
    ExecuteOnStartup::executeAll();
}
