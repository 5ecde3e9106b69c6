/*
 * Checks wildcard matching, directory listing, changing and reading the current directory, and
 * file status. Matching is a pure table of cases; the others work on a temporary folder, and the
 * directory test also changes state of the whole process, which it restores at its end.
 */
#include "platform/zrxfs.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "tempdir.h"

namespace {

TEST(zrxfs, WildcardMatch)
{
    // The pattern must cover the whole name, so "*.ned" refuses "a.ned.bak". Brackets are plain
    // characters: "[ab]" matches only itself. The last case has many ways to place its stars, all
    // of which fail for want of a "b".
    struct {
        const char* pattern;
        const char* name;
        bool expected;
    } cases[] = {
        {"*", "", true},
        {"*", ".hidden", true},
        {"*.ned", "a.ned", true},
        {"*.ned", "a.ned.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
        {"**x", "yx", true},
        {"", "", true},
        {"", "a", false},
        {"abc", "abc", true},
        {"a*", "a", true},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zrx_wildcardMatch(c.pattern, c.name), c.expected) << c.pattern << " " << c.name;
}

TEST(zrxfs, FindFilesSortsAndFilters)
{
    TempDir tmp;
    for (const char* name : {"zeta.ini", "alpha.ini", "Beta.ini", "x.txt"})
        tmp.write(name, "");
    tmp.mkdir("dir.ini");
    using Names = std::vector<std::string>;
    // Order is by character code, so "Beta.ini" comes before "alpha.ini"; folders are listed along
    // with files.
    EXPECT_EQ(zrx_findFiles(tmp.path().c_str(), "*.ini"), (Names{"Beta.ini", "alpha.ini", "dir.ini", "zeta.ini"}));
    EXPECT_EQ(zrx_findFiles(tmp.path().c_str(), ".*"), (Names{".", ".."}));
    EXPECT_EQ(zrx_findFiles((tmp / "nosuch").c_str(), "*"), Names{});
}

TEST(zrxfs, CurrentDirectoryOfAnyLength)
{
    TempDir tmp;
    std::string saved;
    ASSERT_TRUE(zrx_getCurrentDirectory(saved));
    std::string expected = tmp.path();
    ASSERT_TRUE(zrx_changeDirectory(tmp.path().c_str()));
    // Adds 30 parts of 101 characters, slash included, so 3030 in all. Going down one relative
    // step at a time keeps the names passed to the system short.
    for (int i = 0; i < 30; i++) {
        std::string part(100, (char)('a' + i % 26));
        ASSERT_EQ(::mkdir(part.c_str(), 0700), 0);
        ASSERT_TRUE(zrx_changeDirectory(part.c_str()));
        expected += "/" + part;
    }
    std::string dir;
    ASSERT_TRUE(zrx_getCurrentDirectory(dir));
    EXPECT_EQ(dir, expected); // about 3000 characters
    EXPECT_FALSE(zrx_changeDirectory("no-such-directory"));
    EXPECT_FALSE(zrx_changeDirectory(nullptr));
    // The current directory belongs to the process, so later tests would otherwise start in the
    // temporary folder.
    ASSERT_TRUE(zrx_changeDirectory(saved.c_str()));
}

TEST(zrxfs, FileStatus)
{
    TempDir tmp;
    std::string file = tmp.write("f.ini", "x");
    zrx_FileStatus a, b, d;
    ASSERT_TRUE(zrx_fileStatus(file.c_str(), a));
    EXPECT_FALSE(a.isDirectory);
    ASSERT_TRUE(zrx_fileStatus((tmp.path() + "/./f.ini").c_str(), b));
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.inode, b.inode);
    ASSERT_TRUE(zrx_fileStatus(tmp.path().c_str(), d));
    EXPECT_TRUE(d.isDirectory);
    EXPECT_NE(d.inode, a.inode);
    FILE* f = fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    zrx_FileStatus open;
    ASSERT_TRUE(zrx_fileStatus(f, open));
    EXPECT_EQ(open.inode, a.inode);
    fclose(f);
    EXPECT_FALSE(zrx_fileStatus((tmp / "nosuch").c_str(), a));
    // The cast picks the overload for names; a bare nullptr would fit the one for open files as
    // well.
    EXPECT_FALSE(zrx_fileStatus((const char*)nullptr, a));
}

} // namespace
