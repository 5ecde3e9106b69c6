#include "platform/zrxfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tempdir.h"

namespace {

mode_t fileType(const std::string& name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Only what a run may have written is removed; the rest is left as it is, a folder with EISDIR.
TEST(zrxfiles, RemoveOldFileByKindOfName)
{
    TempDir tmp;
    tmp.write("file", "old");
    tmp.write("target", "kept");
    ASSERT_EQ(symlink("target", (tmp / "link").c_str()), 0);
    ASSERT_EQ(symlink("nosuch", (tmp / "dangling").c_str()), 0);
    tmp.mkdir("folder");
    tmp.write("full/inside", "x");
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        int result;
        mode_t after; // 0: gone
    } cases[] = {
        {"file", 0, 0},
        {"link", 0, 0},
        {"dangling", 0, 0},
        {"nosuch", 0, 0},
        {"folder", EISDIR, S_IFDIR},
        {"full", EISDIR, S_IFDIR},
        {"fifo", 0, S_IFIFO},
    };
    for (const auto& c : cases) {
        std::string path = tmp / c.name;
        EXPECT_EQ(zrx_removeOldFile(path.c_str()), c.result) << c.name;
        EXPECT_EQ(fileType(path), c.after) << c.name;
    }
    EXPECT_EQ(fileType(tmp / "target"), (mode_t)S_IFREG);
}

} // namespace
