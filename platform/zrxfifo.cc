/*
 * Creates and opens named pipes, looks for waiting bytes and moves blocks through them. The
 * receiver creates its FIFO and opens the read end first, since a sender's non-blocking open
 * succeeds only once a reader is there. Descriptors pass between the calls as plain integers that
 * the caller keeps and closes; the only state held here is whether SIGPIPE is already ignored.
 */
#include "platform/zrxfifo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/zrxclock.h"
#include "platform/zrxfiles.h"

namespace {
// Large enough that a sender rarely blocks; the kernel may refuse it to unprivileged users.
const int PIPE_CAPACITY = 1048576;

void ignoreSigpipe()
{
    static bool done = false;
    if (!done) {
        signal(SIGPIPE, SIG_IGN);
        done = true;
    }
}

// Whether a process has the FIFO open for reading: opening it for writing without blocking
// succeeds exactly then.
bool hasReader(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
} // namespace

int zrx_fifoDirectory(std::string& dir)
{
    const char* tmp = getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvane-" + std::to_string(geteuid());
    return zrx_makePrivateDirectory(dir);
}

int zrx_fifoCreateForRead(const std::string& path, int& fd)
{
    ignoreSigpipe();
    if (mkfifo(path.c_str(), 0600) != 0) {
        if (errno != EEXIST)
            return errno;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return errno;
        // lstat does not follow a symbolic link, so a link gives EEXIST here; only a FIFO of the
        // effective user can be replaced.
        if (!S_ISFIFO(st.st_mode) || st.st_uid != geteuid())
            return EEXIST;
        if (hasReader(path))
            return EBUSY;
        if (unlink(path.c_str()) != 0 || mkfifo(path.c_str(), 0600) != 0)
            return errno;
    }
    // A non-blocking open for reading succeeds without a writer; a blocking one would wait here
    // for the sender.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    fcntl(fd, F_SETPIPE_SZ, PIPE_CAPACITY);
    return 0;
}

int zrx_fifoOpenForWrite(const std::string& path, int& fd)
{
    ignoreSigpipe();
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        int err = errno ? errno : EINVAL;
        close(fd);
        fd = -1;
        return err;
    }
    // Only the open must not block; a full pipe holds the sender back.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int err = errno;
        close(fd);
        fd = -1;
        return err;
    }
    return 0;
}

int zrx_fifoBytesAvailable(int fd, int& count)
{
    count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? 0 : errno;
}

int zrx_fifoHungUp(int fd, bool& hungUp)
{
    hungUp = false;
    struct pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0)
        return errno == EINTR ? 0 : errno;
    // Bytes still in the pipe show as POLLIN beside POLLHUP, so the hang-up counts only once they
    // have been read.
    hungUp = (p.revents & POLLHUP) && !(p.revents & POLLIN);
    return 0;
}

int zrx_fifoWaitReadable(const std::vector<int>& fds, int64_t timeoutMicros)
{
    std::vector<struct pollfd> pfds;
    // Negative descriptors are left out; when none remains, poll merely sleeps for the time-out.
    for (int fd : fds)
        if (fd >= 0)
            pfds.push_back({fd, POLLIN, 0});
    // Rounds up to whole milliseconds: 1500 becomes 2, and 1 becomes 1 instead of 0, with which
    // poll would not wait.
    int r = poll(pfds.data(), pfds.size(), (int)((timeoutMicros + 999) / 1000));
    if (r < 0)
        return errno == EINTR ? 0 : errno;
    for (const struct pollfd& p : pfds)
        if (p.revents & POLLIN)
            return 0;
    // Woken only by hang-ups (or nothing): wait out the interval.
    if (r > 0)
        zrx_clock().sleepMicros(timeoutMicros);
    return 0;
}

int zrx_fifoRead(int fd, void* buf, size_t n, size_t& got)
{
    got = 0;
    char* p = static_cast<char*>(buf);
    while (got < n) {
        ssize_t r = read(fd, p + got, n - got);
        if (r > 0) {
            got += (size_t)r;
            continue;
        }
        if (r == 0)
            return 0; // writer closed: got tells how much came
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return errno;
        // EAGAIN means that a writer has the pipe open but it is empty: wait without limit for
        // bytes or a hang-up, then read again.
        struct pollfd pfd = {fd, POLLIN, 0};
        if (poll(&pfd, 1, -1) < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

int zrx_fifoWrite(int fd, const void* buf, size_t n)
{
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may take only part of the block: after 3000 of 8000 bytes, the next round sends
        // the other 5000.
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

void zrx_fifoClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

void zrx_fifoRemove(const std::string& path, int fd)
{
    struct stat byPath, byFd;
    // Another FIFO may have taken the path since, so device and inode must both agree before the
    // name is removed. This needs fd still open: call it before zrx_fifoClose.
    if (fd >= 0 && lstat(path.c_str(), &byPath) == 0 && fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev &&
        byPath.st_ino == byFd.st_ino)
        unlink(path.c_str());
}
