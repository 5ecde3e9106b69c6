/*
 * Gives the transports common checks, which raise errors naming the transport, and configuration
 * lookups that work without a configuration.
 */
#include "parallel/parsimutil.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "platform/zrxfiles.h"

cCommBufferBase* zrx_byteBuffer(const char* transport, cCommBuffer* buffer)
{
    // The cast yields null for a null pointer as well as for a buffer of another class, and the
    // error text tells the two apart.
    cCommBufferBase* b = dynamic_cast<cCommBufferBase*>(buffer);
    if (!b)
        throw new cRuntimeError("%s: buffer of class %s was not created by this transport", transport,
                                buffer ? buffer->className() : "NULL");
    return b;
}

void zrx_requirePrivateDirectory(const char* transport, const std::string& dir)
{
    int err = zrx_checkPrivateDirectory(dir);
    // A result of 0 means the directory can be used; EACCES gets its own text because it calls for
    // a change of owner or mode.
    if (err == EACCES)
        throw new cRuntimeError("%s: directory %s is not private: it must belong to the user and be closed to "
                                "group and others (mode 0700)",
                                transport, dir.c_str());
    if (err)
        throw new cRuntimeError("%s: cannot use directory %s: %s", transport, dir.c_str(), zrx_syserror(err).c_str());
}

const char* zrx_parsimConfigString(const char* key, const char* defaultValue)
{
    cConfiguration* config = ev.config();
    // Without a configuration the caller's own pointer comes back, so a null default stays null.
    return config ? config->getAsString("General", key, defaultValue) : defaultValue;
}

bool zrx_parsimConfigBool(const char* key, bool defaultValue)
{
    cConfiguration* config = ev.config();
    return config ? config->getAsBool("General", key, defaultValue) : defaultValue;
}
