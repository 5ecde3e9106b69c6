// Networks run end to end from their NED and ini files by the executable under the headless test
// user interface: the example network ppnet prints what the example program prints and writes
// the result files that the same network, run by the test itself, writes; several runs in one
// invocation replace the vector file and append to the scalar file; errors give exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "environment/filemgrs.h"
#include "kernel/cexception.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "runzorvane.h"
#include "tempdir.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

const std::string examples = ZRX_EXAMPLES_DIR;
const std::string headless = std::string("-l '") + ZRX_HEADLESS_UI_LIB + "' -u Headless";

bool exists(const std::string& name)
{
    return std::ifstream(name).good();
}

// The run's start as the executable prints it for ppnet.ini.
std::string ppnetSetup()
{
    return banner + "Setting up Headless...\n\nLoading NED file: " + examples + "/ppnet.ned\n";
}

// A test user interface with the file result managers, as the executable's set-up makes them.
class ResultFilesApp : public TestApp {
public:
    using TestApp::TestApp;
    void useResultFiles()
    {
        outVectorManager = new cFileOutputVectorManager;
        outScalarManager = new cFileOutputScalarManager;
    }
};

// The vector file after run 1 and after run 2 of ppnet built from ppnet.ned and run by this test:
// started and ended through the user interface base, events executed here until the first one at
// or past 3 s. The parameter values are the example's, written here; run 2 has no queue.
std::vector<std::string> ppnetVectorsRunInCode(const TempDir& dir)
{
    std::string vecFile = dir / "incode.vec";
    TestConfig* config = new TestConfig;
    config->set("General", "output-vector-file", vecFile.c_str());
    config->set("General", "output-scalar-file", (dir / "incode.sca").c_str());
    config->set("Parameters", "ppnet.source.sleepTime", "1");
    config->set("Parameters", "ppnet.source.burstTime", "0.5");
    config->set("Parameters", "ppnet.source.sendIaTime", "0.125");
    config->set("Parameters", "ppnet.source.msgLength", "1000");
    config->set("Parameters", "ppnet.ppif.frameCapacity", "1");
    config->set("Run 2", "ppnet.ppif.frameCapacity", "0");
    ResultFilesApp app(config);
    UserInterfaceGuard installed(&app);
    app.useResultFiles();
    NetworkGuard cleanup;
    std::vector<std::string> files;
    try {
        simulation.loadNedFile((examples + "/../model/ppmodel.ned").c_str());
        simulation.loadNedFile((examples + "/ppnet.ned").c_str());
        cNetworkType* network = findNetwork("ppnet");
        if (!network)
            throw new cRuntimeError("no network ppnet");
        for (int run : {1, 2}) {
            simulation.setupNetwork(network, run);
            app.startRun();
            while (simulation.simTime() < 3) {
                cSimpleModule* module = simulation.selectNextModule();
                if (!module)
                    break;
                simulation.doOneEvent(module);
            }
            simulation.callFinish();
            app.endRun();
            simulation.deleteNetwork();
            files.push_back(readFile(vecFile));
        }
    }
    catch (cException* e) {
        ADD_FAILURE() << "run in code: " << e->message();
        delete e;
    }
    EXPECT_FALSE(exists(dir / "incode.sca")) << "ppnet records no scalars";
    return files;
}

class HeadlessTest : public ::testing::Test {
protected:
    TempDir dir{"zrxheadless"};
};

TEST_F(HeadlessTest, ExampleNetworkFromItsNedAndIniFiles)
{
    RunResult r = runZorvane(dir.path(), headless + " -f '" + examples + "/ppnet.ini'");
    // Module output goes through as in the example program, which prints nothing else.
    EXPECT_EQ(r.output, ppnetSetup() + readFile(examples + "/ppnet.out") + endLine);
    EXPECT_EQ(r.status, 0);
    // Without [Run n] sections the run is run 1; the sink's queueing times of the two frames it
    // got within the 3 s limit.
    const std::string vectors = "vector 0  \"ppnet.sink\"  \"queueing time vector\"  1\n"
                                "0\t1.625\t0.5\n"
                                "0\t2.125\t0.875\n";
    EXPECT_EQ(readFile(dir / "zorvane.vec"), vectors);
    EXPECT_FALSE(exists(dir / "zorvane.sca")) << "ppnet records no scalars";

    std::vector<std::string> inCode = ppnetVectorsRunInCode(dir);
    ASSERT_EQ(inCode.size(), 2u);
    EXPECT_EQ(inCode[0], vectors);
}

