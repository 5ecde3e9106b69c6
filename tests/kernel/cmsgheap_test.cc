/*
 * Checks the event heap from outside: messages must leave by arrival time, then priority, then
 * insertion number, whatever inserts, removals, sorts, copies and array growth came before. One
 * helper empties a heap into a list of names, another compares each position with its parent. The
 * fixture puts a module in context, which becomes the owner of messages that leave a heap, so the
 * tests delete what they take out. The last two tests run the heap beside an ordered set with the
 * same key and compare message pointers.
 */
#include "kernel/cmsgheap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"
#include "kernelfixtures.h"
#include "testutil.h"

namespace {

// The caller gets a bare pointer and either inserts the message into a heap or deletes it. The
// time is set before insertion because the heap orders by it.
cMessage* newMsg(const char* name, double t, int priority = 0)
{
    cMessage* msg = new cMessage(name, 0, 0, priority);
    msg->setArrivalTime(t);
    return msg;
}

// Removes and deletes every message in event order, leaving the heap empty. The loop ends on the
// null that getFirst() returns for an empty heap, and each name is copied to a string before its
// message goes.
std::vector<std::string> drain(cMessageHeap& fes)
{
    std::vector<std::string> names;
    while (cMessage* msg = fes.getFirst()) {
        names.push_back(msg->name());
        delete msg;
    }
    return names;
}

// The heap property at every position, seen from outside through peek().
bool isHeap(const cMessageHeap& fes)
{
    // Children of zero-based position p sit at 2p + 1 and 2p + 2, so the parent of i is (i + 1) /
    // 2 - 1: positions 3 and 4 both give 1. Position 0 has no parent and is skipped.
    for (int i = 1; i < fes.length(); i++) {
        const cMessage* parent = fes.peek((i + 1) / 2 - 1);
        const cMessage* child = fes.peek(i);
        // Tuples compare field by field, so a later field counts only when the earlier ones are
        // equal. Siblings may stand in either order.
        auto key = [](const cMessage* m) { return std::make_tuple(m->arrivalTime(), m->priority(), m->insertOrder()); };
        if (key(child) < key(parent))
            return false;
    }
    return true;
}

// Messages are created and received with a module in context, as models do.
class MessageHeapTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the guard gives up the context before the module
    // is deleted. Heaps local to a test body are gone before either.
    std::unique_ptr<TestModule> hostp{new TestModule("host", 1)};
    TestModule& host = *hostp;
    ContextGuard inHost{&host};
};

TEST_F(MessageHeapTest, OrderIsTimeThenPriorityThenInsertion)
{
    cMessageHeap fes("fes");
    EXPECT_EQ(fes.info(), "empty");
    EXPECT_EQ(fes.peekFirst(), nullptr);
    EXPECT_EQ(fes.getFirst(), nullptr);

    fes.insert(newMsg("late", 5.0));
    fes.insert(newMsg("a", 2.0));
    fes.insert(newMsg("b", 2.0));
    fes.insert(newMsg("c", 2.0));
    fes.insert(newMsg("urgent", 2.0, -1)); // equal time, smaller priority: overtakes a, b and c
    // Priority 9 would put this message last among equal times; it leads only because time is
    // compared first.
    fes.insert(newMsg("early", 1.0, 9));
    EXPECT_EQ(fes.length(), 6);
    EXPECT_FALSE(fes.empty());
    EXPECT_STREQ(fes.peekFirst()->name(), "early");
    char buf[64];
    EXPECT_EQ(fes.info(), std::string("length=6 Tmin=") + simtimeToStr(1.0, buf));

    cMessage* first = fes.getFirst();
    // Removal clears the scheduled state and hands the message to the module in context, so the
    // delete below is allowed.
    EXPECT_FALSE(first->isScheduled());
    EXPECT_EQ(first->owner(), &host);
    delete first;
    EXPECT_EQ(drain(fes), (std::vector<std::string>{"urgent", "a", "b", "c", "late"}));
    EXPECT_TRUE(fes.empty());
}

