/*
 * Checks how simple modules send, schedule, block and end, using the global simulation object and
 * its event set. SimpleModuleTest calls the methods of handleMessage() modules straight from the
 * test, with module a set as the context; ActivityTest puts lambdas into the hooks of
 * ScriptedModule, which the event loop then runs, on a coroutine in the case of activity(). What
 * happens inside those lambdas is written to a log and compared after the run. The context module
 * decides who owns a new message and whether a call is accepted, so tests switch it deliberately
 * and put it back before going on.
 */
#include "kernel/csimplemodule.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/ccontextswitcher.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cqueue.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

namespace {

const std::string NO_MORE_EVENTS = "No more events -- simulation ended";

// Error code and message of what f raised; code -1 when it raised nothing.
template <typename F> std::pair<int, std::string> codeAndErrorOf(F f)
{
    // Kernel errors are thrown as pointers, so whoever catches one owns it. The code and text are
    // copied out before the delete because message() belongs to the exception.
    try {
        f();
    }
    catch (cException* e) {
        std::pair<int, std::string> result{e->errorCode(), e->message()};
        delete e;
        return result;
    }
    return {-1, "(no error)"};
}

// What f threw, when it threw an E; anything else it threw is deleted.
template <class E, typename F> std::unique_ptr<E> thrownAs(F f)
{
    try {
        f();
    }
    catch (cException* e) {
        // The cast also accepts classes derived from E. A match passes to the caller inside the
        // unique_ptr; null comes back both for another kind of exception and when nothing was
        // thrown, so callers assert the result before using it.
        if (E* wanted = dynamic_cast<E*>(e))
            return std::unique_ptr<E>(wanted);
        delete e;
    }
    return nullptr;
}

// The names of the messages in the future event set, in no particular order.
std::vector<std::string> scheduledNames()
{
    std::vector<std::string> names;
    // peek() only looks: the messages stay scheduled, so a test can ask in the middle of a run
    // without disturbing it.
    for (int i = 0; i < simulation.msgQueue.length(); i++)
        names.push_back(simulation.msgQueue.peek(i)->name());
    return names;
}

bool isScheduledNamed(const std::string& name)
{
    for (const std::string& n : scheduledNames())
        if (n == name)
            return true;
    return false;
}

// A network net with the handleMessage() modules a and b: a.out leads to b.in, a.vout[2] is not
// connected, b.direct receives sendDirect(). Code runs in a's context at time 1.
class SimpleModuleTest : public ::testing::Test {
protected:
    // Declared first, so it exists before the constructor builds the network and is destroyed
    // after the other members.
    NetworkGuard cleanup;
    cModule* net;
    ScriptedModule* a;
    ScriptedModule* b;

    SimpleModuleTest()
    {
        net = addModule<cCompoundModule>(nullptr, "net");
        a = addModule<ScriptedModule>(net, "a");
        b = addModule<ScriptedModule>(net, "b");
        a->addGate("out", 'O');
        a->addGate("in", 'I');
        a->addGate("vout", 'O', true);
        // With size 2, vout[1] exists but is unconnected while vout[2] does not exist, which gives
        // two different refusals.
        a->setGateSize("vout", 2);
        b->addGate("in", 'I');
        b->addGate("direct", 'I');
        a->gate("out")->connectTo(b->gate("in"));
        // A time above zero leaves room for a moment in the past, such as the 0.5 used with
        // scheduleAt().
        simulation.setSimTime(1);
        simulation.setContextModule(a);
    }

    // A message owned by the module, as if made in its context.
    cMessage* messageOf(cModule* owner, const char* name)
    {
        // A new message belongs to the module in whose context it is made. The switcher sets owner
        // as context for this one statement and gives the previous context back on return.
        cContextSwitcher inOwner(owner);
        return new cMessage(name);
    }
};

//--- sending and scheduling: the checks ---

// Every refusal comes before the message is touched: its owner, its schedule and its sender
// stay as they were.
TEST_F(SimpleModuleTest, RefusalsOfTheSendFamilyLeaveTheMessageAlone)
{
    struct Case {
        std::function<void(cMessage*)> op;
        std::string error;
    };
    // The casts of nullptr select the overload taking a gate pointer; the other rows go through
    // lookup by name, index or number. NAN is treated like a negative delay and like a time in the
    // past. Since NAN < 0 is false, a check written as "delay < 0" would let it through; the
    // condition has to be one that NAN fails.
    const Case cases[] = {
        {[&](cMessage* m) { a->send(m, (cGate*)nullptr); }, "send()/sendDelayed(): gate pointer is NULL"},
        {[&](cMessage* m) { a->send(m, "in"); }, "send()/sendDelayed(): cannot send via an input gate (`in')"},
        {[&](cMessage* m) { a->send(m, "vout", 1); }, "send()/sendDelayed(): gate `vout[1]' not connected"},
        {[&](cMessage*) { a->send(nullptr, "out"); }, "send()/sendDelayed(): message pointer is NULL"},
        {[&](cMessage* m) { a->send(m, "nope"); }, "send()/sendDelayed(): module has no gate `nope'"},
        {[&](cMessage* m) { a->send(m, "vout", 2); }, "send()/sendDelayed(): module has no gate `vout[2]'"},
        {[&](cMessage* m) { a->send(m, 99); }, "send()/sendDelayed(): module has no gate #99"},
        {[&](cMessage* m) { a->sendDelayed(m, -1, "out"); }, "sendDelayed(): negative delay -1"},
        {[&](cMessage* m) { a->sendDelayed(m, NAN, "out"); }, "sendDelayed(): negative delay nan"},
        {[&](cMessage* m) { a->sendDirect(m, 0, (cGate*)nullptr); }, "sendDirect(): destination gate pointer is NULL"},
        {[&](cMessage* m) { a->sendDirect(m, 0, b, "in"); },
         "sendDirect(): module must have dedicated gate(s) for receiving via sendDirect() (\"from\" side of dest. "
         "gate `net.b.in' should NOT be connected)"},
        {[&](cMessage*) { a->sendDirect(nullptr, 0, b, "direct"); }, "sendDirect(): message pointer is NULL"},
        {[&](cMessage* m) { a->sendDirect(m, 0, nullptr, "direct"); }, "sendDirect(): module ptr is NULL"},
        {[&](cMessage* m) { a->sendDirect(m, 0, nullptr, 0); }, "sendDirect(): module ptr is NULL"},
        {[&](cMessage* m) { a->sendDirect(m, 0, b, "x"); }, "sendDirect(): module `net.b' has no gate `x'"},
        {[&](cMessage* m) { a->sendDirect(m, 0, b, "x", 3); }, "sendDirect(): module `net.b' has no gate `x[3]'"},
        {[&](cMessage* m) { a->sendDirect(m, 0, b, 42); }, "sendDirect(): module `net.b' has no gate #42"},
        {[&](cMessage*) { a->scheduleAt(2, nullptr); }, "scheduleAt(): message pointer is NULL"},
        {[&](cMessage* m) { a->scheduleAt(0.5, m); }, "Cannot schedule message (cMessage)m to the past, t=0.5"},
        {[&](cMessage* m) { a->scheduleAt(NAN, m); }, "Cannot schedule message (cMessage)m to the past, t=nan"},
        {[&](cMessage*) { a->cancelEvent(nullptr); }, "cancelEvent(): message pointer is NULL"},
    };
    // One message serves all rows. That works only because each refusal leaves it unscheduled and
    // owned by a, ready for the next row.
    cMessage* msg = messageOf(a, "m");
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { c.op(msg); }), c.error);
        EXPECT_EQ(msg->owner(), a) << c.error;
        EXPECT_FALSE(msg->isScheduled()) << c.error;
        EXPECT_EQ(msg->senderModuleId(), -1) << c.error;
    }
    EXPECT_TRUE(simulation.msgQueue.empty());
    // The past gets an error code of its own, so a caller can tell it from other refusals without
    // comparing text.
    EXPECT_EQ(codeAndErrorOf([&] { a->scheduleAt(0.5, msg); }).first, eSCHPAST);
    delete msg;
}

