// Partition ids, generator mappings, NED preloading with list files, and the command-line help.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "environment/arglist.h"
#include "environment/tzorvaapp.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "kernel/onstartup.h"
#include "kernelfixtures.h"
#include "stats/clcg32.h"
#include "tempdir.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

// Runs fn and returns the text of the cException it throws, or an empty string if it returns
// normally, so comparing with a non-empty message also fails when nothing was thrown. The
// exception arrives by pointer; its message is copied into a std::string before the object is
// deleted. Anything other than a cException* passes through to the test framework.
std::string errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    }
    catch (cException* e) {
        std::string msg = e->message();
        delete e;
        return msg;
    }
    return "";
}

// A user interface that pretends to be one partition of a parallel run.
class PartitionedApp : public TestApp {
public:
    // Both values are changed between calls, so one app can stand for either partition in turn. A
    // numPartitions of 0 makes the run count as not parallel.
    int procId = 0;
    int numPartitions = 0;
    using TestApp::TestApp;
    int getParsimProcId() override { return procId; }
    int getParsimNumPartitions() override { return numPartitions; }
};

TEST(TZorvaAppPartitioning, PartitionIdsDecideLocality)
{
    NetworkGuard net;
    TestConfig* config = new TestConfig;
    config->set("Partitioning", "net.a.partition-id", 1L);
    config->set("Partitioning", "net.b[2].partition-id", 0L);
    // With two partitions the valid ids are 0 and 1, so 2 is the smallest value that is too large.
    // The -1 below gives the same error as a missing entry.
    config->set("Partitioning", "net.c.partition-id", 2L);
    config->set("Partitioning", "net.d.partition-id", -1L);
    PartitionedApp app(config);
    UserInterfaceGuard g(&app);
    cCompoundModule* root = addModule<cCompoundModule>(nullptr, "net");

    // Not a parallel run: everything is local, whatever the configuration says.
    EXPECT_TRUE(ev.isModuleLocal(root, "none", -1));

    // net.a has id 1 and net.b[2] has id 0, so both answers must flip when procId goes from 1 to
    // 0.
    app.numPartitions = 2;
    app.procId = 1;
    EXPECT_TRUE(ev.isModuleLocal(nullptr, "net", -1)); // the system module
    EXPECT_TRUE(ev.isModuleLocal(root, "a", -1));
    EXPECT_FALSE(ev.isModuleLocal(root, "b", 2));
    app.procId = 0;
    EXPECT_TRUE(ev.isModuleLocal(root, "b", 2));
    EXPECT_FALSE(ev.isModuleLocal(root, "a", -1));

    // The index is part of the key, so the entry for net.b[2] does not serve net.b[3].
    EXPECT_EQ(errorOf([&] { ev.isModuleLocal(root, "b", 3); }),
              "incomplete or wrong partitioning: missing or invalid value for 'net.b[3].partition-id'");
    EXPECT_EQ(errorOf([&] { ev.isModuleLocal(root, "d", -1); }),
              "incomplete or wrong partitioning: missing or invalid value for 'net.d.partition-id'");
    EXPECT_EQ(errorOf([&] { ev.isModuleLocal(root, "c", -1); }),
              "wrong partitioning: value 2 too large for 'net.c.partition-id' (total partitions=2)");

    // A key longer than 1024 characters is neither cut off nor overrun.
    std::string longName(1500, 'x');
    // "net." has 4 characters, the name 1500 and "[7].partition-id" 16, which makes a key of 1520.
    std::string key = "net." + longName + "[7].partition-id";
    config->set("Partitioning", key.c_str(), 1L);
    // Asking from partition 0 and then from partition 1 shows that the answer really comes from
    // the 1 stored under the long key.
    EXPECT_FALSE(ev.isModuleLocal(root, longName.c_str(), 7));
    app.procId = 1;
    EXPECT_TRUE(ev.isModuleLocal(root, longName.c_str(), 7));
}

