/*
 * Runs the vector, scalar and snapshot file managers against real files in a scratch directory and
 * compares what they leave there. A test passes an ini text to configure(), which installs a
 * ResultApp with fresh managers in the global ev. The fixture's startRun() then sets up an empty
 * network under a run number and starts the managers, and endRun() ends them in reverse order.
 * Failures are brought on with folders, links, FIFOs, device nodes, dropped privileges and a file
 * size limit, and are compared as the texts that errorOf() returns.
 */
#include "environment/filemgrs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "environment/cinifile.h"
#include "kernel/carray.h"
#include "kernel/cenvir.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "tempdir.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Builds no modules: the tests need a run number and a network name, and the name "ResultNet"
// appears in the run headers of the scalar file.
class EmptyNetwork : public cNetworkType {
public:
    EmptyNetwork() : cNetworkType("ResultNet") {}
    void setupNetwork() override {}
};

// A test user interface that owns the three file managers.
class ResultApp : public TestApp {
public:
    using TestApp::TestApp;
    // Not done in the constructor: configure() calls it once ev.app points to this object, so the
    // managers are constructed with the user interface already installed.
    void createManagers()
    {
        outVectorManager = new cFileOutputVectorManager;
        outScalarManager = new cFileOutputScalarManager;
        snapshotManager = new cFileSnapshotManager;
    }
    void setAppendHost(bool on) { fnameAppendHost = on; }
    cOutputVectorManager* vectors() { return outVectorManager; }
    cOutputScalarManager* scalars() { return outScalarManager; }
    cSnapshotManager* snapshots() { return snapshotManager; }
};

