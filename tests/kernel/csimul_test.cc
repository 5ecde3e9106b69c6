/*
 * Checks the kernel's one global `simulation` object from googletest: its module table, path
 * lookup, network set-up and deletion, event loop, coroutine switching and snapshots. Small module
 * classes are registered by name, a network type builds them into a tree, and events go straight
 * into `simulation.msgQueue`. A test then calls selectNextModule() and passes the result to
 * doOneEvent(); what the modules saw ends up in a static log. Because the tests share that object,
 * the fixture has to bring it back to an empty state after each test, and kernel errors, thrown as
 * pointers, are deleted by whoever catches them.
 */
#include "kernel/csimul.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cmessage.h"
#include "kernel/cscheduler.h"
#include "kernel/csimplemodule.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "testapp.h"
#include "testutil.h"

// The module classes are outside the anonymous namespace so that their class names read
// plainly in error texts.

// A compound module of the test networks.
class SimNode : public cCompoundModule {};

// A handleMessage() module. By default it logs each event with what the simulation showed
// while it ran; a test can give it another action.
class SimLeaf : public cSimpleModule {
public:
    // Static so that it outlives the modules and can record their deletion.
    // SimulationTest::SetUp() clears it, because deleting the previous test's network in
    // TearDown() appends lines of its own.
    static std::vector<std::string> log;
    // When set, this replaces the default handling entirely and takes over the message, so each
    // action has to delete it before it returns or throws.
    std::function<void(cMessage*)> action;

    // fullName() carries the index of a vector member, so a deletion reads "deleted b[0]" and the
    // order within a vector can be checked.
    ~SimLeaf() noexcept(false) override { log.push_back(std::string("deleted ") + fullName()); }

protected:
    void handleMessage(cMessage* msg) override
    {
        if (action)
            return action(msg);
        // The module must be the context module, in event context, the default owner of new
        // objects and the owner of the delivered message. If one of these fails, the log line gets
        // a suffix, so comparing the log with plain text also checks the context.
        bool inContext = simulation.contextModule() == this && simulation.contextType() == CTX_EVENT &&
                         cObject::defaultOwner() == this && msg->owner() == this;
        // std::to_string() prints six decimals, which is why time 1.25 is expected as "1.250000"
        // in the tests.
        log.push_back(std::string(fullName()) + " got " + msg->name() + " at " + std::to_string(simTime()) +
                      (inContext ? "" : " (wrong context)"));
        delete msg;
    }
};
std::vector<std::string> SimLeaf::log;

// An activity() module that hands the main coroutine whatever the test put here, the way a
// failing coroutine does, and can claim a stack overflow.
class SimActive : public cSimpleModule {
public:
    // Ownership goes with the pointer: from the test to the simulation's pending exception, and
    // from there to the handler that catches and deletes it.
    static cException* toThrow;
    static int kind;
    static bool overflow;

    // A nonzero stack size is what makes a simple module run activity() on its own coroutine
    // instead of receiving handleMessage() calls.
    SimActive() : cSimpleModule(32768) {}
    bool stackOverflow() const override { return overflow; }

protected:
    // Does not throw on its own stack. It leaves the exception as pending and switches back, so
    // that the main coroutine throws it out of doOneEvent().
    void activity() override
    {
        if (toThrow)
            simulation.setPendingException(toThrow, kind);
        // Cleared before the switch, since code after transferToMain() runs only if the module is
        // resumed. Left set, the pointer could be handed over again after its catcher had deleted
        // it.
        toThrow = nullptr;
        simulation.transferToMain();
    }
};
cException* SimActive::toThrow = nullptr;
int SimActive::kind = EXCEPTION_OTHER;
bool SimActive::overflow = false;

// An object with children, each writing one line of its own, for snapshots.
class SnapNode : public cObject {
public:
    std::vector<SnapNode*> children;
    explicit SnapNode(const char* name) : cObject(name) {}
    ~SnapNode() noexcept(false) override
    {
        // dropAndDelete() expects this object to be the owner, which add() arranged with take().
        for (SnapNode* c : children)
            dropAndDelete(c);
    }
    // Returns the new child, so calls can be chained: root.add("left")->add("deep") puts "deep"
    // under "left". take() moves the child from the default owner to this node, which gives it a
    // full path such as ".root.left".
    SnapNode* add(const char* name)
    {
        children.push_back(new SnapNode(name));
        take(children.back());
        return children.back();
    }
    void writeContents(std::ostream& os) override { os << "  node " << name() << "\n"; }
    // Visits in insertion order, and the expected snapshot text depends on that order.
    void forEachChild(cVisitor* v) override
    {
        for (SnapNode* c : children)
            v->visit(c);
    }
};

namespace {
const cModuleInterface::DeclarationItem noDeclarations[] = {{'E', nullptr, nullptr, 0}};
} // namespace

Register_ModuleInterface(SimNode, noDeclarations);
Register_ModuleInterface(SimLeaf, noDeclarations);
Register_ModuleInterface(SimActive, noDeclarations);
// This makes a module type known under its class name, so that create() can find it by a string
// such as "SimNode".
Define_Module(SimNode);
Define_Module(SimLeaf);
Define_Module(SimActive);

