/*
 * Drives cBasicChannel, and the plain cChannel beneath it, through delivery, parameter handling,
 * copying and text output. In the Link fixture a message leaves through a's gate, passes the
 * channel and is recorded by b, so timing and losses are read from b's arrivals. The simulation
 * clock stays at 0; send times are passed in explicitly, and a channel remembers between messages
 * when its last transmission ends. Bit errors are made predictable by scripted random generators
 * that also count how often they are asked.
 */
#include "kernel/cchannel.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/carray.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/crng.h"
#include "kernel/zrxutil.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Hands out the values it is given (0 once they run out) and counts the draws.
class ScriptedRNG : public cRNG {
public:
    std::deque<double> values;
    int draws = 0;

    // These overrides only make the class concrete; the tests script and count the double draws
    // alone.
    void initialize(int, int, int, int, int, cConfiguration*) override {}
    void selfTest() override {}
    unsigned long intRand(unsigned long) override { return 0; }
    unsigned long intRand() override { return 0; }
    unsigned long intRandMax() override { return 0; }
    double doubleRand() override
    {
        draws++;
        if (values.empty())
            return 0;
        double v = values.front();
        values.pop_front();
        return v;
    }
    // Both variants forward to doubleRand(), so a draw is counted whichever of the three is
    // called.
    double doubleRandNonz() override { return doubleRand(); }
    double doubleRandIncl1() override { return doubleRand(); }
};

// net { a (simple) --link--> b (simple) }, with four scripted generators.
class Link : public ::testing::Test {
protected:
    // The explicit noexcept keeps the destructor's exception specification as strict as that of
    // the base class, whatever the members' destructors declare.
    ~Link() noexcept override {}
    TestApp app;
    std::vector<ScriptedRNG*> rngs{new ScriptedRNG, new ScriptedRNG, new ScriptedRNG, new ScriptedRNG};
    TestModule* net = new TestModule("net", 0);
    TestSimpleModule* a = new TestSimpleModule("a");
    TestSimpleModule* b = new TestSimpleModule("b");
    // Handed to the gate in SetUp(). Tests that put another channel on the gate with setChannel()
    // do not use this pointer afterwards.
    cBasicChannel* link = new cBasicChannel("link");

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    void SetUp() override
    {
        ui.emplace(&app);
        // The pointers are copied into a new vector because a vector of ScriptedRNG* does not
        // convert to one of cRNG*.
        app.setRNGs(std::vector<cRNG*>(rngs.begin(), rngs.end()));
        a->changeParentTo(net);
        b->changeParentTo(net);
        a->addGate("out", 'O');
        b->addGate("in", 'I');
        a->gate("out")->connectTo(b->gate("in"), link);
    }
    void TearDown() override { delete net; }
    // Sends a message of that length into the link at time t; the arrival time, or -1 when the
    // message did not arrive.
    double send(cMessage& msg, simtime_t t)
    {
        // Comparing the arrival count before and after checks deliver()'s return value against
        // what b really received.
        size_t before = b->arrivals.size();
        bool delivered = a->gate("out")->deliver(&msg, t);
        EXPECT_EQ(delivered, b->arrivals.size() > before);
        return delivered ? b->arrivals.back().t : -1;
    }
};

