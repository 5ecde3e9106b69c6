/*
 * Checks the object array slot by slot: where insertions land, how the capacity grows, who owns
 * and deletes the contents, and what copying, iterating and packing keep. The tests compare
 * slotNames() for the layout, owner() for ownership and the live object count for leaks or lost
 * objects, while errorOf() turns a thrown error into text. Failing calls are followed by checks
 * that the array is still as it was. Objects taken out of an array are no longer its to delete, so
 * tests delete them directly or through Released.
 */
#include "kernel/carray.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "kernel/cdefaultlist.h"
#include "kernel/cexception.h"
#include "kernel/cvisitor.h"
#include "testcommbuffer.h"
#include "testutil.h"

namespace {

const char* const DELETE_REFUSAL =
    "Object B is currently in (cArray).arr, it cannot be deleted. If this error occurs inside cArray, it needs to be "
    "changed to call drop() before it can delete that object. If this error occurs inside cArray's destructor and B "
    "is a class member, cArray needs to call drop() in the destructor";

// Names of the objects in slots 0 to items()-1, "-" for a free slot.
std::vector<std::string> slotNames(const cArray& a)
{
    std::vector<std::string> names;
    // items() is the last used slot plus one, not the number of objects, so free slots below it
    // are visited and have to be tested before their name is read.
    for (int m = 0; m < a.items(); m++)
        names.push_back(a.exist(m) ? a[m]->name() : "-");
    return names;
}

// Objects created by a test and released to the default owner are deleted at its end.
struct Released {
    // Put an object here only when no array owns it at the end of the test. Deleting one that is
    // still owned by an array raises an error, which must not leave a destructor.
    std::vector<cObject*> objs;
    ~Released()
    {
        for (cObject* o : objs)
            delete o;
    }
};

TEST(cArrayStorage, SlotReuseAndGrowthByDelta)
{
    cArray arr("arr", 0, 10);
    EXPECT_EQ(arr.info(), "empty");
    EXPECT_EQ(arr.add(new cObject("A")), 0);
    // The first insertion finds no room and grows the array by its delta, from 0 to 10.
    EXPECT_EQ(arr.capacity(), 10);
    arr.add(new cObject("B"));
    arr.add(new cObject("C"));

    Released r;
    r.objs.push_back(arr.remove(1));
    EXPECT_EQ(arr.add(new cObject("D")), 1); // the hole is filled before the end
    EXPECT_EQ(slotNames(arr), (std::vector<std::string>{"A", "D", "C"}));

    // Three slots are in use, so seven more objects fill the capacity of 10 exactly. The one after
    // them grows it by another 10.
    for (int i = 3; i < 10; i++)
        EXPECT_EQ(arr.add(new cObject("x")), i);
    EXPECT_EQ(arr.capacity(), 10);
    EXPECT_EQ(arr.add(new cObject("y")), 10);
    EXPECT_EQ(arr.capacity(), 20);
    EXPECT_EQ(arr.info(), "size=11");

    cArray tiny("tiny", -5, 0); // counts as capacity 0 and delta 1
    tiny.add(new cObject("a"));
    EXPECT_EQ(tiny.capacity(), 1);
    tiny.add(new cObject("b"));
    EXPECT_EQ(tiny.capacity(), 2);
}

TEST(cArrayStorage, AddAtGrowsToPositionPlusDelta)
{
    cArray arr("arr", 10, 10);
    EXPECT_EQ(arr.addAt(15, new cObject("far")), 15);
    // The new capacity is the position plus the delta, 15 + 10, and not a multiple of the delta.
    // The size is 16, as slots 0 to 14 count although they are free.
    EXPECT_EQ(arr.capacity(), 25);
    EXPECT_EQ(arr.items(), 16);
    // Slots below stay free, lowest first.
    EXPECT_EQ(arr.add(new cObject("a")), 0);
    EXPECT_EQ(arr.addAt(1, new cObject("b")), 1);
    EXPECT_EQ(arr.add(new cObject("c")), 2); // addAt at first free advanced it
}

TEST(cArrayStorage, InsertionErrorsChangeNothing)
{
    cArray arr("arr", 10, 10);
    arr.addAt(3, new cObject("taken"));
    Released r;
    cObject* obj = new cObject("obj");
    r.objs.push_back(obj);

    // The array holds one object in slot 3, so after each failing call the size must still be 4
    // and the capacity 10. The last row asks for slot 2147483647, which would take one slot more
    // than an int can count.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"add null", [&] { arr.add(nullptr); }, "(cArray)arr: cannot insert NULL pointer"},
        {"addAt null", [&] { arr.addAt(0, nullptr); }, "(cArray)arr: cannot insert NULL pointer"},
        {"set null", [&] { arr.set(nullptr); }, "(cArray)arr: cannot insert NULL pointer"},
        {"negative", [&] { arr.addAt(-1, obj); }, "(cArray)arr: addAt(): negative position -1"},
        {"used", [&] { arr.addAt(3, obj); }, "(cArray)arr: addAt(): position 3 already used"},
        {"beyond 32 bits", [&] { arr.addAt(INT_MAX, obj); }, "(cArray)arr: cannot grow beyond 2147483647 slots"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.call), c.message) << c.what;
        // The object still belongs to the default owner, so no refused call took it before
        // failing.
        EXPECT_EQ(obj->owner(), &defaultList) << c.what;
        EXPECT_EQ(arr.items(), 4) << c.what;
        EXPECT_EQ(arr.capacity(), 10) << c.what;
        EXPECT_EQ(arr.find(obj), -1) << c.what;
    }
}

