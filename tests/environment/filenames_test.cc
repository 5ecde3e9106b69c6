/*
 * Checks path splitting, joining and tidying, wildcard file listing, and a scope object that
 * changes the working directory and puts it back. The path tests compare returned strings, while
 * the globber and scope tests work on real directories made under a TempDir. The working directory
 * belongs to the whole process, so tests that change it first save it with cwd() and return to it
 * before they end.
 */
#include "environment/filenames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unistd.h>

#include "environment/cdirectoryscope.h"
#include "environment/cfilenameglobber.h"
#include "kernel/cenvir.h"
#include "tempdir.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Gives an empty string when getcwd() fails, for instance because the current directory has been
// removed.
std::string cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? buf : "";
}

TEST(FileNames, SplitAndDirectoryOf)
{
    // The directory part keeps its trailing separator, so directory and file joined give back the
    // path: "a/b\c" splits after the last separator of either kind into "a/b\" and "c". Without a
    // separator the directory is ".", and a null path gives the same result as an empty one.
    struct {
        const char* path;
        const char* dir;
        const char* file;
    } cases[] = {
        {"a/b/c.ini", "a/b/", "c.ini"},
        {"a\\b\\c.ini", "a\\b\\", "c.ini"},
        {"a/b\\c", "a/b\\", "c"},
        {"c.ini", ".", "c.ini"},
        {"/c.ini", "/", "c.ini"},
        {"dir/", "dir/", ""},
        {"", ".", ""},
        {nullptr, ".", ""},
    };
    for (const auto& c : cases) {
        std::string dir, file;
        splitFileName(c.path, dir, file);
        EXPECT_EQ(dir, c.dir) << (c.path ? c.path : "(null)");
        EXPECT_EQ(file, c.file) << (c.path ? c.path : "(null)");
        EXPECT_EQ(directoryOf(c.path), c.dir);
    }
}

TEST(FileNames, TidyAndConcat)
{
    EXPECT_EQ(tidyFileName("a//b\\\\c/\\/d"), "a/b/c/d");
    EXPECT_EQ(tidyFileName("//x/"), "/x/");
    EXPECT_EQ(tidyFileName(""), "");
    // Joining adds a slash without looking for one already there, hence the double slash;
    // tidyFileName() is what collapses such runs.
    EXPECT_EQ(concatDirAndFile("/base/", "f.xml"), "/base//f.xml");
    EXPECT_EQ(concatDirAndFile("/base", "sub/f.xml"), "/base/sub/f.xml");
    // A file name that starts with either kind of slash counts as absolute and replaces the
    // directory altogether.
    EXPECT_EQ(concatDirAndFile("/base/", "/abs/f.xml"), "/abs/f.xml");
    EXPECT_EQ(concatDirAndFile("/base/", "\\abs\\f.xml"), "\\abs\\f.xml");
}

TEST(FileNames, ToAbsolutePath)
{
    TempDir tmp;
    std::string saved = cwd();
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    EXPECT_EQ(toAbsolutePath("x/y.ini"), tmp.path() + "/x/y.ini");
    EXPECT_EQ(toAbsolutePath("/etc/x"), "/etc/x");
    EXPECT_EQ(toAbsolutePath("\\x"), "\\x");
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST(FileNames, SplitFileNameList)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(splitFileNameList("a.ned  b.ned\tc.ned "), (Words{"a.ned", "b.ned", "c.ned"}));
    // List files in a directory with a blank: the quotes follow the at-signs.
    EXPECT_EQ(splitFileNameList("@\"/my dir/list\" @@\"/my dir/x.lst\" \"/my dir/a.ned\" /b.ned"),
              (Words{"@/my dir/list", "@@/my dir/x.lst", "/my dir/a.ned", "/b.ned"}));
    // A quote left open takes in the rest of the text as one name.
    EXPECT_EQ(splitFileNameList("\"/open quote"), (Words{"/open quote"}));
    EXPECT_EQ(splitFileNameList(""), Words{});
    EXPECT_EQ(splitFileNameList(nullptr), Words{});
}

