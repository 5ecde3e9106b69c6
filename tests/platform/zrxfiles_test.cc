/*
 * Checks file repair, removal, opening for append and name comparison on real files, folders,
 * links, sockets and pipes made in a temporary folder. Tables of cases pair a starting state with
 * the expected result, 0 or an errno value, and the state afterwards, which contents() and
 * fileType() read back without the functions under test. The two tests of opening for append share
 * the counter stopAsked, raised by the stop callbacks, so both reset it before a call.
 */
#include "platform/zrxfiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "tempdir.h"

namespace {

// Reads to the end of the file in binary, so line ends arrive unchanged. A file that can't be
// opened gives an empty string, the same as an empty file. On a FIFO it waits for a writer and
// returns once the writing end is closed.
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
        // Number of leading bytes that must survive. With 3, "oldnew\ncut" is cut after the line
        // end at offset 6, to 7 bytes; with 4, "ol\ndcut" keeps "ol\nd", although its last line
        // end is at offset 2.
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

    // Unlike the FIFO and the folder, which count as success, a missing name is reported.
    EXPECT_EQ(zrx_cutToWholeLines((dir / "missing").c_str(), 0), ENOENT);
}

// Uses lstat() so that a link is seen as a link, even when its target is missing; stat() would
// report a dangling link that was left behind as gone. 0 stands for no such name.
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
    // The link text is relative to the folder holding the link, so this one leads to the file
    // "target" beside it.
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
    // Removing "link" must take the link alone and not follow it to its target.
    EXPECT_EQ(fileType(tmp / "target"), (mode_t)S_IFREG);
}

// What zrx_openForAppend gives for each kind of name; a stop request is never asked for anything
// but a FIFO without a reader.
std::atomic<int> stopAsked{0};
// Lets the wait go on, and counts how often it was asked.
bool neverStop()
{
    stopAsked++;
    return false;
}
// Ends the wait on the third question, so a FIFO that never gets a reader gives EINTR with a count
// of exactly 3.
bool stopOnThirdAsk()
{
    return ++stopAsked >= 3;
}

TEST(zrxfiles, OpenForAppendByKindOfName)
{
    TempDir tmp;
    tmp.write("old", "earlier\n");
    tmp.mkdir("folder");
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sockName = tmp / "sock";
    // Strictly less, because strcpy() also copies the terminating zero.
    ASSERT_LT(sockName.size(), sizeof(addr.sun_path));
    strcpy(addr.sun_path, sockName.c_str());
    // Binding creates the socket's name in the folder; it can't be opened like a file, hence ENXIO
    // in the table.
    ASSERT_EQ(bind(sock, (sockaddr*)&addr, sizeof(addr)), 0);
    const struct {
        const char* name;
        bool (*stop)();
        int result;
        const char* after; // the file's text afterwards, null for no file
        int asks;
    } cases[] = {
        {"old", neverStop, 0, "earlier\nline\n", 0}, {"new", neverStop, 0, "line\n", 0},
        {"nodir/x", neverStop, ENOENT, nullptr, 0},  {"folder", neverStop, EISDIR, nullptr, 0},
        {"sock", neverStop, ENXIO, nullptr, 0},      {"fifo", stopOnThirdAsk, EINTR, nullptr, 3},
    };
    for (const auto& c : cases) {
        stopAsked = 0;
        FILE* f = nullptr;
        EXPECT_EQ(zrx_openForAppend((tmp / c.name).c_str(), c.stop, f), c.result) << c.name;
        EXPECT_EQ(stopAsked, c.asks) << c.name;
        // The line may sit in the stream's buffer until fclose(), so the file is closed before its
        // text is compared.
        if (f) {
            fputs("line\n", f);
            EXPECT_EQ(fclose(f), 0);
        }
        EXPECT_EQ(f != nullptr, c.result == 0) << c.name;
        if (c.after) {
            EXPECT_EQ(contents(tmp / c.name), c.after) << c.name;
        }
    }
    close(sock);
}