// A file that cannot be opened gives an empty string, so a comparison with "" does not tell a
// missing file from an empty one.
std::string slurp(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// access() follows symbolic links, so a link whose target is missing counts as not existing.
bool exists(const std::string& name)
{
    return access(name.c_str(), F_OK) == 0;
}

// lstat() looks at the name itself, so a symbolic link is reported as a link and not as what it
// points to. The result is 0 when nothing has that name.
mode_t fileType(const std::string& name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class ResultFilesTest : public testing::Test {
protected:
    TempDir tmp;
    std::unique_ptr<EmptyNetwork> owner{new EmptyNetwork};
    EmptyNetwork& network() { return *owner; }
    // Null until configure() is called. Owned by the fixture and deleted in TearDown(); a test
    // that configures more than once has to delete the earlier one itself.
    ResultApp* app = nullptr;
    std::string savedDir;

    // Default result file names are relative to the current directory.
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
        // The current directory belongs to the whole process, so it is kept here for TearDown() to
        // go back to before the scratch directory is destroyed with the fixture.
        savedDir = buf;
        ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    }

    // Reads the configuration from an ini file in the scratch directory (so relative result file
    // names land there) and installs the user interface with fresh managers.
    void configure(const std::string& ini)
    {
        cIniFile* config = new cIniFile;
        config->readFile(tmp.write("test.ini", ini).c_str());
        app = new ResultApp(config);
        // Overwrites the pointers without deleting an earlier app. Tests that call configure() in
        // a loop therefore clear ev.app and delete app first.
        ev.app = app;
        app->createManagers();
    }
    void TearDown() override
    {
        // Cleared before the delete, so that ev does not point to a destroyed app. When
        // configure() was not called, app is null and the delete does nothing.
        ev.app = nullptr;
        delete app;
        EXPECT_EQ(chdir(savedDir.c_str()), 0);
        simulation.deleteNetwork();
    }
    void startRun(int run)
    {
        // The network comes first because the managers start from the run it sets: run 3 makes
        // them read the entries of [Run 3], and the scalar file's header names the run and the
        // network.
        simulation.setupNetwork(&network(), run);
        app->vectors()->startRun();
        app->scalars()->startRun();
        app->snapshots()->startRun();
    }
    void endRun()
    {
        app->snapshots()->endRun();
        app->scalars()->endRun();
        app->vectors()->endRun();
    }
};

TEST_F(ResultFilesTest, VectorsDeclaredAtTheirFirstSampleAndInterleaved)
{
    configure("[General]\n");
    startRun(1);
    cOutputVectorManager* m = app->vectors();
    EXPECT_STREQ(m->fileName(), "zorvane.vec");
    // Ids are given in the order of registration, here 0, 1 and 2, while a declaration is written
    // just before the vector's first sample. As b is recorded first, "vector 1" heads the file,
    // and the vector without samples leaves no line.
    void* a = m->registerVector("net.host[0]", "queue length", 1);
    void* b = m->registerVector("net.sink", "delay \"x\"", 2);
    void* never = m->registerVector("net.sink", "unused", 1);
    EXPECT_TRUE(m->record(b, 0.5, 1.25, -3));
    EXPECT_TRUE(m->record(a, 1, 7));
    EXPECT_TRUE(m->record(b, 2, 0.1, 1e-20));
    // Shows the default of twelve significant digits: 1/3 is written as 0.333333333333, and the
    // fifteen digits of 123456789012345 are cut to 1.23456789012e+14.
    EXPECT_TRUE(m->record(a, 1.0 / 3, 123456789012345.0));
    endRun();
    m->deregisterVector(a);
    m->deregisterVector(b);
    m->deregisterVector(never);
    EXPECT_EQ(slurp(tmp / "zorvane.vec"), "vector 1  \"net.sink\"  \"delay \"x\"\"  2\n"
                                          "1\t0.5\t1.25\t-3\n"
                                          "vector 0  \"net.host[0]\"  \"queue length\"  1\n"
                                          "0\t1\t7\n"
                                          "1\t2\t0.1\t1e-20\n"
                                          "0\t0.333333333333\t1.23456789012e+14\n");
}

TEST_F(ResultFilesTest, PrecisionKeys)
{
    configure("[General]\noutput-vector-precision = 3\noutput-scalar-precision = 5\n");
    startRun(0);
    void* v = app->vectors()->registerVector("net.a", "v", 1);
    // The precision applies to the time column as well: with 3 digits the time 1234.5 becomes
    // 1.23e+03 and the value 2/3 becomes 0.667.
    EXPECT_TRUE(app->vectors()->record(v, 1234.5, 2.0 / 3));
    // A null module is written as an empty name and a null scalar name as "(null)". With 5 digits
    // 1234567 becomes 1.2346e+06.
    app->scalars()->recordScalar(nullptr, nullptr, 1234567.0);
    app->scalars()->recordScalar(nullptr, "pi", 3.14159265);
    endRun();
    app->vectors()->deregisterVector(v);
    EXPECT_EQ(slurp(tmp / "zorvane.vec"), "vector 0  \"net.a\"  \"v\"  1\n0\t1.23e+03\t0.667\n");
    EXPECT_EQ(slurp(tmp / "zorvane.sca"), "run 0 \"ResultNet\"\n"
                                          "scalar \"\" \t\"(null)\" \t1.2346e+06\n"
                                          "scalar \"\" \t\"pi\" \t3.1416\n");
}

// Data lines are formatted without fprintf; they must still be exactly what "%.*g" gives, for
// any value and precision.
TEST_F(ResultFilesTest, DataLinesAsPrintfWritesThem)
{
    // The fixed seed gives the same values in each run of the test, so a difference can be
    // reproduced.
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.125,
                                  2.5,
                                  -1234.5,
                                  1e22,
                                  1e23,
                                  123456789012.5,
                                  0.1 + 0.2,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // Arbitrary bit patterns (all magnitudes, subnormals, NaNs), and decimals with few digits,
    // where rounding ties are likely.
    for (int i = 0; i < 3000; i++) {
        uint64_t bits = random();
        double d;
        memcpy(&d, &bits, sizeof(d));
        values.push_back(d);
        // The subtraction is unsigned and may wrap; the cast to int64_t turns the result into the
        // negative number meant. A remainder of 0 gives -1000000 and so -1000.0, a remainder of
        // 2000000 gives 1000.0, and the values between have up to three decimals.
        values.push_back((double)(int64_t)(random() % 2000001 - 1000000) / 1000);
    }
    // Edge cases of "%.*g" are among these: a negative precision counts as none given, which means
    // 6, and 0 is taken as 1. From 17 digits on a double is told apart from its neighbours, and 25
    // and 120 ask for more digits than that.
    for (int prec : {-1, 0, 1, 2, 3, 6, 12, 15, 17, 25, 120}) {
        SCOPED_TRACE(prec);
        if (app) {
            ev.app = nullptr;
            delete app;
        }
        configure("[General]\noutput-vector-precision = " + std::to_string(prec) + "\n");
        startRun(0);
        void* one = app->vectors()->registerVector("net.a", "one", 1);
        void* two = app->vectors()->registerVector("net.a", "two", 2);
        // Declarations first, so that the rest are data lines only.
        app->vectors()->record(one, 0, 0);
        app->vectors()->record(two, 0, 0, 0);
        app->vectors()->flush();
        // The expected text starts from what the manager has written so far, the two declarations
        // and their first lines. Without the flush() before it these could still be in the
        // manager's buffer and be missing here.
        std::string expected = slurp(tmp / "zorvane.vec");
        // Long enough for the worst case: at precision 120 a number takes some 130 characters, and
        // a line has at most three numbers and a short id.
        char line[1024];
        // Neighbours are paired, so that a value serves as a time, as a first value and as a
        // second one. The bound keeps `values[i + 1]` inside the vector.
        for (size_t i = 0; i + 1 < values.size(); i++) {
            // Times before 0 would be dropped; a NaN time is not before the start either.
            double t = std::fabs(values[i]);
            EXPECT_TRUE(app->vectors()->record(one, t, values[i + 1]));
            snprintf(line, sizeof(line), "%ld\t%.*g\t%.*g\n", 0L, prec, t, prec, values[i + 1]);
            expected += line;
            EXPECT_TRUE(app->vectors()->record(two, t, values[i + 1], values[i]));
            snprintf(line, sizeof(line), "%ld\t%.*g\t%.*g\t%.*g\n", 1L, prec, t, prec, values[i + 1], prec, values[i]);
            expected += line;
        }
        endRun();
        app->vectors()->deregisterVector(one);
        app->vectors()->deregisterVector(two);
        // Line by line: a difference is then shown as the line it is in.
        std::istringstream actualLines(slurp(tmp / "zorvane.vec")), expectedLines(expected);
        std::string actualLine, expectedLine;
        int differences = 0;
        // Gives up after five differences to keep the output short. A line missing from the file
        // reads as empty and so counts as a difference.
        while (std::getline(expectedLines, expectedLine) && differences < 5) {
            std::getline(actualLines, actualLine);
            if (actualLine != expectedLine) {
                ADD_FAILURE() << "written " << actualLine << ", printf gives " << expectedLine;
                differences++;
            }
        }
        EXPECT_FALSE(std::getline(actualLines, actualLine)) << "more lines than expected: " << actualLine;
    }
}

TEST_F(ResultFilesTest, IntervalsAndEnabledFlags)
{
    // Either end of an interval may be left out, a unit as in `2s` is accepted, and both ends
    // belong to the interval: 5 and 10 are kept for `5..10`, while 4.9 and 10.1 are dropped. An
    // open start still means time 0, so -0.5 is dropped for `..`.
    configure("[OutVectors]\n"
              "net.a.v.interval = ..100\n"
              "net.b.v.interval = ..\n"
              "net.c.v.interval = 5..10\n"
              "net.d.v.interval = 2s..\n"
              "net.off.*.enabled = false\n"
              "[Run 2]\n"
              "**.enabled = false\n");
    startRun(1);
    cOutputVectorManager* m = app->vectors();
    struct Case {
        const char* module;
        std::vector<double> kept, dropped;
    } cases[] = {
        {"net.a", {0, 50, 100}, {-1, 100.5}}, {"net.b", {0, 1e9}, {-0.5}}, {"net.c", {5, 10}, {4.9, 10.1}},
        {"net.d", {2, 1e9}, {1.9}},           {"net.off", {}, {0, 5}},
    };
    for (const Case& c : cases) {
        void* h = m->registerVector(c.module, "v", 1);
        for (double t : c.kept)
            EXPECT_TRUE(m->record(h, t, 1)) << c.module << " t=" << t;
        // A dropped sample is answered with false. The form with two values is used here to show
        // that it obeys the interval and the enabled flag too.
        for (double t : c.dropped)
            EXPECT_FALSE(m->record(h, t, 1, 2)) << c.module << " t=" << t;
        m->deregisterVector(h);
    }
    endRun();
    std::string vec = slurp(tmp / "zorvane.vec");
    EXPECT_EQ(vec.find("net.off"), std::string::npos); // no samples, so no declaration either

    // A run section can switch every vector off with a wildcard.
    startRun(2);
    void* h = m->registerVector("net.a", "v", 1);
    EXPECT_FALSE(m->record(h, 1, 1));
    m->deregisterVector(h);
    endRun();
    // The start of run 2 removed the file of run 1, and as no sample passed in run 2, no new file
    // was made.
    EXPECT_FALSE(exists(tmp / "zorvane.vec"));
}

TEST_F(ResultFilesTest, BadIntervalsAreReportedAtRegistration)
{
    configure("[OutVectors]\n"
              "net.a.v.interval = 100\n"
              "net.b.v.interval = 5x..10\n"
              "net.c.v.interval = 5..10y\n");
    startRun(0);
    cOutputVectorManager* m = app->vectors();
    // Each names the ini file and line of the interval.
    const std::string file = "`" + tmp / "test.ini" + "' line ";
    EXPECT_EQ(errorOf([&] { m->registerVector("net.a", "v", 1); }),
              "Error in output vector interval net.a.v.interval=100 -- contains no `..' (" + file + "2)");
    EXPECT_EQ(errorOf([&] { m->registerVector("net.b", "v", 1); }),
              "Error in output vector interval net.b.v.interval=5x..10 (" + file + "3)");
    EXPECT_EQ(errorOf([&] { m->registerVector("net.c", "v", 1); }),
              "Error in output vector interval net.c.v.interval=5..10y (" + file + "4)");
}

TEST_F(ResultFilesTest, LongNamesDoNotOverflowTheKey)
{
    std::string module = "net." + std::string(3000, 'm');
    // The pattern needs the last `m` of the module name and the whole of `.v.enabled` after it. A
    // key cut short would not match, the vector would stay enabled and the record below would
    // return true.
    configure("[OutVectors]\nnet.*m.v.enabled = false\n");
    startRun(0);
    void* h = app->vectors()->registerVector(module.c_str(), "v", 1);
    EXPECT_FALSE(app->vectors()->record(h, 1, 1));
    app->vectors()->deregisterVector(h);
}

TEST_F(ResultFilesTest, SecondRunReplacesVectorsAndAppendsScalars)
{
    configure("[General]\n");
    cOutputVectorManager* m = app->vectors();
    // Both files are written in both runs. Run 2 must leave its own sample alone in the vector
    // file, time 2 and value 20, but add its header and scalar below those of run 1.
    for (int run = 1; run <= 2; run++) {
        startRun(run);
        void* h = m->registerVector("net.a", "v", 1);
        m->record(h, run, run * 10);
        app->scalars()->recordScalar(nullptr, "n", run);
        m->deregisterVector(h);
        endRun();
    }
    // Vector ids keep counting across runs.
    EXPECT_EQ(slurp(tmp / "zorvane.vec"), "vector 1  \"net.a\"  \"v\"  1\n1\t2\t20\n");
    EXPECT_EQ(slurp(tmp / "zorvane.sca"), "run 1 \"ResultNet\"\nscalar \"\" \t\"n\" \t1\n"
                                          "run 2 \"ResultNet\"\nscalar \"\" \t\"n\" \t2\n");
}

TEST_F(ResultFilesTest, FileNamesPerRunRelativeToTheIniFile)
{
    tmp.mkdir("out");
    // A name from the ini file is taken relative to the folder of that file and comes back as a
    // full path, while the default name stays as it is, relative to the current directory. An
    // entry under [Run 3] goes before the one under [General].
    configure("[General]\noutput-vector-file = out/all.vec\n"
              "[Run 3]\noutput-vector-file = out/three.vec\noutput-scalar-file = out/three.sca\n"
              "snapshot-file = out/three.sna\n");
    startRun(1);
    EXPECT_EQ(std::string(app->vectors()->fileName()), tmp / "out/all.vec");
    EXPECT_STREQ(app->scalars()->fileName(), "zorvane.sca");
    startRun(3);
    EXPECT_EQ(std::string(app->vectors()->fileName()), tmp / "out/three.vec");
    EXPECT_EQ(std::string(app->scalars()->fileName()), tmp / "out/three.sca");
    EXPECT_EQ(std::string(app->snapshots()->fileName()), tmp / "out/three.sna");
}

TEST_F(ResultFilesTest, HostNameAndProcessIdAppended)
{
    configure("[General]\n");
    app->setAppendHost(true);
    const char* saved = getenv("HOST");
    // Copied, since the pointer from getenv() may become invalid when the environment is changed
    // below.
    std::string savedHost = saved ? saved : "";
    setenv("HOST", "zhost", 1);
    startRun(0);
    EXPECT_EQ(std::string(app->vectors()->fileName()), "zorvane.vec.zhost." + std::to_string(getpid()));
    std::string name = "x.sca";
    unsetenv("HOST");
    const char* hn = getenv("HOSTNAME");
    std::string savedHostname = hn ? hn : "";
    unsetenv("HOSTNAME");
    unsetenv("COMPUTERNAME");
    EXPECT_EQ(errorOf([&] { app->processFileName(name); }),
              "Cannot append hostname to file name `x.sca': no HOST, HOSTNAME or COMPUTERNAME (Windows) "
              "environment variable");
    if (saved)
        setenv("HOST", savedHost.c_str(), 1);
    if (hn)
        setenv("HOSTNAME", savedHostname.c_str(), 1);
    // With the option off the name is left alone. The comparison after it also shows that the
    // failed call above did not change the name.
    app->setAppendHost(false);
    app->processFileName(name);
    EXPECT_EQ(name, "x.sca");
}

TEST_F(ResultFilesTest, OldFilesRemovedExceptScalars)
{
    tmp.write("zorvane.vec", "old vectors\n");
    tmp.write("zorvane.sna", "old snapshot\n");
    tmp.write("zorvane.sca", "old scalars\n");
    configure("[General]\n");
    startRun(0);
    // Already gone when the run starts, before anything is recorded, so results of an earlier run
    // are not taken for those of this one.
    EXPECT_FALSE(exists(tmp / "zorvane.vec"));
    EXPECT_FALSE(exists(tmp / "zorvane.sna"));
    app->scalars()->recordScalar(nullptr, "s", 1);
    endRun();
    EXPECT_EQ(slurp(tmp / "zorvane.sca"), "old scalars\nrun 0 \"ResultNet\"\nscalar \"\" \t\"s\" \t1\n");
}

TEST_F(ResultFilesTest, RemovalAndOpenFailures)
{
    // Writing a file below the name makes the name itself a folder that is not empty. `plain`, by
    // contrast, is a regular file used as if it were a folder, which makes the removal of
    // `plain/x.vec` fail with "Not a directory".
    tmp.write("busy.vec/inside", "x");
    tmp.write("busy.sna/inside", "x");
    tmp.write("plain", "x");
    configure("[General]\noutput-vector-file = busy.vec\nsnapshot-file = busy.sna\n"
              "[Run 1]\noutput-vector-file = nodir/x.vec\noutput-scalar-file = nodir/x.sca\n"
              "snapshot-file = x.sna\n"
              "[Run 2]\noutput-vector-file = plain/x.vec\n");
    simulation.setupNetwork(&network(), 0);
    EXPECT_EQ(errorOf([&] { app->vectors()->startRun(); }),
              "Cannot remove old output vector file `" + tmp / "busy.vec" + "': is a folder");
    EXPECT_EQ(errorOf([&] { app->snapshots()->startRun(); }),
              "Cannot remove old snapshot file `" + tmp / "busy.sna" + "': is a folder");
    EXPECT_EQ(slurp(tmp / "busy.vec/inside"), "x");
    // Other failures give the system's reason.
    simulation.setupNetwork(&network(), 2);
    EXPECT_EQ(errorOf([&] { app->vectors()->startRun(); }),
              "Cannot remove old output vector file `" + tmp / "plain/x.vec" + "': Not a directory");

    // Starting works although `nodir` does not exist: there is no old file to remove, and the
    // result files are opened only when something is written. The failures therefore come from the
    // first record of each kind.
    startRun(1);
    void* h = app->vectors()->registerVector("net.a", "v", 1);
    EXPECT_EQ(errorOf([&] { app->vectors()->record(h, 1, 1); }),
              "Cannot open output file `" + tmp / "nodir/x.vec" + "': No such file or directory");
    EXPECT_EQ(errorOf([&] { app->scalars()->recordScalar(nullptr, "s", 1); }),
              "Cannot open output file `" + tmp / "nodir/x.sca" + "': No such file or directory");
    app->vectors()->deregisterVector(h);
}

// The scalar file is appended to, never removed: a folder of its name is refused when the run
// starts, not after it at the first scalar, and is kept.
TEST_F(ResultFilesTest, FolderAsTheScalarFileIsRefusedAtTheStart)
{
    tmp.write("out.sca/inside", "x");
    configure("[General]\noutput-scalar-file = out.sca\n");
    simulation.setupNetwork(&network(), 0);
    EXPECT_EQ(errorOf([&] { app->scalars()->startRun(); }),
              "Cannot open output file `" + tmp / "out.sca" + "': is a folder");
    EXPECT_EQ(slurp(tmp / "out.sca/inside"), "x");
}

// Runs f in a child process as a user without privileges (root passes every permission check);
// returns what f returns, or why it could not be run.
std::string asUnprivileged(const std::function<std::string()>& f)
{
    // Without root privileges the permission checks apply already, so f can run in this process.
    if (geteuid() != 0)
        return f();
    int fds[2];
    if (pipe(fds) != 0)
        return "(no pipe)";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group has to be changed first: once the user id is given up, the process may no
        // longer change its group.
        std::string result = setgid(65534) == 0 && setuid(65534) == 0 ? f() : "(cannot drop privileges)";
        ssize_t n = write(fds[1], result.data(), result.size());
        // _exit() leaves without running destructors or writing out stdio buffers. The child has
        // copies of the parent's, and with exit() buffered test output could appear twice.
        _exit(n == (ssize_t)result.size() ? 0 : 1);
    }
    // The read loop ends when no write end is open any more, so the parent has to give up its own
    // copy or it would wait for ever.
    close(fds[1]);
    std::string result;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;)
        result.append(buf, n);
    // The child is waited for only after the pipe has been read to its end; the other way round, a
    // result larger than the pipe would block both processes.
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

