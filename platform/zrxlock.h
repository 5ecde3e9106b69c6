// Signs of life that the system keeps: a process holds an exclusive lock (flock) on a file of
// its own for as long as it lives, and the kernel drops the lock when the process ends, however
// it ends (a crash, SIGKILL). Another process tells a live holder from a gone one by trying the
// lock, with no time-out on silence, so a slow or stopped process is never taken for gone.
// Functions return 0 or the system's error number.
#ifndef ZRX_PLATFORM_ZRXLOCK_H
#define ZRX_PLATFORM_ZRXLOCK_H

#include <string>

enum zrx_LockState {
    ZRX_LOCK_ABSENT, // no such file
    ZRX_LOCK_FREE,   // the file is there, but its holder has gone
    ZRX_LOCK_HELD    // a live process holds it
};

// Creates the lock file (mode 0600) and locks it, replacing a file of that name that an earlier
// process left behind. The new file takes the name only once it is locked, so nobody sees it
// unlocked. fd stays open for as long as the lock is to be held.
int zrx_lockFileCreate(const std::string& path, int& fd);

// Whether a live process holds the lock on the file.
int zrx_lockFileState(const std::string& path, zrx_LockState& state);

// Removes the file if the path still names the one that fd has open, and drops the lock.
void zrx_lockFileRelease(const std::string& path, int fd);

#endif