TEST_F(Link, TransmissionAndPropagation)
{
    struct Case {
        const char* what;
        double datarate; // -1: no datarate parameter
        double delay;    // -1: no delay parameter
        std::vector<double> enter, arrive, finishes;
    } cases[] = {
        {"back to back at the data rate", 1000, -1, {0, 0, 5}, {1, 2, 6}, {1, 2, 6}},
        {"with propagation delay", 1000, 0.5, {0, 0, 5}, {1.5, 2.5, 6.5}, {1, 2, 6}},
        {"data rate 0: no transmission time", 0, 0.5, {0, 0}, {0.5, 0.5}, {0, 0}},
        {"no link properties", -1, -1, {3, 3}, {3, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* ch = new cBasicChannel("ch");
        // A negative entry leaves the parameter unset, which is a different case from setting it
        // to 0.
        if (c.datarate >= 0)
            ch->setDatarate(c.datarate);
        if (c.delay >= 0)
            ch->setDelay(c.delay);
        // Each case gets a new channel, so no transmission end is carried over from the case
        // before.
        a->gate("out")->setChannel(ch);
        // 1000 bits at rate 1000 take 1. The first message enters at 0 and ends at 1, the second
        // also enters at 0 but waits until 1 and ends at 2, and the third finds the link free at 5
        // and ends at 6. The propagation delay is added to the arrival only, not to the end of
        // transmission.
        for (size_t i = 0; i < c.enter.size(); i++) {
            cMessage msg("m", 0, 1000);
            EXPECT_EQ(send(msg, c.enter[i]), c.arrive[i]) << i;
            // Without a positive data rate the end of transmission stays 0, even for messages
            // entering at 3.
            EXPECT_EQ(ch->transmissionFinishes(), c.finishes[i]) << i;
            EXPECT_EQ(ch->isBusy(), c.finishes[i] > 0) << i; // the clock stays at 0
        }
    }
}

TEST_F(Link, DisabledChannelDropsTheMessage)
{
    link->setDatarate(1000);
    link->setDisabled(true);
    cMessage msg("m", 0, 1000);
    EXPECT_EQ(send(msg, 0), -1);
    // The dropped message does not occupy the link, so after enabling it the next one starts at 0
    // and arrives at 1.
    EXPECT_EQ(link->transmissionFinishes(), 0);
    EXPECT_TRUE(link->disabled());
    link->setDisabled(false);
    EXPECT_EQ(send(msg, 0), 1);
}

TEST_F(Link, NegativeDelayRaisedOnlyWhenAMessageCrosses)
{
    // The setter accepts the value and delay() reports it; the error comes from delivery, before b
    // gets anything.
    link->setDelay(-1);
    EXPECT_EQ(link->delay(), -1);
    cMessage msg("m");
    EXPECT_EQ(errorOf([&] { send(msg, 0); }), "(cBasicChannel)net.a.out.link: negative delay -1");
    EXPECT_TRUE(b->arrivals.empty());
}

// p = 1 - (1 - e)^L; a number is drawn only for a non-zero rate.
TEST_F(Link, BitErrors)
{
    struct Case {
        const char* what;
        double rate; // -1: no error parameter
        long length;
        double drawn;
        bool flagged;
        int draws;
    } cases[] = {
        {"no error parameter", -1, 1000, 0, false, 0},
        {"rate 0", 0, 1000, 0, false, 0},
        {"rate 1 hits every bit", 1, 1000, 0.999, true, 1},
        {"rate 1, nothing to hit", 1, 0, 0, false, 1},
        {"just below 1-0.999^1000", 0.001, 1000, 0.632, true, 1},
        {"just above 1-0.999^1000", 0.001, 1000, 0.633, false, 1},
    };
    // For rate 0.001 and 1000 bits, p is about 0.6323, so 0.632 flags the message and 0.633 does
    // not. For rate 1 and length 0, p is 0 and the drawn 0 is not below it, so nothing is flagged
    // although a number was drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* ch = new cBasicChannel("ch");
        if (c.rate >= 0)
            ch->setError(c.rate);
        a->gate("out")->setChannel(ch);
        // The generator is shared by all cases. Resetting the count and replacing the values also
        // discards a number that a case without a draw left behind.
        rngs[0]->draws = 0;
        rngs[0]->values = {c.drawn};
        cMessage msg("m", 0, c.length);
        send(msg, 0);
        EXPECT_EQ(msg.hasBitError(), c.flagged);
        EXPECT_EQ(rngs[0]->draws, c.draws);
    }
}

// Generator 0 of the context module, through its map; global generator 0 without a context.
TEST_F(Link, BitErrorsDrawFromTheContextModulesGenerator0)
{
    // Any non-zero rate would do: only the draws are counted here, not the flag.
    link->setError(0.5);
    cMessage msg("m", 0, 8);
    send(msg, 0);
    EXPECT_EQ(rngs[0]->draws, 1);

    // The map sends the module's generator 0 to global generator 2.
    a->setRNGMap(1, new int[1]{2});
    {
        // The guard makes a the context module for this block only.
        ContextGuard inA(a);
        send(msg, 0);
    }
    EXPECT_EQ(rngs[2]->draws, 1);
    EXPECT_EQ(rngs[0]->draws, 1);
    {
        ContextGuard inB(b); // no map: global generator 0
        send(msg, 0);
    }
    EXPECT_EQ(rngs[0]->draws, 2);
}

TEST(cChannel, ParametersOfAPlainChannel)
{
    cChannel ch("c");
    // A missing name gives -1 from findPar(), whereas par() raises an error.
    EXPECT_EQ(ch.findPar("delay"), -1);
    EXPECT_EQ(ch.info(), "");
    cPar& first = ch.addPar("delay");
    cPar& second = ch.addPar("delay"); // a plain channel keeps both
    EXPECT_EQ(ch.parList().items(), 2);
    // Lookup by name finds the first of the two equal names; the second is reachable by index
    // only.
    EXPECT_EQ(&ch.par("delay"), &first);
    EXPECT_EQ(&ch.par(1), &second);
    EXPECT_TRUE(ch.hasPar("delay"));
    EXPECT_EQ(errorOf([&] { ch.par("x"); }), "(cChannel)c: has no parameter called `x'");
    EXPECT_EQ(errorOf([&] { ch.par(2); }), "(cChannel)c: has no parameter #2");
    // The null buffer does not matter, as the error is raised whatever the argument.
    EXPECT_EQ(errorOf([&] { ch.netPack(nullptr); }), "(cChannel)c: netPack() not implemented");
    EXPECT_EQ(errorOf([&] { ch.netUnpack(nullptr); }), "(cChannel)c: netUnpack() not implemented");
    cMessage msg("m");
    EXPECT_EQ(errorOf([&] { ch.deliver(&msg, 0); }), "(cChannel)c: deliver(): channel is not on a connected link");

    cChannel empty("e");
    EXPECT_EQ(errorOf([&] { empty.par(0); }), "(cChannel)e: has no parameter #0");
}

TEST(cChannel, PropertyParametersAreReplacedNeverDuplicated)
{
    cBasicChannel ch("c");
    EXPECT_EQ(ch.delay(), 0);
    EXPECT_FALSE(ch.disabled());
    ch.setDelay(1.0);
    // On this class the new parameter takes the place of the old "delay", so the list still holds
    // one entry.
    cPar& newer = ch.addPar("delay");
    newer.setDoubleValue(2.0);
    EXPECT_EQ(ch.delay(), 2.0);
    EXPECT_EQ(ch.parList().items(), 1);

    // The parameter object the channel already holds stays (it must not be deleted as its own
    // predecessor).
    ch.setDelay(&newer);
    EXPECT_EQ(&ch.par("delay"), &newer);
    // The value is changed behind the channel's back and delay() follows, so the property reads
    // its parameter object each time.
    newer.setDoubleValue(3.0);
    EXPECT_EQ(ch.delay(), 3.0);

    // A held parameter handed over as another property moves there.
    ch.setError(0.25);
    cPar* err = &ch.par("error");
    // The list held delay = 3 and error = 0.25. The second object becomes the delay and the first
    // is dropped, which leaves one entry and an error of 0. The reference newer must not be used
    // from here on.
    ch.setDelay(err);
    EXPECT_EQ(ch.delay(), 0.25);
    EXPECT_EQ(ch.error(), 0);
    EXPECT_FALSE(ch.hasPar("error"));
    EXPECT_EQ(ch.parList().items(), 1);

    // A null pointer removes the parameter, and the property falls back to 0.
    ch.setDelay(nullptr);
    EXPECT_EQ(ch.delay(), 0);
    EXPECT_FALSE(ch.hasPar("delay"));

    // Only exact names fill the properties.
    cPar* other = new cPar("datarateX");
    other->setDoubleValue(5);
    ch.addPar(other);
    EXPECT_EQ(ch.datarate(), 0);
    auto* rate = new cPar("anything");
    rate->setDoubleValue(100);
    // The setter renames the parameter it is given, so that a lookup by property name finds it.
    ch.setDatarate(rate);
    EXPECT_STREQ(rate->name(), "datarate");
    EXPECT_EQ(ch.datarate(), 100);
}

TEST(cChannel, Copies)
{
    cBasicChannel original("orig");
    original.setDelay(0.5);
    original.setDatarate(1000);
    // Tied to no property, this third parameter shows that the whole list is copied.
    original.addPar("note");

    cBasicChannel copy(original);
    EXPECT_STREQ(copy.name(), "orig");
    EXPECT_EQ(copy.parList().items(), 3);
    EXPECT_NE(&copy.par("delay"), &original.par("delay"));
    // If the copy's delay still pointed at the original's parameter, this change would show up in
    // the copy.
    original.setDelay(9.0);
    EXPECT_EQ(copy.delay(), 0.5); // its property reads its own parameter
    EXPECT_EQ(copy.datarate(), 1000);
    // A copy does not sit on any link, even when its parameters are complete.
    EXPECT_EQ(copy.fromGate(), nullptr);
    EXPECT_EQ(copy.channelType(), nullptr);

    cBasicChannel* dup = static_cast<cBasicChannel*>(original.dup());
    EXPECT_EQ(dup->delay(), 9.0);
    delete dup;

    cBasicChannel plain("plain");
    plain = original;
    EXPECT_STREQ(plain.name(), "plain");
    EXPECT_EQ(plain.delay(), 9.0);

    cBasicChannel& same = plain;
    // The parameters must not be deleted before they are read, as source and target are the same
    // object.
    plain = same; // harmless
    EXPECT_EQ(plain.delay(), 9.0);
    EXPECT_EQ(plain.parList().items(), 3);

    cChannel bare;
    cChannel withList;
    withList.addPar("x");
    withList = bare; // the source has no list: neither has the target afterwards
    EXPECT_EQ(withList.findPar("x"), -1);
}

// The assigned channel still sits on its link and keeps its transmission state.
TEST_F(Link, AssignedChannelStaysOnItsLink)
{
    link->setDatarate(1000);
    cMessage msg("m", 0, 1000);
    send(msg, 0);
    cBasicChannel source("source");
    source.setDatarate(2000);
    *link = source;
    EXPECT_EQ(link->fromGate(), a->gate("out"));
    EXPECT_EQ(link->transmissionFinishes(), 1);
    // The first message occupies the link until 1. At the new rate 1000 bits take 0.5, so the
    // second arrives at 1.5; with the transmission state lost it would arrive at 0.5.
    EXPECT_EQ(send(msg, 0), 1.5);
}

TEST(cChannel, Texts)
{
    cBasicChannel ch("c");
    std::ostringstream os;
    ch.writeContents(os);
    EXPECT_EQ(os.str(), "  no parameter list\n");

    ch.setDelay(0.5);
    ch.setDatarate(1000);
    // The expected text is built from the parameters' own info(), so it pins down order and
    // separators, including the trailing space, but not the number format.
    EXPECT_EQ(ch.info(), "delay=" + ch.par("delay").info() + " datarate=" + ch.par("datarate").info() + " ");

    std::ostringstream list;
    ch.parList().writeContents(list);
    // The stream is reused, so its old text has to be emptied before each new comparison.
    os.str("");
    ch.writeContents(os);
    EXPECT_EQ(os.str(), "  parameter list:\n" + list.str() + "  transmission state: free\n");

    // Busy while the clock is before the end of the transmission.
    auto* net = new TestModule("net", 0);
    auto* a = new TestSimpleModule("a");
    auto* b = new TestSimpleModule("b");
    a->changeParentTo(net);
    b->changeParentTo(net);
    a->addGate("out", 'O');
    b->addGate("in", 'I');
    auto* link = new cBasicChannel("link");
    link->setDatarate(1000);
    a->gate("out")->connectTo(b->gate("in"), link);
    // 2000 bits at rate 1000 end at 2 while the clock is still at 0, which makes the link busy and
    // adds the line with the finishing time.
    cMessage msg("m", 0, 2000);
    a->gate("out")->deliver(&msg, 0);
    os.str("");
    link->writeContents(os);
    std::ostringstream linkList;
    link->parList().writeContents(linkList);
    EXPECT_EQ(os.str(), "  parameter list:\n" + linkList.str() + "  transmission state: busy\n" +
                            "  transmission finishes: " + simtimeToStr(2) + "\n");
    // The link is read up to this point, so the network may only be deleted here.
    delete net;
}

} // namespace
