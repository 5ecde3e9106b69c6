/*
 * Tests messages from creation to packing, mostly by comparing exact values and error texts. The
 * fixture registers a host module and puts it in context, so that new messages belong to it and
 * the ids stored in a message can be looked up again. Much of the code follows ownership:
 * parameter lists, control info and encapsulated messages move between host, message and caller,
 * and counts of live objects reveal leaks. Copies share an encapsulated message until one of them
 * hands it out, and the share count shows when a duplicate is made. The packing tests send
 * messages through a buffer and also feed it hand-made data that must be refused without changing
 * the receiver.
 */
#include "kernel/cmessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/carray.h"
#include "kernel/cgate.h"
#include "kernel/cmodule.h"
#include "kernel/cmsgheap.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernelfixtures.h"
#include "testcommbuffer.h"
#include "testutil.h"

// Control info that is not a cObject; counts its instances so that leaks and double deletes show.
class MsgTestCtrlInfo : public cPolymorphic {
public:
    // Shared by the whole process, so tests compare it with the value they read at their start or
    // with an earlier reading.
    static int alive;
    MsgTestCtrlInfo() { alive++; }
    ~MsgTestCtrlInfo() noexcept(false) override { alive--; }
    std::string detailedInfo() const override { return "next hop 5"; }
};
int MsgTestCtrlInfo::alive = 0;

namespace {

// A simple module as module types make it: registered under the id it carries.
class RegisteredModule : public TestSimpleModule {
public:
    // Messages store module ids, not pointers. Without registration a lookup by id could not lead
    // back to this object.
    explicit RegisteredModule(const char* name) : TestSimpleModule(name) { setId(simulation.registerModule(this)); }
};

// Messages are created with a module in context (as models do), at a chosen simulation time.
class MessageTest : public ::testing::Test {
protected:
    // The order of these three members matters: the guard is destroyed first, so the context no
    // longer points to the module when that is deleted.
    std::unique_ptr<RegisteredModule> hostp{new RegisteredModule("host")};
    RegisteredModule& host = *hostp;
    ContextGuard inHost{&host};

    // Simulation time is global, so it is reset on both sides of a test to keep one test's time
    // out of the next.
    void SetUp() override { simulation.setSimTime(0); }
    void TearDown() override { simulation.setSimTime(0); }
};

//--- construction, copying, counters ---

TEST_F(MessageTest, NewMessageStateAndCounters)
{
    simulation.setSimTime(2.5);
    // Both counters cover the whole process, so the test works with differences from here on.
    long live = cMessage::liveMessageCount();
    long total = cMessage::totalMessageCount();
    // The arguments after the name are kind, length, priority and bit error.
    cMessage msg("m", 7, 100, 3, true);
    EXPECT_STREQ(msg.name(), "m");
    EXPECT_EQ(msg.kind(), 7);
    EXPECT_EQ(msg.length(), 100);
    EXPECT_EQ(msg.priority(), 3);
    EXPECT_TRUE(msg.hasBitError());
    EXPECT_EQ(msg.creationTime(), 2.5);
    EXPECT_EQ(msg.srcProcId(), -1);
    EXPECT_EQ(msg.shareCount(), 0);
    EXPECT_EQ(msg.insertOrder(), 0u);
    EXPECT_FALSE(msg.isScheduled());
    EXPECT_TRUE(msg.isSelfMessage());
    EXPECT_EQ(msg.senderModuleId(), -1);
    EXPECT_EQ(msg.arrivalModuleId(), -1);
    EXPECT_EQ(msg.senderModule(), nullptr);
    // A new message belongs to the module in context.
    EXPECT_EQ(msg.owner(), &host);
    EXPECT_FALSE(msg.hasPar("x"));
    EXPECT_FALSE(msg.hasObject("x"));
    EXPECT_EQ(msg.info(), "(new msg)");

    // The two numbers are protocol and pdu. The kind is not given and starts at -3, where a plain
    // message starts at 0.
    cPacket pk("p", 6, 17);
    EXPECT_EQ(pk.kind(), -3);
    EXPECT_EQ(pk.length(), 0);
    EXPECT_EQ(pk.protocol(), 6);
    EXPECT_EQ(pk.pdu(), 17);
    std::unique_ptr<cPacket> pkcopy(static_cast<cPacket*>(pk.dup()));
    EXPECT_EQ(pkcopy->protocol(), 6);
    EXPECT_EQ(pkcopy->pdu(), 17);
    EXPECT_STREQ(pkcopy->className(), "cPacket");

    // Three objects were made: msg, pk and the copy of pk. Deleting the copy lowers the live count
    // by one, but the total does not go down.
    EXPECT_EQ(cMessage::liveMessageCount(), live + 3);
    EXPECT_EQ(cMessage::totalMessageCount(), total + 3);
    pkcopy.reset();
    EXPECT_EQ(cMessage::liveMessageCount(), live + 2);
    EXPECT_EQ(cMessage::totalMessageCount(), total + 3);
}

TEST_F(MessageTest, RegisteredClassesCreateDefaultObjects)
{
    // The factory returns the general base type. The class names are checked first, and the casts
    // below rely on them.
    std::unique_ptr<cPolymorphic> msg(createOneIfClassIsKnown("cMessage"));
    std::unique_ptr<cPolymorphic> pk(createOneIfClassIsKnown("cPacket"));
    ASSERT_NE(msg, nullptr);
    ASSERT_NE(pk, nullptr);
    EXPECT_STREQ(msg->className(), "cMessage");
    EXPECT_EQ(static_cast<cMessage*>(msg.get())->kind(), 0);
    EXPECT_STREQ(pk->className(), "cPacket");
    EXPECT_EQ(static_cast<cPacket*>(pk.get())->kind(), -3);
    EXPECT_EQ(static_cast<cPacket*>(pk.get())->protocol(), 0);
}

TEST_F(MessageTest, CopyTakesDataButNeitherControlInfoNorScheduling)
{
    int infosAlive = MsgTestCtrlInfo::alive;
    // Holds msg while it is copied, so the source is a scheduled message with a different owner
    // than its copy.
    cMessageHeap fes("fes");
    cMessage* msg = new cMessage("orig", 4, 64, 2, true);
    // Only the address is used. The copy gets the same pointer, since the message knows nothing
    // about what it points to.
    int ctx = 0;
    msg->setContextPointer(&ctx);
    msg->setTimestamp(1.25);
    msg->setSrcProcId(3);
    msg->setSentFrom(&host, 2, 0.5);
    msg->setArrival(&host, 5, 0.75);
    msg->addPar("p") = 42L;
    msg->setControlInfo(new MsgTestCtrlInfo);
    // Goes in first, so that msg is not the first message in the queue and has a position worth
    // losing in the copy.
    fes.insert(new cMessage("first"));
    fes.insert(msg);
    ASSERT_TRUE(msg->isScheduled());

    std::unique_ptr<cMessage> copy(static_cast<cMessage*>(msg->dup()));
    EXPECT_STREQ(copy->name(), "orig");
    // The copy belongs to the module in context, not to the queue that holds the original.
    EXPECT_EQ(copy->owner(), &host);
    EXPECT_EQ(copy->kind(), 4);
    EXPECT_EQ(copy->length(), 64);
    EXPECT_EQ(copy->priority(), 2);
    EXPECT_TRUE(copy->hasBitError());
    EXPECT_EQ(copy->contextPointer(), &ctx);
    EXPECT_EQ(copy->timestamp(), 1.25);
    EXPECT_EQ(copy->srcProcId(), 3);
    EXPECT_EQ(copy->senderModuleId(), host.id());
    EXPECT_EQ(copy->senderGateId(), 2);
    EXPECT_EQ(copy->sendingTime(), 0.5);
    EXPECT_EQ(copy->arrivalGateId(), 5);
    EXPECT_EQ(copy->arrivalTime(), 0.75);
    EXPECT_EQ(copy->controlInfo(), nullptr);
    EXPECT_FALSE(copy->isScheduled());
    EXPECT_EQ(copy->insertOrder(), 0u);

    // The parameter list is a private copy.
    ASSERT_TRUE(copy->hasPar("p"));
    EXPECT_NE(&copy->par("p"), &msg->par("p"));
    EXPECT_EQ(copy->par("p").longValue(), 42);
    EXPECT_EQ(copy->parList().owner(), copy.get());
    // Changing the copy's parameter must not show in the original.
    copy->par("p") = 1L;
    EXPECT_EQ(msg->par("p").longValue(), 42);

    // Assignment replaces the parameter list and keeps the target's own control info.
    cMessage target("target");
    target.addPar("old");
    target.setControlInfo(new MsgTestCtrlInfo);
    cPolymorphic* targetInfo = target.controlInfo();
    target = *msg;
    // Assignment takes over the data but leaves the target's name as it was.
    EXPECT_STREQ(target.name(), "target");
    EXPECT_FALSE(target.hasPar("old"));
    EXPECT_TRUE(target.hasPar("p"));
    EXPECT_EQ(target.controlInfo(), targetInfo);
    EXPECT_FALSE(target.isScheduled());

    selfAssign(target); // self-assignment keeps everything
    EXPECT_EQ(target.par("p").longValue(), 42);
    EXPECT_EQ(target.controlInfo(), targetInfo);
    // Two are left over: one in msg and one in target. Neither the copy nor the assignments made
    // another or dropped one.
    EXPECT_EQ(MsgTestCtrlInfo::alive, infosAlive + 2);
}

//--- length ---

TEST_F(MessageTest, ByteLengthRoundsUpPartialBytes)
{
    // Bits are divided by 8 and rounded up, so 9 bits take 2 bytes. The largest length gives
    // 268435456, which a 32-bit sum with 7 added first would miss by overflowing.
    struct Case {
        long bits, bytes;
    } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {INT32_MAX, 268435456}};
    cMessage msg("m");
    for (const Case& c : cases) {
        msg.setLength(c.bits);
        EXPECT_EQ(msg.byteLength(), c.bytes) << c.bits;
    }
}