namespace {

// A module as module types make it: registered, and carrying the id it was given.
class RegisteredModule : public cCompoundModule {
public:
    // Bypasses the module types: the id returned by registerModule() is stored in the module
    // itself, so id() and simulation.module(id) agree.
    explicit RegisteredModule(const char* name) : cCompoundModule(name) { setId(simulation.registerModule(this)); }
};

// The type must be one of those registered above, since the looked-up pointer is used directly.
// The defaults for vectorsize and index make a single module rather than a vector member. A null
// parent makes the top module, which the tests then find as systemModule().
cModule* create(const char* type, const char* name, cModule* parent, int vectorsize = -1, int index = 0)
{
    return findModuleType(type)->create(name, parent, vectorsize, index);
}

// net { a { b[0..2] } c }, as a network builder makes it.
cModule* buildTree()
{
    // The order of creation decides the ids. In a fresh table net gets 1, a gets 2, b[0] to b[2]
    // get 3 to 5 and c gets 6, as TreeContentsInIdOrder expects.
    cModule* net = create("SimNode", "net", nullptr);
    cModule* a = create("SimNode", "a", net);
    for (int i = 0; i < 3; i++)
        create("SimLeaf", "b", a, 3, i);
    create("SimLeaf", "c", net);
    return net;
}

// Builds whatever its function builds, noting the context type it was built in.
class TestNetwork : public cNetworkType {
public:
    // Tests assign another function to build a different network or to fail on purpose.
    std::function<void()> build = [] { buildTree(); };
    int buildContextType = -1;

    explicit TestNetwork(const char* name = "TestNet") : cNetworkType(name) {}
    void setupNetwork() override
    {
        // Noted before build() runs, so the value is there even when the builder throws.
        buildContextType = simulation.contextType();
        build();
    }
};

// Notes deliveries in the leaves' log, so their order against handling shows.
class DeliveryApp : public TestApp {
public:
    void messageDelivered(cMessage* msg) override { SimLeaf::log.push_back(std::string("delivered ") + msg->name()); }
};

// Notes its deletion.
class TrackedMessage : public cMessage {
    // Points to a flag in the test, which must outlive the message because the destructor writes
    // through it.
    bool* deleted;

public:
    explicit TrackedMessage(bool* deleted) : cMessage("tracked"), deleted(deleted) {}
    ~TrackedMessage() noexcept(false) override { *deleted = true; }
};

// Puts a message into the event set as if it had been sent to the module, with -1 for no arrival
// gate. The arrival time has to be set before insert(), which sorts by it. The event set then owns
// the message, so the returned pointer is only good until the message is handled or discarded.
cMessage* schedule(const char* name, cModule* to, simtime_t t)
{
    cMessage* msg = new cMessage(name);
    msg->setArrival(to, -1, t);
    simulation.msgQueue.insert(msg);
    return msg;
}

// The cast is unchecked, so the path must name a simple module. A path that finds nothing gives
// null.
cSimpleModule* leaf(const char* path)
{
    return static_cast<cSimpleModule*>(simulation.moduleByPath(path));
}

// Leaves the simulation without network, events, context or paused module.
class SimulationTest : public ::testing::Test {
protected:
    // The network type has to live as long as the simulation refers to it. googletest runs
    // TearDown() before it destroys the fixture's members, so the type still exists when
    // deleteNetwork() is called.
    std::unique_ptr<TestNetwork> owner{new TestNetwork};
    TestNetwork& network = *owner;

