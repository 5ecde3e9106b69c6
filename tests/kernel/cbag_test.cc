/*
 * Exercises cBag, which keeps byte copies of fixed-size items in numbered slots. Items are added,
 * overwritten and removed while the tests watch three numbers that have to stay in step: the
 * capacity, the last used slot and the lowest free slot. Bags are then copied, assigned and sent
 * through a TestCommBuffer, and the result is compared slot by slot with the source. Failing calls
 * are checked for their message and for leaving the bag as it was.
 */
#include "kernel/cbag.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/cexception.h"
#include "testcommbuffer.h"
#include "testutil.h"

namespace {

// The slot must be in use, because get() returns null for a free or out-of-range one; contents()
// checks isUsed() first.
int intAt(const cBag& bag, int m)
{
    int v;
    memcpy(&v, bag.get(m), sizeof v);
    return v;
}

// The int items from slot 0 to the last used one, -1 for a free slot.
std::vector<int> contents(const cBag& bag)
{
    // Since -1 marks a gap, a test that compares contents must not store -1 as an item.
    std::vector<int> values;
    // items() is the last used slot plus one, not a count of stored items, so this walk also
    // covers the gaps: 1, 2, free, free, 5 gives items() = 5.
    for (int m = 0; m < bag.items(); m++)
        values.push_back(bag.isUsed(m) ? intAt(bag, m) : -1);
    return values;
}

// Starts without storage and grows by 5, so one to five values end with capacity 5. The growth
// test below needs five values to fill the bag exactly.
cBag bagOf(const char* name, std::initializer_list<int> values)
{
    cBag bag(name, sizeof(int), 0, 5);
    // Passing the address of the loop variable works because add() copies the bytes before the
    // next round changes them.
    for (int v : values)
        bag.add(&v);
    return bag;
}

TEST(cBagStorage, AddFindRemoveAndReuse)
{
    cBag bag("bag");
    EXPECT_EQ(bag.info(), "empty");
    int seven = 7, eight = 8;
    EXPECT_EQ(bag.add(&seven), 0);
    EXPECT_EQ(bag.add(&seven), 1); // equal items are stored twice
    EXPECT_EQ(bag.add(&eight), 2);
    EXPECT_EQ(bag.find(&seven), 0);
    EXPECT_EQ(bag.find(&eight), 2);
    int none = 9;
    EXPECT_EQ(bag.find(&none), -1);
    EXPECT_EQ(bag.find(nullptr), -1);
    EXPECT_EQ(bag.info(), "size=3");

    // The returned pointer still shows the old bytes although the slot is already free. It is read
    // before the next add(), which takes slot 0 again.
    void* removed = bag.remove(0);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(memcmp(removed, &seven, sizeof seven), 0);
    EXPECT_FALSE(bag.isUsed(0));
    EXPECT_EQ(bag.get(0), nullptr);
    EXPECT_EQ(bag.remove(0), nullptr);
    // With slot 0 free, the search falls through to the equal item in slot 1. The next add() fills
    // the lowest free slot, not the end.
    EXPECT_EQ(bag.find(&seven), 1);
    EXPECT_EQ(bag.add(&none), 0);
    EXPECT_EQ(contents(bag), (std::vector<int>{9, 7, 8}));

    bag.remove(1);
    bag.remove(2); // last used moves down past the free slot 1
    EXPECT_EQ(bag.items(), 1);
    bag.remove(0);
    EXPECT_EQ(bag.info(), "empty");
    // Positions outside the bag give null or false here; only addAt() raises an error for a
    // negative one.
    EXPECT_EQ(bag.get(-1), nullptr);
    EXPECT_EQ(bag.remove(99), nullptr);
    EXPECT_FALSE(bag.isUsed(99));
}

TEST(cBagStorage, GrowthByDeltaAndToPosition)
{
    cBag bag("bag", sizeof(int), 0, 5);
    int v = 1;
    bag.add(&v);
    EXPECT_EQ(bag.capacity(), 5);
    // One item is already stored, so this loop brings the total to six, one more than the 5 slots,
    // and the capacity goes from 5 to 10.
    for (int i = 1; i < 6; i++)
        bag.add(&v);
    EXPECT_EQ(bag.capacity(), 10);

    struct Case {
        int capacity, delta, m, grown;
    };
    // To the larger of position + 1 and capacity + delta.
    const std::vector<Case> cases = {{5, 5, 7, 10}, {5, 5, 20, 21}, {5, 5, 4, 5}, {0, 1, 0, 1}};
    // With 5 slots and delta 5, position 7 needs 8 slots but gets 5 + 5 = 10, position 20 needs
    // 21, which is more than 10, and position 4 already fits. items() is m + 1 even though the
    // slots below m are free.
    for (const Case& c : cases) {
        cBag b("b", sizeof(int), c.capacity, c.delta);
        EXPECT_EQ(b.addAt(c.m, &v), c.m);
        EXPECT_EQ(b.capacity(), c.grown) << c.m;
        EXPECT_EQ(b.items(), c.m + 1) << c.m;
    }
}

TEST(cBagStorage, AddAtOverwritesAndKeepsLowestFreeSlot)
{
    cBag bag = bagOf("bag", {1, 2});
    int v = 5;
    EXPECT_EQ(bag.addAt(4, &v), 4);
    EXPECT_EQ(contents(bag), (std::vector<int>{1, 2, -1, -1, 5}));
    int w = 6;
    // addAt(4) left slots 2 and 3 free, so the lowest free slot is still 2.
    EXPECT_EQ(bag.add(&w), 2);
    EXPECT_EQ(bag.addAt(3, &w), 3); // addAt at first free advances it past slot 4
    EXPECT_EQ(bag.add(&w), 5);
    v = 9;
    EXPECT_EQ(bag.addAt(0, &v), 0); // a used slot is overwritten
    EXPECT_EQ(contents(bag), (std::vector<int>{9, 2, 6, 6, 5, 6}));

    // Each failing call must leave the bag untouched, which the last comparison checks. INT_MAX is
    // a valid int position, but the slot count it needs, position + 1, no longer fits in an int.
    EXPECT_EQ(errorOf([&] { bag.addAt(-1, &v); }), "(cBag)bag: addAt(): negative position -1");
    EXPECT_EQ(errorOf([&] { bag.add(nullptr); }), "(cBag)bag: cannot insert NULL pointer");
    EXPECT_EQ(errorOf([&] { bag.addAt(1, nullptr); }), "(cBag)bag: cannot insert NULL pointer");
    EXPECT_EQ(errorOf([&] { bag.addAt(INT_MAX, &v); }), "(cBag)bag: cannot grow beyond 2147483647 slots");
    EXPECT_EQ(contents(bag), (std::vector<int>{9, 2, 6, 6, 5, 6}));
}

TEST(cBagStorage, ItemFromTheBagItselfSurvivesGrowth)
{
    cBag bag = bagOf("bag", {11, 22, 33, 44, 55});
    ASSERT_EQ(bag.capacity(), 5);
    EXPECT_EQ(bag.add(bag.get(1)), 5); // the storage moves while the item is read from it
    // The bag has 10 slots by now, so position 12 makes it grow again, with the source item once
    // more inside the old storage.
    EXPECT_EQ(bag.addAt(12, bag.get(3)), 12);
    EXPECT_EQ(bag.addAt(2, bag.get(2)), 2); // onto itself
    EXPECT_EQ(intAt(bag, 5), 22);
    EXPECT_EQ(intAt(bag, 12), 44);
    EXPECT_EQ(intAt(bag, 2), 33);
}

TEST(cBagStorage, SetupClampsAndClearFreesStorage)
{
    cBag bag("bag", 0, -3, 0); // element size 1, capacity 0, delta 1
    EXPECT_EQ(bag.elementSize(), 1);
    EXPECT_EQ(bag.capacity(), 0);
    char c = 'x';
    bag.add(&c);
    bag.add(&c);
    EXPECT_EQ(bag.capacity(), 2);

    // setup() on a filled bag drops its items and applies the new element size, capacity and delta
    // together.
    bag.setup(8, 3, 2);
    EXPECT_EQ(bag.items(), 0);
    EXPECT_EQ(bag.capacity(), 3);
    double d = 2.5;
    bag.add(&d);
    EXPECT_EQ(memcmp(bag.get(0), &d, sizeof d), 0);

    // clear() gives up the storage but keeps element size and delta, so the next add() grows the
    // bag from 0 to 2 slots.
    bag.clear();
    EXPECT_EQ(bag.capacity(), 0);
    EXPECT_EQ(bag.info(), "empty");
    EXPECT_EQ(bag.elementSize(), 8);
    EXPECT_EQ(bag.add(&d), 0);
    EXPECT_EQ(bag.capacity(), 2);
}

TEST(cBagCopy, CopiesAreIndependent)
{
    cBag bag = bagOf("bag", {1, 2, 3});
    bag.remove(1);
    // The caller owns what dup() returns, hence the delete at the end.
    cBag* copy = static_cast<cBag*>(bag.dup());
    EXPECT_STREQ(copy->name(), "bag");
    int v = 42;
    bag.addAt(0, &v);
    EXPECT_EQ(contents(*copy), (std::vector<int>{1, -1, 3}));
    EXPECT_EQ(copy->add(&v), 1); // first free copied
    EXPECT_EQ(copy->capacity(), bag.capacity());

    // Assignment replaces the element size 2 by that of the source, while the target keeps its own
    // name.
    cBag target("target", 2);
    target = *copy;
    EXPECT_STREQ(target.name(), "target");
    EXPECT_EQ(target.elementSize(), (int)sizeof(int));
    EXPECT_EQ(contents(target), (std::vector<int>{1, 42, 3}));
    selfAssign(target);
    EXPECT_EQ(target.items(), 3);
    delete copy;
}

// A packed bag: its header and `bytes` bytes of storage.
void packBag(TestCommBuffer& buf, int esize, int cap, int delta, int lu, int ff, const std::vector<char>& bytes)
{
    // The packed name differs from "bag", so a bag that took over the name before failing would be
    // noticed.
    buf.pack("bad");
    // The order has to match the one in which netUnpack() reads the header.
    for (int v : {esize, cap, delta, lu, ff})
        buf.pack(v);
    buf.pack(bytes.data(), (int)bytes.size());
}

TEST(cBagPacking, RoundTripOfSmallAndLargeBags)
{
    for (int count : {0, 3, 2000}) { // 2000 items span several pieces of storage
        cBag bag("sent", sizeof(int), 0, 7);
        for (int i = 0; i < count; i++)
            bag.add(&i);
        // The gap in slot 1 makes the first free slot differ from the last used one plus one, so
        // both have to survive the trip.
        if (count > 1)
            bag.remove(1);
        TestCommBuffer buf;
        bag.netPack(&buf);

        cBag got;
        got.netUnpack(&buf);
        // An empty buffer shows that unpacking consumed exactly what netPack() wrote.
        EXPECT_TRUE(buf.isBufferEmpty()) << count;
        EXPECT_STREQ(got.name(), "sent");
        EXPECT_EQ(got.elementSize(), (int)sizeof(int));
        EXPECT_EQ(got.capacity(), bag.capacity()) << count;
        EXPECT_EQ(contents(got), contents(bag)) << count;
        int v = -5;
        // Both bags must pick the same slot: 0 for the empty bag, 1 for the others.
        EXPECT_EQ(got.add(&v), bag.add(&v)) << count;
    }
}

TEST(cBagPacking, UnpackIntoNonEmptyBagIsRefused)
{
    cBag src = bagOf("src", {1});
    TestCommBuffer buf;
    src.netPack(&buf);
    cBag bag = bagOf("bag", {7});
    EXPECT_EQ(errorOf([&] { bag.netUnpack(&buf); }), "(cBag)bag: netUnpack(): can only unpack into empty object");
    EXPECT_STREQ(bag.name(), "bag");
    EXPECT_EQ(contents(bag), (std::vector<int>{7}));
}

TEST(cBagPacking, CorruptCountsFailWithoutChanges)
{
    // Each slot is a used flag followed by the item's bytes, here 1 + 2 = 3 bytes.
    const std::vector<char> twoUsed = {1, 0, 0, 1, 0, 0}; // element size 2, capacity 2
    struct Case {
        int esize, cap, delta, lu, ff;
        std::vector<char> bytes;
        const char* message;
    };
    const char* inconsistent = "(cBag)bag: netUnpack(): inconsistent data in buffer";
    const std::vector<Case> cases = {
        {0, 2, 1, -1, 0, {}, inconsistent},                         // element size below 1
        {2, -1, 1, -1, 0, {}, inconsistent},                        // negative capacity
        {2, 2, 0, -1, 0, {}, inconsistent},                         // delta below 1
        {2, 2, 1, 2, 0, {}, inconsistent},                          // last used beyond the capacity
        {2, 2, 1, -2, 0, {}, inconsistent},                         // last used below -1
        {2, 2, 1, 0, 2, {}, inconsistent},                          // first free beyond last used + 1
        {2, 2, 1, 1, -1, {}, inconsistent},                         // negative first free
        {2, 2, 1, 1, 0, twoUsed, inconsistent},                     // first free names a used slot
        {2, 3, 1, 2, 3, {1, 0, 0, 1, 0, 0, 0, 0, 0}, inconsistent}, // last used names a free slot
        // A capacity far beyond the bytes that follow.
        {2, INT_MAX, 1, 0, 1, twoUsed, "TestCommBuffer: read past end of buffer"},
        {INT_MAX, INT_MAX, 1, -1, 0, {}, "TestCommBuffer: read past end of buffer"},
    };
    // The target is empty, so its capacity of 4 does not get it refused as non-empty. No case has
    // capacity 4 or the element size of an int, so a header value taken over too early would show.
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        TestCommBuffer buf;
        packBag(buf, c.esize, c.cap, c.delta, c.lu, c.ff, c.bytes);
        cBag bag("bag", sizeof(int), 4, 5);
        EXPECT_EQ(errorOf([&] { bag.netUnpack(&buf); }), c.message) << i;
        EXPECT_STREQ(bag.name(), "bag") << i;
        EXPECT_EQ(bag.capacity(), 4) << i;
        EXPECT_EQ(bag.elementSize(), (int)sizeof(int)) << i;
    }
}

} // namespace
