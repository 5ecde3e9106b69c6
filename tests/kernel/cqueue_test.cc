/*
 * Exercises cQueue through its public calls: insertion with and without an ordering function,
 * ownership, copying, iteration and packing. Objects enter at the head and leave by pop() at the
 * tail; the tests fill a queue, change it, and compare the names read by walking its links. Errors
 * are captured as text by errorOf(), after which the queue and the objects are looked at again to
 * see what the refused call left behind. A popped or removed object is the test's to delete, and
 * an unowned one must leave the queue before it is freed.
 */
#include "kernel/cqueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/cdefaultlist.h"
#include "kernel/cexception.h"
#include "kernel/cvisitor.h"
#include "testcommbuffer.h"
#include "testutil.h"

namespace {

// Names from the head to the tail, walking the links toward the tail.
std::vector<std::string> headToTail(const cQueue& q)
{
    std::vector<std::string> names;
    // Starting at the head, it-- hands back the current object and then steps toward the tail.
    // With it++ the walk would leave the queue after the first object.
    for (cQueueIterator it(q, true); !it.end();)
        names.push_back(it--->name());
    return names;
}

// Names from the tail to the head.
std::vector<std::string> tailToHead(const cQueue& q)
{
    std::vector<std::string> names;
    // Without an ordering function this direction gives the insertion order, which is also the
    // order in which pop() takes the objects.
    for (cQueueIterator it(q, false); !it.end();)
        names.push_back(it++->name());
    return names;
}

// A queue filled by insert() with objects of the given names.
void fill(cQueue& q, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        q.insert(new cObject(n));
}

// Compares by the number in the name after the first character: "a1" < "b2".
int byNumber(cObject* a, cObject* b)
{
    // Gives 1, 0 or -1: "b3" against "a2" is 1 - 0 = 1, "a2" against "d2" is 0. A name needs at
    // least one character, or index 1 lies beyond its terminator.
    return (a->name()[1] > b->name()[1]) - (a->name()[1] < b->name()[1]);
}

TEST(cQueueOrder, FirstInFirstOutWithoutOrderingFunction)
{
    cQueue q("q");
    EXPECT_EQ(q.info(), "empty");
    EXPECT_EQ(q.head(), nullptr);
    EXPECT_EQ(q.tail(), nullptr);
    fill(q, {"A", "B", "C"});
    EXPECT_EQ(q.info(), "length=3");
    EXPECT_STREQ(q.head()->name(), "C");
    EXPECT_STREQ(q.tail()->name(), "A");

    std::vector<std::string> popped;
    while (!q.empty()) {
        cObject* obj = q.pop();
        EXPECT_EQ(obj->owner(), &defaultList); // dropped on the way out
        popped.push_back(obj->name());
        delete obj;
    }
    EXPECT_EQ(popped, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(q.length(), 0);
    EXPECT_EQ(errorOf([&] { q.pop(); }), "(cQueue)q: pop(): queue empty");
}

TEST(cQueueOrder, OrderedQueuesPopEqualObjectsEarliestFirst)
{
    // The letter tells objects with equal numbers apart: "a2" was inserted before "d2".
    struct Case {
        bool ascending;
        std::vector<std::string> headToTail;
        std::vector<std::string> popOrder;
    };
    // Ascending means smallest at the head, so the greatest is popped first. Among equals the
    // later insert stands nearer the head: with a2 in the queue, d2 goes in front of it, and the
    // tail end gives a2 before d2. Both directions keep this first-in first-out rule; placing an
    // equal object on the other side would break it.
    const std::vector<Case> cases = {
        {true, {"e1", "c1", "d2", "a2", "b3"}, {"b3", "a2", "d2", "c1", "e1"}},
        {false, {"b3", "d2", "a2", "e1", "c1"}, {"c1", "e1", "a2", "d2", "b3"}},
    };
    for (const Case& c : cases) {
        cQueue q("q", byNumber, c.ascending);
        fill(q, {"a2", "b3", "c1", "d2", "e1"});
        EXPECT_EQ(headToTail(q), c.headToTail) << c.ascending;
        std::vector<std::string> popped;
        while (!q.empty()) {
            cObject* obj = q.pop();
            popped.push_back(obj->name());
            delete obj;
        }
        EXPECT_EQ(popped, c.popOrder) << c.ascending;
    }

    cQueue byName("byName", cObject::cmpbyname, true);
    fill(byName, {"b", "a", "c"});
    EXPECT_STREQ(byName.head()->name(), "a");
    EXPECT_STREQ(byName.tail()->name(), "c");
    cObject* greatest = byName.pop();
    EXPECT_STREQ(greatest->name(), "c");
    delete greatest;
}

TEST(cQueueOrder, SetupOnlyWhenEmpty)
{
    cQueue q("q");
    q.setup(cObject::cmpbyname, true);
    fill(q, {"b", "a"});
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"a", "b"}));
    // Objects already linked would keep the old order under a new rule, so setup() refuses and the
    // old function stays in force.
    EXPECT_EQ(errorOf([&] { q.setup(nullptr); }), "(cQueue)q: setup() can only be called when queue is empty");
    fill(q, {"c"});
    // Plain insertion would have put c at the head, giving c, a, b.
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"a", "b", "c"})); // still ordered
}