    void SetUp() override { SimLeaf::log.clear(); }
    void TearDown() override
    {
        // Context and running module are reset first because deleteNetwork() refuses to work while
        // module code appears to be running. A test that stopped early could otherwise pass its
        // state on to the next one.
        simulation.setGlobalContext();
        simulation.setRunningModule(nullptr);
        simulation.setModuleToResume(nullptr);
        simulation.deleteNetwork();
        simulation.msgQueue.clear();
        simulation.setSimTime(0);
    }
    void setUpNetwork(int run = 0) { simulation.setupNetwork(&network, run); }
};

//--- module table ---

TEST(cSimulationModules, IdsAreConsecutiveNeverReusedAndSurviveGrowth)
{
    std::vector<cModule*> mods;
    std::vector<int> ids;
    for (int i = 0; i < 70; i++) { // at least two growths of the table
        mods.push_back(new RegisteredModule("m"));
        ids.push_back(mods.back()->id());
    }
    for (int i = 0; i < 70; i++) {
        EXPECT_EQ(simulation.module(ids[i]), mods[i]);
        // Compared relative to the first id, because tests that ran earlier in the same process
        // may already have used up some ids.
        EXPECT_EQ(ids[i], ids[0] + i);
    }
    EXPECT_EQ(simulation.lastModuleId(), ids.back());
    EXPECT_EQ(simulation.module(-1), nullptr);
    // An id far beyond the table gives null, just like a negative one or that of a deleted module.
    EXPECT_EQ(simulation.module(ids.back() + 1000), nullptr);
    EXPECT_EQ(simulation[ids[5]], mods[5]);

    for (cModule* m : mods)
        delete m;
    EXPECT_EQ(simulation.module(ids[5]), nullptr);
    // All 70 slots are free by now, yet the next id goes on from the last: if the first was n, the
    // last was n + 69 and this one is n + 70.
    RegisteredModule next("next");
    EXPECT_EQ(next.id(), ids.back() + 1);
}

TEST(cSimulationModules, SystemModuleIsOwnedUntilItGoes)
{
    cModule* top = new RegisteredModule("net");
    simulation.setSystemModule(top);
    // Read now, since `top` can't be used once it is deleted.
    int id = top->id();
    EXPECT_EQ(simulation.systemModule(), top);
    EXPECT_EQ(top->owner(), &simulation);
    delete top;
    EXPECT_EQ(simulation.systemModule(), nullptr);
    EXPECT_EQ(simulation.module(id), nullptr);
}

TEST(cSimulationObject, OwnsItsNamedEventSetAndCannotBeCopied)
{
    EXPECT_STREQ(simulation.name(), "simulation");
    EXPECT_EQ(simulation.owner(), nullptr);
    EXPECT_EQ(simulation.msgQueue.owner(), &simulation);
    EXPECT_EQ(simulation.msgQueue.fullPath(), "simulation.scheduled-events");
    // errorOf() runs the function and returns the text of the error it raises. dup() throws, so
    // the delete is never reached.
    EXPECT_EQ(errorOf([] { delete simulation.dup(); }),
              "(cSimulation)simulation: Assignment, copying, dup() not supported by this class");
}

TEST(cSimulationObject, SchedulerIsSetOnlyOnceEvenWithTheSameOne)
{
    ASSERT_NE(simulation.scheduler(), nullptr); // installed at start-up
    cScheduler* installed = simulation.scheduler();
    EXPECT_EQ(errorOf([&] { simulation.setScheduler(installed); }), "setScheduler() can only be called once");
    EXPECT_EQ(simulation.scheduler(), installed);
}

//--- paths ---

class cSimulationPaths : public SimulationTest {};

TEST_F(cSimulationPaths, NoSystemModuleFindsNothing)
{
    EXPECT_EQ(simulation.moduleByPath("net"), nullptr);
}

// A path may start with the system module's own name or directly with one of its children, so
// "net.a" and "a" find the same module. A well-formed path that matches nothing gives null, and so
// do an empty path and an empty component as in "net..a".
TEST_F(cSimulationPaths, PathsFromTheSystemModule)
{
    setUpNetwork();
    cModule* net = simulation.systemModule();
    cModule* a = net->submodule("a");
    struct Case {
        const char* path;
        cModule* expected;
    } cases[] = {
        {"net", net},
        {"net.a", a},
        {"a", a},
        {"net.a.b[2]", a->submodule("b", 2)},
        {"a.b[2]", a->submodule("b", 2)},
        {"a.b[0]", a->submodule("b", 0)},
        {"c", net->submodule("c")},
        {"net.c", net->submodule("c")},
        {"a.b", nullptr},    // a vector member needs its index
        {"a.b[3]", nullptr}, // beyond the vector
        {"net.x.b[1]", nullptr},
        {"a.c", nullptr},
        {"", nullptr},
        {"net..a", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simulation.moduleByPath(c.path), c.expected) << c.path;
}

// An index must be a closed, non-negative number that fits: 99999999999 is too large for a 32-bit
// int and counts as bad syntax. "a.b[3]" in the test above is well formed, merely past the end,
// and so gives null instead of an error.
TEST_F(cSimulationPaths, MalformedIndexIsASyntaxError)
{
    setUpNetwork();
    for (const char* path : {"net.a.b[2", "a.b[x]", "a.b[]", "a.b[-1]", "a.b[99999999999]", "a[0.b"}) {
        EXPECT_EQ(errorOf([&] { simulation.moduleByPath(path); }),
                  std::string("moduleByPath(): syntax error in path `") + path + "'");
    }
}

//--- network set-up and deletion ---

class cSimulationNetwork : public SimulationTest {};

TEST_F(cSimulationNetwork, SetupBuildsInBuildContextAndKeepsRunAndType)
{
    bool leftoverDeleted = false;
    // Inserted before there is a network, to show that set-up also empties the event set of what
    // was there earlier. The event set owns the message and deletes it, which sets the flag.
    simulation.msgQueue.insert(new TrackedMessage(&leftoverDeleted));
    setUpNetwork(4);
    EXPECT_EQ(network.buildContextType, CTX_BUILD);
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);
    EXPECT_EQ(simulation.networkType(), &network);
    EXPECT_EQ(simulation.runNumber(), 4);
    EXPECT_STREQ(simulation.systemModule()->name(), "net");
    EXPECT_TRUE(simulation.msgQueue.empty());
    EXPECT_TRUE(leftoverDeleted);
}

TEST_F(cSimulationNetwork, SetupWithoutNetworkTypeIsRefused)
{
    EXPECT_EQ(errorOf([] { simulation.setupNetwork(nullptr, 0); }), "Network definition not found");
    EXPECT_EQ(simulation.networkType(), nullptr);
}

// A kernel exception leaves setupNetwork() as the same object, while a standard C++ exception is
// turned into a kernel error with a prefix before its what() text. In both cases the context type
// is back to CTX_EVENT afterwards.
TEST_F(cSimulationNetwork, BuilderErrorsPassOrBecomeRuntimeErrors)
{
    cRuntimeError* thrown = nullptr;
    // The assignment inside the throw keeps the pointer, so the handler can check that it caught
    // this very object and not a copy.
    network.build = [&] { throw thrown = new cRuntimeError("builder failed"); };
    try {
        setUpNetwork();
        FAIL() << "no error";
    }
    catch (cException* e) {
        EXPECT_EQ(e, thrown);
        delete e;
    }
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);