TEST(cArrayStorage, RemovingEverythingEmptiesTheArray)
{
    cArray arr("arr");
    cObject* a = new cObject("A");
    cObject* b = new cObject("B");
    cObject* c = new cObject("C");
    for (cObject* o : {a, b, c})
        arr.add(o);

    Released r;
    EXPECT_EQ(arr.remove("C"), c);
    // Removing the last object moves the end back from 3 to 2.
    EXPECT_EQ(arr.items(), 2);
    EXPECT_EQ(arr.remove(a), a);
    EXPECT_EQ(arr.items(), 2); // B still occupies slot 1
    EXPECT_EQ(arr.remove(1), b);
    r.objs = {a, b, c};
    // Slot 0 is already free when B leaves slot 1, so the end moves back past both.
    EXPECT_EQ(arr.items(), 0);
    EXPECT_EQ(arr.info(), "empty");
    for (cObject* o : r.objs)
        EXPECT_EQ(o->owner(), &defaultList); // removed objects are dropped

    EXPECT_EQ(arr.remove(0), nullptr);
    EXPECT_EQ(arr.remove(-1), nullptr);
    EXPECT_EQ(arr.remove(99), nullptr);
    EXPECT_EQ(arr.remove("C"), nullptr);
    EXPECT_EQ(arr.remove(c), nullptr);
    // The cast picks the overload for objects; a bare nullptr would fit the one for names as well.
    EXPECT_EQ(arr.remove((cObject*)nullptr), nullptr);
    EXPECT_EQ(arr.add(new cObject("again")), 0);
}

TEST(cArrayLookup, FirstMatchWinsAndFreeSlotsAreAbsent)
{
    cArray arr("arr");
    cObject* first = new cObject("twin");
    cObject* second = new cObject("twin");
    arr.add(new cObject("other"));
    arr.add(first);
    arr.add(second);
    EXPECT_EQ(arr.find("twin"), 1);
    EXPECT_EQ(arr.get("twin"), first);
    EXPECT_EQ(arr["twin"], first);
    EXPECT_EQ(arr.find(second), 2);
    EXPECT_EQ(arr.find("none"), -1);
    EXPECT_EQ(arr.get("none"), nullptr);
    EXPECT_FALSE(arr.exist("none"));
    EXPECT_EQ(arr.find((cObject*)nullptr), -1);
    EXPECT_EQ(arr.find((const char*)nullptr), -1);

    // With slot 1 free the name search goes on to the second twin in slot 2, whose position does
    // not change.
    delete arr.remove(1);
    EXPECT_EQ(arr.get("twin"), second);
    EXPECT_FALSE(arr.exist(1));
    EXPECT_EQ(arr.get(1), nullptr);
    EXPECT_EQ(arr.get(3), nullptr); // within the capacity but beyond last used
    EXPECT_TRUE(arr.exist(2));
}