TEST_F(ResultFilesTest, OpenFailureNamesTheReason)
{
    tmp.mkdir("locked");
    // The other user has to be able to pass through the scratch directory to reach `locked`. There
    // 0555 allows looking but not creating files, so the open itself fails and not the way to it.
    ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((tmp / "locked").c_str(), 0555), 0);
    configure("[General]\noutput-scalar-file = locked/x.sca\noutput-vector-file = locked/x.vec\n");
    startRun(0);
    void* h = app->vectors()->registerVector("net.a", "v", 1);
    // When run as root, the failed writes happen in the forked child, on copies of the managers.
    // Those of this process keep the state they had.
    std::string errors = asUnprivileged([&] {
        return errorOf([&] { app->scalars()->recordScalar(nullptr, "s", 1); }) + "\n" +
               errorOf([&] { app->vectors()->record(h, 1, 1); });
    });
    app->vectors()->deregisterVector(h);
    EXPECT_EQ(errors, "Cannot open output file `" + tmp / "locked/x.sca" + "': Permission denied\n" +
                          "Cannot open output file `" + tmp / "locked/x.vec" + "': Permission denied");
}

// Two kinds of results named into one file would mix their lines: the run is refused before any
// file is touched, whatever the spelling or link that leads there. A device node made here as
// the null device may take them all; a FIFO may not.
TEST_F(ResultFilesTest, OneFileNamedForTwoKindsOfResultsIsRefused)
{
    struct Case {
        const char* what;
        std::string entries;
        std::string error; // with <dir> for the folder; empty when the run starts
    } cases[] = {
        {"the same name", "output-vector-file = results.out\noutput-scalar-file = results.out\n",
         "output-vector-file `<dir>/results.out' and output-scalar-file `<dir>/results.out' name the same file"},
        {"another spelling", "output-vector-file = results.out\noutput-scalar-file = ./results.out\n",
         "output-vector-file `<dir>/results.out' and output-scalar-file `<dir>/./results.out' name the same file"},
        {"absolute and relative", "output-vector-file = <dir>/sub/../results.out\noutput-scalar-file = results.out\n",
         "output-vector-file `<dir>/sub/../results.out' and output-scalar-file `<dir>/results.out' name the same "
         "file"},
        {"a symbolic link", "output-vector-file = link.out\noutput-scalar-file = results.out\n",
         "output-vector-file `<dir>/link.out' and output-scalar-file `<dir>/results.out' name the same file"},
        {"a link to a name not made yet", "output-vector-file = new.out\noutput-scalar-file = tonew.out\n",
         "output-vector-file `<dir>/new.out' and output-scalar-file `<dir>/tonew.out' name the same file"},
        {"a hard link", "output-scalar-file = hard.out\nsnapshot-file = results.out\n",
         "output-scalar-file `<dir>/hard.out' and snapshot-file `<dir>/results.out' name the same file"},
        {"vectors and snapshots", "output-vector-file = results.out\nsnapshot-file = results.out\n",
         "output-vector-file `<dir>/results.out' and snapshot-file `<dir>/results.out' name the same file"},
        {"scalars under the default name", "snapshot-file = zorvane.sca\n",
         "output-scalar-file `zorvane.sca' and snapshot-file `<dir>/zorvane.sca' name the same file"},
        {"a FIFO", "output-vector-file = fifo\nsnapshot-file = fifo\n",
         "output-vector-file `<dir>/fifo' and snapshot-file `<dir>/fifo' name the same file"},
        {"three files", "output-vector-file = a.vec\noutput-scalar-file = a.sca\nsnapshot-file = a.sna\n", ""},
    };
    tmp.write("results.out", "earlier\n");
    ASSERT_EQ(symlink("results.out", (tmp / "link.out").c_str()), 0);
    // This link leads to a name that does not exist yet, so comparing existing files cannot find
    // the clash: the target has to be worked out from the link.
    ASSERT_EQ(symlink("new.out", (tmp / "tonew.out").c_str()), 0);
    // Two directory entries for one file: the paths differ even when fully resolved, and only the
    // identity of the file shows that they are the same.
    ASSERT_EQ(link((tmp / "results.out").c_str(), (tmp / "hard.out").c_str()), 0);
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    // Puts the scratch directory, known only at run time, in place of each `<dir>`. The search
    // starts over after each replacement, so the path itself must not contain `<dir>`.
    auto withDir = [&](std::string text) {
        for (size_t at; (at = text.find("<dir>")) != std::string::npos;)
            text.replace(at, 5, tmp.path());
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app) {
            ev.app = nullptr;
            delete app;
        }
        configure("[General]\n" + withDir(c.entries));
        simulation.setupNetwork(&network(), 0);
        // Started through the app as a whole, where all three names come together, and not manager
        // by manager as the fixture's startRun() does.
        std::string error = errorOf([&] { app->startRun(); });
        EXPECT_EQ(error, c.error.empty() ? "(no error)" : withDir(c.error));
        if (error == "(no error)")
            app->endRun();
        // Checked after the refused cases and the accepted one alike: the earlier text, the link
        // and the FIFO are as they were, and the target of `tonew.out` was not created.
        EXPECT_EQ(slurp(tmp / "results.out"), "earlier\n");
        EXPECT_EQ(fileType(tmp / "link.out"), (mode_t)S_IFLNK);
        EXPECT_EQ(fileType(tmp / "fifo"), (mode_t)S_IFIFO);
        EXPECT_FALSE(exists(tmp / "new.out"));
    }
    if (geteuid() != 0)
        return;
    // Making a device node needs root, hence the return above. The three entries below name the
    // one device as `null`, as `./null` and by its full path, and the run must start all the same.
    const std::string null = tmp / "null";
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << strerror(errno);
    ev.app = nullptr;
    delete app;
    configure("[General]\noutput-vector-file = null\noutput-scalar-file = ./null\nsnapshot-file = " + null + "\n");
    simulation.setupNetwork(&network(), 0);
    EXPECT_EQ(errorOf([&] { app->startRun(); }), "(no error)");
    app->endRun();
    EXPECT_EQ(fileType(null), (mode_t)S_IFCHR);
}