    network.build = [] { throw std::out_of_range("index 7"); };
    EXPECT_EQ(errorOf([&] { setUpNetwork(); }), "standard C++ exception std::exception: index 7");
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);
}

TEST_F(cSimulationNetwork, SetupOverAnExistingNetworkDeletesItFirst)
{
    setUpNetwork();
    cModule* oldSystem = simulation.systemModule();
    TestNetwork other("Other");
    other.build = [] { create("SimLeaf", "solo", nullptr); };
    simulation.setupNetwork(&other, 1);

    // Just the leaves log their deletion, so net and a don't appear. "solo" is a leaf too, but it
    // is still alive here.
    EXPECT_EQ(SimLeaf::log, (std::vector<std::string>{"deleted b[0]", "deleted b[1]", "deleted b[2]", "deleted c"}));
    ASSERT_NE(simulation.systemModule(), oldSystem);
    EXPECT_STREQ(simulation.systemModule()->name(), "solo");
    // The old table went with the old network: ids start again, and no old module is found.
    EXPECT_EQ(simulation.systemModule()->id(), 1);
    EXPECT_EQ(simulation.lastModuleId(), 1);
    EXPECT_EQ(simulation.module(2), nullptr);
    EXPECT_EQ(simulation.moduleByPath("a"), nullptr);
    EXPECT_EQ(simulation.networkType(), &other);
}

TEST_F(cSimulationNetwork, DeleteNetworkFreesTableTypeAndEvents)
{
    setUpNetwork();
    // Counted before the pending message exists, so a lower count afterwards must come from
    // objects of the network itself.
    int liveBefore = cObject::liveObjectCount();
    schedule("pending", leaf("c"), 1);
    simulation.deleteNetwork();
    EXPECT_EQ(simulation.systemModule(), nullptr);
    EXPECT_EQ(simulation.lastModuleId(), 0);
    EXPECT_EQ(simulation.module(1), nullptr);
    EXPECT_EQ(simulation.networkType(), nullptr);
    EXPECT_TRUE(simulation.msgQueue.empty());
    EXPECT_LT(cObject::liveObjectCount(), liveBefore); // the modules and the message are gone
    simulation.deleteNetwork();                        // nothing left to delete
}

// The clock and the event count were the deleted network's run: a set-up that fails afterwards
// shows neither.
TEST_F(cSimulationNetwork, DeletedNetworkTakesItsTimeAndEventCountAlong)
{
    setUpNetwork();
    schedule("tick", leaf("c"), 2.5);
    simulation.doOneEvent(simulation.selectNextModule());
    ASSERT_EQ(simulation.eventNumber(), 1);
    ASSERT_EQ(simulation.simTime(), 2.5);

    // Fails only after the whole tree is built. By then the old network is deleted, so the time
    // 2.5 and the event count 1 reached above must be gone although the new set-up never finished.
    network.build = [] {
        buildTree();
        throw new cRuntimeError("builder failed");
    };
    EXPECT_EQ(errorOf([&] { setUpNetwork(); }), "builder failed");
    EXPECT_EQ(simulation.eventNumber(), 0);
    EXPECT_EQ(simulation.simTime(), 0);
}

TEST_F(cSimulationNetwork, DeleteNetworkIsRefusedWhileModuleCodeRuns)
{
    setUpNetwork();
    cSimpleModule* c = leaf("c");
    // Makes it look as if an activity() module were running, without switching to a coroutine.
    simulation.setRunningModule(c);
    EXPECT_EQ(errorOf([] { simulation.deleteNetwork(); }), "Attempt to delete network during simulation");
    simulation.setRunningModule(nullptr);

    // From a handleMessage() module: deleting would return into a deleted module.
    static_cast<SimLeaf*>(c)->action = [](cMessage* msg) {
        // Deleted first, because the error from deleteNetwork() leaves the action at once and the
        // message would leak.
        delete msg;
        simulation.deleteNetwork();
    };
    schedule("m", c, 0);
    EXPECT_EQ(errorOf([&] { simulation.doOneEvent(simulation.selectNextModule()); }),
              "Attempt to delete network during simulation");
    // The std::string on one side makes this compare the text; two char pointers would be compared
    // by address.
    EXPECT_EQ(simulation.systemModule()->name(), std::string("net"));
}