// The hand-over check, for each cause and each of send, sendDirect and scheduleAt.
TEST_F(SimpleModuleTest, HandOverCheckNamesWhereTheMessageIs)
{
    const std::string lacksEnter =
        "called in the context of module (ScriptedModule)net.b: method called from the latter module lacks "
        "Enter_Method() or Enter_Method_Silent()?";
    const std::string alsoTake =
        " Also, if message to be sent is passed from that module, you'll need to call take(msg) after Enter_Method() "
        "as well";
    struct Case {
        const char* cause;
        // Brings a new message into the state to be refused. It may also leave another module as
        // context, which the loop undoes after each operation.
        std::function<cMessage*()> setUp;
        std::string sendError, sendDirectError, scheduleAtError;
    };
    cQueue* queue = nullptr;
    {
        // Made in a's context, the queue appears in the error text with the path net.a.q.
        cContextSwitcher inA(a);
        queue = new cQueue("q");
    }
    const Case cases[] = {
        {"passed in by the context module",
         [&] {
             cMessage* m = messageOf(b, "m");
             // The context stays at b while the operations call methods of a. This is what happens
             // when one module calls another's method without switching the context first.
             simulation.setContextModule(b);
             return m;
         },
         "send()/sendDelayed() of module (ScriptedModule)net.a " + lacksEnter + alsoTake,
         "sendDirect() of module (ScriptedModule)net.a " + lacksEnter + alsoTake,
         "scheduleAt() of module (ScriptedModule)net.a " + lacksEnter},
        {"scheduled for this module",
         [&] {
             cMessage* m = messageOf(a, "m");
             a->scheduleAt(5, m);
             return m;
         },
         "send()/sendDelayed(): cannot send message (cMessage)m, it is currently scheduled as a self-message for this "
         "module",
         "sendDirect(): cannot send message (cMessage)m, it is currently scheduled as a self-message for this module",
         "scheduleAt(): message (cMessage)m is currently scheduled, use cancelEvent() before rescheduling"},
        {"scheduled for another module",
         [&] {
             cMessage* m = messageOf(b, "m");
             // b may schedule its message only in its own context. Going back to a afterwards
             // matters: otherwise the operation would fail for the wrong context and never reach
             // the check on the schedule.
             simulation.setContextModule(b);
             b->scheduleAt(5, m);
             simulation.setContextModule(a);
             return m;
         },
         "send()/sendDelayed(): cannot send message (cMessage)m, it is currently scheduled as a self-message for "
         "ANOTHER module",
         "sendDirect(): cannot send message (cMessage)m, it is currently scheduled as a self-message for ANOTHER "
         "module",
         "scheduleAt(): cannot schedule message (cMessage)m, it is currently scheduled as self-message for ANOTHER "
         "module"},
        {"underway",
         [&] {
             cMessage* m = messageOf(a, "m");
             // The message now waits in the event set with an arrival gate, b.in. A self-message
             // has none, and that tells the two kinds of scheduled message apart.
             a->send(m, "out");
             return m;
         },
         "send()/sendDelayed(): cannot send message (cMessage)m, it is currently in scheduled-events, being underway "
         "between two modules",
         "sendDirect(): cannot send message (cMessage)m, it is currently in scheduled-events, being underway between "
         "two modules",
         "scheduleAt(): cannot schedule message (cMessage)m, it is currently in scheduled-events, being underway "
         "between two modules"},
        {"in a queue",
         [&] {
             cMessage* m = messageOf(a, "m");
             queue->insert(m);
             return m;
         },
         "send()/sendDelayed(): cannot send message (cMessage)m, it is currently contained/owned by (cQueue)net.a.q",
         "sendDirect(): cannot send message (cMessage)m, it is currently contained/owned by (cQueue)net.a.q",
         "scheduleAt(): cannot schedule message (cMessage)m, it is currently contained/owned by (cQueue)net.a.q"},
    };
    const std::function<void(cMessage*)> ops[] = {
        [&](cMessage* m) { a->send(m, "out"); },
        [&](cMessage* m) { a->sendDirect(m, 0, b, "direct"); },
        [&](cMessage* m) { a->scheduleAt(6, m); },
    };
    for (const Case& c : cases) {
        // The order must match ops: send, sendDirect, scheduleAt.
        const std::string* expected[] = {&c.sendError, &c.sendDirectError, &c.scheduleAtError};
        for (int op = 0; op < 3; op++) {
            // The state is built anew for each operation, since the message is deleted at the end
            // of the round. Owner and schedule length are noted after the setup, because some
            // setups schedule the message themselves.
            cMessage* msg = c.setUp();
            cObject* owner = msg->owner();
            int schedule = simulation.msgQueue.length();
            EXPECT_EQ(errorOf([&] { ops[op](msg); }), *expected[op]) << c.cause;
            EXPECT_EQ(msg->owner(), owner) << c.cause;
            EXPECT_EQ(simulation.msgQueue.length(), schedule) << c.cause;
            // The first cause leaves b as context, so a comes back before its methods are used. A
            // message in the queue has to be removed first, because deleting an object that a
            // queue owns is an error; cancelAndDelete() then copes with scheduled and unscheduled
            // messages alike.
            simulation.setContextModule(a);
            if (msg->owner() == queue)
                queue->remove(msg);
            a->cancelAndDelete(msg);
        }
    }
    delete queue;
}

