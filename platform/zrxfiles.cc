#include "platform/zrxfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/zrxclock.h"

std::string zrx_directoryOf(const std::string& prefix)
{
    size_t slash = prefix.rfind('/');
    return slash == std::string::npos ? std::string(".") : prefix.substr(0, slash + 1);
}

int zrx_renameNoReplace(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a hard link fails on an existing name just the same.
    if (link(from, to) != 0)
        return errno;
    return unlink(from) == 0 ? 0 : errno;
}

int zrx_removeOldFile(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // Deleting a device node or a FIFO would lose the very thing the user named (a null device,
    // a reader waiting at the pipe) and leave a plain file in its place.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return 0;
    return unlink(path) == 0 || errno == ENOENT ? 0 : errno;
}

int zrx_openForAppend(const char* path, bool (*stop)(), FILE*& f)
{
    int fd;
    // Non-blocking, so that a FIFO nobody reads fails at once (ENXIO) instead of holding the open
    // where no stop request could end it; a signal's handler restarts a blocked open.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    for (;;) {
        fd = open(path, flags, 0666);
        if (fd >= 0)
            break;
        int err = errno;
        struct stat st;
        // Only a FIFO gets a reader later; a socket gives ENXIO for good.
        if (err != ENXIO || stat(path, &st) != 0 || !S_ISFIFO(st.st_mode))
            return err;
        if (stop && stop())
            return EINTR;
        zrx_clock().sleepMicros(20000);
    }
    // Writes wait for a slow reader instead of failing with EAGAIN.
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0 || !(f = fdopen(fd, "a"))) {
        int err = errno;
        close(fd);
        return err;
    }
    return 0;
}

int zrx_fileSize(const char* path, int64_t& size)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    // Opening anything else (a FIFO, say) could block or read something that is not a file.
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    size = st.st_size;
    return 0;
}

int zrx_checkPrivateDirectory(const std::string& dir)
{
    // A trailing slash would make lstat follow a symbolic link.
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return EACCES;
    return 0;
}

int zrx_makePrivateDirectory(const std::string& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return zrx_checkPrivateDirectory(dir);
}

int zrx_cutToWholeLines(const char* path, int64_t keep)
{
    // Opening a device or a FIFO may have effects of its own: those are not even opened.
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return 0;
    int fd = open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
    }
    // Backwards from the end, a block at a time, to the last line end after keep.
    off_t end = st.st_size;
    off_t cut = std::max<off_t>(keep, 0);
    char block[4096];
    for (off_t pos = end; pos > cut;) {
        size_t n = (size_t)std::min<off_t>(pos - cut, sizeof(block));
        pos -= (off_t)n;
        ssize_t got = pread(fd, block, n, pos);
        if (got != (ssize_t)n) {
            int err = got < 0 ? errno : EIO;
            close(fd);
            return err;
        }
        const void* last = memrchr(block, '\n', n);
        if (last) {
            cut = pos + (static_cast<const char*>(last) - block) + 1;
            break;
        }
    }
    int err = cut < end && ftruncate(fd, cut) != 0 ? errno : 0;
    close(fd);
    return err;
}

int zrx_cutBackTo(const char* path, int64_t size)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode) || st.st_size <= size)
        return 0;
    return truncate(path, std::max<int64_t>(size, 0)) == 0 ? 0 : errno;
}

namespace {

// The path made absolute and rid of ".", ".." and symbolic links, also of a last one that leads
// to a name not made yet (which an open would create).
std::filesystem::path resolvedPath(const char* name)
{
    namespace fs = std::filesystem;
    std::error_code err;
    fs::path p = fs::absolute(name, err);
    for (int links = 0; !err && links < 40; links++) {
        p = fs::weakly_canonical(p, err);
        if (err || !fs::is_symlink(p, err))
            break;
        fs::path target = fs::read_symlink(p, err);
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p.lexically_normal();
}

} // namespace

bool zrx_sameFile(const char* a, const char* b)
{
    if (resolvedPath(a) == resolvedPath(b))
        return true;
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string zrx_fileErrorText(int err)
{
    return err == EISDIR ? "is a folder" : zrx_syserror(err);
}

std::string zrx_syserror(int err)
{
    char buf[256];
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(err, buf, sizeof(buf));
    return text ? text : "unknown error";
}