TEST_F(MessageTest, LengthChangesAreCheckedBeforeAnythingIsStored)
{
    // Changes are applied to a message of length 100. Adding -101 would give -1, and adding -13
    // bytes takes off 104 bits and would give -4. Where the result does not fit in a long, as with
    // LONG_MAX added to 100, the message reports the largest long value instead of a wrapped one.
    struct Case {
        const char* what;
        std::function<void(cMessage&)> change;
        std::string error; // "" when the change succeeds
        long lengthAfter;
    } cases[] = {
        {"set", [](cMessage& m) { m.setLength(500); }, "", 500},
        {"set negative", [](cMessage& m) { m.setLength(-1); }, "(cMessage)m: setLength(): negative length -1", 100},
        {"set too large", [](cMessage& m) { m.setLength(1L << 31); },
         "(cMessage)m: setLength(): length 2147483648 does not fit in 32 bits", 100},
        {"add", [](cMessage& m) { m.addLength(-100); }, "", 0},
        {"add below zero", [](cMessage& m) { m.addLength(-101); },
         "(cMessage)m: addLength(): length became negative (-1) after adding -101", 100},
        {"add past 32 bits", [](cMessage& m) { m.addLength(INT32_MAX); },
         "(cMessage)m: addLength(): length became too large (2147483747) after adding 2147483647", 100},
        {"add huge", [](cMessage& m) { m.addLength(LONG_MIN); },
         "(cMessage)m: addLength(): length became negative (-9223372036854775708) after adding "
         "-9223372036854775808",
         100},
        {"set bytes", [](cMessage& m) { m.setByteLength(3); }, "", 24},
        {"set bytes negative", [](cMessage& m) { m.setByteLength(-2); },
         "(cMessage)m: setLength(): negative length -16", 100},
        {"set bytes overflowing", [](cMessage& m) { m.setByteLength(LONG_MAX / 4); },
         "(cMessage)m: setLength(): length 9223372036854775807 does not fit in 32 bits", 100},
        {"add bytes", [](cMessage& m) { m.addByteLength(2); }, "", 116},
        {"add beyond 64 bits", [](cMessage& m) { m.addLength(LONG_MAX); },
         "(cMessage)m: addLength(): length became too large (9223372036854775807) after adding 9223372036854775807",
         100},
        {"add bytes below zero", [](cMessage& m) { m.addByteLength(-13); },
         "(cMessage)m: addLength(): length became negative (-4) after adding -104", 100},
    };
    for (const Case& c : cases) {
        // A fresh message for each row, so that one change cannot influence the next.
        cMessage msg("m", 0, 100);
        EXPECT_EQ(errorOf([&] { c.change(msg); }), c.error.empty() ? "(no error)" : c.error) << c.what;
        EXPECT_EQ(msg.length(), c.lengthAfter) << c.what;
    }
    // A constructor that throws leaves no object behind, so the live count must not keep the
    // increase.
    long live = cMessage::liveMessageCount();
    EXPECT_EQ(errorOf([] { cMessage bad("m", 0, -5); }), "(cMessage)m: setLength(): negative length -5");
    EXPECT_EQ(cMessage::liveMessageCount(), live);
}