//--- self-messages ---

TEST_F(SimpleModuleTest, SelfMessageCanBeCancelledAndThenSent)
{
    cMessage* msg = messageOf(a, "m");
    a->scheduleAt(1, msg); // now is allowed
    EXPECT_EQ(msg->owner(), &simulation.msgQueue);
    EXPECT_EQ(msg->arrivalModuleId(), a->id());
    // Gate number -1 marks a self-message: it reaches the module without passing a gate.
    EXPECT_EQ(msg->arrivalGateId(), -1);
    EXPECT_EQ(msg->arrivalTime(), 1);
    EXPECT_EQ(msg->senderModuleId(), a->id());
    EXPECT_EQ(msg->sendingTime(), 1);

    EXPECT_EQ(a->cancelEvent(msg), msg);
    EXPECT_FALSE(msg->isScheduled());
    // While scheduled the message belongs to the event set; cancelling gives it back to the
    // module, which may then send or delete it.
    EXPECT_EQ(msg->owner(), a);
    EXPECT_TRUE(simulation.msgQueue.empty());
    EXPECT_EQ(a->cancelEvent(msg), msg); // not scheduled: nothing happens

    a->send(msg, "out");
    // The same message now carries the arrival data of the send, with nothing left over from its
    // time as a self-message.
    EXPECT_EQ(simulation.msgQueue.peekFirst(), msg);
    EXPECT_EQ(msg->arrivalModuleId(), b->id());
    EXPECT_EQ(msg->arrivalGateId(), b->gate("in")->id());
    a->cancelAndDelete(msg);
}

TEST_F(SimpleModuleTest, CancelTakesAnyScheduledMessageAndCancelAndDeleteFreesIt)
{
    cMessage* ofB = messageOf(b, "ofB");
    simulation.setContextModule(b);
    b->scheduleAt(3, ofB);
    simulation.setContextModule(a);
    EXPECT_EQ(a->cancelEvent(ofB), ofB); // whoever scheduled it
    EXPECT_EQ(ofB->owner(), a);
    delete ofB;

    cMessage* msg = messageOf(a, "m");
    a->scheduleAt(2, msg);
    // The count is taken with the message alive and scheduled, so one less afterwards shows that
    // it was freed as well as unscheduled.
    long live = cMessage::liveMessageCount();
    a->cancelAndDelete(msg);
    EXPECT_EQ(cMessage::liveMessageCount(), live - 1);
    EXPECT_TRUE(simulation.msgQueue.empty());
    // Null is accepted here, whereas cancelEvent() raises an error for it.
    a->cancelAndDelete(nullptr);
}

//--- delivery and arrival ---

TEST_F(SimpleModuleTest, SendingTimesDependOnTheForm)
{
    auto* channel = new cBasicChannel("channel");
    channel->setDelay(0.25);
    // The fixture has already connected this gate, so the connection is taken apart before the
    // gate is joined again through a channel.
    a->gate("out")->disconnect();
    a->gate("out")->connectTo(b->gate("in"), channel);

    cMessage* viaGate = messageOf(a, "viaGate");
    a->sendDelayed(viaGate, 0.5, "out");
    // Sent at 1 + 0.5 = 1.5, then the channel adds 0.25, which makes the arrival 1.75.
    EXPECT_EQ(viaGate->sendingTime(), 1.5); // the delay counts as sent later
    EXPECT_EQ(viaGate->arrivalTime(), 1.75);
    EXPECT_EQ(viaGate->senderModuleId(), a->id());
    EXPECT_EQ(viaGate->senderGateId(), a->gate("out")->id());
    EXPECT_EQ(viaGate->arrivalGateId(), b->gate("in")->id());

    cMessage* direct = messageOf(a, "direct");
    a->sendDirect(direct, 0.5, b, "direct");
    // With sendDirect() the delay is travelling time instead: sent at 1, arriving at 1 + 0.5 =
    // 1.5. No gate of the sender is involved, hence the sender gate -1.
    EXPECT_EQ(direct->sendingTime(), 1);
    EXPECT_EQ(direct->arrivalTime(), 1.5);
    EXPECT_EQ(direct->senderGateId(), -1);
    EXPECT_EQ(direct->arrivalModuleId(), b->id());
    EXPECT_EQ(direct->arrivalGateId(), b->gate("direct")->id());

    a->cancelAndDelete(viaGate);
    a->cancelAndDelete(direct);
}

TEST_F(SimpleModuleTest, MessageLostOnADisabledChannelIsDeleted)
{
    auto* channel = new cBasicChannel("channel");
    channel->setDisabled(true);
    a->gate("out")->disconnect();
    a->gate("out")->connectTo(b->gate("in"), channel);
    cMessage* msg = messageOf(a, "lost");
    long live = cMessage::liveMessageCount();
    // send() returns normally although the message is lost, so msg must not be touched after this
    // call.
    a->send(msg, "out");
    EXPECT_EQ(cMessage::liveMessageCount(), live - 1);
    EXPECT_TRUE(simulation.msgQueue.empty());
}

