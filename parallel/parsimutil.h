// Helpers the transports share.
#ifndef ZRX_PARALLEL_PARSIMUTIL_H
#define ZRX_PARALLEL_PARSIMUTIL_H

#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/zrxutil.h" // zrx_format
#include "parallel/ccommbufferbase.h"

// The buffer as the byte store the transports fill and send; a foreign buffer is refused.
cCommBufferBase* zrx_byteBuffer(const char* transport, cCommBuffer* buffer);

// Raises an error unless the directory is private to the user.
void zrx_requirePrivateDirectory(const char* transport, const std::string& dir);

// A configuration value of section "General", or the default without a configuration.
const char* zrx_parsimConfigString(const char* key, const char* defaultValue);
bool zrx_parsimConfigBool(const char* key, bool defaultValue);

#endif