TEST_F(MessageTest, EndpointsAreLookedUpByModuleAndGateId)
{
    cGate* in = host.addGate("in", 'I');
    host.addGate("port", 'I', true);
    // The return value is the id of the vector's first element; the others follow it, so base + 2
    // is port[2].
    int base = host.setGateSize("port", 3);
    cMessage msg("m");
    EXPECT_EQ(msg.senderGate(), nullptr);
    EXPECT_EQ(msg.arrivalGate(), nullptr);
    EXPECT_FALSE(msg.arrivedOn("in"));

    msg.setSentFrom(&host, in->id(), 0);
    msg.setArrival(&host, base + 2, 1);
    EXPECT_EQ(msg.senderModule(), &host);
    EXPECT_EQ(msg.senderGate(), in);
    EXPECT_EQ(msg.arrivalGate(), host.gate(base + 2));
    EXPECT_TRUE(msg.arrivedOn(base + 2));
    // The bare name of a vector matches whichever element the message arrived on, while a name
    // with an index matches that element alone.
    EXPECT_TRUE(msg.arrivedOn("port"));
    EXPECT_TRUE(msg.arrivedOn("port", 2));
    EXPECT_FALSE(msg.arrivedOn("port", 1));
    EXPECT_FALSE(msg.arrivedOn("in"));
    EXPECT_FALSE(msg.arrivedOn(nullptr));

    // An id beyond the module's gates gives a null gate, not an error.
    msg.setArrival(&host, host.gates() + 5);
    EXPECT_EQ(msg.arrivalGate(), nullptr);
    // A null module stores the id -1, so the message has no arrival module at all.
    msg.setArrival(nullptr, 0);
    EXPECT_EQ(msg.arrivalModuleId(), -1);
    EXPECT_EQ(msg.arrivalGate(), nullptr);

    RegisteredModule* peer = new RegisteredModule("peer");
    cGate* out = peer->addGate("out", 'O');
    msg.setSentFrom(peer, out->id(), 0);
    EXPECT_EQ(msg.senderGate(), out);
    // The message still holds peer's id, but nothing is registered under it any more, so the
    // lookups give null instead of a dangling pointer.
    delete peer;
    EXPECT_EQ(msg.senderModule(), nullptr);
    EXPECT_EQ(msg.senderGate(), nullptr);
}

//--- parameter list ---

TEST_F(MessageTest, ParameterListIsCreatedOnDemandAndChecksTypes)
{
    cMessage msg("m");
    // Looking for a parameter in a message without a list finds nothing, whereas par() treats a
    // missing parameter as an error.
    EXPECT_EQ(msg.findPar("a"), -1);
    EXPECT_EQ(errorOf([&] { msg.par(0); }), "(cMessage)m: par(int): has no parameter #0");
    EXPECT_EQ(errorOf([&] { msg.par("a"); }), "(cMessage)m: par(const char *): has no parameter called `a'");
    EXPECT_FALSE(msg.hasObject("a"));

    // Positions follow the order of adding: a is 0, b is 1, c is 2 and obj is 3. The index checks
    // below depend on this.
    cPar& a = msg.addPar("a");
    a = 3.5;
    cPar* b = new cPar("b");
    EXPECT_EQ(&msg.addPar(b), b);
    cPar c("c"); // a member-like parameter handed over by reference: it must be removed before it goes
    EXPECT_EQ(&msg.addPar(c), &c);
    cObject* obj = msg.addObject(new cObject("obj"));

    cArray& list = msg.parList();
    EXPECT_STREQ(list.name(), "parameters");
    EXPECT_EQ(list.owner(), &msg);
    // Ownership has two levels: the message owns the list, and the list owns the parameters.
    EXPECT_EQ(a.owner(), &list);
    EXPECT_EQ(msg.findPar("b"), 1);
    EXPECT_TRUE(msg.hasPar("c"));
    EXPECT_EQ(&msg.par(0), &a);
    EXPECT_EQ(&msg.par("b"), b);
    EXPECT_EQ(msg.par("a").doubleValue(), 3.5);
    EXPECT_EQ(msg.getObject("obj"), obj);
    EXPECT_TRUE(msg.hasObject("obj"));
    // The list may hold other objects, and par() checks the type before it hands out a reference
    // to a cPar.
    EXPECT_EQ(errorOf([&] { msg.par(3); }), "(cMessage)m: par(int): parameter #3 is of type cObject, not cPar");
    EXPECT_EQ(errorOf([&] { msg.par("obj"); }),
              "(cMessage)m: par(const char *): parameter `obj' is of type cObject, not cPar");

    EXPECT_EQ(msg.removeObject("obj"), obj);
    // A removed object passes to the module in context, and the caller may now delete it.
    EXPECT_EQ(obj->owner(), &host);
    delete obj;
    // c was declared after msg and would be destroyed first, while the list still held it.
    EXPECT_EQ(msg.removeObject(&c), &c);
    EXPECT_FALSE(msg.hasPar("c"));
}

//--- control info ---