// At exit the global objects go in any order: after shutdown nothing of the network is left
// and the event set belongs to no one.
TEST_F(cSimulationNetwork, ShutdownDeletesTheNetworkAndLetsGoOfTheEvents)
{
    setUpNetwork();
    schedule("pending", leaf("c"), 1);
    simulation.shutdown();
    EXPECT_EQ(simulation.systemModule(), nullptr);
    // One line for each leaf: b[0], b[1], b[2] and c.
    EXPECT_EQ(SimLeaf::log.size(), 4u);
    EXPECT_TRUE(simulation.msgQueue.empty());
    EXPECT_EQ(simulation.msgQueue.owner(), nullptr);
    // Undoes the shutdown by taking the event set back. Later tests use the same global object and
    // rely on that ownership.
    simulation.init();
    EXPECT_EQ(simulation.msgQueue.owner(), &simulation);
}

TEST_F(cSimulationNetwork, TreeContentsInIdOrder)
{
    setUpNetwork();
    setUpNetwork(); // over the first one, so the ids start from 1 again
    std::ostringstream os;
    simulation.writeContents(os);
    EXPECT_EQ(os.str(), "  Modules in the network:\n"
                        "    `net' id=1 (SimNode)\n"
                        "        `a' id=2 (SimNode)\n"
                        "            `b[0]' id=3 (SimLeaf)\n"
                        "            `b[1]' id=4 (SimLeaf)\n"
                        "            `b[2]' id=5 (SimLeaf)\n"
                        "        `c' id=6 (SimLeaf)\n");
}

TEST_F(cSimulationNetwork, ChildrenAreTheSystemModuleThenTheEvents)
{
    // visit() records the name and does not descend, so the list holds direct children only.
    struct Names : cVisitor {
        std::vector<std::string> seen;
        void visit(cObject* obj) override { seen.push_back(obj->name()); }
    } names;
    names.processChildrenOf(&simulation);
    EXPECT_EQ(names.seen, (std::vector<std::string>{"scheduled-events"}));
    setUpNetwork();
    names.seen.clear();
    names.processChildrenOf(&simulation);
    EXPECT_EQ(names.seen, (std::vector<std::string>{"net", "scheduled-events"}));
}

//--- runs and events ---

class cSimulationEvents : public SimulationTest {
protected:
    void SetUp() override
    {
        SimulationTest::SetUp();
        setUpNetwork();
        simulation.startRun();
    }
    // Runs one event; false when there was none.
    bool step()
    {
        // An empty event set does not show up as null here: selectNextModule() throws a
        // cTerminationException, as EmptyEventSetEndsTheRun checks. A loop over step() therefore
        // has to test msgQueue.empty() first.
        cSimpleModule* mod = simulation.selectNextModule();
        if (!mod)
            return false;
        simulation.doOneEvent(mod);
        return true;
    }
};

TEST_F(cSimulationEvents, StartRunResetsClockCountersAndPausedModule)
{
    // Gives startRun() something to reset: the event takes the clock to 2 and the event count to
    // 1, and a paused module is set after it.
    schedule("m", leaf("c"), 2);
    ASSERT_TRUE(step());
    simulation.setModuleToResume(leaf("c"));
    simulation.startRun();
    EXPECT_EQ(simulation.simTime(), 0);
    EXPECT_EQ(simulation.eventNumber(), 0);
    EXPECT_EQ(simulation.moduleToResume(), nullptr);
    EXPECT_EQ(cMessage::totalMessageCount(), 0);
}

TEST_F(cSimulationEvents, EventsReachTheirModulesInOrderInTheirContext)
{
    DeliveryApp app;
    UserInterfaceGuard ui(&app);
    // Inserted out of order on purpose. The event at 1.25 overtakes the one inserted before it,
    // and the two at 2.5 keep their order of insertion.
    schedule("second", leaf("c"), 2.5);
    schedule("first", leaf("a.b[1]"), 1.25);
    schedule("third", leaf("c"), 2.5);
    int events = 0;
    while (!simulation.msgQueue.empty()) {
        ASSERT_TRUE(step());
        events++;
        // Between events the simulation is back in the global context, and new objects go to
        // defaultList instead of to the module that ran last.
        EXPECT_EQ(simulation.contextModule(), nullptr);
        EXPECT_EQ(cObject::defaultOwner(), &defaultList);
        EXPECT_EQ(simulation.eventNumber(), events);
    }
    EXPECT_EQ(SimLeaf::log,
              (std::vector<std::string>{"delivered first", "b[1] got first at 1.250000", "delivered second",
                                        "c got second at 2.500000", "delivered third", "c got third at 2.500000"}));
    EXPECT_EQ(simulation.simTime(), 2.5);
}

TEST_F(cSimulationEvents, EmptyEventSetEndsTheRun)
{
    try {
        simulation.selectNextModule();
        FAIL() << "no termination";
    }
    catch (cTerminationException* e) {
        // Running out of events is a normal end: it arrives as a termination with the code
        // eENDEDOK, not as a runtime error.
        EXPECT_EQ(e->errorCode(), eENDEDOK);
        EXPECT_STREQ(e->message(), "No more events -- simulation ended");
        delete e;
    }
}