// Arrival refuses what the module cannot take; the message stays with the sender.
TEST_F(SimpleModuleTest, ArrivalChecksCausalityAndTheModuleState)
{
    simulation.setSimTime(2);
    cMessage* msg = messageOf(a, "m");
    // The delay of -1 gives an arrival at 2 - 1 = 1, before the current time 2. It is the check on
    // arrival that refuses it, not one on the delay, as the error text shows.
    EXPECT_EQ(errorOf([&] { a->sendDirect(msg, -1, b, "direct"); }),
              "causality violation: message `m' arrival time        1  ( 1.00s) at module `net.b' is earlier than "
              "current simulation time");
    // Only the beginning is compared, which leaves open how a time that is not a number is
    // printed.
    EXPECT_EQ(errorOf([&] { a->sendDirect(msg, NAN, b, "direct"); }).rfind("causality violation: message `m'", 0), 0u);
    EXPECT_EQ(msg->owner(), a);
    EXPECT_TRUE(simulation.msgQueue.empty());

    simulation.setContextModule(b);
    // end() leaves by an exception with an empty text, which is why the result is "" and not "(no
    // error)". It is called in b's own context, and state 0 afterwards means that the module has
    // ended.
    EXPECT_EQ(errorOf([&] { b->end(); }), "");
    EXPECT_EQ(b->moduleState(), 0);
    simulation.setContextModule(a);
    EXPECT_EQ(codeAndErrorOf([&] { a->send(msg, "out"); }),
              std::make_pair((int)eMODFIN, std::string("Message sent to already terminated module `net.b'")));
    // The refused message was not handed over, so the test still has to delete it.
    EXPECT_EQ(msg->owner(), a);
    delete msg;
}

//--- what handleMessage() modules cannot do ---

TEST_F(SimpleModuleTest, HandleMessageModulesCannotBlock)
{
    cQueue queue;
    const std::function<void()> blocking[] = {
        [&] { a->receive(); },
        [&] { a->receive(1); },
        [&] { a->wait(1); },
        [&] { a->waitAndEnqueue(1, &queue); },
    };
    // A handleMessage() module has no coroutine to suspend, so each call must fail at once. The
    // event set is checked at the end because a timeout scheduled before the refusal would later
    // arrive as a stray event.
    for (const auto& op : blocking)
        EXPECT_EQ(codeAndErrorOf(op),
                  std::make_pair((int)eNORECV, std::string("Cannot use receive..() or wait() with handleMessage()")));
    EXPECT_EQ(errorOf([&] { a->pause("p"); }), "pause() is not supported for modules using handleMessage()");
    EXPECT_TRUE(simulation.msgQueue.empty());
}

//--- ending ---

TEST_F(SimpleModuleTest, ErrorsAndEnds)
{
    EXPECT_EQ(codeAndErrorOf([&] { a->error("%s=%d", "x", 5); }),
              std::make_pair((int)eUSER, std::string("User error: x=5")));
    std::string longText(300, 'y');
    // The formatted text is cut at 255 characters; the prefix "User error: " is not counted in
    // that.
    EXPECT_EQ(errorOf([&] { a->error("%s", longText.c_str()); }), "User error: " + longText.substr(0, 255));

    auto termination = thrownAs<cTerminationException>([&] { a->endSimulation(); });
    ASSERT_TRUE(termination);
    EXPECT_EQ(termination->errorCode(), eENDSIM);
    EXPECT_STREQ(termination->message(), "Simulation stopped with endSimulation()");

    auto selfDeletion = thrownAs<cEndModuleException>([&] { a->deleteModule(); }); // only the event loop may
    ASSERT_TRUE(selfDeletion);
    // On the executing module deleteModule() only throws and marks the exception. The module is
    // still registered and in state 1 until whoever catches the exception acts on the mark.
    EXPECT_TRUE(selfDeletion->moduleToBeDeleted());
    EXPECT_EQ(simulation.module(a->id()), a);
    EXPECT_EQ(a->moduleState(), 1);

    auto ending = thrownAs<cEndModuleException>([&] { a->end(); });
    ASSERT_TRUE(ending);
    // end() uses the same exception class without the mark: the module changes to state 0 but is
    // not to be deleted.
    EXPECT_FALSE(ending->moduleToBeDeleted());
    EXPECT_EQ(a->moduleState(), 0);

    // The number is saved first, as b is a dangling pointer after the deletion.
    int idOfB = b->id();
    b->deleteModule(); // another module goes at once
    EXPECT_EQ(simulation.module(idOfB), nullptr);
}

// A module deleted while it executes would return into freed memory: the refusal comes first,
// and the module still leaves the network.
TEST_F(SimpleModuleTest, DeletingTheExecutingModuleDirectlyIsRefused)
{
    int idOfB = b->id();
    simulation.setContextModule(b);
    // The error is raised out of the delete itself. By then the module is gone, so only its saved
    // id may be used, and the context must have been cleared rather than left pointing at freed
    // memory.
    EXPECT_EQ(errorOf([&] { delete b; }), "cannot delete itself, only via deleteModule()");
    EXPECT_EQ(simulation.module(idOfB), nullptr);
    EXPECT_EQ(simulation.contextModule(), nullptr);
}

// Records what a module hands to the user interface.
class RecordingApp : public TestApp {
public:
    std::vector<std::string> calls;
    std::ostringstream snapshotStream;

    void recordScalar(cModule* module, const char* name, double value) override
    {
        calls.push_back("scalar " + module->fullPath() + " " + name + "=" + std::to_string(value));
    }
    void breakpointHit(const char* label, cModule* module) override
    {
        calls.push_back(std::string("breakpoint ") + label + " in " + module->fullPath());
    }
    std::ostream* getStreamForSnapshot() override { return &snapshotStream; }
};

TEST_F(SimpleModuleTest, ResultsAndBreakpointsReachTheUserInterface)
{
    RecordingApp app;
    {
        // The guard has a scope of its own, so the app stops being the user interface before it is
        // destroyed and before its records are read.
        UserInterfaceGuard ui(&app);
        a->recordScalar("delay", 0.25);
        a->breakpoint("here");
        EXPECT_TRUE(a->snapshot(b, "label"));
    }
    // std::to_string() prints six decimals, so 0.25 is recorded as 0.250000.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"scalar net.a delay=0.250000", "breakpoint here in net.a"}));
    const std::string written = app.snapshotStream.str();
    // Only the lines that name the object, the label and the initiator are looked for, so the rest
    // of the snapshot may change without breaking the test.
    EXPECT_NE(written.find("| Of object:    `net.b'\n| Label:        `label'\n"), std::string::npos) << written;
    EXPECT_NE(written.find("| Initiated from: `net.a'\n"), std::string::npos) << written;
}