TEST_F(MessageTest, ControlInfoIsOwnedUntilRemoved)
{
    cMessage msg("m");
    EXPECT_EQ(errorOf([&] { msg.setControlInfo(nullptr); }), "(cMessage)m: setControlInfo(): pointer is NULL");

    cObject* info = new cObject("info");
    msg.setControlInfo(info);
    // Control info that is a cObject gets the message as its owner. Other control info has no
    // owner to set.
    EXPECT_EQ(info->owner(), &msg);
    MsgTestCtrlInfo* other = new MsgTestCtrlInfo;
    // The refused object stays with the caller, who attaches it successfully further down.
    EXPECT_EQ(errorOf([&] { msg.setControlInfo(other); }),
              "(cMessage)m: setControlInfo(): message already has control info attached");
    EXPECT_EQ(msg.controlInfo(), info);

    EXPECT_EQ(msg.removeControlInfo(), info);
    EXPECT_EQ(info->owner(), &host);
    EXPECT_EQ(msg.controlInfo(), nullptr);
    delete info;

    // Both kinds are deleted with the message.
    int alive = MsgTestCtrlInfo::alive;
    msg.setControlInfo(other);
    cMessage* msg2 = new cMessage("m2");
    msg2->setControlInfo(new cPar("ci"));
    // Taken after both objects were made. Deleting msg2 removes the message and its control info,
    // hence the difference of 2.
    long liveObjs = cObject::liveObjectCount();
    delete msg2;
    EXPECT_EQ(cObject::liveObjectCount(), liveObjs - 2);
    {
        cMessage scoped("s");
        scoped.setControlInfo(new MsgTestCtrlInfo);
        EXPECT_EQ(MsgTestCtrlInfo::alive, alive + 1);
    }
    EXPECT_EQ(MsgTestCtrlInfo::alive, alive);
}

// A child deleted behind the message's back is refused, and the message does not keep a pointer
// to it (a later delete of the message would free it twice).
TEST_F(MessageTest, DeletingAnOwnedChildDirectlyIsRefusedAndForgotten)
{
    cMessage* msg = new cMessage("m");
    msg->addPar("p");
    cArray* list = &msg->parList();
    // Searching from position 0 and expecting 0 is a test for the beginning of the text. The
    // delete expression releases the memory even though the destructor throws, so the message must
    // already have dropped its pointer.
    EXPECT_EQ(errorOf([&] { delete list; }).rfind("Object parameters is currently in (cMessage)", 0), 0u);
    cObject* info = new cObject("info");
    msg->setControlInfo(info);
    EXPECT_NE(errorOf([&] { delete info; }), "(no error)");
    EXPECT_EQ(msg->controlInfo(), nullptr);
    cMessage* inner = new cMessage("inner");
    msg->encapsulate(inner);
    EXPECT_NE(errorOf([&] { delete inner; }), "(no error)");
    EXPECT_EQ(msg->encapsulatedMsg(), nullptr);
    // The list was forgotten together with its parameter, so the message now behaves as if it had
    // none.
    EXPECT_FALSE(msg->hasPar("p"));
    delete msg;
}

//--- encapsulation ---

TEST_F(MessageTest, EncapsulateChecksOwnershipCyclesAndLength)
{
    cMessage outer("outer", 0, 100);
    // A null message is accepted and changes nothing.
    EXPECT_EQ(errorOf([&] { outer.encapsulate(nullptr); }), "(no error)");
    EXPECT_EQ(outer.length(), 100);

    cMessageHeap fes("fes");
    cMessage* held = new cMessage("held");
    // The queue becomes the owner of held, and a message can be encapsulated only by its present
    // owner's module.
    fes.insert(held);
    EXPECT_EQ(errorOf([&] { outer.encapsulate(held); }),
              "(cMessage)outer: encapsulate(): not owner of message (cMessage)held, owner is "
              "(cMessageHeap)host.fes");
    EXPECT_EQ(held->owner(), &fes);

    EXPECT_EQ(errorOf([&] { outer.encapsulate(&outer); }),
              "(cMessage)outer: encapsulate(): message (cMessage)outer is this message or contains it");
    // The length is checked before ownership moves: 100 + 2147483647 exceeds 32 bits, so big stays
    // with host and is deleted here by the test.
    cMessage* big = new cMessage("big", 0, INT32_MAX);
    EXPECT_EQ(errorOf([&] { outer.encapsulate(big); }),
              "(cMessage)outer: encapsulate(): length became too large (2147483747) after adding 2147483647");
    EXPECT_EQ(big->owner(), &host);
    EXPECT_EQ(outer.length(), 100);
    delete big;

    cMessage* inner = new cMessage("inner", 0, 40);
    outer.encapsulate(inner);
    // Encapsulating adds the inner length: 100 + 40 = 140.
    EXPECT_EQ(outer.length(), 140);
    EXPECT_EQ(inner->owner(), &outer);
    // outer already contains inner, so the reverse step would close a cycle of ownership.
    EXPECT_EQ(errorOf([&] { inner->encapsulate(&outer); }),
              "(cMessage)host.outer.inner: encapsulate(): message (cMessage)outer is this message or contains it");
    cMessage* another = new cMessage("another");
    EXPECT_EQ(errorOf([&] { outer.encapsulate(another); }),
              "(cMessage)outer: encapsulate(): another message already encapsulated");
    // A refused message remains the caller's to delete.
    delete another;
}

// Only a simple module in context owns what it encapsulates.
TEST_F(MessageTest, EncapsulateOutsideASimpleModuleIsRefused)
{
    std::unique_ptr<TestModule> compound(new TestModule("net", 0));
    // New messages now belong to the compound module, so it is the type of the owner that causes
    // the refusal, not a foreign owner.
    simulation.setContextModule(compound.get());
    cMessage outer("outer");
    cMessage* inner = new cMessage("inner");
    EXPECT_EQ(errorOf([&] { outer.encapsulate(inner); }),
              "(cMessage)outer: encapsulate(): not owner of message (cMessage)inner, owner is (TestModule)host.net");
    delete inner;

    // With no module in context, new messages go to the default list.
    simulation.setGlobalContext();
    cMessage outer2("outer2");
    inner = new cMessage("inner");
    EXPECT_EQ(errorOf([&] { outer2.encapsulate(inner); }),
              "(cMessage)outer2: encapsulate(): not owner of message (cMessage)inner, owner is (cDefaultList)");
    delete inner;
    // Puts host back in context, as the fixture had it.
    simulation.setContextModule(&host);
}

