// The three modules together, as in the example network, with ev's output enabled and disabled:
// disabled output drops every line but changes nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cdispstr.h"
#include "ppfixtures.h"
#include "stats/cstddev.h"

namespace {

class PPChainTest : public PPModelTest {
protected:
    cModule* source = nullptr;
    cModule* ppif = nullptr;
    cModule* sink = nullptr;

    void build()
    {
        source = createSource(1, 0.5, 0.125, 1000);
        ppif = createInterface(1);
        sink = create("PPSink", "sink");
        source->gate("out")->connectTo(ppif->gate("in"));
        ppif->gate("lineOut")->connectTo(sink->gate("in"), link(2000));
        start();
    }
};

// Six frames in two bursts; per burst one goes straight onto the link, one waits and one is
// dropped. At the limit of 3 s the second burst's first frame is still on the link.
TEST_F(PPChainTest, OutputDisabled)
{
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        NetworkGuard cleanupCase;
        if (!simulation.systemModule())
            net = addModule<cCompoundModule>(nullptr, "net");
        app.log().clear();
        build();
        ev.disable_tracing = disabled;
        EXPECT_EQ(runUntil(3), "");
        simulation.callFinish();
        ev.disable_tracing = false;
        std::vector<std::string> out = lines();
        if (disabled) {
            EXPECT_TRUE(out.empty());
        }
        else {
            ASSERT_GE(out.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()),
                      (std::vector<std::string>{"Total jobs processed: 2", "Avg queueing time:    0.6875",
                                                "Max queueing time:    0.875", "Standard deviation:   0.265165"}));
        }
        EXPECT_EQ(simulation.simTime(), 3);
        EXPECT_EQ(watched(source, "i"), "6");
        EXPECT_EQ(watched(ppif, "numFramesDropped"), "2");
        EXPECT_EQ(owned<cStdDev>(sink, "queuing time stats")->samples(), 2);
        EXPECT_STREQ(sink->displayString().getTagArg("t", 0), "received: 2");
        // The vector manager numbers the vectors of both runs.
        std::string id = disabled ? "#1" : "#0";
        EXPECT_EQ(app.log(),
                  (std::vector<std::string>{"register " + id + " 'net.sink' 'queueing time vector' tuple 1",
                                            "record " + id + " t=1.625 0.5", "record " + id + " t=2.125 0.875"}));
    }
}

} // namespace