TEST_F(HeadlessTest, NetworkOfItsOwnUsesTheModelsTypesFromAnyFolder)
{
    // ppnet under other names, in a folder that holds nothing of the example: the executable
    // declares the model's modules itself, without a word.
    dir.write("mynet.ned", "module MyNet\n"
                           "    submodules:\n"
                           "        gen: PPSource;\n"
                           "        nic: PointToPointIF;\n"
                           "        drain: PPSink;\n"
                           "    connections nocheck:\n"
                           "        gen.out --> nic.in;\n"
                           "        nic.lineOut --> datarate 2000 --> drain.in;\n"
                           "endmodule\n"
                           "\n"
                           "network mynet : MyNet\n"
                           "endnetwork\n");
    dir.write("my.ini", "[General]\n"
                        "preload-ned-files = mynet.ned\n"
                        "network = mynet\n"
                        "sim-time-limit = 3s\n"
                        "[Parameters]\n"
                        "mynet.gen.sleepTime = 1\n"
                        "mynet.gen.burstTime = 0.5\n"
                        "mynet.gen.sendIaTime = 0.125\n"
                        "mynet.gen.msgLength = 1000\n"
                        "mynet.nic.frameCapacity = 1\n");
    RunResult r = runZorvane(dir.path(), headless + " -f my.ini");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string start = banner + "Setting up Headless...\n\nLoading NED file: " + dir.path() + "/mynet.ned\n";
    EXPECT_EQ(r.output.substr(0, start.size()), start);
    EXPECT_EQ(readFile(dir / "zorvane.vec"), "vector 0  \"mynet.drain\"  \"queueing time vector\"  1\n"
                                             "0\t1.625\t0.5\n"
                                             "0\t2.125\t0.875\n");
}

TEST_F(HeadlessTest, TwoRunsReplaceTheVectorFileAndTheIniValuesApply)
{
    // The example's ini file, with a second run that has no queue at the interface.
    dir.write("two.ini", "include " + examples + "/ppnet.ini\n[Run 1]\n[Run 2]\nppnet.ppif.frameCapacity = 0\n");
    std::vector<std::string> inCode = ppnetVectorsRunInCode(dir);
    ASSERT_EQ(inCode.size(), 2u);

    RunResult r = runZorvane(dir.path(), headless + " -f two.ini -r 1,2");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string vectors = readFile(dir / "zorvane.vec");
    EXPECT_EQ(vectors, inCode[1]);
    // Vector ids go on counting across runs; nothing of run 1 is left.
    EXPECT_EQ(vectors.substr(0, 9), "vector 1 ") << vectors;
    EXPECT_EQ(vectors.find("\n0\t"), std::string::npos) << vectors;
    EXPECT_NE(inCode[1], inCode[0]);
    EXPECT_NE(r.output.find("Total jobs processed: 2\n"), std::string::npos);
    EXPECT_NE(r.output.find("Total jobs processed: 3\n"), std::string::npos);

    // Without -r, every [Run n] section runs.
    r = runZorvane(dir.path(), headless + " -f two.ini");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(dir / "zorvane.vec"), inCode[1]);
}

// A network of the model's source and interface with a sink that records scalars.
const char* const countnetNed = "simple CountingSink\n"
                                "    gates:\n"
                                "        in: in;\n"
                                "endsimple\n"
                                "\n"
                                "module CountNet\n"
                                "    submodules:\n"
                                "        source: PPSource;\n"
                                "        ppif: PointToPointIF;\n"
                                "        sink: CountingSink;\n"
                                "    connections nocheck:\n"
                                "        source.out --> ppif.in;\n"
                                "        ppif.lineOut --> datarate 2000 --> sink.in;\n"
                                "endmodule\n"
                                "\n"
                                "network countnet : CountNet\n"
                                "endnetwork\n";

const char* const countnetIni = "[General]\n"
                                "preload-ned-files = countnet.ned\n"
                                "network = countnet\n"
                                "sim-time-limit = 3s\n"
                                "output-scalar-file = results/count.sca\n"
                                "\n"
                                "[Parameters]\n"
                                "countnet.source.sleepTime = 1\n"
                                "countnet.source.burstTime = 0.5\n"
                                "countnet.source.sendIaTime = 0.125\n"
                                "countnet.source.msgLength = 1000\n"
                                "countnet.ppif.frameCapacity = 1\n"
                                "\n"
                                "[Run 2]\n"
                                "countnet.ppif.frameCapacity = 0\n";

