#include "platform/zrxlock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tempdir.h"

namespace {

zrx_LockState stateOf(const std::string& path)
{
    zrx_LockState state = ZRX_LOCK_HELD;
    EXPECT_EQ(zrx_lockFileState(path, state), 0);
    return state;
}

// A child that takes the lock and then waits to be stopped or killed.
pid_t holdInChild(const std::string& path)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int fd;
        char ok = zrx_lockFileCreate(path, fd) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char ok = 'n';
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    EXPECT_EQ(ok, 'y');
    return pid;
}

TEST(zrxlock, HeldWhileTheHolderLivesFreeOnceItIsKilled)
{
    TempDir dir;
    std::string path = dir / "process-1.lock";
    EXPECT_EQ(stateOf(path), ZRX_LOCK_ABSENT);
    // What an earlier, killed holder left: a file that locks nothing.
    std::ofstream(path) << "stale";
    EXPECT_EQ(stateOf(path), ZRX_LOCK_FREE);

    pid_t holder = holdInChild(path);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_HELD);
    // Looking does not take it from the holder, and a stopped holder still holds it.
    EXPECT_EQ(stateOf(path), ZRX_LOCK_HELD);
    kill(holder, SIGSTOP);
    usleep(100000);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_HELD);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_FREE);
}

TEST(zrxlock, ReleaseRemovesOnlyItsOwnFile)
{
    TempDir dir;
    std::string path = dir / "process-0.lock";
    int fd = -1;
    ASSERT_EQ(zrx_lockFileCreate(path, fd), 0);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_HELD);
    zrx_lockFileRelease(path, fd);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_ABSENT);

    // A later process has replaced the file: the earlier one's release leaves it.
    int first = -1, second = -1;
    ASSERT_EQ(zrx_lockFileCreate(path, first), 0);
    ASSERT_EQ(zrx_lockFileCreate(path, second), 0);
    zrx_lockFileRelease(path, first);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_HELD);
    zrx_lockFileRelease(path, second);
    EXPECT_EQ(stateOf(path), ZRX_LOCK_ABSENT);

    EXPECT_EQ(zrx_lockFileCreate(dir / "missing/process-0.lock", fd), ENOENT);
    EXPECT_EQ(fd, -1);
}

} // namespace