TEST(cArrayOwnership, NotOwnedObjectsAreSharedNotDroppedNorDeleted)
{
    // Lives outside the inner block, so the owner of the shared object outlasts the array.
    cDefaultList list("list");
    cObject* shared = new cObject("shared");
    list.take(shared);
    {
        cArray arr("arr");
        // The setting applies to objects inserted from now on; shared stays with list.
        arr.takeOwnership(false);
        arr.add(shared);
        EXPECT_EQ(shared->owner(), &list);
        EXPECT_EQ(arr.remove(shared), shared);
        EXPECT_EQ(shared->owner(), &list); // not dropped to the default owner
        arr.add(shared);
        arr.clear();
        EXPECT_EQ(arr.items(), 0);
    }
    EXPECT_TRUE(list.defaultListContains(shared)); // neither clear() nor the destructor deleted it
    delete shared;
}

TEST(cArrayOwnership, SetReplacesByName)
{
    cArray arr("arr");
    arr.add(new cObject("a"));
    arr.add(new cObject("b"));

    // Counted before newb is created: one object more and the old "b" less leave the number the
    // same.
    int live = cObject::liveObjectCount();
    cObject* newb = new cObject("b");
    EXPECT_EQ(arr.set(newb), 1);
    EXPECT_EQ(arr.get(1), newb);
    EXPECT_EQ(newb->owner(), &arr);
    EXPECT_EQ(cObject::liveObjectCount(), live); // the old "b" was deleted

    // Setting the object stored under its name again keeps it.
    EXPECT_EQ(arr.set(newb), 1);
    EXPECT_EQ(arr.get(1), newb);
    EXPECT_STREQ(newb->name(), "b");
    EXPECT_EQ(newb->owner(), &arr);

    EXPECT_EQ(arr.set(new cObject("c")), 2); // no match: added

    // An old object the array does not own is only forgotten.
    cDefaultList list("list");
    cObject* outside = new cObject("d");
    list.take(outside);
    // Ownership is decided for each object when it goes in. Switching the setting back on does not
    // make the array the owner of outside, so set() replaces it in slot 3 without deleting it.
    arr.takeOwnership(false);
    arr.add(outside);
    arr.takeOwnership(true);
    EXPECT_EQ(arr.set(new cObject("d")), 3);
    EXPECT_TRUE(list.defaultListContains(outside));
    delete outside;
}

TEST(cArrayOwnership, ObjectOfAnotherHardOwnerIsRefusedBeforeStoring)
{
    cArray other("other");
    cObject* held = new cObject("b");
    other.add(held);
    // Full from the start, so add() and addAt() would have to grow it. The capacity still being 1
    // below shows that the owner is checked first.
    cArray arr("arr", 1, 1);
    cObject* oldb = new cObject("b");
    arr.add(oldb);

    const std::string refusal = "(cObject)b is currently in (cArray).other, it cannot be inserted into (cArray).arr";
    EXPECT_EQ(errorOf([&] { arr.add(held); }), refusal);
    EXPECT_EQ(errorOf([&] { arr.addAt(5, held); }), refusal);
    // held has the same name as oldb, so a late check would already have given up oldb.
    EXPECT_EQ(errorOf([&] { arr.set(held); }), refusal);
    EXPECT_EQ(arr.capacity(), 1);
    EXPECT_EQ(arr.items(), 1);
    EXPECT_EQ(arr.get(0), oldb);
    EXPECT_EQ(oldb->owner(), &arr);
    EXPECT_EQ(other.get(0), held);
    EXPECT_EQ(held->owner(), &other);
}