// A paused module takes precedence over the event set. The message for time 3 stays queued and the
// clock stays at 0, because no event was chosen.
TEST_F(cSimulationEvents, PausedModuleIsResumedBeforeAnyEventWithoutMovingTheClock)
{
    schedule("m", leaf("c"), 3);
    simulation.setModuleToResume(leaf("a.b[0]"));
    EXPECT_EQ(simulation.selectNextModule(), leaf("a.b[0]"));
    EXPECT_EQ(simulation.simTime(), 0);
    EXPECT_EQ(simulation.msgQueue.length(), 1);
}

TEST_F(cSimulationEvents, MessagesForDeletedOrEndedModulesAreDiscarded)
{
    static_cast<SimLeaf*>(leaf("a.b[0]"))->action = [](cMessage* msg) {
        delete msg;
        static_cast<SimLeaf*>(simulation.contextModule())->end();
    };
    schedule("ends", leaf("a.b[0]"), 1);
    ASSERT_TRUE(step());
    EXPECT_EQ(leaf("a.b[0]")->moduleState(), 0);
    EXPECT_EQ(simulation.eventNumber(), 1);

    // selectNextModule() throws away the messages at 2 and 3, whose modules can't receive them,
    // and goes on to the one at 4. That one stays in the event set until doOneEvent() takes it
    // out, so the length is 1 and the clock shows 4.
    schedule("to-ended", leaf("a.b[0]"), 2);
    schedule("to-deleted", leaf("a.b[2]"), 3);
    schedule("kept", leaf("c"), 4);
    leaf("a.b[2]")->deleteModule();
    // Counted after deleteModule(), so the drop of two comes from the discarded messages alone.
    int liveBefore = cObject::liveObjectCount();
    EXPECT_EQ(simulation.selectNextModule(), leaf("c"));
    EXPECT_EQ(simulation.msgQueue.length(), 1);
    EXPECT_EQ(cObject::liveObjectCount(), liveBefore - 2);
    EXPECT_EQ(simulation.simTime(), 4);
}

// The guesses change nothing. An empty event set gives null or -1. When the target module is
// deleted, guessNextModule() gives null but its message stays first in the set, whereas
// selectNextModule() would discard it.
TEST_F(cSimulationEvents, GuessesLookAtTheEventSetOnly)
{
    EXPECT_EQ(simulation.guessNextEvent(), nullptr);
    EXPECT_EQ(simulation.guessNextSimtime(), -1);
    EXPECT_EQ(simulation.guessNextModule(), nullptr);

    cMessage* first = schedule("first", leaf("a.b[2]"), 1.5);
    schedule("later", leaf("c"), 7);
    EXPECT_EQ(simulation.guessNextEvent(), first);
    EXPECT_EQ(simulation.guessNextSimtime(), 1.5);
    EXPECT_EQ(simulation.guessNextModule(), leaf("a.b[2]"));
    leaf("a.b[2]")->deleteModule();
    EXPECT_EQ(simulation.guessNextModule(), nullptr);
    EXPECT_EQ(simulation.guessNextEvent(), first);
}

TEST_F(cSimulationEvents, ModuleEndingWithDeletionIsDeletedAndTheEventCounts)
{
    auto* b1 = static_cast<SimLeaf*>(leaf("a.b[1]"));
    // With true the module is deleted after its event, with false it ends but stays in the tree.
    // Both events count. From the first step on b1 points to a deleted module, so the check below
    // looks it up by path.
    b1->action = [](cMessage* msg) {
        delete msg;
        throw new cEndModuleException(true);
    };
    auto* c = static_cast<SimLeaf*>(leaf("c"));
    c->action = [](cMessage* msg) {
        delete msg;
        throw new cEndModuleException(false);
    };
    schedule("bye", b1, 1);
    schedule("stay", c, 2);
    ASSERT_TRUE(step());
    EXPECT_EQ(simulation.moduleByPath("a.b[1]"), nullptr);
    EXPECT_EQ(SimLeaf::log.back(), "deleted b[1]");
    ASSERT_TRUE(step());
    EXPECT_EQ(simulation.moduleByPath("c"), c);
    EXPECT_EQ(simulation.eventNumber(), 2);
    EXPECT_EQ(simulation.contextModule(), nullptr);
}