// The managers that replace their file at the start of a run, each driven through one run that
// writes more lines than a pipe holds at once.
const int MANY_LINES = 20000;

// Returns the text the file should have. Whole numbers below 20000 fit into the default twelve
// digits, so std::to_string() writes them as the manager does. Failures leave through exceptions,
// which the callers catch with errorOf().
std::string writeVectors(ResultApp& app)
{
    cOutputVectorManager* m = app.vectors();
    m->startRun();
    void* h = m->registerVector("net.a", "v", 1);
    std::string text = "vector 0  \"net.a\"  \"v\"  1\n";
    for (int i = 0; i < MANY_LINES; i++) {
        m->record(h, i, i);
        text += "0\t" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    }
    m->deregisterVector(h);
    m->endRun(); // a failed write shows here
    return text;
}

std::string writeSnapshot(ResultApp& app)
{
    cSnapshotManager* m = app.snapshots();
    m->startRun();
    std::ostream* os = m->getStreamForSnapshot();
    if (!os)
        throw new cRuntimeError("no snapshot stream");
    std::string text;
    for (int i = 0; i < MANY_LINES; i++) {
        std::string line = "snapshot line " + std::to_string(i) + "\n";
        *os << line;
        text += line;
    }
    // The outcome is read while the stream is still held, as it may not be used after its release.
    // It is thrown only further down, so that the stream is released and the run ended in either
    // case.
    bool written = bool(os->flush());
    m->releaseStreamForSnapshot(os);
    m->endRun();
    if (!written)
        throw new cRuntimeError("snapshot not written");
    return text;
}