TEST_F(HeadlessTest, ScalarFileHoldsEveryRunOfEveryInvocation)
{
    dir.write("countnet.ned", countnetNed);
    dir.write("count.ini", countnetIni);
    dir.mkdir("results");
    const std::string args = headless + " -l '" + ZRX_TEST_MODULES_LIB + "' -f count.ini";

    RunResult r = runZorvane(dir.path(), args + " -r 1,2");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string runs = "run 1 \"countnet\"\n"
                             "scalar \"countnet.sink\" \t\"frames\" \t2\n"
                             "scalar \"countnet.sink\" \t\"bits\" \t2000\n"
                             "run 2 \"countnet\"\n"
                             "scalar \"countnet.sink\" \t\"frames\" \t3\n"
                             "scalar \"countnet.sink\" \t\"bits\" \t3000\n";
    EXPECT_EQ(readFile(dir / "results/count.sca"), runs);

    r = runZorvane(dir.path(), args + " -r 2");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(dir / "results/count.sca"), runs + "run 2 \"countnet\"\n"
                                                          "scalar \"countnet.sink\" \t\"frames\" \t3\n"
                                                          "scalar \"countnet.sink\" \t\"bits\" \t3000\n");
}

// Parameters whose question has a text of its own, in a vector of compound modules.
const char* const promptedNed = "module Limit\n"
                                "    parameters:\n"
                                "        frames: numeric;\n"
                                "endmodule\n"
                                "\n"
                                "module Prompted\n"
                                "    submodules:\n"
                                "        limits: Limit[2];\n"
                                "            parameters:\n"
                                "                frames = input(5, \"How many frames?\");\n"
                                "endmodule\n"
                                "\n"
                                "network prompted : Prompted\n"
                                "endnetwork\n";

// A connection to a gate that the sink does not have.
const char* const badgateNed = "module BadGate\n"
                               "    submodules:\n"
                               "        a: PPSink;\n"
                               "        b: PPSink;\n"
                               "    connections nocheck:\n"
                               "        a.nosuch --> b.in;\n"
                               "endmodule\n"
                               "\n"
                               "network badgate : BadGate\n"
                               "endnetwork\n";

