// Loading of shared libraries (extension libraries named with "-l" or "load-libs").
#ifndef ZRX_PLATFORM_ZRXDL_H
#define ZRX_PLATFORM_ZRXDL_H

#include <string>

// Loads the library and resolves all its symbols now, making them visible to libraries loaded
// later. On failure returns false and sets error to the loader's text. A loaded library is
// never unloaded: its registrations stay in the program's lists.
bool zrx_loadLibrary(const char* fileName, std::string& error);

#endif