TEST(cQueueInsertion, BeforeAndAfterIgnoreTheOrder)
{
    cQueue q("q", cObject::cmpbyname, true);
    cObject* m = new cObject("m");
    q.insert(m);
    // "Before" means nearer the head. By name z belongs at the tail and a at the head, so the
    // result z, m, a shows that the ordering function was not consulted.
    q.insertBefore(m, new cObject("z"));
    q.insertAfter(m, new cObject("a"));
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"z", "m", "a"}));
    cObject* z = q.head();
    // These three cover a link in the middle and a new object at either end, where the queue's own
    // head or tail pointer has to move too. Reading the names in both directions afterwards checks
    // the forward and the backward links separately.
    q.insertAfter(z, new cObject("y"));
    q.insertBefore(z, new cObject("head"));
    q.insertAfter(q.tail(), new cObject("tail"));
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"head", "z", "y", "m", "a", "tail"}));
    EXPECT_EQ(tailToHead(q), (std::vector<std::string>{"tail", "a", "m", "y", "z", "head"}));
    EXPECT_EQ(q.length(), 6);
}

TEST(cQueueInsertion, ErrorsLeaveQueueAndObjectAlone)
{
    cQueue q("q");
    fill(q, {"in"});
    cObject* in = q.head();
    cObject stranger("stranger");
    cObject* obj = new cObject("obj");
    std::string longname(3000, 'n');
    cObject longnamed(longname.c_str());

    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"insert null", [&] { q.insert(nullptr); }, "(cQueue)q: cannot insert NULL pointer in queue"},
        {"before null", [&] { q.insertBefore(in, nullptr); }, "(cQueue)q: cannot insert NULL pointer in queue"},
        {"after null", [&] { q.insertAfter(in, nullptr); }, "(cQueue)q: cannot insert NULL pointer in queue"},
        {"before stranger", [&] { q.insertBefore(&stranger, obj); },
         "(cQueue)q: insertBefore(w,o): object w=`stranger' not in queue"},
        {"after stranger", [&] { q.insertAfter(&stranger, obj); },
         "(cQueue)q: insertAfter(w,o): object w=`stranger' not in queue"},
        {"before no object", [&] { q.insertBefore(nullptr, obj); },
         "(cQueue)q: insertBefore(w,o): object w=`(NULL)' not in queue"},
        {"after no object", [&] { q.insertAfter(nullptr, obj); },
         "(cQueue)q: insertAfter(w,o): object w=`(NULL)' not in queue"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.call), c.message) << c.what;
        // The refusal has to come before ownership moves: an object taken over but never linked
        // would belong to a queue that does not contain it.
        EXPECT_EQ(obj->owner(), &defaultList) << c.what;
        EXPECT_EQ(q.length(), 1) << c.what;
        EXPECT_FALSE(q.contains(obj)) << c.what;
    }

    // A name too long for the message is cut, not overrun.
    std::string msg = errorOf([&] { q.insertBefore(&longnamed, obj); });
    // rfind() with position 0 matches only at the start, so this checks the prefix and leaves open
    // where the long name is cut.
    EXPECT_EQ(msg.rfind("(cQueue)q: insertBefore(w,o): object w=`nnnn", 0), 0u);
    EXPECT_LT(msg.size(), 1024u);
    delete obj;
}