// Gives each test a module net with a child host, and an app with three generators, so valid
// global indices are 0 to 2. The raw config pointer lets a test add entries after the app exists.
class RngMappingTest : public ::testing::Test {
protected:
    NetworkGuard net;
    TestConfig* config = new TestConfig;
    // Filled in SetUp. Members are destroyed in reverse order of declaration, so this guard goes
    // before net.
    std::optional<TestAppGuard> guard;
    cCompoundModule* root = nullptr;
    cCompoundModule* host = nullptr;

    void SetUp() override
    {
        guard.emplace(config);
        guard->app->setRNGs({new cLCG32, new cLCG32, new cLCG32});
        root = addModule<cCompoundModule>(nullptr, "net");
        host = addModule<cCompoundModule>(root, "host");
    }
    // Position k of the result is the local generator number and the value there is the global
    // one. A module without a mapping gives an empty vector.
    std::vector<int> mapOf(cModule* mod)
    {
        std::vector<int> map;
        for (int k = 0; k < mod->rngMapSize(); k++)
            map.push_back(mod->mapRNG(k));
        return map;
    }
};

TEST_F(RngMappingTest, GapsMapToThemselves)
{
    // Only local index 2 is configured, so the map needs three entries, and 0 and 1 are filled
    // with their own numbers: {0, 1, 1}.
    config->set("General", "net.host.rng-2", "1");
    config->set("Parameters", "net.rng-0", "2"); // only [General] is consulted
    ev.getRNGMappingFor(host);
    EXPECT_EQ(mapOf(host), (std::vector<int>{0, 1, 1}));
    ev.getRNGMappingFor(root);
    EXPECT_EQ(root->rngMapSize(), 0);

    config->set("General", "net.rng-0", "2");
    config->set("General", "net.rng-1", "0");
    // The second call for the same module picks up the entries added since the first, which left
    // it without a map.
    ev.getRNGMappingFor(root);
    EXPECT_EQ(mapOf(root), (std::vector<int>{2, 0}));
}

TEST_F(RngMappingTest, BadIndicesAreConfigurationErrors)
{
    // local is the text after "rng-" in the key and global is the value; both are strings so that
    // malformed numbers can be given. The last row differs from a valid "2" only by its trailing
    // blank, hence the two blanks in its message.
    struct Case {
        const char* local;
        const char* global;
        const char* message;
    } cases[] = {
        {"0", "3", "Configuration error: rng-0=3 of module net.host: RNG index out of range (num-rngs=3)"},
        {"1", "-1", "Configuration error: rng-1=-1 of module net.host: RNG index out of range (num-rngs=3)"},
        {"100", "0",
         "Configuration error: rng-100=... of module net.host: local RNG index out of supported range 0..99"},
        {"-1", "0", "Configuration error: rng--1=... of module net.host: local RNG index out of supported range 0..99"},
        {"1x", "0", "Configuration error: rng-1x=0 of module net.host: numeric RNG indices expected"},
        {"1", "2 ", "Configuration error: rng-1=2  of module net.host: numeric RNG indices expected"},
    };
    for (const Case& c : cases) {
        TestConfig* cfg = new TestConfig;
        cfg->set("General", (std::string("net.host.rng-") + c.local).c_str(), c.global);
        // Each case gets its own configuration and app, so one bad entry cannot affect the next
        // case; host is shared by all of them.
        TestAppGuard g(cfg);
        g.app->setRNGs({new cLCG32, new cLCG32, new cLCG32});
        EXPECT_EQ(errorOf([&] { ev.getRNGMappingFor(host); }), c.message) << c.local << "=" << c.global;
        // A rejected entry must not leave a partial map, and the next case relies on host still
        // being unmapped.
        EXPECT_EQ(host->rngMapSize(), 0);
    }
}

// Records the NED files handed to the loader, with the directory current at that moment.
std::vector<std::string> loaded;
// Runs parallel to loaded: entry i is the directory in which loaded[i] was requested. Both live
// outside the fixture because the loader is a plain function and cannot carry state.
std::vector<std::string> loadedFrom;
// Opens nothing, so the tests may list files that do not exist.
void recordingLoader(const char* name, bool)
{
    loaded.push_back(name);
    char buf[4096];
    // The "?" keeps both vectors the same length if getcwd fails.
    loadedFrom.push_back(getcwd(buf, sizeof(buf)) ? buf : "?");
}