TEST(FileNameGlobber, EnumeratesSortedMatches)
{
    TempDir tmp;
    for (const char* name : {"b.ned", "a.ned", "c.txt", "ab.ned", "sub/x.ned"})
        tmp.write(name, "");
    auto all = [](const std::string& pattern) {
        cFileNameGlobber g(pattern.c_str());
        std::vector<std::string> names;
        while (const char* n = g.next())
            names.push_back(n);
        // Once the matches run out, a further call must give null again.
        EXPECT_EQ(g.next(), nullptr);
        return names;
    };
    using Names = std::vector<std::string>;
    std::string d = tmp.path() + "/";
    EXPECT_EQ(all(d + "*.ned"), (Names{d + "a.ned", d + "ab.ned", d + "b.ned"}));
    EXPECT_EQ(all(d + "?.ned"), (Names{d + "a.ned", d + "b.ned"}));
    // The star also matches "." and ".." and subdirectories, but does not descend into them:
    // sub/x.ned is absent. In the sorted order '.' comes before letters, which also puts a.ned
    // ahead of ab.ned.
    EXPECT_EQ(all(d + "*"), (Names{d + ".", d + "..", d + "a.ned", d + "ab.ned", d + "b.ned", d + "c.txt", d + "sub"}));
    EXPECT_EQ(all(d + "*.xml"), Names{});
    EXPECT_EQ(all(d + "nosuch/*.ned"), Names{});
    EXPECT_EQ(all(d + "nosuch.ned"), Names{d + "nosuch.ned"}); // no wildcard: as given
    EXPECT_EQ(all(""), Names{""});

    std::string saved = cwd();
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    EXPECT_EQ(all("sub/*.ned"), Names{"sub/x.ned"});
    // A backslash in the pattern comes back as a forward slash in the names.
    EXPECT_EQ(all("sub\\*.ned"), Names{"sub/x.ned"});
    EXPECT_EQ(all("b*"), Names{"b.ned"});
    ASSERT_EQ(chdir(saved.c_str()), 0);

    try {
        // The constructor itself is expected to throw, before any call to next().
        cFileNameGlobber g("dir*/sub/*.ned");
        FAIL() << "no error";
    }
    catch (std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "dir*/sub/: wildcard characters in directory names are not allowed");
    }
}

TEST(DirectoryScope, ChangesAndRestores)
{
    TempDir tmp;
    tmp.mkdir("inner");
    std::string saved = cwd();
    {
        cDirectoryScope scope((tmp / "inner").c_str());
        EXPECT_EQ(cwd(), tmp / "inner");
    }
    EXPECT_EQ(cwd(), saved);
    {
        cDirectoryScope scope((tmp / "inner").c_str());
        // Leaving early restores the directory at once, and the destructor that runs afterwards
        // must not alter that.
        scope.leave();
        EXPECT_EQ(cwd(), saved);
    }
    EXPECT_EQ(cwd(), saved);
    {
        cDirectoryScope none(nullptr);
        EXPECT_EQ(cwd(), saved);
    }
    std::string missing = tmp / "missing";
    // A constructor that throws leaves the working directory as it was.
    EXPECT_EQ(errorOf([&] { cDirectoryScope scope(missing.c_str()); }),
              "Cannot temporarily change to directory `" + missing + "' (does it exist?)");
    EXPECT_EQ(cwd(), saved);
}

TEST(DirectoryScope, ReportsWhenTheDirectoryToReturnToIsGone)
{
    TempDir tmp;
    std::string saved = cwd();
    std::string gone = tmp.mkdir("gone");
    tmp.mkdir("other");
    ASSERT_EQ(chdir(gone.c_str()), 0);
    {
        cDirectoryScope scope((tmp / "other").c_str());
        ASSERT_EQ(rmdir(gone.c_str()), 0);
        EXPECT_EQ(errorOf([&] { scope.leave(); }), "Cannot change back to directory `" + gone + "'");
    }
    tmp.mkdir("gone2");
    ASSERT_EQ(chdir((tmp / "gone2").c_str()), 0);
    {
        // Here the destructor does the return, and its failure arrives as application output
        // instead of an exception. The guard therefore has to outlive the scope, whose inner block
        // ends before the output is checked.
        TestAppGuard g;
        {
            cDirectoryScope scope((tmp / "other").c_str());
            ASSERT_EQ(rmdir((tmp / "gone2").c_str()), 0);
        }
        EXPECT_EQ(g.app->output, "Cannot change back to directory `" + (tmp / "gone2") + "'\n");
    }
    // Now the current directory itself goes.
    ASSERT_EQ(rmdir((tmp / "other").c_str()), 0);
    // The failed return left the process in "other", which has just been removed, so the scope
    // cannot find out where it would have to return to.
    EXPECT_EQ(errorOf([&] { cDirectoryScope scope(tmp.path().c_str()); }), "Cannot get the name of current directory");
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

} // namespace