// Equal events leave in insertion order while the array grows again and again, from every
// starting capacity, 0 and a negative one included.
TEST_F(MessageHeapTest, EqualEventsKeepInsertionOrderAcrossGrowth)
{
    // Every capacity is below 300, so the array has to grow in each round. With equal times and
    // priorities only the insertion number decides, and an entry lost or renumbered during growth
    // shows up as a name out of place.
    for (int capacity : {-3, 0, 1, 5, 128}) {
        cMessageHeap fes("fes", capacity);
        std::vector<std::string> expected;
        for (int i = 0; i < 300; i++) {
            std::string name = "m" + std::to_string(i);
            fes.insert(newMsg(name.c_str(), 1.0));
            expected.push_back(name);
        }
        EXPECT_TRUE(isHeap(fes)) << capacity;
        EXPECT_EQ(drain(fes), expected) << capacity;
    }
}

TEST_F(MessageHeapTest, GetRemovesFirstLastAndMiddleKeepingTheHeap)
{
    // With seven messages, position 0 has children but no parent, position 6 is the end of the
    // array and leaves no gap, and position 3 is a leaf, where a replacement can only be wrong
    // against its parent.
    for (int pick : {0, 6, 3}) { // heap positions of the first, the last and a middle message
        cMessageHeap fes("fes");
        std::vector<std::string> all;
        for (int i = 0; i < 7; i++) {
            std::string name = "m" + std::to_string(i);
            // 5 and 7 share no factor, so the times are 0, 5, 3, 1, 6, 4, 2: all distinct, and
            // unsorted enough that insertion has to move messages.
            fes.insert(newMsg(name.c_str(), (i * 5) % 7));
            all.push_back(name);
        }
        cMessage* victim = fes.peek(pick);
        std::string victimName = victim->name();
        EXPECT_EQ(fes.get(victim), victim);
        EXPECT_FALSE(victim->isScheduled());
        EXPECT_EQ(victim->owner(), &host);
        EXPECT_EQ(fes.get(victim), nullptr); // no longer scheduled
        delete victim;
        EXPECT_EQ(fes.length(), 6);
        EXPECT_TRUE(isHeap(fes));
        std::vector<std::string> rest = drain(fes);
        EXPECT_EQ(std::find(rest.begin(), rest.end(), victimName), rest.end());
        EXPECT_EQ(rest.size(), 6u);
    }
}

TEST_F(MessageHeapTest, GetOfAMessageElsewhereReturnsNullAndChangesNothing)
{
    cMessageHeap a("a"), b("b");
    a.insert(newMsg("a1", 1.0));
    a.insert(newMsg("a2", 2.0));
    cMessage* inB = newMsg("b1", 0.5);
    b.insert(inB); // sits at position 1 in b, where a has a1
    cMessage loose("loose");
    // get() has to compare the message itself and not just its position: going by position alone
    // would take a1 out of a. The next two calls cover a message that was never inserted and a
    // null pointer.
    EXPECT_EQ(a.get(inB), nullptr);
    EXPECT_EQ(a.get(&loose), nullptr);
    EXPECT_EQ(a.get(nullptr), nullptr);
    EXPECT_EQ(a.length(), 2);
    EXPECT_STREQ(a.peekFirst()->name(), "a1");
    EXPECT_EQ(b.peekFirst(), inB);
    EXPECT_TRUE(inB->isScheduled());
}

TEST_F(MessageHeapTest, InsertRefusalsLeaveTheSetUnchanged)
{
    // Capacity 1 is used up by the first insert, so the refusals below happen at a point where an
    // accepted message would need growth.
    cMessageHeap fes("fes", 1);
    cMessage* msg = newMsg("m", 1.0);
    fes.insert(msg);
    EXPECT_EQ(errorOf([&] { fes.insert(nullptr); }), "(cMessageHeap)fes: insert(): cannot insert NULL pointer");
    EXPECT_EQ(errorOf([&] { fes.insert(msg); }),
              "(cMessage)m is currently in (cMessageHeap)host.fes, it cannot be inserted into (cMessageHeap)host.fes");
    cMessageHeap other("other");
    EXPECT_NE(errorOf([&] { other.insert(msg); }), "(no error)");
    EXPECT_EQ(fes.length(), 1);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(fes.peekFirst(), msg);
}