// Lets the same checks run over both managers by ini key. The scalar manager is not among them, as
// it appends to its file instead of replacing it.
struct Replacer {
    const char* key;
    const char* what; // as the removal error names the file
    std::string (*run)(ResultApp&);
} const replacers[] = {
    {"output-vector-file", "old output vector file", writeVectors},
    {"snapshot-file", "old snapshot file", writeSnapshot},
};

// Reads a FIFO on a thread of its own from before the run until the run is over. The test holds a
// write end too, so the reader sees the end only when the test lets go, never waiting for ever.
class FifoReader {
    // The order of declaration matters, as members are initialised in it: opening a FIFO for
    // writing with O_NONBLOCK fails while nobody has it open for reading, so `in` has to be opened
    // before `keep`.
    int in, keep;
    std::string got;
    std::thread thread;

public:
    explicit FifoReader(const std::string& path)
        : in(open(path.c_str(), O_RDONLY | O_NONBLOCK)), keep(open(path.c_str(), O_WRONLY | O_NONBLOCK))
    {
        // O_NONBLOCK was needed to open the FIFO without waiting for a writer. It is switched off
        // again so that read() waits for data instead of failing while the FIFO is empty.
        if (in >= 0)
            fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
        thread = std::thread([this] {
            char buf[4096];
            // read() returns 0 once all write ends are closed, `keep` among them, and that ends
            // the loop. A read interrupted by a signal is tried again, adding nothing.
            for (ssize_t n; in >= 0 && ((n = read(in, buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR));)
                got.append(buf, n > 0 ? n : 0);
        });
    }
    ~FifoReader()
    {
        // Closes `keep` and joins the thread, so that it has stopped using `in` before that is
        // closed. Destroying a thread that is still joinable would end the program.
        received();
        if (in >= 0)
            close(in);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool opened() const { return in >= 0 && keep >= 0; }
    // Everything that came through, once the other writers have gone.
    std::string received()
    {
        if (keep >= 0)
            close(keep);
        // Together with the joinable() check this makes further calls harmless, and the destructor
        // relies on it. The string needs no lock, as it is read only after the thread has been
        // joined.
        keep = -1;
        if (thread.joinable())
            thread.join();
        return got;
    }
};

// Only a file of an earlier run is removed: a folder of that name is refused, a FIFO is written
// into, and a symbolic link is replaced without touching what it points to.
TEST_F(ResultFilesTest, OldFileRemovedOnlyWhenItIsAFileOrALink)
{
    enum Kind { REGULAR, LINK, EMPTY_FOLDER, FIFO };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"regular file", REGULAR}, {"symbolic link", LINK}, {"empty folder", EMPTY_FOLDER}, {"FIFO", FIFO}};
    for (const Replacer& r : replacers) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(r.key) + ", " + k.name);
            TempDir dir;
            const std::string name = dir / "result";
            // Declared after dir, so it is destroyed first when a case is left early, and the
            // thread is over before the folder is removed.
            std::unique_ptr<FifoReader> reader;
            switch (k.kind) {
            case REGULAR:
                dir.write("result", "old line\nold line without its end");
                break;
            case LINK:
                dir.write("target", "the target's text\n");
                ASSERT_EQ(symlink("target", name.c_str()), 0);
                break;
            case EMPTY_FOLDER:
                dir.mkdir("result");
                break;
            case FIFO:
                ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
                // The reader has to be there before the run starts: opening a FIFO for writing may
                // wait for a reader, and the run writes more than the pipe holds.
                reader.reset(new FifoReader(name));
                ASSERT_TRUE(reader->opened());
                break;
            }
            if (app) {
                ev.app = nullptr;
                delete app;
            }
            configure(std::string("[General]\n") + r.key + " = " + name + "\n");
            simulation.setupNetwork(&network(), 0);
            // When the run throws, `expected` stays empty. The folder case therefore compares the
            // error and the file type and goes on to the next kind.
            std::string expected, error = errorOf([&] { expected = r.run(*app); });

            if (k.kind == EMPTY_FOLDER) {
                EXPECT_EQ(error, std::string("Cannot remove ") + r.what + " `" + name + "': is a folder");
                EXPECT_EQ(fileType(name), (mode_t)S_IFDIR);
                continue;
            }
            ASSERT_EQ(error, "(no error)");
            if (k.kind == FIFO) {
                EXPECT_TRUE(reader->received() == expected)
                    << "the run's whole lines expected, got " << reader->received().size() << " bytes";
                EXPECT_EQ(fileType(name), (mode_t)S_IFIFO);
                continue;
            }
            // For the link case this shows the replacement: fileType() does not follow links, so
            // the name itself is now a regular file.
            EXPECT_EQ(fileType(name), (mode_t)S_IFREG);
            // Compared whole, not printed: the texts are long.
            EXPECT_TRUE(slurp(name) == expected) << "not the run's lines alone";
            if (k.kind == LINK) {
                EXPECT_EQ(slurp(dir / "target"), "the target's text\n");
            }
        }
    }
}