TEST(cQueueInsertion, RemoveAndContains)
{
    cDefaultList list("list");
    cObject* shared = new cObject("shared");
    list.take(shared);
    cQueue q("q");
    fill(q, {"a", "b", "c"});
    // The flag governs later inserts only: a, b and c already belong to the queue, while shared is
    // linked but stays with list.
    q.takeOwnership(false);
    q.insert(shared);
    EXPECT_EQ(shared->owner(), &list);

    cObject* b = nullptr;
    for (cQueueIterator it(q, true); !it.end(); it--)
        if (it()->isName("b"))
            b = it();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(q.contains(b));
    EXPECT_EQ(q.remove(b), b);
    EXPECT_FALSE(q.contains(b));
    EXPECT_EQ(b->owner(), &defaultList);
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"shared", "c", "a"}));
    // Removing an object that is not in the queue, or null, returns null instead of raising an
    // error, unlike pop() on an empty queue.
    EXPECT_EQ(q.remove(b), nullptr);
    EXPECT_EQ(q.remove(nullptr), nullptr);
    EXPECT_FALSE(q.contains(nullptr));
    delete b;

    EXPECT_EQ(q.remove(shared), shared);
    EXPECT_EQ(shared->owner(), &list); // not owned, so not dropped
    q.insert(shared);
    q.clear();
    EXPECT_EQ(q.length(), 0);
    EXPECT_TRUE(list.defaultListContains(shared)); // clear() deletes only what the queue owns
    delete shared;
}

TEST(cQueueOwnership, DeletingAHeldObjectIsRefusedAndForgotten)
{
    auto q = std::make_unique<cQueue>("q");
    fill(*q, {"A", "B", "C"});
    cObject* a = q->tail();
    cObject* c = q->head();
    cObject* b = nullptr;
    for (cQueueIterator it(*q, false); !it.end(); it++)
        if (it()->isName("B"))
            b = it();

    // The delete raises an error, yet the object is gone and already unlinked, so b must not be
    // used again. The deletions take the middle object, then the tail, then the only one left,
    // which are the different ways the head and tail pointers can be affected.
    EXPECT_EQ(errorOf([&] { delete b; }),
              "Object B is currently in (cQueue).q, it cannot be deleted. If this error occurs inside cQueue, it needs "
              "to be changed to call drop() before it can delete that object. If this error occurs inside cQueue's "
              "destructor and B is a class member, cQueue needs to call drop() in the destructor");
    EXPECT_EQ(q->length(), 2);
    EXPECT_EQ(headToTail(*q), (std::vector<std::string>{"C", "A"}));
    EXPECT_NE(errorOf([&] { delete a; }), "(no error)");
    EXPECT_EQ(q->tail(), c);
    EXPECT_NE(errorOf([&] { delete c; }), "(no error)");
    EXPECT_EQ(q->length(), 0);
    EXPECT_EQ(q->head(), nullptr);
    EXPECT_EQ(q->tail(), nullptr);
    fill(*q, {"D"});
    EXPECT_EQ(headToTail(*q), (std::vector<std::string>{"D"}));
    q.reset(); // the destructor must not touch the deleted objects
}

TEST(cQueueOwnership, ObjectOfAnotherHardOwnerIsRefused)
{
    cQueue other("other");
    fill(other, {"x"});
    cObject* held = other.head();
    cQueue q("q");
    fill(q, {"w"});
    cObject* w = q.head();
    const std::string refusal = "(cObject)x is currently in (cQueue).other, it cannot be inserted into (cQueue).q";
    // All three ways in must make the same ownership check, and it must fail before anything is
    // linked into q.
    EXPECT_EQ(errorOf([&] { q.insert(held); }), refusal);
    EXPECT_EQ(errorOf([&] { q.insertBefore(w, held); }), refusal);
    EXPECT_EQ(errorOf([&] { q.insertAfter(w, held); }), refusal);
    EXPECT_EQ(q.length(), 1);
    EXPECT_FALSE(q.contains(held));
    EXPECT_EQ(held->owner(), &other);

    cDefaultList list("list");
    EXPECT_EQ(errorOf([&] { list.take(w); }),
              "(cObject)w is currently in (cQueue).q, it cannot be inserted into (cDefaultList).list");
    EXPECT_EQ(w->owner(), &q);
}