// The recording vectors outlive a single test, so they are cleared before each one. cwd is taken
// before a list file is handled, to have the starting directory for comparison.
class NedPreloadTest : public ::testing::Test {
protected:
    TempDir dir{"zrxpreload"};
    std::string cwd;
    void SetUp() override
    {
        loaded.clear();
        loadedFrom.clear();
        cSimulation::setNedFileLoader(recordingLoader);
        char buf[4096];
        cwd = getcwd(buf, sizeof(buf));
    }
    // The loader is set through a static function and would otherwise stay in place for later
    // tests.
    void TearDown() override { cSimulation::setNedFileLoader(nullptr); }
};

TEST_F(NedPreloadTest, ListFilesNestAndResolveAgainstTheirDirectory)
{
    dir.write("a.ned", "");
    dir.write("b.ned", "");
    dir.write("sub/c.ned", "");
    std::string longName(2000, 'n');
    // Of these lines only c.ned and the 2004-character name count as entries; the carriage return,
    // the comment and the blank line must leave no trace.
    std::string inner = dir.write("sub/inner.lst", "c.ned\r\n# comment\n\n" + longName + ".ned\n");
    // "*.ned" expands to a.ned and b.ned but not to sub/c.ned. The @ line is resolved against the
    // directory of the outer list, and the blank at the end of "b.ned " belongs to the name.
    std::string outer = dir.write("outer.lst", "*.ned\n@sub/inner.lst\r\nb.ned \n");
    TestAppGuard g;
    ev.getRNGMappingFor(nullptr); // harmless without a module
    g.app->globAndLoadListFile(outer.c_str(), false);
    EXPECT_EQ(loaded, (std::vector<std::string>{"a.ned", "b.ned", "c.ned", longName + ".ned", "b.ned "}));
    // The last entry is requested from the outer directory again, so the change to sub must be
    // undone when the nested list ends.
    EXPECT_EQ(loadedFrom,
              (std::vector<std::string>{dir.path(), dir.path(), dir.path() + "/sub", dir.path() + "/sub", dir.path()}));
    EXPECT_EQ(g.app->output, "Processing listfile: " + outer +
                                 "\nLoading NED file: a.ned\nLoading NED file: b.ned\n"
                                 "Processing listfile: sub/inner.lst\nLoading NED file: c.ned\nLoading NED file: " +
                                 longName + ".ned\nLoading NED file: b.ned \n");
    char buf[4096];
    EXPECT_EQ(std::string(getcwd(buf, sizeof(buf))), cwd);
}

TEST_F(NedPreloadTest, DoubleAtListKeepsTheCurrentDirectory)
{
    std::string list = dir.write("x.lst", "rel.ned\n");
    TestAppGuard g;
    // With true, the entry is requested from the directory the test started in, although the list
    // itself lies in dir.
    g.app->globAndLoadListFile(list.c_str(), true);
    EXPECT_EQ(loaded, (std::vector<std::string>{"rel.ned"}));
    EXPECT_EQ(loadedFrom, (std::vector<std::string>{cwd}));
}

TEST_F(NedPreloadTest, Errors)
{
    TestAppGuard g;
    std::string missing = dir / "none.lst";
    EXPECT_EQ(errorOf([&] { g.app->processListFile(missing.c_str(), false); }),
              "Cannot open list file '" + missing + "'");
    // The wildcard stands in the directory part, which is refused; in the file name part it is
    // allowed.
    std::string bad = dir / "d*/x.ned";
    std::string globError = errorOf([&] { g.app->globAndLoadNedFile(bad.c_str()); });
    EXPECT_NE(globError.find("wildcard"), std::string::npos) << globError;
    EXPECT_EQ(errorOf([&] { g.app->globAndLoadListFile(bad.c_str(), false); }), globError);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(NedPreloadTest, SetupPreloadsTheConfiguredFiles)
{
    std::string list = dir.write("l.lst", "from-list.ned\n");
    TestConfig* config = new TestConfig;
    // One value holds three kinds of entry: a plain name, a quoted name whose blank does not
    // separate entries, and a list file marked by @@.
    config->set("General", "preload-ned-files", ("one.ned \"two words.ned\" @@" + list).c_str());
    // Set-up installs a scheduler of its own; the test main's is withdrawn meanwhile.
    cScheduler* saved = simulation.scheduler();
    simulation.setScheduler(nullptr);
    {
        // The inner block ends the life of the app before the saved scheduler is put back.
        TestAppGuard g(config);
        g.app->setup();
        EXPECT_TRUE(g.app->isInitialized()) << (g.app->messages.empty() ? "" : g.app->messages[0]);
        EXPECT_EQ(loaded, (std::vector<std::string>{"one.ned", "two words.ned", "from-list.ned"}));
        EXPECT_EQ(g.app->output.substr(0, 27), "\nLoading NED file: one.ned\n");
    }
    simulation.setScheduler(saved);
}

} // namespace