TEST_F(MessageHeapTest, PeekIterationAndSort)
{
    cMessageHeap fes("fes");
    const double times[] = {7, 3, 9, 1, 4, 8, 2, 6, 5};
    for (double t : times)
        fes.insert(newMsg(("t" + std::to_string((int)t)).c_str(), t));
    EXPECT_EQ(fes.peek(-1), nullptr);
    EXPECT_EQ(fes.peek(fes.length()), nullptr);

    // The iterator walks positions, like peek().
    std::vector<cMessage*> walked;
    cMessageHeapIterator it(fes);
    // it() reads the current message, while it++ steps first and then returns the new current one.
    // The loop therefore starts with it() to get position 0, and it++ past the last message keeps
    // returning null.
    for (cMessage* m = it(); m; m = it++)
        walked.push_back(m);
    EXPECT_TRUE(it.end());
    EXPECT_EQ(it++, nullptr);
    ASSERT_EQ(walked.size(), 9u);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(walked[i], fes.peek(i));

    // Rising order is itself a valid heap, so removals go on working after the sort. Position 4
    // then holds t5, the name absent from the drained list.
    fes.sort();
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(fes.peek(i)->arrivalTime(), i + 1);
    // Positions were renumbered: every message can still be found and removed.
    cMessage* mid = fes.peek(4);
    EXPECT_EQ(fes.get(mid), mid);
    delete mid;
    EXPECT_EQ(drain(fes), (std::vector<std::string>{"t1", "t2", "t3", "t4", "t6", "t7", "t8", "t9"}));

    cMessageHeap empty("empty", 0);
    empty.sort();
    EXPECT_TRUE(cMessageHeapIterator(empty).end());
}