TEST(cQueueCopy, KeepsOrderDuplicatesOwnedSharesOthers)
{
    cDefaultList list("list");
    cObject* shared = new cObject("s2");
    list.take(shared);
    cQueue q("q", byNumber, true);
    fill(q, {"a1", "b3"});
    q.takeOwnership(false);
    q.insert(shared);
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"a1", "s2", "b3"}));

    cQueue* copy = static_cast<cQueue*>(q.dup());
    EXPECT_STREQ(copy->name(), "q");
    EXPECT_EQ(headToTail(*copy), (std::vector<std::string>{"a1", "s2", "b3"}));
    EXPECT_NE(copy->head(), q.head());
    EXPECT_EQ(copy->head()->owner(), copy);
    EXPECT_EQ(copy->tail()->owner(), copy);
    // The unowned object is not duplicated: both queues now link to the same shared, which still
    // belongs to list.
    EXPECT_TRUE(copy->contains(shared));
    EXPECT_EQ(shared->owner(), &list);
    EXPECT_FALSE(copy->takeOwnership());
    copy->takeOwnership(true);
    fill(*copy, {"c2"}); // the ordering function came along; c2 goes before the earlier s2
    EXPECT_EQ(headToTail(*copy), (std::vector<std::string>{"a1", "c2", "s2", "b3"}));

    cQueue target("target");
    fill(target, {"old"});
    int live = cObject::liveObjectCount();
    target = *copy;
    EXPECT_EQ(cObject::liveObjectCount(), live + 2); // "old" deleted, three owned duplicated
    EXPECT_STREQ(target.name(), "target");
    EXPECT_EQ(headToTail(target), (std::vector<std::string>{"a1", "c2", "s2", "b3"}));
    // Assigning a queue to itself must not delete the contents before they are copied.
    selfAssign(target);
    EXPECT_EQ(target.length(), 4);

    // Each of the three queues links to shared, so all of them let go before it is deleted. None
    // owns it, which is why it survives the clearing.
    target.clear();
    delete copy;
    q.clear();
    EXPECT_TRUE(list.defaultListContains(shared));
    delete shared;
}

TEST(cQueueCopy, FailedDuplicationLeavesTargetUnchanged)
{
    cQueue src("src");
    src.insert(new cObject("fine"));
    src.insert(new cDefaultList("nodup"));
    cQueue target("target");
    fill(target, {"kept"});
    int live = cObject::liveObjectCount();
    EXPECT_EQ(errorOf([&] { target = src; }),
              "(cDefaultList).src.nodup: Assignment, copying, dup() not supported by this class");
    // Duplicates made before the failure must be deleted again, and the old contents may go only
    // once the whole copy has succeeded. An equal count and the name "kept" show both.
    EXPECT_EQ(cObject::liveObjectCount(), live);
    EXPECT_EQ(headToTail(target), (std::vector<std::string>{"kept"}));
}

TEST(cQueueIteration, TailToHeadAndBack)
{
    cQueue q("q");
    fill(q, {"a", "b", "c"});
    EXPECT_EQ(tailToHead(q), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"c", "b", "a"}));

    struct Collect : cVisitor {
        std::vector<std::string> names;
        void visit(cObject* obj) override { names.push_back(obj->name()); }
    } v;
    v.processChildrenOf(&q);
    EXPECT_EQ(v.names, tailToHead(q));

    cQueueIterator it(q, false);
    EXPECT_STREQ(it()->name(), "a");
    it.init(q, true);
    EXPECT_STREQ(it()->name(), "c");
    EXPECT_STREQ(it++->name(), "c");
    EXPECT_TRUE(it.end()); // nothing lies beyond the head
    // Past the end, reading and stepping give null in either direction; only init() makes the
    // iterator usable again.
    EXPECT_EQ(it(), nullptr);
    EXPECT_EQ(it++, nullptr);
    EXPECT_EQ(it--, nullptr);

    cQueue empty("empty");
    EXPECT_TRUE(cQueueIterator(empty, true).end());
    EXPECT_TRUE(cQueueIterator(empty, false).end());
}