TEST_F(HeadlessTest, ErrorsEndWithStatusOne)
{
    const std::string ppnetIni = "[General]\npreload-ned-files = " + examples + "/ppnet.ned\nnetwork = ppnet\n";
    const std::string loadPpnet = "\nLoading NED file: " + examples + "/ppnet.ned\n";
    const std::string timeUnits = " (a time is a number of seconds or a sum such as 1h 30m 10.5s, with the units d, h, "
                                  "m, s, ms, us and ns).\n\n";
    const std::string simTimeRange = " (a limit or delay is a time from 0s to 1e+300s).\n\n";
    struct Case {
        const char* name;
        std::string ini;
        std::string args;
        std::string expected;         // after "Setting up Headless...\n"
        const char* folder = nullptr; // made empty before the run, and still there after it
    } cases[] = {
        {"unknown scheduler class", "[General]\nscheduler-class = NoSuchScheduler\n", "",
         "\n<!> Error: Class \"NoSuchScheduler\" not found -- perhaps its code was not linked in, or the class "
         "wasn't registered via Register_Class().\n\n"},
        {"scheduler of the wrong class", "[General]\nscheduler-class = cLCG32\n", "",
         "\n<!> Error: Class \"cLCG32\" is not subclassed from cScheduler.\n\n"},
        {"unknown network", "[General]\nnetwork = nonet\n", "", "\n<!> Network 'nonet' not found.\n\n"},
        {"bad run list", "", "-r 1,x",
         "\n<!> Error: Invalid run list `1,x': expected run numbers separated by commas.\n\n"},
        // Nobody answers the question for the missing value: the error names the parameter, also
        // when the NED file gives the question a text of its own.
        {"unset parameter", ppnetIni, "",
         "\nLoading NED file: " + examples +
             "/ppnet.ned\n\n<!> Error in module (PPSource) ppnet.source: No value for parameter "
             "`ppnet.source.sleepTime' in the ini file, and no user interface to ask for one.\n\n"},
        {"unset parameter with a prompt",
         "[General]\npreload-ned-files = prompted.ned\nnetwork = prompted\n[Parameters]\nprompted.limits[0].frames = "
         "4\n",
         "",
         "\nLoading NED file: <dir>/prompted.ned\n\n<!> Error in module (Limit) prompted.limits[1]: No value for "
         "parameter `prompted.limits[1].frames' in the ini file, and no user interface to ask for one.\n\n"},
        // The value before the example's own.
        {"parameter value that does not parse",
         "[Parameters]\nppnet.source.msgLength = 12x00\ninclude " + examples + "/ppnet.ini\n", "",
         loadPpnet + "\n<!> Error in module (PPSource) ppnet.source: Wrong value `12x00' for parameter "
                     "`ppnet.source.msgLength'.\n\n"},
        {"gate that does not exist", "[General]\npreload-ned-files = badgate.ned\nnetwork = badgate\n", "",
         "\nLoading NED file: <dir>/badgate.ned\n\n<!> Error in module (BadGate) badgate: dynamic module builder: "
         "module (PPSink)badgate.a has no gate `nosuch'.\n\n"},
        // A time that does not parse stops the set-up instead of becoming a limit that ends the run
        // at once.
        {"time limit that does not parse", ppnetIni + "sim-time-limit = 10x\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 4: sim-time-limit=10x" + timeUnits},
        {"run's time limit that does not parse", ppnetIni + "[Run 1]\ncpu-time-limit = 2 hours\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 5: cpu-time-limit=2 hours" + timeUnits},
        // Limits that no run could keep to, which stopped runs at their first event.
        {"negative CPU time limit", ppnetIni + "[Run 1]\ncpu-time-limit = -5s\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 5: cpu-time-limit=-5s (a limit or delay "
                     "is a time from 0s to 9.22337203685477e+18s).\n\n"},
        {"CPU time limit beyond a long", ppnetIni + "cpu-time-limit = 1e300\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 4: cpu-time-limit=1e300 (a limit or "
                     "delay is a time from 0s to 9.22337203685477e+18s).\n\n"},
        {"negative simulation time limit", ppnetIni + "sim-time-limit = -5s\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 4: sim-time-limit=-5s" + simTimeRange},
        {"negative simulation time limit of a second", ppnetIni + "sim-time-limit = -1s\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 4: sim-time-limit=-1s" + simTimeRange},
        {"negative simulation time limit without a unit", ppnetIni + "sim-time-limit = -5\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 4: sim-time-limit=-5" + simTimeRange},
        {"run's negative simulation time limit in minutes", ppnetIni + "[Run 1]\nsim-time-limit = -1m\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 5: sim-time-limit=-1m" + simTimeRange},
        {"infinite simulation time limit", ppnetIni + "sim-time-limit = inf\n", "",
         loadPpnet + "\n<!> Error: Invalid time in `<dir>/zorvane.ini' line 4: sim-time-limit=inf" + simTimeRange},
        // Refused before the run starts, and nothing is removed.
        {"folder in place of the vector file",
         "[General]\noutput-vector-file = results.vec\ninclude " + examples + "/ppnet.ini\n", "",
         loadPpnet + "\n<!> Error: Cannot remove old output vector file `<dir>/results.vec': is a folder.\n\n",
         "results.vec"},
        {"folder in place of the scalar file",
         "[General]\noutput-scalar-file = results.sca\ninclude " + examples + "/ppnet.ini\n", "",
         loadPpnet + "\n<!> Error: Cannot open output file `<dir>/results.sca': is a folder.\n\n", "results.sca"},
        // Their lines would mix in the one file.
        {"one file for vectors and scalars",
         "[General]\noutput-vector-file = results.out\noutput-scalar-file = ./results.out\ninclude " + examples +
             "/ppnet.ini\n",
         "",
         loadPpnet + "\n<!> Error: output-vector-file `<dir>/results.out' and output-scalar-file "
                     "`<dir>/./results.out' name the same file.\n\n"},
    };
    for (const Case& c : cases) {
        TempDir d{"zrxheadless"};
        if (c.folder)
            d.mkdir(c.folder);
        d.write("zorvane.ini", c.ini);
        d.write("prompted.ned", promptedNed);
        d.write("badgate.ned", badgateNed);
        RunResult r = runZorvane(d.path(), headless + " " + c.args);
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("<dir>")) != std::string::npos;)
            expected.replace(at, 5, d.path());
        EXPECT_EQ(r.output, banner + "Setting up Headless...\n" + expected + endLine) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        if (c.folder) {
            EXPECT_TRUE(std::filesystem::is_directory(d / c.folder)) << c.name;
        }
        // Refused before any event.
        EXPECT_FALSE(exists(d / "zorvane.vec")) << c.name;
        EXPECT_FALSE(exists(d / "results.out")) << c.name;
    }
}

// The lines of the text that are not whole: the last one when it has no line end.
std::string cutLine(const std::string& text)
{
    return text.empty() || text.back() == '\n' ? "" : text.substr(text.rfind('\n') + 1);
}