TEST_F(MessageHeapTest, ForEachChildVisitsInEventOrder)
{
    struct Collector : cVisitor {
        std::vector<std::string> names;
        void visit(cObject* obj) override { names.push_back(obj->name()); }
    };
    cMessageHeap fes("fes");
    // The letters give the times: c is 2, a is 0, d is 3, b is 1. Ordinary sifting up stores them
    // as a, b, d, c, so a visit by raw position would fail the check.
    for (const char* n : {"c", "a", "d", "b"})
        fes.insert(newMsg(n, n[0] - 'a'));
    Collector c;
    fes.forEachChild(&c);
    EXPECT_EQ(c.names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(MessageHeapTest, ClearDeletesMessagesButKeepsCounting)
{
    long live = cMessage::liveMessageCount();
    cMessageHeap fes("fes");
    for (int i = 0; i < 10; i++)
        fes.insert(newMsg("m", 1.0));
    // All messages tie on time and priority, so each stays where it was appended and the last
    // position holds the highest number given out. clear() must not restart that counter.
    uint64_t lastOrder = fes.peek(fes.length() - 1)->insertOrder();
    fes.clear();
    EXPECT_TRUE(fes.empty());
    EXPECT_EQ(cMessage::liveMessageCount(), live);
    cMessage* next = newMsg("next", 1.0);
    fes.insert(next);
    EXPECT_GT(next->insertOrder(), lastOrder);
}

TEST_F(MessageHeapTest, CopyDuplicatesMessagesInTheSamePositionsAndOrder)
{
    cMessageHeap fes("fes", 2);
    for (int i = 0; i < 6; i++)
        fes.insert(newMsg(("e" + std::to_string(i)).c_str(), 1.0)); // order only by insertion
    fes.insert(newMsg("x", 0.5));
    std::unique_ptr<cMessageHeap> copy(static_cast<cMessageHeap*>(fes.dup()));
    EXPECT_STREQ(copy->name(), "fes");
    ASSERT_EQ(copy->length(), 7);
    for (int i = 0; i < 7; i++) {
        EXPECT_NE(copy->peek(i), fes.peek(i));
        EXPECT_STREQ(copy->peek(i)->name(), fes.peek(i)->name());
        EXPECT_EQ(copy->peek(i)->owner(), copy.get());
    }
    // Messages inserted into the copy come after the copied ones.
    copy->insert(newMsg("late", 1.0));
    cMessage* mid = copy->peek(3);
    EXPECT_EQ(copy->get(mid), mid); // heap indexes are valid in the copy
    std::string midName = mid->name();
    delete mid;

    // late ties with e0 to e5 on time and priority, so it comes last only if the copy also carried
    // over the insertion counter.
    std::vector<std::string> expected{"x", "e0", "e1", "e2", "e3", "e4", "e5", "late"};
    expected.erase(std::find(expected.begin(), expected.end(), midName));
    EXPECT_EQ(drain(*copy), expected);
    EXPECT_EQ(fes.length(), 7);

    // Assignment replaces the old contents; self-assignment keeps them.
    cMessageHeap target("target");
    target.insert(newMsg("old", 0.1));
    long live = cMessage::liveMessageCount();
    target = fes;
    // Seven duplicates are created and the one old message is deleted: 7 - 1 = 6.
    EXPECT_EQ(cMessage::liveMessageCount(), live + 6);
    // An assignment that cleared the target first would destroy its own source here.
    selfAssign(target);
    EXPECT_EQ(drain(target), (std::vector<std::string>{"x", "e0", "e1", "e2", "e3", "e4", "e5"}));
}

TEST_F(MessageHeapTest, DeletingAScheduledMessageIsRefusedAndForgotten)
{
    cMessageHeap fes("fes");
    for (int i = 0; i < 5; i++)
        fes.insert(newMsg(("m" + std::to_string(i)).c_str(), i));
    cMessage* victim = fes.peek(1);
    // The refusal is thrown out of the message's destructor, so the message is gone and the heap
    // must no longer hold its pointer. rfind() with start position 0 can match only at the
    // beginning, so a result of 0 means the text starts this way.
    EXPECT_EQ(errorOf([&] { delete victim; })
                  .rfind("Object m1 is currently in (cMessageHeap)host.fes, it cannot be "
                         "deleted",
                         0),
              0u);
    EXPECT_EQ(fes.length(), 4);
    EXPECT_TRUE(isHeap(fes));
    EXPECT_EQ(drain(fes), (std::vector<std::string>{"m0", "m2", "m3", "m4"}));
}

TEST_F(MessageHeapTest, RegisteredClassCreatesAnEmptySet)
{
    std::unique_ptr<cPolymorphic> obj(createOneIfClassIsKnown("cMessageHeap"));
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->className(), "cMessageHeap");
    EXPECT_EQ(obj->info(), "empty");
}

// The form for members of global objects: constant-initialised (static, like those objects, as
// it keeps out of the object counters), outside the ownership tree, storage made on first use.
TEST_F(MessageHeapTest, GlobalFormAllocatesOnFirstInsertion)
{
    static cMessageHeap fes{cObject::GlobalTag{}};
    EXPECT_EQ(fes.owner(), nullptr);
    EXPECT_EQ(fes.info(), "empty");
    for (int i = 0; i < 200; i++)
        fes.insert(newMsg("m", 200 - i));
    EXPECT_EQ(fes.peekFirst()->arrivalTime(), 1);
    EXPECT_EQ(fes.length(), 200);
    // The static heap outlives this test and its host module, so it is emptied here.
    EXPECT_EQ(drain(fes).size(), 200u);
}

// Times of every sign and magnitude order as numbers, -0 and +0 as equal times (priority and then
// insertion decide), in sets small enough to fit the cache and too large for it, removed from the
// top and from anywhere.
TEST_F(MessageHeapTest, AnyTimesOrderAsNumbersInSmallAndLargeSets)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {-inf,     -1e300, -2.5, -1.0,   -1e-300, -4.9e-324, -0.0, 0.0,
                               4.9e-324, 1e-300, 1.0,  1.0001, 2.5,     1e300,     inf};
    using Key = std::tuple<double, int, uint64_t, cMessage*>;
    for (int size : {40, 40000}) {
        std::mt19937 rng(size);
        cMessageHeap fes("fes");
        // The pointer is in the key so that the expected message can be read back. It does not
        // decide the order, since insertion numbers differ within a heap.
        std::set<Key> model;
        std::vector<cMessage*> scheduled;
        for (int i = 0; i < size; i++) {
            // Three draws in four give a whole number from -1000 to 999 times a power of two with
            // exponent -20 to 19, for example 250 and -2 for 62.5. The rest pick a special value.
            double t = rng() % 4 ? std::ldexp((double)(rng() % 2000) - 1000, (int)(rng() % 40) - 20)
                                 : specials[rng() % std::size(specials)];
            cMessage* m = newMsg("m", t, (int)(rng() % 3) - 1);
            fes.insert(m);
            // -0 is the time 0: the tuple must not tell them apart either.
            model.insert(Key(t == 0 ? 0.0 : t, m->priority(), m->insertOrder(), m));
            scheduled.push_back(m);
        }
        ASSERT_TRUE(isHeap(fes)) << size;
        // Every fifth message goes out of the middle first.
        for (size_t i = 0; i < scheduled.size(); i += 5) {
            cMessage* m = scheduled[i];
            ASSERT_EQ(fes.get(m), m);
            // The key is rebuilt from the message, so this has to come before the delete. It
            // matches because get() leaves time, priority and insertion number as they were.
            model.erase(Key(m->arrivalTime() == 0 ? 0.0 : m->arrivalTime(), m->priority(), m->insertOrder(), m));
            delete m;
        }
        ASSERT_TRUE(isHeap(fes)) << size;
        for (const Key& k : model) {
            cMessage* m = fes.getFirst();
            ASSERT_EQ(m, std::get<3>(k)) << size << " at time " << std::get<0>(k);
            delete m;
        }
        EXPECT_TRUE(fes.empty());
    }
}