TEST(cArrayOwnership, DeletingAHeldObjectIsRefusedAndForgotten)
{
    cArray arr("arr");
    cObject* a = new cObject("A");
    cObject* b = new cObject("B");
    cObject* c = new cObject("C");
    for (cObject* o : {a, b, c})
        arr.add(o);

    // The error does not save the object. From here on b is only an address to compare and must
    // not be dereferenced; the same goes for c after its deletion.
    EXPECT_EQ(errorOf([&] { delete b; }), DELETE_REFUSAL);
    EXPECT_EQ(arr.find(b), -1);
    EXPECT_EQ(slotNames(arr), (std::vector<std::string>{"A", "-", "C"}));
    EXPECT_EQ(errorOf([&] { delete c; }), "Object C is currently in (cArray).arr, it cannot be deleted. If this error "
                                          "occurs inside cArray, it needs to be changed to call drop() before it can "
                                          "delete that object. If this error occurs inside cArray's destructor and C "
                                          "is a class member, cArray needs to call drop() in the destructor");
    // With C gone from slot 2 and slot 1 already free, the end moves back to just after A.
    EXPECT_EQ(arr.items(), 1);
    EXPECT_EQ(arr.add(new cObject("D")), 1);

    cDefaultList list("list");
    // The array keeps a firm hold on its objects: another owner cannot take one without the array
    // giving it up first.
    EXPECT_EQ(errorOf([&] { list.take(a); }),
              "(cObject)A is currently in (cArray).arr, it cannot be inserted into (cDefaultList).list");
    EXPECT_EQ(a->owner(), &arr);
    arr.clear(); // must not touch the deleted objects
    EXPECT_EQ(arr.info(), "empty");
}

TEST(cArrayCopy, OwnedObjectsAreDuplicatedOthersShared)
{
    cDefaultList list("list");
    cObject* shared = new cObject("shared");
    list.take(shared);
    cArray arr("arr");
    cObject* owned = new cObject("owned");
    arr.add(owned);
    arr.add(new cObject("gap"));
    // Switched off after the first two objects and before shared, so the array holds both kinds at
    // once, and then gets a hole in slot 1.
    arr.takeOwnership(false);
    arr.add(shared);
    delete arr.remove(1);

    cArray* copy = static_cast<cArray*>(arr.dup());
    EXPECT_STREQ(copy->name(), "arr");
    EXPECT_EQ(copy->owner(), &defaultList);
    EXPECT_EQ(slotNames(*copy), (std::vector<std::string>{"owned", "-", "shared"}));
    EXPECT_NE(copy->get(0), owned);
    EXPECT_EQ(copy->get(0)->owner(), copy);
    EXPECT_EQ(copy->get(2), shared);
    EXPECT_EQ(shared->owner(), &list);
    // The copy takes over the ownership setting too, which the source had off at that moment.
    EXPECT_FALSE(copy->takeOwnership());
    cObject* hole = new cObject("hole");
    EXPECT_EQ(copy->add(hole), 1); // first free copied
    EXPECT_EQ(copy->remove(1), hole);
    delete hole;

    // Assignment deletes what the target owned and keeps its own name.
    cArray target("target");
    target.add(new cObject("old"));
    // The target owns "old" and will own a duplicate of "owned". The shared object is not
    // duplicated, so the number stays the same.
    int live = cObject::liveObjectCount();
    target = *copy;
    EXPECT_EQ(cObject::liveObjectCount(), live); // one deleted, one duplicated
    EXPECT_STREQ(target.name(), "target");
    EXPECT_EQ(slotNames(target), (std::vector<std::string>{"owned", "-", "shared"}));
    // A plain clear-then-copy would empty the array here before reading from it.
    selfAssign(target);
    EXPECT_EQ(target.items(), 3);

    // shared is deleted last, when no array has it in a slot any more.
    delete copy;
    EXPECT_TRUE(list.defaultListContains(shared));
    target.clear();
    arr.clear();
    delete shared;
}