TEST_F(MessageTest, DecapsulateChecksLengthFirstAndHandsOverTheMessage)
{
    // Outer lengths against an encapsulated message of length 40.
    const char* const tooShort = "(cMessage)outer: decapsulate(): msg length is smaller than encapsulated msg length";
    // length is what the outer message is set to after encapsulation, and after is what it must
    // have once decapsulate() has been tried.
    struct Row {
        const char* what;
        long length;
        std::string error;
        long after;
    };
    const Row rows[] = {
        {"shorter than the encapsulated message", 30, tooShort, 30},
        {"one short of it", 39, tooShort, 39},
        {"as long as it", 40, "(no error)", 0},
        {"one longer", 41, "(no error)", 1},
        {"longer", 45, "(no error)", 5},
        {"length 0 is left alone", 0, "(no error)", 0},
    };
    for (const Row& row : rows) {
        cMessage outer("outer", 0, 100);
        cMessage* inner = new cMessage("inner", 0, 40);
        outer.encapsulate(inner);
        // Replaces the 140 that encapsulation left. Against an inner length of 40, 39 is refused
        // and 41 leaves 1. Length 0 is exempt from the check and stays 0.
        outer.setLength(row.length);
        cMessage* got = nullptr;
        EXPECT_EQ(errorOf([&] { got = outer.decapsulate(); }), row.error) << row.what;
        EXPECT_EQ(outer.length(), row.after) << row.what;
        if (!got) {
            // Refused: the message stays inside, and goes with the outer one.
            EXPECT_EQ(outer.encapsulatedMsg(), inner) << row.what;
            continue;
        }
        EXPECT_EQ(got, inner) << row.what;
        EXPECT_EQ(inner->owner(), &host) << row.what;
        // The second call finds nothing inside and returns null without an error.
        EXPECT_EQ(outer.decapsulate(), nullptr) << row.what;
        // Decapsulating made the caller responsible for the message.
        delete got;
    }

    // Encapsulating into a message of length 0 adds the length as usual.
    cMessage empty("empty", 0, 0);
    empty.encapsulate(new cMessage("inner", 0, 40));
    EXPECT_EQ(empty.length(), 40);
}

TEST_F(MessageTest, CopiesShareTheEncapsulatedMessageUntilItIsHandedOut)
{
    cMessage* outer = new cMessage("outer", 0, 100);
    cMessage* inner = new cMessage("inner", 0, 40);
    inner->addPar("hops") = 1L;
    outer->encapsulate(inner);

    std::unique_ptr<cMessage> copy(static_cast<cMessage*>(outer->dup()));
    // The share count tells how many holders there are besides the first, so two holders give 1.
    EXPECT_EQ(inner->shareCount(), 1);
    EXPECT_EQ(copy->length(), 140);

    // The copy gets a private duplicate; the original keeps the shared one, now unshared.
    cMessage* mine = copy->encapsulatedMsg();
    EXPECT_NE(mine, inner);
    EXPECT_EQ(mine->owner(), copy.get());
    EXPECT_EQ(inner->shareCount(), 0);
    // Written to the duplicate, so the original further down still reads 1.
    mine->par("hops") = 2L;
    EXPECT_EQ(outer->encapsulatedMsg(), inner);
    EXPECT_EQ(inner->par("hops").longValue(), 1);

    // Decapsulating a sharer returns a duplicate and leaves the others intact.
    std::unique_ptr<cMessage> copy2(static_cast<cMessage*>(outer->dup()));
    EXPECT_EQ(inner->shareCount(), 1);
    // outer and copy2 share inner here, so outer gives away a duplicate and copy2 is left as the
    // single holder.
    std::unique_ptr<cMessage> out(outer->decapsulate());
    EXPECT_NE(out.get(), inner);
    EXPECT_EQ(out->owner(), &host);
    EXPECT_EQ(inner->shareCount(), 0);
    // Asking for the message also makes copy2 its owner, so the owner check must follow this line.
    EXPECT_EQ(copy2->encapsulatedMsg(), inner);
    EXPECT_EQ(inner->owner(), copy2.get());
    delete outer;
    // With no other holder left, inner itself is returned and no duplicate is made.
    EXPECT_EQ(copy2->decapsulate(), inner);
    delete inner;

    // The holder that goes first leaves the shared message without an owner, not with a dangling one.
    cMessage* holder = new cMessage("holder");
    cMessage* shared = new cMessage("shared");
    holder->encapsulate(shared);
    std::unique_ptr<cMessage> sharer(static_cast<cMessage*>(holder->dup()));
    delete holder;
    // The remaining sharer becomes the owner when it is next asked for the message, not when the
    // first holder is deleted. These two checks therefore have to come before that call.
    EXPECT_EQ(shared->owner(), nullptr);
    EXPECT_EQ(shared->shareCount(), 0);
    EXPECT_EQ(sharer->encapsulatedMsg(), shared);
    EXPECT_EQ(shared->owner(), sharer.get());
}

TEST_F(MessageTest, ShareCountStopsAt127AndLaterCopiesHoldPrivateDuplicates)
{
    cMessage outer("outer");
    cMessage* inner = new cMessage("inner");
    outer.encapsulate(inner);
    std::vector<std::unique_ptr<cMessage>> copies;
    // The first 127 copies share inner with outer, which makes 128 holders. The other 73 reach the
    // limit and get duplicates at once.
    for (int i = 0; i < 200; i++)
        copies.emplace_back(static_cast<cMessage*>(outer.dup()));
    EXPECT_EQ(inner->shareCount(), 127);
    // The copies beyond the limit hold duplicates of their own: handing them out leaves the count.
    for (int i = 127; i < 200; i++) {
        cMessage* own = copies[i]->encapsulatedMsg();
        EXPECT_NE(own, inner);
        EXPECT_EQ(own->owner(), copies[i].get());
    }
    EXPECT_EQ(inner->shareCount(), 127);
    // Handing the message out turns a sharing copy into one with a private duplicate, which takes
    // one off the count.
    EXPECT_NE(copies[0]->encapsulatedMsg(), inner);
    EXPECT_EQ(inner->shareCount(), 126);

    // inner is still shared with 126 copies, and an assignment would change the content of them
    // all.
    EXPECT_EQ(
        errorOf([&] { *inner = outer; }),
        "(cMessage)host.outer.inner: operator=(): this message is refcounted (shared between several messages), it "
        "is forbidden to change it");
}

