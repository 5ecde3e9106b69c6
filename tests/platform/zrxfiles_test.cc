#include "platform/zrxfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tempdir.h"

namespace {

std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that a failed write left with a cut last line loses that line and nothing else; what it
// held before the writes began (keep) stays, whatever it is.
TEST(zrxfiles, CutToWholeLines)
{
    const std::string longLine(5000, 'x'); // the line end lies in an earlier block than the end
    struct {
        const char* what;
        std::string text;
        int64_t keep;
        std::string expected;
    } cases[] = {
        {"whole lines", "a\nbb\n", 0, "a\nbb\n"},
        {"a cut line", "a\nbb\n0\t1.2", 0, "a\nbb\n"},
        {"no line end at all", "0\t1.2", 0, ""},
        {"empty", "", 0, ""},
        {"a cut line far from the last line end", "a\n" + longLine, 0, "a\n"},
        {"a long last line", longLine + "\n" + longLine, 0, longLine + "\n"},
        {"kept text without line end",
         "old"
         "new\ncut",
         3,
         "old"
         "new\n"},
        {"nothing whole after the kept text",
         "old\n"
         "cut",
         4, "old\n"},
        {"kept text past the last line end",
         "ol\nd"
         "cut",
         4, "ol\nd"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        std::string name = dir.write("f", c.text);
        EXPECT_EQ(zrx_cutToWholeLines(name.c_str(), c.keep), 0) << c.what;
        EXPECT_EQ(contents(name), c.expected) << c.what;
    }
}

// A FIFO, a folder or a missing name is not a file to repair: nothing is opened or changed.
TEST(zrxfiles, CutToWholeLinesLeavesAllButRegularFiles)
{
    TempDir dir;
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(zrx_cutToWholeLines(fifo.c_str(), 0), 0);
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    std::string folder = dir.mkdir("folder");
    EXPECT_EQ(zrx_cutToWholeLines(folder.c_str(), 0), 0);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    EXPECT_EQ(zrx_cutToWholeLines((dir / "missing").c_str(), 0), ENOENT);
}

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