// Whatever leaves handleMessage(), the user interface gets the global context back, and the
// event is not counted.
TEST_F(cSimulationEvents, ErrorsRestoreTheGlobalContext)
{
    // Kernel exceptions are thrown as pointers, the standard one and the int by value, so each
    // case needs a handler of a different form below.
    struct Case {
        const char* label;
        std::function<void()> raise;
        const char* expected;
    } cases[] = {
        {"runtime error", [] { throw new cRuntimeError("bad"); }, "cException bad"},
        {"termination", [] { throw new cTerminationException("done"); }, "cTerminationException done"},
        {"standard exception", [] { throw std::runtime_error("std"); }, "std::exception std"},
        {"anything else", [] { throw 42; }, "other"},
    };
    auto* c = static_cast<SimLeaf*>(leaf("c"));
    for (const Case& k : cases) {
        c->action = [&](cMessage* msg) {
            delete msg;
            k.raise();
        };
        // The time is 1 in each round. After the first round the clock already stands at 1, and an
        // event at the current time is still accepted.
        schedule("m", c, 1);
        int64_t eventsBefore = simulation.eventNumber();
        std::string outcome = "none";
        try {
            step();
        }
        catch (cTerminationException* e) {
            outcome = std::string("cTerminationException ") + e->message();
            delete e;
        }
        catch (cException* e) {
            outcome = std::string("cException ") + e->message();
            delete e;
        }
        catch (std::exception& e) {
            outcome = std::string("std::exception ") + e.what();
        }
        catch (...) {
            outcome = "other";
        }
        EXPECT_EQ(outcome, k.expected) << k.label;
        EXPECT_EQ(simulation.contextModule(), nullptr) << k.label;
        EXPECT_EQ(cObject::defaultOwner(), &defaultList) << k.label;
        EXPECT_EQ(simulation.eventNumber(), eventsBefore) << k.label;
    }
}

//--- coroutines ---

class cSimulationCoroutines : public SimulationTest {
protected:
    cSimpleModule* active = nullptr;

    void SetUp() override
    {
        SimulationTest::SetUp();
        SimActive::toThrow = nullptr;
        SimActive::overflow = false;
        // Replaces the default tree with net { x }, where x is an activity() module. Its first
        // event is already waiting when SetUp() ends, so runStart() needs no schedule().
        network.build = [this] {
            cModule* net = create("SimNode", "net", nullptr);
            active = static_cast<cSimpleModule*>(create("SimActive", "x", net));
        };
        setUpNetwork();
        simulation.startRun();
    }
    // Has to be called before runStart(), because activity() reads both values when it starts. The
    // kind is passed along because a cException* no longer shows which type it should be thrown
    // as.
    void hand(cException* e, int kind)
    {
        SimActive::toThrow = e;
        SimActive::kind = kind;
    }
    // Enters activity() on the module's coroutine. Control comes back here when it calls
    // transferToMain(), and a pending exception is then thrown from doOneEvent().
    void runStart() { simulation.doOneEvent(simulation.selectNextModule()); }
};

TEST_F(cSimulationCoroutines, TransferToNullIsRefused)
{
    EXPECT_EQ(errorOf([] { simulation.transferTo(nullptr); }), "transferTo(): attempt to transfer to NULL");
}

TEST_F(cSimulationCoroutines, ReturnsToTheMainCoroutineAsNoRunningModule)
{
    runStart();
    // No running module means that the main coroutine has control.
    EXPECT_EQ(simulation.runningModule(), nullptr);
    EXPECT_EQ(simulation.eventNumber(), 1);
    EXPECT_EQ(simulation.contextModule(), nullptr);
    simulation.transferToMain(); // nothing on the main coroutine
}

TEST_F(cSimulationCoroutines, PendingExceptionIsThrownAsItsOwnKind)
{
    cException* e = new cTerminationException("stop");
    // The pointer is stored as a cException*. Thrown with that type it would miss the
    // cTerminationException* handler below, so the kind has to bring the real type back.
    hand(e, EXCEPTION_TERMINATION);
    try {
        runStart();
        FAIL() << "nothing thrown";
    }
    catch (cTerminationException* t) {
        EXPECT_EQ(t, e);
        delete t;
    }
    // Cleared when thrown, so the same exception can't come up again with the next event. The
    // interrupted event is not counted either.
    EXPECT_EQ(simulation.pendingException(), nullptr);
    EXPECT_EQ(simulation.contextModule(), nullptr);
    EXPECT_EQ(simulation.eventNumber(), 0);
}

TEST_F(cSimulationCoroutines, PendingRuntimeErrorIsThrownAsException)
{
    cException* e = new cRuntimeError("failed inside");
    hand(e, EXCEPTION_OTHER);
    try {
        runStart();
        // Listed first to catch the wrong outcome: a handler for the base class ahead of it would
        // hide an error thrown as a termination.
        FAIL() << "nothing thrown";
    }
    catch (cTerminationException* t) {
        // Deleted before FAIL(), which returns from the test.
        delete t;
        FAIL() << "thrown as a termination";
    }
    catch (cException* x) {
        EXPECT_EQ(x, e);
        delete x;
    }
}

// Ending a module is not an error, so nothing leaves doOneEvent(). The event counts, and the
// module is deleted once control is back on the main coroutine.
TEST_F(cSimulationCoroutines, PendingEndModuleEndsTheEventAndDeletesTheModule)
{
    hand(new cEndModuleException(true), EXCEPTION_ENDMODULE);
    runStart();
    EXPECT_EQ(simulation.moduleByPath("x"), nullptr);
    EXPECT_EQ(simulation.eventNumber(), 1);
    EXPECT_EQ(simulation.contextModule(), nullptr);
}

