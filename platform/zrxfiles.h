// Files and directories for the message-file transport (renames that never replace an existing
// file, the check that a directory is private to the user) and for the result files (the removal
// of the file that a run replaces, the repair of one that a failed write left with a cut last
// line). Functions that can fail return 0 or the system's error number.
#ifndef ZRX_PLATFORM_ZRXFILES_H
#define ZRX_PLATFORM_ZRXFILES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/zrxfs.h" // the wildcard search

// The directory part of a path prefix ("comm/" for "comm/x", "." when there is no slash).
std::string zrx_directoryOf(const std::string& prefix);

// Renames the file unless the new name already exists (EEXIST then).
int zrx_renameNoReplace(const char* from, const char* to);

// Removes an old file before a new one of that name is written: a regular file or a symbolic link
// (the link, not what it points to). A device, FIFO or socket stays as it is, so that a device or
// FIFO is written into; a directory gives EISDIR. A name that does not exist is no error.
int zrx_removeOldFile(const char* path);

// Opens a result file for appending, created (mode 0666 less the umask) when missing. A FIFO is
// opened only once a reader has it open: until then stop() is asked every 20 ms, and the wait
// ends with EINTR when it answers true. A folder gives EISDIR.
int zrx_openForAppend(const char* path, bool (*stop)(), FILE*& f);

// Size of a regular file; EISDIR or EINVAL for anything else.
int zrx_fileSize(const char* path, int64_t& size);

// Whether the path is a directory (not a symbolic link) owned by the user, with no access for
// group or others; EACCES when it exists but is not private.
int zrx_checkPrivateDirectory(const std::string& dir);

// Creates the directory with mode 0700 unless it exists, then checks that it is private.
int zrx_makePrivateDirectory(const std::string& dir);

// Cuts a regular file back to the end of its last whole line, never below keep bytes: what a full
// disk let through of a buffer then ends with a whole line. Anything but a regular file is left
// as it is.
int zrx_cutToWholeLines(const char* path, int64_t keep);

// Cuts a regular file back to size bytes, when it holds more: what a failed write of a block of
// several lines (a snapshot) left of it goes again. Anything but a regular file is left as it is.
int zrx_cutBackTo(const char* path, int64_t size);

// Whether two names are one file: the same path once made absolute and rid of ".", ".." and the
// symbolic links along it, or, where both exist, the same device and inode (hard links).
bool zrx_sameFile(const char* a, const char* b);

// The system's message for an error number.
std::string zrx_syserror(int err);

// Why a file could not be opened or removed, as the result and trace file errors say it: "is a
// folder" for EISDIR, else the system's message.
std::string zrx_fileErrorText(int err);

#endif
