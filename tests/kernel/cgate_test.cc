/*
 * Drives gates through a small module tree and compares links, paths, texts, events and error
 * messages with exact values. The fixture builds net with box and sink inside it and src inside
 * box, gives the four modules an unconnected input and output gate, and then empties the event
 * log, so a test sees just what it caused itself. Messages handed to a gate follow its links to a
 * simple module, which records the arrival. Channels belong to the sending gate, so tests also
 * watch which channel objects get deleted. Refusals are caught by errorOf, and the tests then look
 * at the gates again to see that nothing changed.
 */
#include "kernel/cgate.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cdispstr.h"
#include "kernel/cenvir.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

// A compound module that can be given submodules directly. Outside the anonymous namespace so
// that its class name reads plainly.
class Box : public cCompoundModule {
public:
    // Without a parent the module stays at the top of its tree, as net does in the fixture.
    explicit Box(const char* name, cModule* parent = nullptr) : cCompoundModule(name)
    {
        if (parent)
            changeParentTo(parent);
    }
};

namespace {

// Records the connection and display-string notifications.
class GateEvents : public TestApp {
public:
    // Paths are stored as text at the moment of the call, so the log stays readable after a gate
    // has been disconnected or deleted.
    std::vector<std::string> events;
    void connectionCreated(cGate* g) override { events.push_back("created " + g->fullPath()); }
    void connectionRemoved(cGate* g) override { events.push_back("removed " + g->fullPath()); }
    void displayStringChanged(cGate* g) override { events.push_back("display " + g->fullPath()); }
};

// net { box { src (simple) }, sink (simple) }; gates as the tests need them.
class Gates : public ::testing::Test {
protected:
    // Declared noexcept because the test base class has a non-throwing virtual destructor, and an
    // override may not be looser, whatever the members' destructors declare.
    ~Gates() noexcept override {}
    GateEvents app;
    // Members are initialized in declaration order, so net has to stand before box, whose
    // constructor receives it.
    Box* net = new Box("net");
    Box* box = new Box("box", net);
    TestSimpleModule* src = new TestSimpleModule("src");
    TestSimpleModule* sink = new TestSimpleModule("sink");

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    // Moves src and sink to their places before the gates are added. The log is cleared last, so
    // that tests can compare the complete list instead of searching it.
    void SetUp() override
    {
        ui.emplace(&app);
        src->changeParentTo(box);
        sink->changeParentTo(net);
        for (cModule* m : std::vector<cModule*>{net, box, src, sink}) {
            m->addGate("in", 'I');
            m->addGate("out", 'O');
        }
        app.events.clear();
    }
    // Only net is deleted here: the other three modules hang below it. This runs before the
    // fixture's members are destroyed, so the app is still there to receive notifications.
    void TearDown() override { delete net; }
    cGate* g(cModule* m, const char* name) { return m->gate(name); }
    // src.out --> box.out --> sink.in
    void wirePath()
    {
        // The output gate of box is both the end of the inner link and the start of the outer one,
        // which makes it the middle of the path.
        g(src, "out")->connectTo(g(box, "out"));
        g(box, "out")->connectTo(g(sink, "in"));
    }
};

TEST_F(Gates, NamesAndPaths)
{
    // The third argument asks for a gate vector. With size 3 the valid indices are 0 to 2, so
    // port[2] is the last element.
    src->addGate("port", 'O', true);
    src->setGateSize("port", 3);
    cGate* port = src->gate("port", 2);
    EXPECT_STREQ(port->fullName(), "port[2]");
    EXPECT_EQ(port->fullPath(), "net.box.src.port[2]");
    EXPECT_EQ(port->index(), 2);
    EXPECT_EQ(port->size(), 3);
    EXPECT_STREQ(g(src, "out")->fullName(), "out");
    EXPECT_EQ(g(src, "out")->size(), 1);
    EXPECT_FALSE(g(src, "out")->isVector());

    // The full path has 19 characters and would need 20 bytes. With 18 there is room for 17
    // characters and the terminator: 14 from the path and three dots.
    char buf[18];
    EXPECT_STREQ(port->fullPath(buf, sizeof(buf)), "net.box.src.po...");
    // Three bytes cannot even hold the dots with a terminator. The call returns a fixed text
    // instead of the buffer, and the buffer is left as an empty string.
    EXPECT_STREQ(port->fullPath(buf, 3), "(fullPath(): no buffer or buffer too small)");
    EXPECT_STREQ(buf, "");

    // A gate outside any module has no path prefix and no id.
    cGate loose("loose", 'I');
    EXPECT_EQ(loose.fullPath(), "loose");
    EXPECT_EQ(loose.id(), -1);
    EXPECT_EQ(loose.ownerModule(), nullptr);
}

// Duplicating, assigning and copy-constructing are refused with the same text.
TEST_F(Gates, CannotBeCopied)
{
    cGate* out = g(src, "out");
    const std::string refusal = "(cGate)net.box.src.out: This object cannot DUP itself";
    EXPECT_EQ(errorOf([&] { delete out->dup(); }), refusal);
    EXPECT_EQ(errorOf([&] { *out = *g(src, "in"); }), refusal);
    // The copy under construction has its name but no owner module yet, so the message shows "out"
    // without a path.
    EXPECT_EQ(errorOf([&] { cGate copy(*out); }), "(cGate)out: This object cannot DUP itself");
}

// Each row breaks the checks from its own one on, so the first failing check is the one reported.
TEST_F(Gates, ConnectChecksInTheirOrder)
{
    // Prepares one obstacle for each check: v and w are empty vectors, p and q are already linked
    // to each other, and box.in already leads to src.in.
    src->addGate("v", 'O', true);
    sink->addGate("w", 'I', true);
    src->addGate("p", 'O');
    sink->addGate("q", 'I');
    g(src, "p")->connectTo(g(sink, "q"));
    g(box, "in")->connectTo(g(src, "in"));
    app.events.clear();

    // The first two rows pass a null destination as well, which shows that the source gate is
    // examined before the destination. The last two rows cover loops: a gate linked to itself, and
    // src.in led back to box.in, from which it is already fed.
    struct Case {
        cGate* from;
        cGate* to;
        const char* message;
    } cases[] = {
        {src->gate("v"), nullptr, "(cGate)net.box.src.v[0]: connectTo(): gate vector size is zero"},
        {g(src, "p"), nullptr, "(cGate)net.box.src.p: connectTo(): gate already connected"},
        {g(src, "out"), nullptr, "(cGate)net.box.src.out: connectTo(): destination gate cannot be NULL pointer"},
        {g(src, "out"), sink->gate("w"), "(cGate)net.box.src.out: connectTo(): destination gate vector size is zero"},
        {g(src, "out"), g(sink, "q"), "(cGate)net.box.src.out: connectTo(): destination gate already connected"},
        {g(src, "out"), g(src, "out"),
         "(cGate)net.box.src.out: connectTo(): connecting to gate net.box.src.out would close a loop"},
        {g(src, "in"), g(box, "in"),
         "(cGate)net.box.src.in: connectTo(): connecting to gate net.box.in would close a loop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { c.from->connectTo(c.to); }), c.message);
    // A refused connection leaves both ends as they were and reports no event. The link from p to
    // q, made beforehand, is still in place.
    EXPECT_EQ(g(src, "out")->toGate(), nullptr);
    EXPECT_EQ(g(src, "in")->toGate(), nullptr);
    EXPECT_EQ(g(box, "in")->fromGate(), nullptr);
    EXPECT_EQ(g(sink, "q")->fromGate(), g(src, "p"));
    EXPECT_TRUE(app.events.empty());
}

TEST_F(Gates, ConnectAndDisconnect)
{
    // Makes the app keep the pointers of deleted objects, so the test can tell that the channel
    // went away with the link.
    app.recordDeletions = true;
    auto* ch = new cChannel("link");
    cGate* out = g(src, "out");
    out->connectTo(g(box, "out"), ch);
    EXPECT_EQ(out->toGate(), g(box, "out"));
    EXPECT_EQ(g(box, "out")->fromGate(), out);
    EXPECT_EQ(out->channel(), ch);
    EXPECT_EQ(ch->fromGate(), out);
    EXPECT_EQ(ch->owner(), out);
    // One link gives one event, named after the gate it starts from.
    EXPECT_EQ(app.events, std::vector<std::string>{"created net.box.src.out"});

    out->disconnect();
    EXPECT_EQ(out->toGate(), nullptr);
    EXPECT_EQ(g(box, "out")->fromGate(), nullptr);
    EXPECT_EQ(out->channel(), nullptr);
    // The channel is gone by now, so its pointer is compared but not followed.
    EXPECT_EQ(app.deleted, std::vector<cObject*>{ch});
    out->disconnect(); // nothing to remove: nothing reported
    EXPECT_EQ(app.events, (std::vector<std::string>{"created net.box.src.out", "removed net.box.src.out"}));
}

TEST_F(Gates, PathQueries)
{
    wirePath();
    cGate* first = g(src, "out");
    cGate* middle = g(box, "out");
    cGate* last = g(sink, "in");
    // The three gates give the same answers, so a query may start anywhere on the path.
    for (cGate* gate : {first, middle, last}) {
        EXPECT_EQ(gate->sourceGate(), first);
        EXPECT_EQ(gate->destinationGate(), last);
        EXPECT_TRUE(gate->isRouteOK());
    }

    // A gate id of -1 stands for any gate of the module. src.in belongs to a module on the path
    // but does not lie on it itself, and net merely surrounds the path.
    struct Case {
        cModule* mod;
        int gateId;
        bool expected;
    } cases[] = {
        {src, -1, true},           {src, first->id(), true}, {src, g(src, "in")->id(), false},
        {box, middle->id(), true}, {sink, -1, true},         {sink, last->id(), true},
        {net, -1, false},
    };
    // Asked from the middle gate, so src has to be found by going back and sink by going forward.
    for (const Case& c : cases)
        EXPECT_EQ(middle->routeContains(c.mod, c.gateId), c.expected) << c.mod->fullName() << " " << c.gateId;

    // A simple module's gate needs only its outside link, a compound module's both.
    EXPECT_TRUE(first->isConnected());
    EXPECT_TRUE(middle->isConnected());
    EXPECT_TRUE(middle->isConnectedInside());
    EXPECT_TRUE(middle->isConnectedOutside());
    EXPECT_FALSE(g(box, "in")->isConnected());

    // Removes the link from box.out to sink.in but not the one leading into box.out. The middle
    // gate loses its outside half, while src.out keeps the single link it needs.
    middle->disconnect(); // the path now ends at the compound module
    EXPECT_FALSE(first->isRouteOK());
    EXPECT_FALSE(middle->isConnected());
    EXPECT_TRUE(first->isConnected());
}

TEST_F(Gates, InfoAndContents)
{
    cGate* out = g(sink, "out");
    EXPECT_EQ(out->info(), "not connected");
    out->connectTo(g(box, "in"));
    EXPECT_EQ(out->info(), "--> box.in");
    EXPECT_EQ(g(box, "in")->info(), "<-- sink.out");
    out->disconnect();
    auto* ch = new cBasicChannel("ch");
    ch->setDelay(0.5);
    out->connectTo(g(box, "in"), ch);
    // The channel's part is taken from its own info(), so this test does not depend on how a
    // channel describes itself.
    EXPECT_EQ(out->info(), "--> " + ch->info() + "--> box.in");
    EXPECT_EQ(g(box, "in")->info(), "<-- " + ch->info() + "<-- sink.out");

    // Seen from inside a compound module, its own gates are the parent's.
    g(net, "in")->connectTo(g(sink, "in"));
    EXPECT_EQ(g(sink, "in")->info(), "<-- <parent>.in");
    g(src, "out")->connectTo(g(box, "out"));
    EXPECT_EQ(g(src, "out")->info(), "--> <parent>.out");

    // A vector of size zero still yields a gate object for its name, and info() marks it as a
    // placeholder.
    src->addGate("v", 'O', true);
    EXPECT_EQ(src->gate("v")->info(), "(placeholder for zero-size vector)");

    std::ostringstream os;
    // Inside and outside depend on the gate type: an input gate is fed from outside, whereas an
    // output gate is fed from inside.
    g(box, "in")->writeContents(os);
    EXPECT_EQ(os.str(), "  type:  input\n  inside connection:  (not connected)\n  outside connection: net.sink.out\n");
    // Empties the stream, so that the second comparison does not see the first text.
    os.str("");
    g(box, "out")->writeContents(os);
    EXPECT_EQ(os.str(),
              "  type:  output\n  inside connection:  net.box.src.out\n  outside connection: (not connected)\n");
}

TEST_F(Gates, DeliverAlongThePath)
{
    // One stack message can be delivered repeatedly, since the receiving test module just notes
    // its pointer, gate and time.
    cMessage msg("m", 0, 1000);
    cGate* out = g(src, "out");
    // An unconnected gate is the end of its path.
    EXPECT_TRUE(out->deliver(&msg, 3));
    ASSERT_EQ(src->arrivals.size(), 1u);
    EXPECT_EQ(src->arrivals[0].gateId, out->id());
    EXPECT_EQ(src->arrivals[0].t, 3);

    wirePath();
    EXPECT_TRUE(out->deliver(&msg, 4));
    ASSERT_EQ(sink->arrivals.size(), 1u);
    EXPECT_EQ(sink->arrivals[0].msg, &msg);
    EXPECT_EQ(sink->arrivals[0].gateId, g(sink, "in")->id());
    EXPECT_EQ(sink->arrivals[0].t, 4);

    // Called for its side effect: even with a null delay the gate gets a cBasicChannel, on which
    // the next cast relies.
    g(box, "out")->setDelay(nullptr);
    static_cast<cBasicChannel*>(g(box, "out")->channel())->setDelay(0.25);
    EXPECT_TRUE(out->deliver(&msg, 4));
    // The channel's delay is added to the sending time: 4 + 0.25 = 4.25.
    EXPECT_EQ(sink->arrivals.back().t, 4.25);

    // A disabled channel makes deliver() return false and the message does not arrive, so the sink
    // still has its two earlier arrivals.
    static_cast<cBasicChannel*>(g(box, "out")->channel())->setDisabled(true);
    EXPECT_FALSE(out->deliver(&msg, 5));
    EXPECT_EQ(sink->arrivals.size(), 2u);

    // The path now ends at a compound module, which cannot receive messages. That is an error,
    // unlike the false returned for a disabled channel.
    g(box, "out")->disconnect();
    EXPECT_EQ(errorOf([&] { out->deliver(&msg, 6); }),
              "Message (cMessage)`m' arrived at COMPOUND module gate `net.box.out' (which is not further connected)");
}

TEST_F(Gates, LinkParametersGoToABasicChannel)
{
    cGate* out = g(src, "out");
    EXPECT_EQ(out->delay(), nullptr);
    EXPECT_FALSE(out->isBusy());
    EXPECT_EQ(out->transmissionFinishes(), 0);

    // The gate takes over this very object instead of copying it, and renames it to "delay".
    auto* d = new cPar("d");
    d->setDoubleValue(0.5);
    out->setDelay(d);
    auto* ch = dynamic_cast<cBasicChannel*>(out->channel());
    ASSERT_NE(ch, nullptr);
    EXPECT_STREQ(ch->name(), "channel");
    EXPECT_EQ(ch->fromGate(), out);
    EXPECT_EQ(out->delay(), d);
    EXPECT_STREQ(d->name(), "delay");
    EXPECT_EQ(out->error(), nullptr);

    auto* e = new cPar;
    auto* r = new cPar;
    out->setError(e);
    out->setDataRate(r);
    EXPECT_EQ(out->error(), e);
    EXPECT_EQ(out->datarate(), r);
    // Setting further parameters reuses the channel made by the first call.
    EXPECT_EQ(out->channel(), ch);
    out->setDelay(nullptr);
    EXPECT_EQ(out->delay(), nullptr);

    // A channel of another class is not replaced to make room for a parameter. The setters refuse
    // even a null pointer, but the query below just answers null.
    cGate* plain = g(sink, "out");
    plain->setChannel(new cChannel("plain"));
    EXPECT_EQ(errorOf([&] { plain->setDelay(nullptr); }),
              "(cGate)net.sink.out: setDelay(): channel is not a cBasicChannel");
    EXPECT_EQ(errorOf([&] { plain->setError(nullptr); }),
              "(cGate)net.sink.out: setError(): channel is not a cBasicChannel");
    EXPECT_EQ(errorOf([&] { plain->setDataRate(nullptr); }),
              "(cGate)net.sink.out: setDataRate(): channel is not a cBasicChannel");
    EXPECT_EQ(plain->delay(), nullptr);
    EXPECT_STREQ(plain->channel()->name(), "plain");
}

// Creates plain channels, so that they can be told from the cBasicChannel which the gate makes by
// itself.
class OneLink : public cChannelType {
public:
    OneLink() : cChannelType("oneLink") {}
    cChannel* create(const char* name) override { return new cChannel(name); }
};

TEST_F(Gates, ReplacingTheChannel)
{
    app.recordDeletions = true;
    cGate* out = g(src, "out");
    auto* first = new cChannel("first");
    out->setChannel(first);
    out->setChannel(first); // the same channel again changes nothing
    EXPECT_EQ(out->channel(), first);
    EXPECT_TRUE(app.deleted.empty());

    // A channel that another gate holds cannot be taken: both gates keep theirs.
    auto* other = new cChannel("other");
    g(sink, "out")->setChannel(other);
    // The refusal has to come before the old channel is released, or the gate would end up with
    // none.
    EXPECT_EQ(errorOf([&] { out->setChannel(other); }),
              "(cChannel)other is currently in (cGate)net.sink.out, it cannot be inserted into (cGate)net.box.src.out");
    EXPECT_EQ(out->channel(), first);
    EXPECT_EQ(g(sink, "out")->channel(), other);
    EXPECT_EQ(other->fromGate(), g(sink, "out"));

    // A null channel type leaves the present channel alone, unlike a null channel, which removes
    // it at the end of this test.
    out->setLink(nullptr);
    EXPECT_EQ(out->channel(), first);
    OneLink type;
    out->setLink(&type);
    EXPECT_STREQ(out->channel()->name(), "channel");
    EXPECT_EQ(out->channel()->fromGate(), out);
    EXPECT_EQ(app.deleted, std::vector<cObject*>{first});

    // Kept for comparison with the deletion record; the next call deletes the object.
    cChannel* made = out->channel();
    out->setChannel(nullptr);
    EXPECT_EQ(out->channel(), nullptr);
    EXPECT_EQ(app.deleted, (std::vector<cObject*>{first, made}));
}

TEST_F(Gates, ConnectFunctions)
{
    OneLink type;
    // This form takes a channel type and lets it create the channel.
    connect(sink, g(sink, "out")->id(), &type, box, g(box, "in")->id());
    EXPECT_EQ(g(sink, "out")->toGate(), g(box, "in"));
    EXPECT_STREQ(g(sink, "out")->channel()->name(), "channel");
    EXPECT_EQ(app.events, std::vector<std::string>{"created net.sink.out"});

    // This form takes three link parameters. With none of them given the gate still gets a basic
    // channel, whose parameter list is empty.
    connect(src, g(src, "out")->id(), nullptr, nullptr, nullptr, box, g(box, "out")->id());
    auto* ch = dynamic_cast<cBasicChannel*>(g(src, "out")->channel());
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->parList().items(), 0);

    EXPECT_EQ(errorOf([&] { connect(sink, g(sink, "out")->id(), &type, net, g(net, "out")->id()); }),
              "connect(): gate net.sink.out already connected");
    EXPECT_EQ(errorOf([&] { connect(net, g(net, "in")->id(), &type, box, g(box, "in")->id()); }),
              "connect(): gate net.box.in already connected");
    EXPECT_EQ(errorOf([&] { connect(net, 9, nullptr, nullptr, nullptr, box, 0); }),
              "connect(): module `net' has no gate #9");
    EXPECT_EQ(errorOf([&] { connect(nullptr, 0, &type, box, 0); }), "connect(): module pointer is NULL");
    // net.in was the source of a connection refused because of its destination, so it must still
    // lead nowhere.
    EXPECT_EQ(g(net, "in")->toGate(), nullptr);
}

TEST_F(Gates, DisplayStringOfTheLink)
{
    cGate* out = g(src, "out");
    EXPECT_FALSE(out->hasDisplayString());
    out->setDisplayString("ls=red,2");
    EXPECT_TRUE(out->hasDisplayString());
    EXPECT_STREQ(out->displayString().getTagArg("ls", 0), "red");
    // Setting the string gives one notification; asking for it above gave none.
    EXPECT_EQ(app.events, std::vector<std::string>{"display net.box.src.out"});
}

} // namespace