TEST(cArrayCopy, FailedDuplicationLeavesTargetUnchanged)
{
    cArray src("src");
    src.add(new cObject("fine"));
    // It comes after "fine", so one duplicate already exists when the copying fails and has to be
    // deleted again.
    src.add(new cDefaultList("nodup")); // refuses dup()
    cArray target("target");
    cObject* kept = new cObject("kept");
    target.add(kept);

    int live = cObject::liveObjectCount();
    EXPECT_EQ(errorOf([&] { target = src; }),
              "(cDefaultList).src.nodup: Assignment, copying, dup() not supported by this class");
    EXPECT_EQ(cObject::liveObjectCount(), live); // the duplicate of "fine" did not survive
    EXPECT_EQ(target.items(), 1);
    EXPECT_EQ(target.get(0), kept);
}

TEST(cArrayIteration, BothWaysSkippingFreeSlots)
{
    cArray arr("arr");
    for (const char* n : {"a", "b", "c", "d", "e"})
        arr.add(new cObject(n));
    // Leaves slots 1, 3 and 4 in use, so there is a hole at the start and one in the middle.
    delete arr.remove(0);
    delete arr.remove(2);

    std::vector<std::string> forward, backward;
    // The postfix operators return the current object and then step to the next used slot, so the
    // call on the result sees the object before the step.
    for (cArrayIterator it(arr); !it.end();)
        forward.push_back(it++->name());
    for (cArrayIterator it(arr, false); !it.end();)
        backward.push_back(it--->name());
    EXPECT_EQ(forward, (std::vector<std::string>{"b", "d", "e"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"e", "d", "b"}));

    cArrayIterator it(arr);
    EXPECT_STREQ(it()->name(), "b");
    it++;
    // Returns "d" from slot 3 and steps back over the hole to "b" in slot 1.
    EXPECT_STREQ(it--->name(), "d");
    EXPECT_STREQ(it()->name(), "b");

    struct Collect : cVisitor {
        std::vector<std::string> names;
        void visit(cObject* obj) override { names.push_back(obj->name()); }
    } v;
    v.processChildrenOf(&arr);
    EXPECT_EQ(v.names, forward);

    cArray empty("empty");
    // With nothing to point to, either starting end is already past the end, and stepping in
    // either direction gives null.
    for (bool athead : {true, false}) {
        cArrayIterator e(empty, athead);
        EXPECT_TRUE(e.end());
        EXPECT_EQ(e(), nullptr);
        EXPECT_EQ(e++, nullptr);
        EXPECT_EQ(e--, nullptr);
    }
}

// Unpacked objects are created by class name.
struct PackingSetup {
    TestCommBuffer buf;
    // Has to run before objects are unpacked, as the buffer creates them from the class name it
    // reads.
    PackingSetup() { TestCommBuffer::registerClass<cObject>("cObject"); }
};

// A packed array: its header, then `flags` slots, each occupied one holding an object.
void packArray(TestCommBuffer& buf, int cap, int delta, int ff, int lu, const std::vector<bool>& flags)
{
    buf.pack("bad");
    for (int v : {cap, delta, ff, lu})
        buf.pack(v);
    for (bool f : flags) {
        buf.pack(f);
        if (f) {
            cObject o("o");
            buf.packObject(&o);
        }
    }
}

TEST(cArrayPacking, RoundTripKeepsSlotsAndTakesObjects)
{
    PackingSetup p;
    TestCommBuffer& buf = p.buf;
    cArray arr("sent", 4, 3);
    for (const char* n : {"a", "b", "c"})
        arr.add(new cObject(n));
    delete arr.remove(1);
    arr.netPack(&buf);

    cArray got;
    got.takeOwnership(false); // unpacked objects are taken all the same
    got.netUnpack(&buf);
    // Nothing is left over, so reading took exactly what packing wrote.
    EXPECT_TRUE(buf.isBufferEmpty());
    EXPECT_STREQ(got.name(), "sent");
    EXPECT_EQ(slotNames(got), (std::vector<std::string>{"a", "-", "c"}));
    EXPECT_EQ(got.get(0)->owner(), &got);
    EXPECT_EQ(got.get(2)->owner(), &got);
    // Switched on again so that the array owns the objects added below. They show that the first
    // free slot and the capacity came across: d fills the hole, e the last of four slots, and f
    // makes the array grow.
    got.takeOwnership(true);
    EXPECT_EQ(got.add(new cObject("d")), 1);
    EXPECT_EQ(got.add(new cObject("e")), 3);
    EXPECT_EQ(got.add(new cObject("f")), 4);
}