// Every order of deleting the sharers frees the shared message exactly once (checked by the
// sanitizer and by the live counter), whatever was handed out or decapsulated on the way.
TEST_F(MessageTest, SharersDeletedInAnyOrderFreeTheSharedMessageOnce)
{
    long live = cMessage::liveMessageCount();
    // Fixed seeds make a failing run repeatable, and the seed is printed with the failure.
    for (unsigned seed = 1; seed <= 20; seed++) {
        std::mt19937 rng(seed);
        cMessage* outer = new cMessage("outer", 0, 100);
        cMessage* inner = new cMessage("inner", 0, 60);
        // Adds a third level, so that a duplicate of inner has to deal with sharing of core in
        // turn.
        inner->encapsulate(new cMessage("core", 0, 20));
        outer->encapsulate(inner);
        std::vector<cMessage*> all{outer};
        // 140 copies exceed the limit of 127, and they are taken from random members of the group,
        // so shared and private messages are mixed.
        for (int i = 0; i < 140; i++)
            all.push_back(static_cast<cMessage*>(all[rng() % all.size()]->dup()));
        std::shuffle(all.begin(), all.end(), rng);
        std::vector<cMessage*> handedOut;
        for (cMessage* m : all) {
            // A quarter of the cases hand out both levels and change the innermost message,
            // another quarter decapsulate, and the rest delete the holder untouched.
            switch (rng() % 4) {
            case 0:
                m->encapsulatedMsg()->encapsulatedMsg()->setKind(1);
                break;
            case 1:
                // Collected and deleted last, so these messages outlive the holders they came
                // from.
                handedOut.push_back(m->decapsulate());
                break;
            default:
                break;
            }
            delete m;
        }
        for (cMessage* m : handedOut)
            delete m;
        EXPECT_EQ(cMessage::liveMessageCount(), live) << "seed " << seed;
    }
}

// Assigning a message its own encapsulated message must not read it after releasing it.
TEST_F(MessageTest, AssigningTheEncapsulatedMessageToItsHolder)
{
    cMessage outer("outer", 1, 100);
    cMessage* inner = new cMessage("inner", 2, 40);
    inner->encapsulate(new cMessage("core", 3, 10));
    inner->addPar("p") = 9L;
    outer.encapsulate(inner);
    // The source lies inside the target. Its data and its own encapsulated message have to be
    // taken over before the old content is released.
    outer = *outer.encapsulatedMsg();
    EXPECT_EQ(outer.kind(), 2);
    // inner has length 50, its own 40 plus 10 for core, and that replaces the length of outer.
    EXPECT_EQ(outer.length(), 50);
    EXPECT_EQ(outer.par("p").longValue(), 9);
    cMessage* core = outer.encapsulatedMsg();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->kind(), 3);
    // core is now held by outer directly, with inner no longer in between.
    EXPECT_EQ(core->owner(), &outer);
}

//--- ordering ---