//--- start messages and coroutines ---

class RenumberedModule : public ScriptedModule {
public:
    using cSimpleModule::setId;
    using ScriptedModule::ScriptedModule;
};

TEST_F(SimpleModuleTest, StartMessageOfActivityModules)
{
    a->scheduleStart(3); // handleMessage(): nothing
    EXPECT_TRUE(simulation.msgQueue.empty());

    // A stack size other than zero is what makes this an activity() module; a has size 0 and
    // therefore gets no start message.
    auto* c = addModule<RenumberedModule>(net, "c", (unsigned)ScriptedModule::TEST_STACK);
    c->scheduleStart(3);
    cMessage* start = simulation.msgQueue.peekFirst();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->name(), "starter-" + std::to_string(c->id()));
    // Kind -1, no arrival gate and no sender set the start message apart from one sent by a
    // module.
    EXPECT_EQ(start->kind(), -1);
    EXPECT_EQ(start->arrivalTime(), 3);
    EXPECT_EQ(start->arrivalModuleId(), c->id());
    EXPECT_EQ(start->arrivalGateId(), -1);
    EXPECT_EQ(start->senderModuleId(), -1);
    EXPECT_EQ(errorOf([&] { c->scheduleStart(4); }), "scheduleStart(): module `net.c' already started");
    // The second call failed before adding anything; two start messages would start the same
    // coroutine twice.
    EXPECT_EQ(simulation.msgQueue.length(), 1);

    int id = c->id();
    c->setId(777); // the start message follows the module
    EXPECT_EQ(start->arrivalModuleId(), 777);
    EXPECT_EQ(start->arrivalGateId(), -1);
    // The original number is put back so that the module is cleaned up under the id it was
    // registered with.
    c->setId(id);
}

class ExtraStackApp : public TestApp {
public:
    unsigned extraStackForEnvir() override { return 100; }
};

TEST_F(SimpleModuleTest, CoroutineStackSizes)
{
    EXPECT_EQ(a->stackSize(), 0u);
    EXPECT_FALSE(a->usesActivity());

    ExtraStackApp app;
    simulation.setGlobalContext(); // as module types make modules: outside any module
    ScriptedModule* c = nullptr;
    {
        UserInterfaceGuard ui(&app);
        // Stack size plus the user interface's extra must not wrap round to a tiny stack.
        std::string error = errorOf([&] { c = new ScriptedModule(UINT_MAX - 10); });
        // 4294967285 + 100 would wrap to 89 in 32-bit arithmetic. The text gives the two terms
        // separately, and the module name is empty because the module is still being constructed.
        // As the constructor threw, c was never assigned and stays null.
        EXPECT_EQ(error,
                  "Cannot create coroutine with 4294967285+100 bytes of stack space for module `' -- see Manual "
                  "for hints on how to increase the number of coroutines that can be created, or rewrite modules "
                  "to use handleMessage() instead of activity()");
        EXPECT_EQ(c, nullptr);
        c = new ScriptedModule(70000);
    }
    EXPECT_TRUE(c->usesActivity());
    // The reported size includes the extra: 70000 + 100.
    EXPECT_EQ(c->stackSize(), 70100u);
    delete c;
}

//--- activity() modules ---

// A network net with the activity() module c, whose gate direct receives sendDirect(), and the
// handleMessage() module a, which at the times in sendTimes sends messages named tick-0, tick-1,
// ... straight to c.
class ActivityTest : public ::testing::Test {
protected:
    NetworkGuard cleanup;
    cModule* net;
    ScriptedModule* c;
    ScriptedModule* a;
    std::vector<double> sendTimes;
    std::vector<std::string> log;

    ActivityTest()
    {
        net = addModule<cCompoundModule>(nullptr, "net");
        c = addModule<ScriptedModule>(net, "c", (unsigned)ScriptedModule::TEST_STACK);
        c->addGate("direct", 'I');
        a = addModule<ScriptedModule>(net, "a");
        // The hook reads sendTimes only when the module is initialized, so a test can fill the
        // list after the fixture is built but must do so before run().
        a->onInit = [this](ScriptedModule& m) {
            for (size_t i = 0; i < sendTimes.size(); i++)
                m.scheduleAt(sendTimes[i], new cMessage(("tick-" + std::to_string(i)).c_str()));
        };
        // The message is passed on with no delay, so tick-i reaches c at exactly sendTimes[i]. A
        // test that replaces this hook has to forward or delete the message itself.
        a->onMessage = [this](ScriptedModule& m, cMessage* msg) { m.sendDirect(msg, 0, c, "direct"); };
    }

    void note(const std::string& what)
    {
        // Keeps the first four characters: time 2 prints as 2.000000 and is logged as 2.00.
        log.push_back(std::to_string(simulation.simTime()).substr(0, 4) + " " + what);
    }

    RunStop run()
    {
        simulation.startRun();
        // The limit turns a model that never runs out of events into a failed test instead of an
        // endless one.
        return runEvents(1000);
    }
};

TEST_F(ActivityTest, ReceiveWithTimeout)
{
    sendTimes = {3};
    c->onActivity = [this](ScriptedModule& m) {
        // Starting at time 0, receive(2) gives up at 2 and returns null. The second call would
        // wait until 7, but tick-0 arrives at 3 and ends it.
        cMessage* none = m.receive(2);
        note(none ? none->name() : "timeout");
        cMessage* got = m.receive(5);
        note(got ? got->name() : "timeout");
        // The timeout message stays with the module, unscheduled.
        std::string timeoutName = "timeout-" + std::to_string(m.id());
        bool owned = false;
        for (int k = 0; k < m.defaultListItems(); k++)
            owned = owned || m.defaultListGet(k)->isName(timeoutName.c_str());
        note(owned && !isScheduledNamed(timeoutName) ? "keeps timeout" : "lost timeout");
        delete got;
    };
    RunStop stop = run();
    EXPECT_EQ(stop.message, NO_MORE_EVENTS);
    EXPECT_TRUE(stop.termination);
    EXPECT_EQ(log, (std::vector<std::string>{"2.00 timeout", "3.00 tick-0", "3.00 keeps timeout"}));
    // The clock stops at 3 and not at 7: the timeout of the second receive() was cancelled, not
    // left to run out.
    EXPECT_EQ(simulation.simTime(), 3);
    EXPECT_EQ(c->moduleState(), 0);
}