TEST(cArrayPacking, ExternalObjectIsRefused)
{
    PackingSetup p;
    TestCommBuffer& buf = p.buf;
    cDefaultList list("list");
    cObject* outside = new cObject("outside");
    list.take(outside);
    cArray arr("arr");
    arr.takeOwnership(false);
    arr.add(outside);
    EXPECT_EQ(errorOf([&] { arr.netPack(&buf); }),
              "(cArray)arr: netPack(): cannot transmit pointer to \"external\" object");
    // Takes the pointer out of the array before the object is deleted.
    arr.clear();
    delete outside;
}

TEST(cArrayPacking, UnpackIntoNonEmptyArrayIsRefused)
{
    PackingSetup p;
    TestCommBuffer& buf = p.buf;
    cArray src("src");
    src.add(new cObject("x"));
    src.netPack(&buf);
    cArray arr("arr");
    cObject* kept = new cObject("kept");
    arr.add(kept);
    EXPECT_EQ(errorOf([&] { arr.netUnpack(&buf); }), "(cArray)arr: netUnpack(): can only unpack into empty object");
    // The old name shows that the refusal comes before the name in the buffer is applied.
    EXPECT_STREQ(arr.name(), "arr");
    EXPECT_EQ(arr.items(), 1);
    EXPECT_EQ(arr.get(0), kept);
}

TEST(cArrayPacking, InconsistentCountsAreRejected)
{
    // Needed by the last two rows, whose buffers contain objects.
    PackingSetup registered;
    struct Case {
        int cap, delta, ff, lu;
        std::vector<bool> flags;
    };
    // In each row the rest is plausible, so a single rule rejects it. With last used 1, the first
    // free slot can be at most 2, which is why 3 fails. The last two rows show their fault only in
    // the flags, so objects may have been read by then.
    const std::vector<Case> cases = {
        {-1, 10, 0, -1, {}},           // negative capacity
        {10, 0, 0, -1, {}},            // delta below 1
        {2, 10, 0, 2, {}},             // last used beyond the capacity
        {10, 10, 0, -2, {}},           // last used below -1
        {10, 10, -1, -1, {}},          // negative first free
        {10, 10, 3, 1, {}},            // first free beyond last used + 1
        {10, 10, 0, 1, {true, true}},  // first free names an occupied slot
        {10, 10, 1, 1, {true, false}}, // last used names a free slot
    };
    int live = cObject::liveObjectCount();
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        TestCommBuffer b;
        packArray(b, c.cap, c.delta, c.ff, c.lu, c.flags);
        cArray arr("arr");
        EXPECT_EQ(errorOf([&] { arr.netUnpack(&b); }), "(cArray)arr: netUnpack(): inconsistent data in buffer") << i;
        EXPECT_STREQ(arr.name(), "arr") << i;
        EXPECT_EQ(arr.items(), 0) << i;
        // Each round has its own arr, which counts as the one extra object. More than that would
        // mean that objects read before the rejection were left behind.
        EXPECT_EQ(cObject::liveObjectCount(), live + 1) << i; // only arr: objects read were deleted
    }
}

TEST(cArrayPacking, HugeCountFailsWhenTheDataRunsOut)
{
    PackingSetup p;
    TestCommBuffer& buf = p.buf;
    // The header agrees with itself: last used is below the capacity and first free is at most one
    // past it. Only two slots follow, though, so reading the third one fails and both objects read
    // have to be deleted.
    packArray(buf, INT_MAX, 10, 2, INT_MAX - 1, {true, true});
    cArray arr("arr");
    int live = cObject::liveObjectCount();
    EXPECT_EQ(errorOf([&] { arr.netUnpack(&buf); }), "TestCommBuffer: read past end of buffer");
    EXPECT_EQ(cObject::liveObjectCount(), live);
    EXPECT_EQ(arr.items(), 0);
    // The capacity announced in the buffer is not adopted when unpacking fails.
    EXPECT_EQ(arr.capacity(), 0);
}

} // namespace