TEST_F(cSimulationCoroutines, UnknownKindBecomesAGenericError)
{
    // 7 stands for a kind the simulation does not know. The text "lost" does not reach the caller,
    // who gets a fixed message instead.
    hand(new cRuntimeError("lost"), 7);
    EXPECT_EQ(errorOf([this] { runStart(); }), "some exception occurred");
}

TEST_F(cSimulationCoroutines, StackOverflowReportedByTheCoroutineIsAnError)
{
    // No stack is really overrun; the module merely claims it. The error must name both the class
    // and the full path of the module.
    SimActive::overflow = true;
    EXPECT_EQ(errorOf([this] { runStart(); }),
              "Stack violation in module (SimActive)net.x: module stack too small? Try increasing it in the class' "
              "Module_Class_Members() or constructor");
    SimActive::overflow = false;
}

//--- snapshots ---

// Supplies a string stream, or none, and counts the streams handed back.
class SnapshotApp : public TestApp {
public:
    std::ostringstream stream;
    bool supply = true;
    int released = 0;

    std::ostream* getStreamForSnapshot() override { return supply ? &stream : nullptr; }
    // Null is accepted but not counted, so `released` shows only real streams that were handed
    // back.
    void releaseStreamForSnapshot(std::ostream* os) override
    {
        if (os)
            released++;
    }
};

// Time and run number are fixed text, so this fits only snapshots taken at time 0 in run 0.
// `initiated` is the whole line about the origin, without its line break.
std::string snapshotHeader(const char* object, const char* label, const char* network, const char* initiated)
{
    return std::string("================================================\n"
                       "||               SNAPSHOT                     ||\n"
                       "================================================\n"
                       "| Of object:    `") +
           object + "'\n| Label:        `" + label + "'\n| Sim. time:     0.0000000  ( 0.00s)\n" + "| Network:      `" +
           network + "'\n| Run no.        0\n" + initiated + "\n================================================\n\n";
}

class cSimulationSnapshot : public SimulationTest {
protected:
    // Declared before the guard that points to it, so it is constructed first and destroyed last.
    SnapshotApp app;
    UserInterfaceGuard ui{&app};
};

TEST_F(cSimulationSnapshot, HeaderThenEachObjectBeforeItsChildren)
{
    SnapNode root("root");
    // "deep" is below "left" and must be written before "right", which tells a depth-first walk
    // from one that goes level by level.
    root.add("left")->add("deep");
    root.add("right");
    EXPECT_TRUE(simulation.snapshot(&root, "mark"));
    // No network has been set up, so its name is empty; the root lies in defaultList, whose
    // name is empty too.
    EXPECT_EQ(app.stream.str(), snapshotHeader(".root", "mark", "", "| Initiated by:  user") +
                                    "(SnapNode) `.root' begin\n  node root\nend\n\n"
                                    "(SnapNode) `.root.left' begin\n  node left\nend\n\n"
                                    "(SnapNode) `.root.left.deep' begin\n  node deep\nend\n\n"
                                    "(SnapNode) `.root.right' begin\n  node right\nend\n\n");
    EXPECT_EQ(app.released, 1);
}

TEST_F(cSimulationSnapshot, NamesNetworkAndInitiatingModule)
{
    setUpNetwork();
    SnapNode obj("obj");
    // With a context module set, the header names that module instead of the user. The global
    // context is restored right after the snapshot.
    simulation.setContextModule(leaf("a.b[2]"));
    simulation.snapshot(&obj, nullptr);
    simulation.setGlobalContext();
    std::string text = app.stream.str();
    // Cuts the text off at the first object, so that only the header is compared. The null label
    // must appear as an empty one.
    EXPECT_EQ(text.substr(0, text.find("(SnapNode)")),
              snapshotHeader(".obj", "", "TestNet", "| Initiated from: `net.a.b[2]'"));
}

TEST_F(cSimulationSnapshot, FailuresAreReportedAndTheStreamHandedBack)
{
    SnapNode obj("obj");
    EXPECT_EQ(errorOf([] { simulation.snapshot(nullptr, "x"); }), "snapshot(): object pointer is NULL");

    // Makes all writes to the stream fail while it can still be supplied. It must be handed back
    // in spite of the error. The count of 1 also shows that the call with a null object returned
    // no stream.
    app.stream.setstate(std::ios::badbit);
    EXPECT_EQ(errorOf([&] { simulation.snapshot(&obj, "x"); }), "Could not write snapshot");
    EXPECT_EQ(app.released, 1);

    app.supply = false;
    EXPECT_EQ(errorOf([&] { simulation.snapshot(&obj, "x"); }), "Could not create stream for snapshot");
}

// Uses no fixture, so no SnapshotApp is installed to supply a stream.
TEST(cSimulationSnapshotWithoutUI, NoStreamWithoutAUserInterface)
{
    SnapNode obj("obj");
    EXPECT_EQ(errorOf([&] { simulation.snapshot(&obj, "x"); }), "Could not create stream for snapshot");
}

} // namespace