TEST_F(ActivityTest, WaitRefusesAMessageThatArrivesMeanwhile)
{
    sendTimes = {0.5};
    c->onActivity = [this](ScriptedModule& m) {
        // The wait would last until 1, but the message comes at 0.5. The error is raised inside
        // wait(), so "woke" is never logged.
        m.wait(1);
        note("woke");
    };
    RunStop stop = run();
    EXPECT_EQ(stop.message, "message arrived during wait() call ((cMessage)tick-0); if this should be allowed, use "
                            "waitAndEnqueue() instead of wait()");
    EXPECT_FALSE(stop.termination);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(simulation.contextModule(), nullptr);
    EXPECT_EQ(simulation.runningModule(), nullptr);
    // The module has ended, and its timeout cannot fire as a stray event; the message stays
    // with the module.
    EXPECT_EQ(c->moduleState(), 0);
    EXPECT_TRUE(simulation.msgQueue.empty());
    cObject* tick = nullptr;
    // The message was already handed to c when wait() failed, so it is looked for among the
    // objects c owns and deleted here.
    for (int k = 0; k < c->defaultListItems(); k++)
        if (c->defaultListGet(k)->isName("tick-0"))
            tick = c->defaultListGet(k);
    ASSERT_NE(tick, nullptr);
    delete tick;
}

TEST_F(ActivityTest, WaitAndEnqueueCollectsWhatArrivesMeanwhile)
{
    sendTimes = {0.5, 0.75};
    c->onActivity = [this](ScriptedModule& m) {
        cQueue queue("queue");
        // Both messages arrive before time 1 and go into the queue without waking the module; the
        // call returns when the full second is over.
        m.waitAndEnqueue(1, &queue);
        note("queued " + std::to_string(queue.length()));
        while (!queue.empty())
            delete queue.pop();
    };
    EXPECT_EQ(run().message, NO_MORE_EVENTS);
    EXPECT_EQ(log, std::vector<std::string>{"1.00 queued 2"});
}

TEST_F(ActivityTest, BlockingCallsCheckTheirArguments)
{
    c->onActivity = [this](ScriptedModule& m) {
        cQueue queue;
        note(errorOf([&] { m.wait(-1); }));
        note(errorOf([&] { m.wait(NAN); }));
        note(errorOf([&] { m.receive(-0.5); }));
        note(errorOf([&] { m.waitAndEnqueue(1, nullptr); }));
        // Both arguments are wrong here, and the delay is the one reported. The order of the
        // checks is thus fixed, and the text says wait() although waitAndEnqueue() was called.
        note(errorOf([&] { m.waitAndEnqueue(-1, nullptr); }));
    };
    EXPECT_EQ(run().message, NO_MORE_EVENTS);
    EXPECT_EQ(
        log, (std::vector<std::string>{"0.00 wait(): negative delay", "0.00 wait(): negative delay",
                                       "0.00 receive()/receiveNew(): negative timeout",
                                       "0.00 waitAndEnqueue(): queue pointer is NULL", "0.00 wait(): negative delay"}));
    // None of the refused calls may leave a timeout behind; each failed before scheduling one.
    EXPECT_TRUE(simulation.msgQueue.empty());
}

// Blocking anywhere but on the module's own coroutine would take another module's event.
TEST_F(ActivityTest, BlockingOutsideTheModulesOwnActivityIsRefused)
{
    sendTimes = {1};
    auto* d = addModule<ScriptedModule>(net, "d", (unsigned)ScriptedModule::TEST_STACK);
    // From c's own initialize() and finish() c is the context module, and errors name no module.
    auto tryAll = [this](const std::string& where, const std::string& prefix) {
        cQueue queue;
        const std::pair<const char*, std::function<void()>> calls[] = {
            {"receive()", [&] { c->receive(); }}, {"receive()", [&] { c->receive(1); }},
            {"wait()", [&] { c->wait(1); }},      {"waitAndEnqueue()", [&] { c->waitAndEnqueue(1, &queue); }},
            {"pause()", [&] { c->pause(); }},
        };
        for (const auto& call : calls)
            EXPECT_EQ(errorOf(call.second),
                      prefix + call.first + " can only be called from the module's own activity()")
                << where;
        // The entry proves that the hook really ran. Without it, a hook that was never called
        // would leave its checks unmade and the test would still pass.
        note(where);
    };
    const std::string named = "(ScriptedModule)net.c: ";
    c->onInit = [&](ScriptedModule&) { tryAll("initialize", ""); };
    c->onFinish = [&](ScriptedModule&) { tryAll("finish", ""); };
    // d runs on a coroutine too, but not on c's. Being on some coroutine is therefore not enough
    // for c's blocking calls.
    d->onActivity = [&](ScriptedModule&) { tryAll("another activity", named); };
    // This replaces the fixture's hook, so it has to forward the tick itself for c's receive() to
    // return.
    a->onMessage = [&](ScriptedModule& m, cMessage* msg) {
        tryAll("another handleMessage", named);
        m.sendDirect(msg, 0, c, "direct");
    };
    c->onActivity = [this](ScriptedModule& m) {
        cMessage* msg = m.receive();
        note(std::string("received ") + msg->name());
        delete msg;
    };
    EXPECT_EQ(run().message, NO_MORE_EVENTS);
    // run() does not call finish(), so it is done here, while the lambdas and the local variables
    // they capture by reference still exist.
    simulation.callFinish();
    EXPECT_EQ(log, (std::vector<std::string>{"0.00 initialize", "0.00 another activity", "1.00 another handleMessage",
                                             "1.00 received tick-0", "1.00 finish"}));
}

TEST_F(ActivityTest, ModuleCreatedDuringTheRunMustBeStarted)
{
    sendTimes = {1};
    c->onActivity = [](ScriptedModule& m) { delete m.receive(); };
    ScriptedModule* late = nullptr;
    a->onMessage = [&](ScriptedModule& m, cMessage* msg) {
        // The new module is deliberately not given scheduleStart(). Its activity() has therefore
        // never begun when the message is delivered, and that delivery raises the error.
        late = addModule<ScriptedModule>(net, "late", (unsigned)ScriptedModule::TEST_STACK);
        late->addGate("in", 'I');
        late->onActivity = [](ScriptedModule& l) { delete l.receive(); };
        m.sendDirect(msg, 0, late, "in");
    };
    RunStop stop = run();
    EXPECT_EQ(stop.message, "scheduleStart() should have been called for dynamically created module `net.late'");
    ASSERT_NE(late, nullptr);
    // The failed delivery ends the module, and no context is left behind for the next event.
    EXPECT_EQ(late->moduleState(), 0);
    EXPECT_EQ(simulation.contextModule(), nullptr);
}