TEST_F(MessageTest, ComparisonFunctions)
{
    // Delivery order looks at the arrival time first and falls back on the priority difference, so
    // 5 against 2 gives 3. Where that difference would overflow an int, as with INT_MIN against
    // INT_MAX, it stops at the limit and keeps its sign. The priority comparison ignores time and
    // gives -1, 0 or 1.
    struct Case {
        double ta;
        int pa;
        double tb;
        int pb;
        int bytime, byprio;
    } cases[] = {
        {1, 5, 2, 0, -1, 1},
        {2, 0, 1, 5, 1, -1},
        {1, 5, 1, 2, 3, 1},
        {1, 2, 1, 2, 0, 0},
        {1, -3, 1, 4, -7, -1},
        {1, INT_MIN, 1, INT_MAX, INT_MIN, -1},
        {1, INT_MAX, 1, INT_MIN, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        cMessage a("a", 0, 0, c.pa), b("b", 0, 0, c.pb);
        a.setArrivalTime(c.ta);
        b.setArrivalTime(c.tb);
        EXPECT_EQ(cMessage::cmpbydelivtime(&a, &b), c.bytime) << c.pa << " " << c.pb;
        EXPECT_EQ(cMessage::cmpbypriority(&a, &b), c.byprio) << c.pa << " " << c.pb;
    }
}

//--- texts ---

TEST_F(MessageTest, InfoDescribesTimesAndEndpoints)
{
    RegisteredModule* peer = new RegisteredModule("peer"); // made in host's context: host owns it
    std::string h = "host (id=" + std::to_string(host.id()) + ") ";
    std::string p = "host.peer (id=" + std::to_string(peer->id()) + ") ";
    // The time of arrival is described in relation to this moment. An arrival at 3.5 lies 2.5s
    // ahead, while arrivals at 0.5 or exactly 1.0 are not in the future and get no time text.
    simulation.setSimTime(1.0);
    // A message from host to itself counts as a self message. The kinds -1 and -2 select their own
    // wording even though the sender is another module.
    struct Case {
        int kind;
        cModule* from;
        double arrival;
        std::string info;
    } cases[] = {
        {0, peer, 3.5, "at T=3.5s, in dt=2.5s; src=" + p + " dest=" + h},
        {0, &host, 0.5, "selfmsg for " + h},
        {0, &host, 1.0, "selfmsg for " + h},
        {-1, peer, 1.0, "starter for " + h},
        {-2, peer, 1.002, "at T=1.002s, in dt=2ms; timeoutmsg for " + h},
    };
    for (const Case& c : cases) {
        cMessage msg("m", c.kind);
        msg.setSentFrom(c.from, 0, 0);
        msg.setArrival(&host, 1, c.arrival);
        EXPECT_EQ(msg.info(), c.info);
    }
    cMessage msg("m");
    msg.setSentFrom(peer, 0, 0);
    msg.setArrival(&host, 1, 0);
    // The id is saved before the module goes, because info() can still print it from the message.
    int peerId = peer->id();
    delete peer;
    EXPECT_EQ(msg.info(), "src=<deleted module> (id=" + std::to_string(peerId) + ")  dest=" + h);
}

TEST_F(MessageTest, WriteContentsListsFieldsParametersEncapsulationAndControlInfo)
{
    cMessage msg("m", 5, 120, 2, true);
    msg.setSentFrom(&host, 0, 0);
    msg.setArrival(&host, 1, 1.5);
    msg.setTimestamp(0.25);
    // sender and dest. show ids only. An unset time is written as 0.0000000, and the timestamp
    // uses a plainer number format than the two times above it.
    std::string fields = "  sender:    id=" + std::to_string(host.id()) + "\n" +
                         "  dest.:     id=" + std::to_string(host.id()) + "\n" +
                         "  sent:      0.0000000  ( 0.00s)\n"
                         "  arrived:        1.5  ( 1.50s)\n"
                         "  length:    120\n"
                         "  kind:      5\n"
                         "  priority:  2\n"
                         "  error:     true\n"
                         "  timestamp: 0.25\n";
    std::ostringstream plain;
    msg.writeContents(plain);
    EXPECT_EQ(plain.str(), fields + "  no parameter list\n");

    msg.addPar("p");
    // inner has length 0, so the length line of the outer message still reads 120 and fields can
    // be used again.
    msg.encapsulate(new cMessage("inner", 9));
    msg.setControlInfo(new MsgTestCtrlInfo);
    std::ostringstream listText;
    // The list writes its own part of the expected text, so its format is not fixed here.
    msg.parList().writeContents(listText);
    std::ostringstream full;
    msg.writeContents(full);
    std::string inner = "  sender:    id=-1\n"
                        "  dest.:     id=-1\n"
                        "  sent:      0.0000000  ( 0.00s)\n"
                        "  arrived:   0.0000000  ( 0.00s)\n"
                        "  length:    0\n"
                        "  kind:      9\n"
                        "  priority:  0\n"
                        "  error:     false\n"
                        "  timestamp: 0\n"
                        "  no parameter list\n";
    // The optional parts come in a fixed order: parameters, encapsulated message, control info.
    // The inner message is written by the same rules, with its own line about the missing list.
    EXPECT_EQ(full.str(), fields + "  parameter list:\n" + listText.str() + "  encapsulated message:\n" + inner +
                              "  control info: (MsgTestCtrlInfo) next hop 5\n");
}

TEST_F(MessageTest, ForEachChildVisitsParametersThenThePrivateEncapsulatedMessage)
{
    struct Collector : cVisitor {
        std::vector<cObject*> seen;
        // Records the object without going further down, so just the direct children are seen.
        void visit(cObject* obj) override { seen.push_back(obj); }
    };
    cMessage msg("m");
    msg.encapsulate(new cMessage("inner"));
    std::unique_ptr<cMessage> copy(static_cast<cMessage*>(msg.dup()));
    // Added after copying, so that the copy has a parameter list while the two messages still
    // share inner.
    copy->addPar("p");
    Collector c;
    // A visitor may change what it is given, so the copy must get its private duplicate before the
    // visit.
    copy->forEachChild(&c);
    ASSERT_EQ(c.seen.size(), 2u);
    EXPECT_EQ(c.seen[0], &copy->parList());
    EXPECT_EQ(c.seen[1], copy->encapsulatedMsg());
    EXPECT_NE(c.seen[1], msg.encapsulatedMsg());
    EXPECT_EQ(c.seen[1]->owner(), copy.get());
}

//--- packing ---

class MessagePackingTest : public MessageTest {
protected:
    // Unpacking an object starts from a class name in the buffer, and the buffer can create just
    // the classes registered here.
    void SetUp() override
    {
        MessageTest::SetUp();
        TestCommBuffer::registerClass<cMessage>("cMessage");
        TestCommBuffer::registerClass<cPacket>("cPacket");
        TestCommBuffer::registerClass<cArray>("cArray");
        TestCommBuffer::registerClass<cPar>("cPar");
        TestCommBuffer::registerClass<cObject>("cObject");
    }

    // The fields of a packed message up to and including the insertion order.
    static void packHeader(TestCommBuffer& b, long length, int heapIndex)
    {
        b.pack("forged");
        b.pack(1); // kind
        b.pack(0); // priority
        b.pack(length);
        b.pack(false); // bit error
        b.pack(0.0);   // timestamp
        for (int i = 0; i < 4; i++)
            b.pack(-1); // sender and arrival ids
        for (int i = 0; i < 3; i++)
            b.pack(0.0); // creation, sending, arrival
        b.pack(heapIndex);
        b.pack(0UL); // insertion order
    }
};

TEST_F(MessagePackingTest, RoundTripKeepsFieldsParametersAndEncapsulation)
{
    // Gives the packet a creation time other than 0, so the check below shows that it was carried
    // over.
    simulation.setSimTime(0.5);
    cMessageHeap fes("fes");
    cPacket* pk = new cPacket("pk", 6, 11);
    pk->setKind(12);
    pk->setPriority(-2);
    pk->setLength(80);
    pk->setBitError(true);
    pk->setTimestamp(0.125);
    pk->setSentFrom(&host, 3, 0.25);
    pk->setArrival(&host, 4, 0.75);
    pk->setSrcProcId(2);
    pk->addPar("ttl") = 64L;
    cMessage* inner = new cMessage("payload", 1, 1000);
    inner->addPar("seq") = 7L;
    pk->encapsulate(inner);
    fes.insert(new cMessage("earlier"));
    // Packed while it is in a queue, so the buffer holds a heap position that the receiver must
    // not adopt.
    fes.insert(pk);

    TestCommBuffer buf;
    pk->netPack(&buf);
    cPacket got;
    got.netUnpack(&buf);
    // An empty buffer shows that reading took exactly what writing put in.
    EXPECT_NO_THROW(buf.assertBufferEmpty());

    EXPECT_STREQ(got.name(), "pk");
    EXPECT_EQ(got.kind(), 12);
    EXPECT_EQ(got.priority(), -2);
    // 80 bits of its own plus 1000 of the payload, since the packed length already includes the
    // encapsulated message.
    EXPECT_EQ(got.length(), 1080);
    EXPECT_TRUE(got.hasBitError());
    EXPECT_EQ(got.timestamp(), 0.125);
    EXPECT_EQ(got.senderModuleId(), host.id());
    EXPECT_EQ(got.senderGateId(), 3);
    EXPECT_EQ(got.arrivalModuleId(), host.id());
    EXPECT_EQ(got.arrivalGateId(), 4);
    EXPECT_EQ(got.creationTime(), 0.5);
    EXPECT_EQ(got.sendingTime(), 0.25);
    EXPECT_EQ(got.arrivalTime(), 0.75);
    EXPECT_EQ(got.insertOrder(), pk->insertOrder());
    EXPECT_EQ(got.srcProcId(), -1);  // not packed
    EXPECT_FALSE(got.isScheduled()); // the sender's heap position means nothing here
    EXPECT_EQ(got.protocol(), 6);
    EXPECT_EQ(got.pdu(), 11);
    EXPECT_EQ(got.par("ttl").longValue(), 64);
    EXPECT_EQ(got.parList().owner(), &got);
    cMessage* gotInner = got.encapsulatedMsg();
    ASSERT_NE(gotInner, nullptr);
    EXPECT_NE(gotInner, inner);
    EXPECT_EQ(gotInner->owner(), &got);
    EXPECT_STREQ(gotInner->name(), "payload");
    EXPECT_EQ(gotInner->par("seq").longValue(), 7);

    // A plain message without optional parts.
    cMessage plain("plain", 3, 16);
    TestCommBuffer buf2;
    plain.netPack(&buf2);
    cMessage got2;
    got2.netUnpack(&buf2);
    EXPECT_NO_THROW(buf2.assertBufferEmpty());
    EXPECT_EQ(got2.length(), 16);
    EXPECT_FALSE(got2.hasPar("x"));
    EXPECT_EQ(got2.encapsulatedMsg(), nullptr);
}

TEST_F(MessagePackingTest, ContextPointerOrControlInfoRefusesBeforeWriting)
{
    int x = 0;
    cMessage withContext("m");
    withContext.setContextPointer(&x);
    cMessage withInfo("m");
    withInfo.setControlInfo(new cObject("ci"));
    // A raw pointer and attached control info cannot be carried over to another process, so one of
    // them is enough for a refusal.
    for (cMessage* m : {&withContext, &withInfo}) {
        TestCommBuffer buf;
        EXPECT_EQ(errorOf([&] { m->netPack(&buf); }),
                  "(cMessage)m: netPack(): cannot pack object with contextPointer or controlInfo set");
        // The check comes first, so the receiver cannot find half a message in the buffer.
        EXPECT_EQ(buf.size(), 0u);
    }
}

TEST_F(MessagePackingTest, UnpackRefusesForgedDataAndLeavesTheMessageAsItWas)
{
    struct Case {
        const char* what;
        // Writes the forged content. The two length rows stop after the header, since the length
        // is rejected before anything beyond it is needed.
        std::function<void(TestCommBuffer&)> fill;
        std::string error;
    } cases[] = {
        {"negative length", [](TestCommBuffer& b) { packHeader(b, -8, -1); },
         "(cMessage)target: netUnpack(): invalid length -8 in buffer"},
        {"length beyond 32 bits", [](TestCommBuffer& b) { packHeader(b, 1L << 32, -1); },
         "(cMessage)target: netUnpack(): invalid length 4294967296 in buffer"},
        {"parameter list of another class",
         [](TestCommBuffer& b) {
             packHeader(b, 8, -1);
             // True announces a parameter list, and an object of the wrong class follows.
             b.pack(true);
             cObject o("o");
             b.packObject(&o);
         },
         "(cMessage)target: netUnpack(): parameter list in buffer is of type cObject, not cArray"},
        {"encapsulated object of another class",
         [](TestCommBuffer& b) {
             packHeader(b, 8, -1);
             // No parameter list, but an encapsulated message is announced and an array follows.
             b.pack(false);
             b.pack(true);
             cArray a("a");
             b.packObject(&a);
         },
         "(cMessage)target: netUnpack(): encapsulated message in buffer is of type cArray, not cMessage"},
    };
    // Measured outside the loop, so objects that were unpacked and then rejected would show up as
    // a difference at the end.
    long liveObjs = cObject::liveObjectCount();
    for (const Case& c : cases) {
        TestCommBuffer buf;
        c.fill(buf);
        cMessage target("target", 4, 32);
        target.addPar("keep");
        // The buffer content is checked before it is stored, so name, kind, length and parameters
        // are the old ones after a refusal.
        EXPECT_EQ(errorOf([&] { target.netUnpack(&buf); }), c.error) << c.what;
        EXPECT_STREQ(target.name(), "target");
        EXPECT_EQ(target.kind(), 4);
        EXPECT_EQ(target.length(), 32);
        EXPECT_TRUE(target.hasPar("keep"));
    }
    EXPECT_EQ(cObject::liveObjectCount(), liveObjs); // nothing created from the buffer survived

    // A forged heap index is ignored.
    TestCommBuffer buf;
    // The header is valid and claims position 1 in a heap. The two flags that follow say that
    // neither optional part is there.
    packHeader(buf, 8, 1);
    buf.pack(false);
    buf.pack(false);
    cMessage target("target");
    target.netUnpack(&buf);
    EXPECT_FALSE(target.isScheduled());
    cMessageHeap fes("fes");
    // The queue is empty, and asking it for a message it does not hold gives null.
    EXPECT_EQ(fes.get(&target), nullptr);
}

} // namespace
