// Loading of extension libraries at start-up.
#ifndef ZRX_ENVIRONMENT_SHAREDLIB_H
#define ZRX_ENVIRONMENT_SHAREDLIB_H

// Loads "<name>.so" and runs the start-up registrations it brings. Failure raises cRuntimeError
// "Cannot load library '<name>.so': " followed by the loader's text.
void loadSharedLibrary(const char* name);

#endif