// A reader that comes later is waited for, and then gets everything: the pipe is written to with
// blocking writes, more than it holds at once.
TEST(zrxfiles, OpenForAppendWaitsForTheReaderOfAFifo)
{
    TempDir tmp;
    std::string fifo = tmp / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opens the FIFO only after 200 ms. Until then the open in the main thread finds no reader and
    // has to keep asking whether to stop.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        received = contents(fifo);
    });
    stopAsked = 0;
    FILE* f = nullptr;
    ASSERT_EQ(zrx_openForAppend(fifo.c_str(), neverStop, f), 0);
    EXPECT_GT(stopAsked, 2);
    std::string sent;
    // Makes 148,890 bytes, more than the 65,536 a Linux pipe holds by default, so writing can only
    // finish while the reader is draining it.
    for (int i = 0; i < 20000; i++)
        sent += "0\t" + std::to_string(i) + "\n";
    EXPECT_EQ(fwrite(sent.data(), 1, sent.size(), f), sent.size());
    // Closing the writing end gives the reader its end of file; joining first would wait forever.
    EXPECT_EQ(fclose(f), 0);
    reader.join();
    EXPECT_EQ(received, sent);
}

// The size is an upper limit: "one\ntwo\nthr" with 4 becomes "one\n", while "on" with 4 stays 2
// bytes long and is not padded. A FIFO is left alone with result 0, and a missing name gives
// ENOENT.
TEST(zrxfiles, CutBackTo)
{
    TempDir tmp;
    const struct {
        const char* what;
        std::string text;
        int64_t size;
        std::string expected;
    } cases[] = {
        {"longer", "one\ntwo\nthr", 4, "one\n"},
        {"as long", "one\n", 4, "one\n"},
        {"shorter", "on", 4, "on"},
        {"to nothing", "one\n", 0, ""},
    };
    for (const auto& c : cases) {
        std::string name = tmp.write("f", c.text);
        EXPECT_EQ(zrx_cutBackTo(name.c_str(), c.size), 0) << c.what;
        EXPECT_EQ(contents(name), c.expected) << c.what;
    }
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(zrx_cutBackTo((tmp / "fifo").c_str(), 0), 0);
    EXPECT_EQ(fileType(tmp / "fifo"), (mode_t)S_IFIFO);
    EXPECT_EQ(zrx_cutBackTo((tmp / "missing").c_str(), 0), ENOENT);
}

// Two names of one file, however spelt or linked; existing or not.
TEST(zrxfiles, SameFile)
{
    TempDir tmp;
    tmp.write("file", "x");
    tmp.write("other", "y");
    tmp.mkdir("sub");
    ASSERT_EQ(symlink("file", (tmp / "link").c_str()), 0);
    // Resolves from within "sub" to "new" in the temporary folder, which is never created. Names
    // without a file have no inode to compare, so those cases depend on resolving the path.
    ASSERT_EQ(symlink("../new", (tmp / "sub/dangling").c_str()), 0);
    ASSERT_EQ(symlink(tmp.path().c_str(), (tmp / "sub/up").c_str()), 0);
    // A hard link has a path of its own that resolves to nothing else, so only the file's identity
    // shows that "hard" and "file" are one.
    ASSERT_EQ(link((tmp / "file").c_str(), (tmp / "hard").c_str()), 0);
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {tmp / "file", tmp / "file", true},
        {tmp / "file", tmp / "./file", true},
        {tmp / "file", tmp / "sub/../file", true},
        {tmp / "file", tmp / "link", true},
        {tmp / "file", tmp / "hard", true},
        {tmp / "file", tmp / "sub/up/file", true},
        {tmp / "new", tmp / "./new", true},
        {tmp / "new", tmp / "sub/dangling", true},
        {tmp / "new", tmp / "sub/up/new", true},
        {tmp / "file", tmp / "other", false},
        {tmp / "new", tmp / "newer", false},
        {tmp / "file", tmp / "sub/file", false},
        {cwd + "/x", "x", true},
        {cwd + "/x", "./y", false},
    };
    // Both orders are tried, since the answer must not depend on which name comes first.
    for (const auto& c : cases) {
        EXPECT_EQ(zrx_sameFile(c.a.c_str(), c.b.c_str()), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(zrx_sameFile(c.b.c_str(), c.a.c_str()), c.same) << c.b << " and " << c.a;
    }
}

} // namespace
