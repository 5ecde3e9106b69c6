// PointToPointIF: transmission at the link's data rate, the FIFO queue with capacities 0, 1 and
// a negative one, a frame arriving as a transmission ends, frames passed up from the link, the
// links it refuses, and its status in the display string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cdispstr.h"
#include "kernel/cqueue.h"
#include "model/pointtopointif.h"
#include "ppfixtures.h"
#include "testutil.h"

namespace {

const double DATARATE = 2000; // 1000-bit frames take 0.5 s

// Puts one interface between a feeder and a recorder. build() only creates and connects the
// modules; further modules can be added after it, and start() must follow before events are run.
class PointToPointIFTest : public PPModelTest {
protected:
    // These point to modules in the test network and are set anew by each build(), so a pointer
    // from an earlier loop round must not be used.
    FrameFeeder* feeder = nullptr;
    cModule* ppif = nullptr;
    FrameRecorder* sink = nullptr;

    // feeder.out --> ppif.in; ppif.lineOut --> channel --> sink.in
    void build(long frameCapacity, const std::vector<FrameFeeder::Frame>& frames, cChannel* channel)
    {
        feeder = addHelper<FrameFeeder>("feeder", "out", 'O');
        // Must be set before start(), since the feeder schedules its first timer from the frame
        // list when it is initialized.
        feeder->frames = frames;
        ppif = createInterface(frameCapacity);
        sink = addHelper<FrameRecorder>("sink", "in", 'I');
        feeder->gate("out")->connectTo(ppif->gate("in"));
        ppif->gate("lineOut")->connectTo(sink->gate("in"), channel);
    }
    // Looks the queue up among the objects the module owns, because ppif is only known here as a
    // cModule. The frame being transmitted is not counted.
    int queued() { return owned<cQueue>(ppif, "queue")->length(); }
};

TEST_F(PointToPointIFTest, QueueCapacities)
{
    struct Case {
        long capacity;
        std::vector<std::string> lines;
        std::vector<std::string> arrivals;
        std::string dropped;
    };
    // All three frames arrive at 0 and f1 takes the link until 0.5. Capacity 1 keeps f2 and drops
    // f3, capacity 0 sets no limit and keeps both, and a negative capacity lets nothing wait, so
    // both are dropped.
    const Case cases[] = {
        {1,
         {"Received (cMessage)f1", "Starting transmission of (cMessage)f1",
          "Received (cMessage)f2 but transmitter busy: queueing up",
          "Received (cMessage)f3 but transmitter busy and queue full: discarding", "Transmission finished.",
          "Starting transmission of (cMessage)f2", "Transmission finished."},
         {"f1@0.5", "f2@1"},
         "1"},
        {0,
         {"Received (cMessage)f1", "Starting transmission of (cMessage)f1",
          "Received (cMessage)f2 but transmitter busy: queueing up",
          "Received (cMessage)f3 but transmitter busy: queueing up", "Transmission finished.",
          "Starting transmission of (cMessage)f2", "Transmission finished.", "Starting transmission of (cMessage)f3",
          "Transmission finished."},
         {"f1@0.5", "f2@1", "f3@1.5"},
         "0"},
        {-1,
         {"Received (cMessage)f1", "Starting transmission of (cMessage)f1",
          "Received (cMessage)f2 but transmitter busy and queue full: discarding",
          "Received (cMessage)f3 but transmitter busy and queue full: discarding", "Transmission finished."},
         {"f1@0.5"},
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Cleans up at the end of each round. The first round uses the network made by the
        // fixture's constructor; later rounds find no system module and create a new one.
        NetworkGuard cleanupCase;
        if (!simulation.systemModule())
            net = addModule<cCompoundModule>(nullptr, "net");
        build(c.capacity, {{0, "f1", 1000, -1}, {0, "f2", 1000, -1}, {0, "f3", 1000, -1}}, link(DATARATE));
        start();
        // One feeder event sends all three frames, as they share time 0. Stopping here, before the
        // first transmission ends at 0.5, shows the queue at its fullest.
        EXPECT_EQ(runEvents(4).message, ""); // the feeder, then the three frames
        EXPECT_EQ(queued(), c.capacity == -1 ? 0 : c.capacity == 1 ? 1 : 2);
        EXPECT_EQ(runEvents().message, "No more events -- simulation ended");
        // lines() also clears the captured output, so each round compares only its own.
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(sink->arrivals, c.arrivals);
        // A watch gives its value as text, hence the string comparison.
        EXPECT_EQ(watched(ppif, "numFramesDropped"), c.dropped);
        EXPECT_EQ(queued(), 0);
    }
}

// At 0.5 the end of f1's transmission comes before f3's arrival in the event set: f2 is on
// the link again by the time f3 arrives, so f3 waits.
TEST_F(PointToPointIFTest, FrameArrivingAsTransmissionEnds)
{
    // The order matters because the queue has one place: f2 leaves it at 0.5, just before f3 needs
    // it. Handled the other way round, f3 would find the queue full and be dropped.
    build(1, {{0, "f1", 1000, -1}, {0, "f2", 1000, -1}, {0.5, "f3", 1000, -1}}, link(DATARATE));
    start();
    EXPECT_EQ(runEvents().message, "No more events -- simulation ended");
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Received (cMessage)f1",
                           "Starting transmission of (cMessage)f1",
                           "Received (cMessage)f2 but transmitter busy: queueing up",
                           "Transmission finished.",
                           "Starting transmission of (cMessage)f2",
                           "Received (cMessage)f3 but transmitter busy: queueing up",
                           "Transmission finished.",
                           "Starting transmission of (cMessage)f3",
                           "Transmission finished.",
                       }));
    EXPECT_EQ(sink->arrivals, (std::vector<std::string>{"f1@0.5", "f2@1", "f3@1.5"}));
    EXPECT_EQ(watched(ppif, "numFramesDropped"), "0");
}