// Unpacked objects are created by class name.
struct PackingSetup {
    TestCommBuffer buf;
    PackingSetup() { TestCommBuffer::registerClass<cObject>("cObject"); }
};

TEST(cQueuePacking, RoundTripKeepsOrder)
{
    PackingSetup p;
    cQueue q("sent");
    fill(q, {"first", "second", "third"});
    q.netPack(&p.buf);

    cQueue got;
    got.netUnpack(&p.buf);
    // Nothing may be left over: unread data would mean that packing and unpacking disagree on the
    // layout.
    EXPECT_TRUE(p.buf.isBufferEmpty());
    EXPECT_STREQ(got.name(), "sent");
    EXPECT_EQ(got.length(), 3);
    EXPECT_EQ(headToTail(got), headToTail(q));
    EXPECT_EQ(got.head()->owner(), &got);
    cObject* obj = got.pop();
    EXPECT_STREQ(obj->name(), "first");
    delete obj;
}

TEST(cQueuePacking, RefusesWhatCannotTravel)
{
    PackingSetup p;
    cQueue ordered("ordered", cObject::cmpbyname);
    EXPECT_EQ(errorOf([&] { ordered.netPack(&p.buf); }),
              "(cQueue)ordered: netPack(): cannot transmit compare function");

    cDefaultList list("list");
    cObject* outside = new cObject("outside");
    list.take(outside);
    cQueue q("q");
    fill(q, {"mine"});
    q.takeOwnership(false);
    q.insert(outside);
    EXPECT_EQ(errorOf([&] { q.netPack(&p.buf); }),
              "(cQueue)q: netPack(): cannot transmit pointer to \"external\" object");
    // q does not own outside, so it must be unlinked by hand before the deletion.
    q.remove(outside);
    delete outside;

    // A separate buffer keeps whatever the refused netPack() calls may have written out of this
    // check.
    TestCommBuffer b;
    cQueue src("src");
    fill(src, {"x"});
    src.netPack(&b);
    EXPECT_EQ(errorOf([&] { q.netUnpack(&b); }), "(cQueue)q: netUnpack(): can only unpack into empty object");
    EXPECT_STREQ(q.name(), "q");
    EXPECT_EQ(headToTail(q), (std::vector<std::string>{"mine"}));
}

TEST(cQueuePacking, CorruptCountsFailWithoutChanges)
{
    PackingSetup p;
    TestCommBuffer negative;
    // Written by hand in the order netUnpack() reads: name, object count, a flag, then the
    // objects.
    negative.pack("bad");
    negative.pack(-1);
    negative.pack(false);
    cQueue q("q");
    EXPECT_EQ(errorOf([&] { q.netUnpack(&negative); }), "(cQueue)q: netUnpack(): inconsistent data in buffer");

    // A count far beyond the objects that follow: the ones read are deleted again.
    TestCommBuffer huge;
    huge.pack("bad");
    huge.pack(1 << 30);
    huge.pack(false);
    cObject o("o");
    // Two objects follow a claimed count of 1073741824, so reading the third runs past the end of
    // the buffer.
    huge.packObject(&o);
    huge.packObject(&o);
    int live = cObject::liveObjectCount();
    EXPECT_EQ(errorOf([&] { q.netUnpack(&huge); }), "TestCommBuffer: read past end of buffer");
    EXPECT_EQ(cObject::liveObjectCount(), live);
    // The name "bad" was read before the failure but must not have been applied.
    EXPECT_STREQ(q.name(), "q");
    EXPECT_EQ(q.length(), 0);
}

} // namespace
