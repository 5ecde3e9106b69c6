// Named pipes as FIFOs in a private directory, for the named-pipe transport. Each FIFO has one
// reading and one writing process. The read end is non-blocking, so that a process can look
// for waiting bytes without being stuck; the write end blocks while the pipe is full. Reads and
// writes loop until the whole amount is through, and SIGPIPE is ignored so that writing to a
// pipe without a reader is an error (EPIPE), not the end of the process.
// Functions return 0 or the system's error number.
#ifndef ZRX_PLATFORM_ZRXFIFO_H
#define ZRX_PLATFORM_ZRXFIFO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The directory that holds the FIFOs: "zorvane-<uid>" in $TMPDIR (or /tmp), created with mode
// 0700 when missing and checked to be private.
int zrx_fifoDirectory(std::string& dir);

// Creates the FIFO (mode 0600) and opens it for reading. A FIFO left behind by an earlier run
// (no process reads it) is replaced; one that another process is reading gives EBUSY.
int zrx_fifoCreateForRead(const std::string& path, int& fd);

// Opens an existing FIFO for writing; ENOENT or ENXIO while its reader has not opened it yet.
int zrx_fifoOpenForWrite(const std::string& path, int& fd);

// Number of bytes waiting in the pipe, without reading them.
int zrx_fifoBytesAvailable(int fd, int& count);

// Whether the pipe's writer has closed it and left no bytes in it: nothing more can come. Only a
// writer that had opened the pipe can hang it up.
int zrx_fifoHungUp(int fd, bool& hungUp);

// Waits until one of the read ends has bytes, or until the time-out has passed. A pipe whose
// writer has gone does not count, so that a dead peer does not turn the wait into a busy loop.
int zrx_fifoWaitReadable(const std::vector<int>& fds, int64_t timeoutMicros);

// Reads exactly n bytes, waiting for the rest of a partly arrived block; got tells how many
// arrived before the writer closed the pipe.
int zrx_fifoRead(int fd, void* buf, size_t n, size_t& got);

// Writes all n bytes.
int zrx_fifoWrite(int fd, const void* buf, size_t n);

void zrx_fifoClose(int fd);

// Removes the FIFO if the path still names the one that fd has open.
void zrx_fifoRemove(const std::string& path, int fd);

#endif
