// The user interface base in a parallel run: the transport, the partition and the synchroniser
// created by class name at set-up, the checks of their classes, and what depends on the
// transport's partition ids (module placement, unique numbers).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "parallel/cfilecomm.h"
#include "parallel/cnullmessageprot.h"
#include "parallel/cparsimpartition.h"
#include "parsimtesthelpers.h"
#include "testapp.h"
#include "testconfig.h"
#include "testutil.h"

namespace {

class SetupApp : public ParsimApp {
public:
    using ParsimApp::ParsimApp;
    using TZorvaApp::parsimComm;
    using TZorvaApp::parsimPartition;
    using TZorvaApp::scheduler;
};

// A parallel run over the file transport (which contacts nobody at set-up) as partition 2 of 4.
class ParsimSetupTest : public ::testing::Test {
protected:
    NetworkGuard network;
    TempDir dir;
    TestConfig* config = nullptr;
    SetupApp* app = nullptr;
    std::unique_ptr<SetupApp> owner;
    std::optional<UserInterfaceGuard> installed;
    cScheduler* savedScheduler = nullptr;

    void SetUp() override
    {
        // The synchroniser becomes the simulation's scheduler.
        savedScheduler = simulation.scheduler();
        simulation.setScheduler(nullptr);
        mkdir((dir / "comm").c_str(), 0700);
        freshConfig();
    }
    // A new configuration for the next start (the app owns the one before).
    void freshConfig()
    {
        dropUnusedConfig();
        removeApp();
        config = new TestConfig();
        config->set("General", "parallel-simulation", "true")
            .set("General", "parsim-communications-class", "cFileCommunications")
            .set("General", "parsim-filecommunications-prefix", (dir / "comm/").c_str());
    }
    void start()
    {
        owner.reset(app = new SetupApp("-p2,4", config));
        installed.emplace(app);
        app->setup();
    }
    // A configuration that no app has taken is still ours.
    void dropUnusedConfig()
    {
        if (!owner)
            delete config;
        config = nullptr;
    }
    void removeApp()
    {
        installed.reset();
        owner.reset();
        app = nullptr;
    }
    void TearDown() override
    {
        dropUnusedConfig();
        removeApp();
        EXPECT_EQ(simulation.scheduler(), nullptr);
        simulation.setScheduler(savedScheduler);
    }
};

TEST_F(ParsimSetupTest, CreatesTransportPartitionAndSynchroniserByClassName)
{
    start();
    ASSERT_TRUE(app->isInitialized()) << (app->messages.empty() ? "" : app->messages[0]);
    EXPECT_NE(dynamic_cast<cFileCommunications*>(app->parsimComm), nullptr);
    EXPECT_NE(app->parsimPartition, nullptr);
    // The default synchroniser is the scheduler of the simulation.
    EXPECT_NE(dynamic_cast<cNullMessageProtocol*>(app->scheduler), nullptr);
    EXPECT_EQ(simulation.scheduler(), app->scheduler);
    EXPECT_NE(app->output.find("cFileCommunications: started as process 2 out of 4.\n"), std::string::npos)
        << app->output;
    EXPECT_EQ(app->getParsimProcId(), 2);
    EXPECT_EQ(app->getParsimNumPartitions(), 4);

    // Partition 2 of 4 draws its unique numbers from the third quarter.
    app->readPerRunOptions(1);
    EXPECT_EQ(app->getUniqueNumber(), 2147483646ul);
    EXPECT_EQ(app->getUniqueNumber(), 2147483647ul);

    // Modules are placed by the transport's partition id.
    config->set("Partitioning", "net.here.partition-id", 2L)
        .set("Partitioning", "net.there.partition-id", 1L)
        .set("Partitioning", "net.beyond.partition-id", 4L);
    cCompoundModule* root = addModule<cCompoundModule>(nullptr, "net");
    EXPECT_TRUE(ev.isModuleLocal(root, "here", -1));
    EXPECT_FALSE(ev.isModuleLocal(root, "there", -1));
    EXPECT_EQ(errorOf([&] { ev.isModuleLocal(root, "beyond", -1); }),
              "wrong partitioning: value 4 too large for 'net.beyond.partition-id' (total partitions=4)");
}

// The tags of the message files written to the other partitions, in the order of the files.
std::vector<std::string> sentTags(const std::string& commDir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(commDir))
        if (entry.path().extension() == ".msg")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> tags;
    for (const std::string& n : names)
        tags.push_back(n.substr(n.find("-d") + 1, n.size() - 4 - n.find("-d") - 1));
    return tags;
}

TEST_F(ParsimSetupTest, EndsOfRunsAndShutdownReachTheOtherPartitions)
{
    start();
    ASSERT_TRUE(app->isInitialized());
    std::string commDir = dir / "comm";

    // Notices from other partitions are not sent on.
    cReceivedTerminationException receivedEnd(1, "stop");
    cReceivedException receivedError(3, "broken");
    app->stoppedWithTerminationException(&receivedEnd);
    app->stoppedWithException(&receivedError);
    EXPECT_TRUE(sentTags(commDir).empty());

    cTerminationException end("Simulation time limit reached -- simulation stopped");
    app->stoppedWithTerminationException(&end);
    EXPECT_EQ(sentTags(commDir), (std::vector<std::string>{"d0-t1005", "d1-t1005", "d3-t1005"}));
    // The others know that the run has ended: shutting down adds no error notice.
    app->shutdown();
    EXPECT_EQ(sentTags(commDir).size(), 3u);

    std::filesystem::remove_all(commDir);
    mkdir(commDir.c_str(), 0700);
    freshConfig();
    start();
    ASSERT_TRUE(app->isInitialized());
    cRuntimeError error("broken");
    app->stoppedWithException(&error);
    EXPECT_EQ(sentTags(commDir), (std::vector<std::string>{"d0-t1006", "d1-t1006", "d3-t1006"}));

    std::filesystem::remove_all(commDir);
    mkdir(commDir.c_str(), 0700);
    freshConfig();
    start();
    ASSERT_TRUE(app->isInitialized());
    app->shutdown(); // in the middle of nothing: the others must hear of it
    EXPECT_EQ(sentTags(commDir), (std::vector<std::string>{"d0-t1006", "d1-t1006", "d3-t1006"}));
}

TEST_F(ParsimSetupTest, ClassesOfTheWrongKindAreRefused)
{
    struct Case {
        const char* key;
        const char* className;
        const char* message;
    } cases[] = {
        {"parsim-communications-class", "cNullMessageProtocol",
         "Error: Class \"cNullMessageProtocol\" is not subclassed from cParsimCommunications."},
        {"parsim-synchronization-class", "cFileCommunications",
         "Error: Class \"cFileCommunications\" is not subclassed from cParsimSynchronizer."},
        {"parsim-synchronization-class", "cSequentialScheduler",
         "Error: Class \"cSequentialScheduler\" is not subclassed from cParsimSynchronizer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        freshConfig();
        config->set("General", c.key, c.className);
        start();
        EXPECT_FALSE(app->isInitialized());
        ASSERT_EQ(app->messages.size(), 1u);
        EXPECT_EQ(app->messages[0], c.message);
        EXPECT_EQ(app->getParsimNumPartitions(), 0); // the transport was never started
    }
}

} // namespace