// Whatever leaves activity() ends the module and reaches the main coroutine as its own kind;
// nothing unwinds past the coroutine.
TEST(ActivityEnd, EveryExceptionFromActivityReachesTheEventLoop)
{
    struct Case {
        std::function<void(ScriptedModule&)> body;
        std::string message;
        bool termination;
    };
    // Kernel errors are thrown as pointers, the others by value, and each must keep its text. In
    // the last two rows the module ends quietly, so the event loop goes on and stops only because
    // the event set is empty, which counts as a termination.
    const Case cases[] = {
        {[](ScriptedModule&) { throw new cRuntimeError("broken"); }, "broken", false},
        {[](ScriptedModule& m) { m.error("code %d", 7); }, "User error: code 7", false},
        {[](ScriptedModule&) { throw std::runtime_error("boom"); }, "standard C++ exception std::exception: boom",
         false},
        {[](ScriptedModule&) { throw 42; }, "some exception occurred", false},
        {[](ScriptedModule& m) { m.endSimulation(); }, "Simulation stopped with endSimulation()", true},
        {[](ScriptedModule& m) { m.end(); }, NO_MORE_EVENTS, true},
        {[](ScriptedModule&) {}, NO_MORE_EVENTS, true},
    };
    for (const Case& k : cases) {
        // Created inside the loop, so that each case starts from a network of its own.
        NetworkGuard perCase;
        auto* mod = addModule<ScriptedModule>(nullptr, "m", (unsigned)ScriptedModule::TEST_STACK);
        mod->onActivity = k.body;
        simulation.startRun();
        RunStop stop = runEvents(10);
        EXPECT_EQ(stop.message, k.message);
        EXPECT_EQ(stop.termination, k.termination) << k.message;
        EXPECT_EQ(mod->moduleState(), 0) << k.message;
        EXPECT_EQ(simulation.contextModule(), nullptr) << k.message;
        EXPECT_EQ(simulation.runningModule(), nullptr) << k.message;
    }
}

TEST_F(ActivityTest, DeleteModuleOnItselfEndsTheEventAndTheModuleIsGone)
{
    sendTimes = {1, 2};
    auto* h = addModule<ScriptedModule>(net, "h");
    h->addGate("in", 'I');
    int idOfH = h->id();
    h->onMessage = [this](ScriptedModule& m, cMessage* msg) {
        delete msg;
        // Logged before the call only: deleteModule() on the executing module throws, so the note
        // after it must not appear. This holds on the main stack in handleMessage() as well as on
        // c's coroutine.
        note("h deleting");
        m.deleteModule();
        note("h still here");
    };
    a->onMessage = [&](ScriptedModule& m, cMessage* msg) {
        // tick-0 at time 1 goes to c and tick-1 at time 2 to h, which gives each kind of module
        // its own event in which to delete itself.
        if (msg->isName("tick-0"))
            m.sendDirect(msg, 0, c, "direct");
        else
            m.sendDirect(msg, 0, h, "in");
    };
    int id = c->id();
    c->onActivity = [this](ScriptedModule& m) {
        delete m.receive();
        note("deleting");
        m.deleteModule();
        note("still here");
    };
    EXPECT_EQ(run().message, NO_MORE_EVENTS);
    EXPECT_EQ(log, (std::vector<std::string>{"1.00 deleting", "2.00 h deleting"}));
    // The modules are looked up by saved ids, as the pointers c and h are dangling by now.
    EXPECT_EQ(simulation.module(id), nullptr);
    EXPECT_EQ(simulation.module(idOfH), nullptr);
}

TEST_F(ActivityTest, PauseGivesControlBackWithoutConsumingAnEvent)
{
    c->onActivity = [this](ScriptedModule& m) {
        m.pause("first phase");
        note("resumed");
        m.wait(2);
        note("waited");
    };
    simulation.startRun();
    // The only event is c's start message, which runs activity() as far as the pause. An empty
    // text means that the loop reached its limit without being stopped.
    ASSERT_EQ(runEvents(1).message, "");
    EXPECT_EQ(simulation.moduleToResume(), c);
    EXPECT_STREQ(c->phase(), "first phase");
    EXPECT_EQ(simulation.selectNextModule(), c); // before any event, the clock stays
    EXPECT_EQ(simulation.simTime(), 0);
    // Continues after pause() and runs on until wait(2) blocks, so "resumed" is logged at time 0
    // and "waited" at time 2.
    simulation.doOneEvent(c);
    EXPECT_EQ(simulation.moduleToResume(), nullptr);
    EXPECT_EQ(runEvents().message, NO_MORE_EVENTS);
    EXPECT_EQ(log, (std::vector<std::string>{"0.00 resumed", "2.00 waited"}));
}

class PauseInSend {
public:
    // The flag is shared by all modules. Resetting it in a destructor makes sure that a failed
    // ASSERT, which returns early from the test, cannot leave it on for later tests.
    PauseInSend() { cModule::pause_in_sendmsg = true; }
    ~PauseInSend() { cModule::pause_in_sendmsg = false; }
};

TEST_F(ActivityTest, PauseInSendStopsBeforeEachSend)
{
    PauseInSend stepping;
    c->onActivity = [this](ScriptedModule& m) {
        m.scheduleAt(1, new cMessage("self"));
        note("scheduled");
        delete m.receive();
    };
    simulation.startRun();
    ASSERT_EQ(runEvents(1).message, "");
    EXPECT_EQ(simulation.moduleToResume(), c);
    EXPECT_TRUE(simulation.msgQueue.empty()); // not yet sent
    // The second step resumes c inside scheduleAt(). The message is scheduled now, the note is
    // written, and c blocks in receive() until time 1.
    ASSERT_EQ(runEvents(1).message, "");
    EXPECT_EQ(simulation.moduleToResume(), nullptr);
    EXPECT_EQ(scheduledNames(), std::vector<std::string>{"self"});
    EXPECT_EQ(runEvents().message, NO_MORE_EVENTS);
    EXPECT_EQ(log, std::vector<std::string>{"0.00 scheduled"});
}