// A device node made here as the null device: written into, and still the device afterwards.
TEST_F(ResultFilesTest, DeviceNamedAsTheResultFileIsWrittenInto)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    for (const Replacer& r : replacers) {
        SCOPED_TRACE(r.key);
        TempDir dir;
        const std::string name = dir / "null";
        ASSERT_EQ(mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << strerror(errno);
        // A trial open: on a file system mounted without device support the node can be made but
        // not opened, and then the test has nothing to show.
        int fd = open(name.c_str(), O_WRONLY);
        if (fd < 0)
            GTEST_SKIP() << "the temporary folder does not allow devices: " << strerror(errno);
        close(fd);
        if (app) {
            ev.app = nullptr;
            delete app;
        }
        configure(std::string("[General]\n") + r.key + " = " + name + "\n");
        simulation.setupNetwork(&network(), 0);
        EXPECT_EQ(errorOf([&] { r.run(*app); }), "(no error)");
        struct stat st;
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        // The type alone would also fit another character device; the device number shows that it
        // is still the same node.
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
    }
}

// Files of this process cannot grow past the given size while it lives: writes beyond it fail
// (instead of raising SIGXFSZ), as on a full disk, and a write that reaches the limit in the
// middle gets through in part.
class FileSizeLimit {
    rlimit saved;
    struct sigaction savedAction;

public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        // Ignored before the limit is lowered, so that no write can meet the limit while the
        // signal's default action, ending the process, is in force.
        sigaction(SIGXFSZ, &ignore, &savedAction);
        rlimit limit = saved;
        // Only the soft limit is lowered. With the hard limit left alone, the destructor may raise
        // the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the signal gets its old action back only when the low limit is
        // gone.
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &savedAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

// The lines of a result file that do not match the pattern, or the cut last line; empty when the
// file is made of whole lines of that form.
std::vector<std::string> notWholeLines(const std::string& text, const std::regex& line)
{
    std::vector<std::string> bad;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (!std::regex_match(l, line))
            bad.push_back(l);
    // A cut line can still match the pattern, as `0\t12\t1` left of `0\t12\t12` does, so the
    // missing line end is looked for separately. When the text has no line end at all, rfind()
    // gives npos, which plus 1 is 0, and the whole text is reported.
    if (!text.empty() && text.back() != '\n')
        bad.push_back("(no line end after) " + text.substr(text.rfind('\n') + 1));
    return bad;
}

const std::regex scalarLine(R"((old scalars|run [0-9]+ "ResultNet"|scalar "" \t"[a-z]+" \t[0-9]+))");
const std::regex vectorLine(R"((vector [0-9]+  "net\.a"  "v"  1|[0-9]+\t[0-9]+\t[0-9]+))");

// A write that fails (a full disk) is reported once, where it fails: the file is closed then,
// holding whole lines only and whatever it held before, and nothing more goes into it in that
// run. The next run writes again. A failure at closing is reported there, with the same repair.
TEST_F(ResultFilesTest, FailedScalarWritesAreReportedAndLeaveWholeLines)
{
    const std::string error = "Cannot write output scalar file `zorvane.sca'";
    tmp.write("zorvane.sca", "old scalars\n"); // an earlier invocation's
    configure("[General]\n");
    startRun(0);
    std::string atFlush, atRecord, atEndRun;
    {
        // Nothing is checked inside: test output may be going to a file too.
        FileSizeLimit limit(62); // the old line, the header and a line and a half
        for (int i = 0; i < 5; i++)
            app->scalars()->recordScalar(nullptr, "s", i); // still in the buffer
        atFlush = errorOf([&] { app->scalars()->flush(); });
        atRecord = errorOf([&] { app->scalars()->recordScalar(nullptr, "s", 9); });
        atEndRun = errorOf([&] { app->scalars()->endRun(); });
    }
    EXPECT_EQ(atFlush, error);
    EXPECT_EQ(atRecord, error);
    EXPECT_EQ(atEndRun, "(no error)"); // said already
    std::string text = slurp(tmp / "zorvane.sca");
    EXPECT_EQ(text, "old scalars\nrun 0 \"ResultNet\"\nscalar \"\" \t\"s\" \t0\n");

    startRun(1);
    app->scalars()->recordScalar(nullptr, "t", 1);
    app->scalars()->flush();
    std::string before = slurp(tmp / "zorvane.sca");
    size_t written = before.size();
    std::string atClose, atSecondClose;
    {
        // A scalar line takes 18 bytes, so the limit lets one line and two bytes of the next
        // through. The three lines are still in the buffer when the run ends, and the error
        // therefore comes from closing the file.
        FileSizeLimit limit(written + 20);
        for (int i = 0; i < 3; i++)
            app->scalars()->recordScalar(nullptr, "u", i);
        atClose = errorOf([&] { app->scalars()->endRun(); });
        atSecondClose = errorOf([&] { app->scalars()->endRun(); });
    }
    EXPECT_EQ(atClose, error);
    EXPECT_EQ(atSecondClose, "(no error)"); // already closed
    text = slurp(tmp / "zorvane.sca");
    // What was in the file before the failed write must be there byte for byte; the repair may
    // shorten only what came after it.
    EXPECT_EQ(text.substr(0, written), before);
    EXPECT_NE(text.find("run 1 \"ResultNet\"\nscalar \"\" \t\"t\" \t1\n"), std::string::npos) << text;
    EXPECT_EQ(notWholeLines(text, scalarLine), std::vector<std::string>{}) << text;
}

TEST_F(ResultFilesTest, FailedVectorWritesAreReportedAndLeaveWholeLines)
{
    const std::string error = "Cannot write output vector file `zorvane.vec'";
    configure("[General]\n");
    startRun(0);
    void* h = app->vectors()->registerVector("net.a", "v", 1);
    std::string atFlush, atRecord, atLaterRecord, atClose;
    {
        // The declaration takes 26 bytes and each of these samples 6, so six samples end at 62 and
        // the limit falls inside the seventh line.
        FileSizeLimit limit(64);
        for (int i = 0; i < 10; i++)
            app->vectors()->record(h, i, i); // still in the buffer
        atFlush = errorOf([&] { app->vectors()->flush(); });
        atRecord = errorOf([&] { app->vectors()->record(h, 10, 10); });
        atClose = errorOf([&] { app->vectors()->endRun(); });
        // Recorded after the run ended (in finish code): the run's file stays as it was left.
        atLaterRecord = errorOf([&] { app->vectors()->record(h, 11, 11); });
    }
    EXPECT_EQ(atFlush, error);
    EXPECT_EQ(atRecord, error);
    EXPECT_EQ(atClose, "(no error)"); // said already
    EXPECT_EQ(atLaterRecord, error);
    std::string text = slurp(tmp / "zorvane.vec");
    EXPECT_LE(text.size(), 64u);
    // rfind() with position 0 finds the text only at the very start, so this asks whether the file
    // begins with it.
    EXPECT_EQ(text.rfind("vector 0  \"net.a\"  \"v\"  1\n0\t0\t0\n", 0), 0u) << text;
    EXPECT_EQ(notWholeLines(text, vectorLine), std::vector<std::string>{}) << text;

    // A full buffer is written out by the record itself. The next run's vectors are new.
    app->vectors()->deregisterVector(h);
    startRun(1);
    h = app->vectors()->registerVector("net.a", "v", 1);
    std::string atFullBuffer, atSecondClose;
    {
        FileSizeLimit limit(5000);
        // The loop would write far more than 5000 bytes. There is no flush() in it: the error
        // comes out of the record that finds the buffer full, and it ends the loop.
        atFullBuffer = errorOf([&] {
            for (int i = 0; i < 100000; i++)
                app->vectors()->record(h, i, i);
        });
        atSecondClose = errorOf([&] { app->vectors()->endRun(); });
    }
    app->vectors()->deregisterVector(h);
    EXPECT_EQ(atFullBuffer, error);
    EXPECT_EQ(atSecondClose, "(no error)");
    text = slurp(tmp / "zorvane.vec");
    // What fitted under the limit is kept up to the last whole line, and not thrown away with the
    // failed write.
    EXPECT_GT(text.size(), 4000u);
    EXPECT_EQ(text.rfind("vector 1  \"net.a\"  \"v\"  1\n1\t0\t0\n", 0), 0u) << text.substr(0, 100);
    EXPECT_EQ(notWholeLines(text, vectorLine), std::vector<std::string>{}) << text.substr(text.size() - 100);
}

TEST_F(ResultFilesTest, ResultsOutsideRuns)
{
    configure("[General]\n");
    // Registering a vector needs no run, and the same handle is used below in the run that starts
    // later. Only the writing is refused until then, and the snapshot manager answers with a null
    // stream instead of an error.
    void* h = app->vectors()->registerVector("net.a", "v", 1);
    EXPECT_STREQ(app->vectors()->fileName(), "");
    EXPECT_EQ(errorOf([&] { app->vectors()->record(h, 1, 1); }),
              "Cannot write output vector file: no run has been started");
    EXPECT_EQ(errorOf([&] { app->scalars()->recordScalar(nullptr, "s", 1); }),
              "Cannot write output scalar file: no run has been started");
    EXPECT_EQ(app->snapshots()->getStreamForSnapshot(), nullptr);

    startRun(0);
    EXPECT_TRUE(app->vectors()->record(h, 1, 1));
    app->scalars()->recordScalar(nullptr, "s", 1);
    endRun();
    endRun(); // harmless
    // Recorded after the run ended (in finish code, say): appended, not lost.
    EXPECT_TRUE(app->vectors()->record(h, 2, 2));
    app->scalars()->recordScalar(nullptr, "late", 2);
    endRun();
    app->vectors()->deregisterVector(h);
    // The late results follow the earlier ones directly: the vector declaration and the run header
    // are each written once, though the files were closed in between.
    EXPECT_EQ(slurp(tmp / "zorvane.vec"), "vector 0  \"net.a\"  \"v\"  1\n0\t1\t1\n0\t2\t2\n");
    EXPECT_EQ(slurp(tmp / "zorvane.sca"), "run 0 \"ResultNet\"\nscalar \"\" \t\"s\" \t1\nscalar \"\" \t\"late\" \t2\n");
}

TEST_F(ResultFilesTest, SnapshotsAppendWithinARun)
{
    configure("[General]\n");
    startRun(0);
    for (const char* text : {"first\n", "second\n"}) {
        std::ostream* os = ev.getStreamForSnapshot();
        ASSERT_NE(os, nullptr);
        *os << text;
        ev.releaseStreamForSnapshot(os);
    }
    // Releasing a null stream is accepted, so a caller need not check what getStreamForSnapshot()
    // gave it.
    ev.releaseStreamForSnapshot(nullptr);
    EXPECT_EQ(slurp(tmp / "zorvane.sna"), "first\nsecond\n");
    startRun(1);
    EXPECT_FALSE(exists(tmp / "zorvane.sna"));
}

// A snapshot that cannot be written whole (a full disk; here a file-size limit) is taken away
// again: the file holds the snapshots reported made, each whole, and the next one goes on from
// there.
TEST_F(ResultFilesTest, SnapshotThatCannotBeWrittenWholeIsTakenAway)
{
    configure("[General]\n");
    startRun(0);
    cArray things("things");
    ASSERT_TRUE(simulation.snapshot(&things, "again"));
    const std::string one = slurp(tmp / "zorvane.sna");
    ASSERT_GT(one.size(), 100u);
    int made = 1;
    std::string error;
    {
        // Room for three and a half snapshots. The first is already in the file, the second and
        // third fit, and the fourth is cut in the middle, so `made` stops at 3.
        FileSizeLimit limit(one.size() * 3 + one.size() / 2);
        // The bound of 10 ends the loop even if no snapshot ever failed; the comparison of `made`
        // would then report it.
        while (made < 10 && (error = errorOf([&] { simulation.snapshot(&things, "again"); })) == "(no error)")
            made++;
    }
    EXPECT_EQ(error, "Could not write snapshot");
    EXPECT_EQ(made, 3);
    std::string expected;
    for (int i = 0; i < made; i++)
        expected += one;
    EXPECT_EQ(slurp(tmp / "zorvane.sna"), expected);
    // The limit is gone here. The new snapshot has to follow the third one directly, which shows
    // that no piece of the failed one was left between them.
    EXPECT_TRUE(simulation.snapshot(&things, "again"));
    EXPECT_EQ(slurp(tmp / "zorvane.sna"), expected + one);
}

TEST(ResultManagerRegistrations, CreatableByClassName)
{
    TestAppGuard g;
    // The objects are created from the class name alone, which works only for registered classes.
    // They belong to the test, which deletes them at the end.
    cPolymorphic* v = createOne("cFileOutputVectorManager");
    cPolymorphic* s = createOne("cFileOutputScalarManager");
    cPolymorphic* n = createOne("cFileSnapshotManager");
    EXPECT_NE(dynamic_cast<cFileOutputVectorManager*>(v), nullptr);
    EXPECT_NE(dynamic_cast<cFileOutputScalarManager*>(s), nullptr);
    EXPECT_NE(dynamic_cast<cFileSnapshotManager*>(n), nullptr);
    delete v;
    delete s;
    delete n;
}

} // namespace