TEST_F(PointToPointIFTest, TransmissionTimeFollowsFrameLength)
{
    // 250 bits at 2000 bit/s take 0.125 s. The long frame waits that long and then needs 1.5 s,
    // arriving at 1.625.
    build(0, {{0, "short", 250, -1}, {0, "long", 3000, -1}}, link(DATARATE));
    start();
    EXPECT_EQ(runEvents().message, "No more events -- simulation ended");
    EXPECT_EQ(sink->arrivals, (std::vector<std::string>{"short@0.125", "long@1.625"}));
}

// A frame from the link goes up at once, even while the transmitter is busy.
TEST_F(PointToPointIFTest, FramesFromTheLinkGoUp)
{
    build(1, {{0, "f1", 1000, -1}}, link(DATARATE));
    FrameFeeder* peer = addHelper<FrameFeeder>("peer", "out", 'O');
    // 0.25 lies in the middle of f1's transmission, which lasts from 0 to 0.5. Neither connection
    // on the upward path has a channel, so the frame arrives at the time it was sent.
    peer->frames = {{0.25, "up", 1000, -1}};
    FrameRecorder* upper = addHelper<FrameRecorder>("upper", "in", 'I');
    peer->gate("out")->connectTo(ppif->gate("lineIn"));
    ppif->gate("out")->connectTo(upper->gate("in"));
    start();
    EXPECT_EQ(runEvents().message, "No more events -- simulation ended");
    EXPECT_EQ(upper->arrivals, (std::vector<std::string>{"up@0.25"}));
    EXPECT_EQ(sink->arrivals, (std::vector<std::string>{"f1@0.5"}));
    // The frame going up prints nothing, so only f1 shows in the output.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Received (cMessage)f1", "Starting transmission of (cMessage)f1",
                                                 "Transmission finished."}));
    EXPECT_EQ(watched(ppif, "numFramesDropped"), "0");
}