//--- deletion of a module whose activity() is blocked ---

// Records, when destroyed, whether the module and the compound module around it were still whole
// (registered, linked, and of their own class).
class Sentinel {
    // Both are references, so the module and the log must outlive the coroutine stack on which the
    // sentinel stands.
    ScriptedModule& mod;
    std::vector<std::string>& log;

public:
    Sentinel(ScriptedModule& mod, std::vector<std::string>& log) : mod(mod), log(log) {}
    ~Sentinel()
    {
        cModule* parent = mod.parentModule();
        // During destruction an object's dynamic type falls back to its base classes, so the cast
        // gives null if the parent's own part is already gone. The && order then keeps submodule()
        // from being called on it.
        bool whole = simulation.module(mod.id()) == &mod && dynamic_cast<cCompoundModule*>(parent) &&
                     parent->submodule(mod.name()) == &mod;
        log.push_back(std::string(whole ? "unwound " : "unwound broken ") + mod.fullPath());
    }
};

TEST(ActivityDeletion, BlockedModuleUnwindsItsStackFirst)
{
    std::vector<std::string> log;
    const std::pair<const char*, std::function<void(ScriptedModule&)>> blocks[] = {
        {"receive()", [](ScriptedModule& m) { m.receive(); }},
        {"receive(timeout)", [](ScriptedModule& m) { m.receive(10); }},
        {"wait()", [](ScriptedModule& m) { m.wait(10); }},
        {"waitAndEnqueue()",
         [](ScriptedModule& m) {
             cQueue q;
             m.waitAndEnqueue(10, &q);
         }},
        {"pause()", [](ScriptedModule& m) { m.pause(); }},
    };
    for (const auto& block : blocks) {
        NetworkGuard perCase;
        log.clear();
        cModule* top = addModule<cCompoundModule>(nullptr, "top");
        auto* mod = addModule<ScriptedModule>(top, "blocked", (unsigned)ScriptedModule::TEST_STACK);
        // The sentinel is a local variable on the coroutine's stack. Its destructor runs only if
        // that stack is really unwound, not if its memory is simply released.
        mod->onActivity = [&](ScriptedModule& m) {
            Sentinel sentinel(m, log);
            block.second(m);
            // Must not be reached: the blocking call may not return normally when its module is
            // deleted.
            log.push_back("not blocked");
        };
        simulation.startRun();
        ASSERT_EQ(runEvents(1).message, "") << block.first;
        mod->deleteModule();
        // Checked straight after deleteModule(), so the unwinding is known to be part of the
        // deletion and not something left for a later event.
        EXPECT_EQ(log, std::vector<std::string>{"unwound top.blocked"}) << block.first;
        // Matters for the pause() case, where the module was noted as the one to resume; that
        // pointer would now dangle.
        EXPECT_EQ(simulation.moduleToResume(), nullptr) << block.first;
        EXPECT_EQ(simulation.runningModule(), nullptr) << block.first;
        // A pending timeout of the deleted module is discarded without reaching anyone.
        EXPECT_EQ(runEvents().message, NO_MORE_EVENTS) << block.first;
    }
}

// Deleting a compound module unwinds the blocked modules inside it before any of it goes.
TEST_F(ActivityTest, DeletingACompoundModuleUnwindsTheBlockedModulesInside)
{
    cModule* sub = addModule<cCompoundModule>(net, "sub");
    auto* e = addModule<ScriptedModule>(sub, "e", (unsigned)ScriptedModule::TEST_STACK);
    e->onActivity = [this](ScriptedModule& m) {
        Sentinel sentinel(m, log);
        m.receive();
    };
    auto* f = addModule<ScriptedModule>(sub, "f", (unsigned)ScriptedModule::TEST_STACK);
    f->onActivity = [this](ScriptedModule& m) {
        Sentinel sentinel(m, log);
        m.wait(5);
    };
    addModule<ScriptedModule>(sub, "never", (unsigned)ScriptedModule::TEST_STACK); // deleted before it starts
    c->onActivity = [this](ScriptedModule& m) {
        Sentinel sentinel(m, log);
        m.receive();
    };
    simulation.startRun();
    // Four activity() modules have a start message and three events are run. c, e and f are then
    // blocked, while "never" still has its start message pending.
    ASSERT_EQ(runEvents(3).message, "");
    sub->deleteModule();
    // c lies outside sub, so its sentinel has not spoken yet.
    EXPECT_EQ(log, (std::vector<std::string>{"unwound net.sub.e", "unwound net.sub.f"}));
    // Neither f's timeout nor the start message of the deleted module may be delivered to anyone.
    EXPECT_EQ(runEvents().message, NO_MORE_EVENTS);
    // The network is deleted within the test because c's sentinel writes to log, which as a later
    // member is destroyed before cleanup.
    simulation.deleteNetwork();
    EXPECT_EQ(log.size(), 3u); // c as well, whatever state its parent is in by then
    EXPECT_EQ(simulation.runningModule(), nullptr);
}

// The unwound coroutine gives control back to the coroutine that deleted its module.
TEST_F(ActivityTest, ActivityThatDeletesABlockedModuleContinues)
{
    c->onActivity = [this](ScriptedModule& m) {
        Sentinel sentinel(m, log);
        m.receive();
    };
    auto* d = addModule<ScriptedModule>(net, "d", (unsigned)ScriptedModule::TEST_STACK);
    d->onActivity = [this](ScriptedModule& m) {
        m.wait(1);
        // The call switches from d's coroutine to c's, which unwinds and must switch back here.
        // Returning to the main coroutine instead would leave d stuck in the middle of its event.
        c->deleteModule();
        log.push_back(std::string("continues, running ") + simulation.runningModule()->name());
        // Blocking once more shows that d is still a properly running module after the detour; it
        // wakes at time 2 and finishes.
        m.wait(1);
        log.push_back("done");
    };
    EXPECT_EQ(run().message, NO_MORE_EVENTS);
    EXPECT_EQ(log, (std::vector<std::string>{"unwound net.c", "continues, running d", "done"}));
}

} // namespace
