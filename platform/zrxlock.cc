#include "platform/zrxlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int zrx_lockFileCreate(const std::string& path, int& fd)
{
    fd = -1;
    std::string tmp = path + "." + std::to_string(getpid()) + ".new";
    // Left by a killed process whose id this one has now.
    unlink(tmp.c_str());
    int f = open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0)
        return errno;
    int err = 0;
    if (flock(f, LOCK_EX | LOCK_NB) != 0 || rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        unlink(tmp.c_str());
        close(f);
        return err;
    }
    fd = f;
    return 0;
}

int zrx_lockFileState(const std::string& path, zrx_LockState& state)
{
    state = ZRX_LOCK_ABSENT;
    // Non-blocking, so that a FIFO of that name cannot hold the caller up.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    // A shared lock conflicts only with the holder's exclusive one, never with other lookers.
    int err = 0;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0)
        state = ZRX_LOCK_FREE;
    else if (errno == EWOULDBLOCK)
        state = ZRX_LOCK_HELD;
    else
        err = errno;
    close(fd);
    return err;
}

void zrx_lockFileRelease(const std::string& path, int fd)
{
    if (fd < 0)
        return;
    struct stat byPath, byFd;
    if (lstat(path.c_str(), &byPath) == 0 && fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev &&
        byPath.st_ino == byFd.st_ino)
        unlink(path.c_str());
    close(fd);
}