// Under a file-size limit (a user's ulimit, a batch system's) a result file that reaches it is
// reported as on a full disk, and closed with whole lines (whole snapshots) and what it held
// before: the program is not killed in the middle of a write.
TEST_F(HeadlessTest, FileSizeLimitIsReportedAndLeavesWholeResultFiles)
{
    const std::string limited = "ulimit -f 16 && "; // 8 KiB
    const std::string args = headless + " -l '" + ZRX_TEST_MODULES_LIB + "'";
    dir.write("countnet.ned", countnetNed);
    dir.write("snapnet.ned", snapnetNed);
    dir.write("vec.ini", "[General]\nsim-time-limit = 100000s\ninclude " + examples + "/ppnet.ini\n");
    dir.write("sca.ini", std::string(countnetIni) + "[General]\n");
    dir.write("sna.ini", "[General]\npreload-ned-files = snapnet.ned\nnetwork = snapnet\nsim-time-limit = 200s\n"
                         "snapshot-file = snap.sna\n");

    RunResult r =
        runCommand("cd '" + dir.path() + "' && " + limited + "'" ZRX_ZORVANE_EXE "' " + args + " -f vec.ini 2>&1");
    EXPECT_EQ(r.status, 1) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find("Cannot write output vector file `"), std::string::npos) << r.output.substr(0, 2000);
    std::string vectors = readFile(dir / "zorvane.vec");
    EXPECT_GT(vectors.size(), 4000u);
    EXPECT_LE(vectors.size(), 8192u);
    EXPECT_EQ(cutLine(vectors), "");

    // Earlier invocations' scalars fill the file up to just below the limit.
    std::string earlier;
    while (earlier.size() < 8150)
        earlier += "scalar \"countnet.sink\" \t\"frames\" \t2\n";
    dir.write("results/count.sca", earlier);
    r = runCommand("cd '" + dir.path() + "' && " + limited + "'" ZRX_ZORVANE_EXE "' " + args + " -f sca.ini 2>&1");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Cannot write output scalar file `" + dir / "results/count.sca'"), std::string::npos)
        << r.output;
    std::string scalars = readFile(dir / "results/count.sca");
    EXPECT_EQ(scalars.substr(0, earlier.size()), earlier);
    EXPECT_EQ(cutLine(scalars), "");

    // Against the snapshots of a run without the limit: what is left is the first of them, whole.
    r = runZorvane(dir.path(), args + " -f sna.ini");
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
    const std::string all = readFile(dir / "snap.sna");
    r = runCommand("cd '" + dir.path() + "' && " + limited + "'" ZRX_ZORVANE_EXE "' " + args + " -f sna.ini 2>&1");
    EXPECT_EQ(r.status, 1) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find("Could not write snapshot"), std::string::npos) << r.output.substr(0, 2000);
    std::string snapshots = readFile(dir / "snap.sna");
    ASSERT_GT(all.size(), 8192u);
    EXPECT_GT(snapshots.size(), 0u);
    EXPECT_EQ(all.substr(0, snapshots.size()), snapshots);
    const std::string nextStart = all.substr(snapshots.size(), 60);
    EXPECT_EQ(nextStart.rfind(std::string(48, '=') + "\n||", 0), 0u) << "cut before: " << nextStart;
}

TEST_F(HeadlessTest, HelpNamesTheRunOption)
{
    dir.write("zorvane.ini", "");
    RunResult r = runZorvane(dir.path(), headless + " -h");
    EXPECT_NE(r.output.find("                can be present.\n"
                            "\n"
                            "Headless-specific options:\n"
                            "  -r <runs>     Execute the given runs, e.g. -r 1,2 (run numbers separated by\n"
                            "                commas). Without -r, every [Run n] section is executed in\n"
                            "                ascending order, or run 1 when there is none.\n"
                            "\n"
                            "The following components are available:\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.status, 1); // nothing was run
}

TEST_F(HeadlessTest, RunErrorStopsTheRunWithoutFinishButOthersGoOn)
{
    // Run 1 cannot build its network; run 2 runs to its time limit.
    dir.write("zorvane.ini", "include " + examples + "/ppnet.ini\n[Run 1]\nnetwork = nonet\n");
    RunResult r = runZorvane(dir.path(), headless + " -r 1,2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.substr(0, ppnetSetup().size()), ppnetSetup());
    EXPECT_NE(r.output.find("\n<!> Network 'nonet' not found.\n\nFSM fsm: leaving state  INIT\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Total jobs processed: 2\n"), std::string::npos) << r.output;
}

} // namespace