TEST_F(PointToPointIFTest, RefusedLinks)
{
    struct Case {
        const char* what;
        // Called once per round, so each channel is created just for its own network. The lambdas
        // cast their results because a lambda converts to this pointer type only if it returns
        // exactly cChannel*.
        cChannel* (*make)();
        std::string error;
    };
    // Two checks are covered: the channel must be a cBasicChannel, which rules out a missing one
    // too, and it must have a data rate, where an unset rate and 0 give the same error.
    const Case cases[] = {
        {"no channel", [] { return (cChannel*)nullptr; },
         "check_and_cast(): cannot cast NULL pointer to type 'cBasicChannel'"},
        {"no data rate", [] { return (cChannel*)new cBasicChannel("channel"); },
         "User error: must be connected to a link with data rate"},
        {"data rate 0", [] { return (cChannel*)link(0); }, "User error: must be connected to a link with data rate"},
        {"not a basic channel", [] { return new cChannel("channel"); },
         "check_and_cast(): cannot cast (cChannel *)net.ppif.lineOut.channel to type 'cBasicChannel'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkGuard cleanupCase;
        if (!simulation.systemModule())
            net = addModule<cCompoundModule>(nullptr, "net");
        build(1, {{0, "f1", 1000, -1}}, c.make());
        // The link is refused while the network starts, before any frame is sent.
        EXPECT_EQ(errorOf([&] { start(); }), c.error);
    }
}

TEST_F(PointToPointIFTest, ModuleWithoutLineOut)
{
    // Added directly instead of through its module type, the module has none of its declared gates
    // or parameters. frameCapacity is set by hand so that the missing gate is what gets reported.
    cModule* bare = addModule<PointToPointIF>(net, "ppif");
    bare->addPar("frameCapacity")->setLongValue(1);
    EXPECT_EQ(errorOf([&] { start(); }), "User error: module has no gate `lineOut'");
}

// Outside the GUI the interface leaves its display string alone.
TEST_F(PointToPointIFTest, NoStatusOutsideTheGUI)
{
    build(1, {{0, "f1", 1000, -1}, {0, "f2", 1000, -1}}, link(DATARATE));
    start();
    runEvents();
    // By now the interface has been busy, has had a frame waiting and is idle again, so a status
    // written in any of these states would show.
    EXPECT_FALSE(ppif->hasDisplayString());
}

// Opens the status method and the queue to the test, so that any combination of busy and waiting
// can be set up without running events.
class ShownIF : public PointToPointIF {
public:
    using PointToPointIF::displayStatus;
    cQueue& frames() { return queue; }
};

TEST_F(PointToPointIFTest, DisplayStatus)
{
    struct Case {
        bool busy;
        int waiting;
        const char* text;
        const char* colour;
    };
    // While transmitting, the colour turns from yellow to red between 2 and 3 waiting frames. An
    // idle interface has no colour however many wait; the first idle row follows the red one, so
    // it also shows that the old colour is removed.
    const Case cases[] = {
        {true, 0, "transmitting", "yellow"},
        {true, 2, "transmitting", "yellow"},
        {true, 3, "transmitting", "red"},
        {false, 3, "idle", ""},
        {false, 0, "idle", ""},
    };
    // One module serves all rows and is never started; its display string carries over from row to
    // row.
    ShownIF* shown = addModule<ShownIF>(net, "ppif");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.busy) + " " + std::to_string(c.waiting));
        // Fills or drains the queue to exactly the wanted length, starting from what the previous
        // row left. A popped message belongs to the caller and is deleted here.
        while (shown->frames().length() < c.waiting)
            shown->frames().insert(new cMessage("waiting"));
        while (shown->frames().length() > c.waiting)
            delete shown->frames().pop();
        shown->displayStatus(c.busy);
        EXPECT_STREQ(shown->displayString().getTagArg("t", 0), c.text);
        EXPECT_STREQ(shown->displayString().getTagArg("i", 1), c.colour);
    }
}

} // namespace
