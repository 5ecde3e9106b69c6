// PPSink: queueing times from the frames' timestamps, the statistic and the vector records,
// the count in the display string, and the summary that finish() prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cdispstr.h"
#include "model/ppsink.h"
#include "ppfixtures.h"
#include "stats/cstddev.h"

namespace {

// Each test calls build() to wire a scripted feeder straight into the sink, then runs events and
// reads printed lines, statistics and the vector log.
class PPSinkTest : public PPModelTest {
protected:
    cModule* sink = nullptr;

    // Needs a live `net`. The frames are handed to the feeder before start(), and an empty list
    // gives a sink that receives nothing.
    void build(const std::vector<FrameFeeder::Frame>& frames)
    {
        FrameFeeder* feeder = addHelper<FrameFeeder>("feeder", "out", 'O');
        feeder->frames = frames;
        sink = create("PPSink", "sink");
        feeder->gate("out")->connectTo(sink->gate("in"));
        start();
    }
    // Drops the lines printed so far, so that the result holds only what callFinish() prints.
    std::vector<std::string> finishLines()
    {
        lines();
        simulation.callFinish();
        return lines();
    }
};

// Queueing times 0.75, 2 (a frame without timestamp counts from 0) and 0.5.
TEST_F(PPSinkTest, StatisticVectorAndSummary)
{
    // The mean is (0.75 + 2 + 0.5) / 3 = 1.08333. The squared deviations sum to about 1.29167;
    // divided by n - 1 = 2 and rooted, they give 0.803638.
    build({{1, "a", 1000, 0.25}, {2, "b", 1000, -1}, {3, "c", 1000, 2.5}});
    EXPECT_EQ(runEvents().message, "No more events -- simulation ended");
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Received a, queueing time: 0.75sec", "Received b, queueing time: 2sec",
                                        "Received c, queueing time: 0.5sec"}));
    cStdDev* stats = owned<cStdDev>(sink, "queuing time stats");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->samples(), 3);
    EXPECT_EQ(stats->max(), 2);
    EXPECT_STREQ(sink->displayString().getTagArg("t", 0), "received: 3");
    EXPECT_EQ(finishLines(), (std::vector<std::string>{"Total jobs processed: 3", "Avg queueing time:    1.08333",
                                                       "Max queueing time:    2", "Standard deviation:   0.803638"}));
    // The log is compared after the network is gone, because its last expected entry, the
    // deregistration, comes with the deletion.
    simulation.deleteNetwork();
    EXPECT_EQ(app.log(),
              (std::vector<std::string>{"register #0 'net.sink' 'queueing time vector' tuple 1", "record #0 t=1 0.75",
                                        "record #0 t=2 2", "record #0 t=3 0.5", "deregister #0"}));
}

TEST_F(PPSinkTest, SummaryOfOneAndOfNoFrame)
{
    // One sample gives a deviation of 0, although n - 1 is 0 here.
    build({{1, "a", 1000, 0.5}});
    runEvents();
    EXPECT_EQ(finishLines(), (std::vector<std::string>{"Total jobs processed: 1", "Avg queueing time:    0.5",
                                                       "Max queueing time:    0.5", "Standard deviation:   0"}));
    // The first network goes before a new `net` is made, so the second sink starts with no
    // samples. Its average and maximum must print as 0.
    simulation.deleteNetwork();
    net = addModule<cCompoundModule>(nullptr, "net");
    build({});
    EXPECT_EQ(finishLines(), (std::vector<std::string>{"Total jobs processed: 0", "Avg queueing time:    0",
                                                       "Max queueing time:    0", "Standard deviation:   0"}));
}

} // namespace