namespace {

class HelpApp : public TestApp {
public:
    using TestApp::TestApp;
    void printUserInterfaceHelp() override { ev << "UI options here\n"; }
    // Frees the argument list held so far before creating the new one. It has to be called before
    // setup() for the options to take effect.
    void setArgs(int argc, char** argv)
    {
        delete args;
        args = new ArgList(argc, argv);
    }
};

TEST(TZorvaAppHelp, TextAndComponentLists)
{
    HelpApp app;
    UserInterfaceGuard g(&app);
    app.printHelp();
    // The expected text stops at the components heading, because what follows depends on what is
    // registered in the test binary.
    const std::string fixed = "\n"
                              "Command line options:\n"
                              "  -h            Print this help and exit.\n"
                              "  -f <inifile>  Use the given ini file instead of zorvane.ini. Multiple\n"
                              "                -f options are accepted to load several ini files.\n"
                              "  -u <ui>       Selects the user interface. Standard choices are Vavure\n"
                              "                and Ridud. To make a user interface available, you need\n"
                              "                to link the simulation executable with the vavure/ridud\n"
                              "                library, or load it as shared library via the -l option.\n"
                              "  -l <library>  Load the specified shared library (.so or .dll) on startup.\n"
                              "                The file name should be given without the .so or .dll suffix\n"
                              "                (it will be appended automatically.) The loaded module may\n"
                              "                contain simple modules, plugins, etc. Multiple -l options\n"
                              "                can be present.\n"
                              "\n"
                              "UI options here\n"
                              "The following components are available:\n";
    ASSERT_EQ(app.output.substr(0, fixed.size()), fixed);
    // This test binary registers no networks, so that heading is left out.
    EXPECT_EQ(networks.instance()->items(), 0);
    EXPECT_EQ(app.output.find("  networks:\n"), std::string::npos);

    // Every registered module type is listed under its heading.
    cArray* types = modtypes.instance();
    if (types->items() > 0) {
        size_t heading = app.output.find("  module types:\n");
        ASSERT_NE(heading, std::string::npos);
        for (int i = 0; i < types->items(); i++) {
            cObject* t = types->get(i);
            if (!t)
                continue;
            // The search starts at the heading, so option text above it cannot count as a hit. The
            // newline after the name keeps a type from being found as the mere beginning of a
            // longer name.
            EXPECT_NE(app.output.find(std::string("    ") + t->name() + "\n", heading), std::string::npos) << t->name();
        }
    }
    EXPECT_EQ(app.output.back(), '\n');
}

TEST(TZorvaAppHelp, SetupWithHelpOptionOnlyPrintsHelp)
{
    static char prog[] = "zorvane", opt[] = "-h";
    // Ends with a null pointer like the argv of main; the argument count of 2 leaves it out.
    static char* argv[] = {prog, opt, nullptr};
    HelpApp app;
    UserInterfaceGuard g(&app);
    app.setArgs(2, argv);
    app.setup();
    // With -h, setup() stops after printing the help, so the app does not count as initialized.
    EXPECT_FALSE(app.isInitialized());
    EXPECT_EQ(app.output.compare(0, 22, "\nCommand line options:"), 0);
}

} // namespace