// Random inserts, removals of the first and of arbitrary messages, checked step by step against
// an ordered set keyed like the heap. Few distinct times and priorities make many ties.
TEST_F(MessageHeapTest, MatchesAReferenceModelUnderRandomOperations)
{
    using Key = std::tuple<double, int, uint64_t, cMessage*>;
    for (unsigned seed = 1; seed <= 10; seed++) {
        std::mt19937 rng(seed);
        cMessageHeap fes("fes", (int)(seed % 3));
        std::set<Key> model;
        std::vector<cMessage*> scheduled;
        auto key = [](cMessage* m) { return Key(m->arrivalTime(), m->priority(), m->insertOrder(), m); };
        // Keeps the set and the list in step. It reads the message to build the key, so it must
        // run before the delete.
        auto forget = [&](cMessage* m) {
            model.erase(key(m));
            scheduled.erase(std::find(scheduled.begin(), scheduled.end(), m));
        };
        for (int step = 0; step < 3000; step++) {
            // Half the draws insert, three in ten remove the first message and two in ten an
            // arbitrary one. Inserts and removals balance, so the heap stays small and can run
            // empty, where an insert is forced.
            unsigned op = rng() % 10;
            if (op < 5 || scheduled.empty()) {
                // Eight times and three priorities make only 24 pairs, so the insertion number
                // often decides.
                cMessage* m = newMsg("m", rng() % 8, (int)(rng() % 3) - 1);
                fes.insert(m);
                model.insert(key(m));
                scheduled.push_back(m);
            }
            else if (op < 8) {
                cMessage* m = fes.getFirst();
                ASSERT_EQ(m, std::get<3>(*model.begin())) << "seed " << seed << " step " << step;
                EXPECT_FALSE(m->isScheduled());
                forget(m);
                delete m;
            }
            else {
                cMessage* m = scheduled[rng() % scheduled.size()];
                ASSERT_EQ(fes.get(m), m) << "seed " << seed << " step " << step;
                forget(m);
                delete m;
            }
            ASSERT_EQ(fes.length(), (int)model.size());
            ASSERT_EQ(fes.peekFirst(), model.empty() ? nullptr : std::get<3>(*model.begin()));
            // The full scan costs time in proportion to the heap, so it runs at steps 0, 97, 194
            // and so on, while the cheap checks above run at every step.
            if (step % 97 == 0) {
                ASSERT_TRUE(isHeap(fes)) << "seed " << seed << " step " << step;
            }
        }
        std::vector<cMessage*> rest;
        while (cMessage* m = fes.getFirst())
            rest.push_back(m);
        std::vector<cMessage*> expected;
        for (const Key& k : model)
            expected.push_back(std::get<3>(k));
        EXPECT_EQ(rest, expected);
        for (cMessage* m : rest)
            delete m;
    }
}

} // namespace
