/*
 * Checks a hash table that pairs int values with names and answers in both directions: stringFor
 * goes from value to name and gives null for an absent value, while lookup goes from name to value
 * and gives the caller's fallback. The tests follow how insertion, probing and growth work
 * together, then copying, and last the shared registry that findEnum searches. Tables are local to
 * their test except for the registered one, which has to be taken out again at the end.
 */
#include "kernel/cenum.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "kernel/ctypes.h"
#include "testutil.h"

namespace {

TEST(cEnum, InsertNamesAndLookups)
{
    cEnum e("colors");
    EXPECT_EQ(e.info(), "empty");
    e.insert(1, "red");
    e.insert(2, "green");
    e.insert(-2, "minus-two");
    e.insert(18, "eighteen"); // home slot of 1 with 17 slots: probes on
    EXPECT_EQ(e.info(), "4 values");
    EXPECT_STREQ(e.stringFor(1), "red");
    EXPECT_STREQ(e.stringFor(2), "green");
    EXPECT_STREQ(e.stringFor(-2), "minus-two");
    EXPECT_STREQ(e.stringFor(18), "eighteen");
    EXPECT_EQ(e.stringFor(3), nullptr);
    // 35 leaves the remainder 1 with 17 slots, just as 1 and 18 do, so this miss starts at an
    // occupied slot and must compare values rather than trust the position.
    EXPECT_EQ(e.stringFor(35), nullptr);
    EXPECT_EQ(e.lookup("green", -99), 2);
    EXPECT_EQ(e.lookup("eighteen", -99), 18);
    EXPECT_EQ(e.lookup("Green", -99), -99);
    EXPECT_EQ(e.lookup(nullptr, -99), -99);
}

TEST(cEnum, SameValueTwice)
{
    cEnum e("colors");
    e.insert(1, "red");
    e.insert(1, "red");
    EXPECT_EQ(e.items(), 1);
    // Repeating an identical pair is accepted without adding an item, but a second name for a
    // stored value is an error. The failed call must leave the count, the old name and the name
    // lookup as they were.
    EXPECT_EQ(errorOf([&] { e.insert(1, "rouge"); }),
              "Key mismatch for enum colors: red and rouge have the same value (1)");
    EXPECT_EQ(e.items(), 1);
    EXPECT_STREQ(e.stringFor(1), "red");
    EXPECT_EQ(e.lookup("rouge", -1), -1);
}

TEST(cEnum, NegativeAndExtremeValues)
{
    cEnum e("signs");
    e.insert(-3, "minus");
    e.insert(3, "plus");
    // INT_MIN has no positive counterpart in int, and the remainder of a negative number can be
    // negative in C++, so neither plain negation nor a bare remainder would give a usable slot
    // here.
    e.insert(INT_MIN, "min");
    e.insert(INT_MAX, "max");
    EXPECT_STREQ(e.stringFor(-3), "minus");
    EXPECT_STREQ(e.stringFor(3), "plus");
    EXPECT_STREQ(e.stringFor(INT_MIN), "min");
    EXPECT_STREQ(e.stringFor(INT_MAX), "max");
    EXPECT_EQ(e.lookup("min", 0), INT_MIN);
}

TEST(cEnum, GrowsThroughTheSizeList)
{
    cEnum e("e");
    EXPECT_EQ(e.tableSize(), 17);
    for (int v = 0; v < 12; v++)
        e.insert(v, ("v" + std::to_string(v)).c_str());
    EXPECT_EQ(e.tableSize(), 17);
    // Twelve pairs still fit in 17 slots; the thirteenth moves the table to 32.
    e.insert(12, "v12");
    EXPECT_EQ(e.tableSize(), 32);

    // From a small table on, every size of the list is visited; 1024 is not one of them.
    cEnum big("big", 0);
    std::set<int> sizes;
    for (int v = 0; v < 1300; v++) {
        big.insert(v * 7, ("n" + std::to_string(v)).c_str());
        // The size is sampled after the insertion, so the starting size of 0 does not appear in
        // the set.
        sizes.insert(big.tableSize());
    }
    EXPECT_EQ(sizes, (std::set<int>{8, 16, 32, 64, 128, 256, 512, 2048}));
    for (int v = 0; v < 1300; v++)
        ASSERT_EQ(big.stringFor(v * 7), "n" + std::to_string(v));
    EXPECT_EQ(big.lookup("n1299", -1), 1299 * 7);

    // 600 is not a size of the list, so growth has to pick the next larger one, 2048. The 402
    // pairs are just over two thirds of the slots.
    cEnum odd("odd", 600);
    for (int v = 0; v < 402; v++)
        odd.insert(v, "x");
    EXPECT_EQ(odd.tableSize(), 2048);
}

TEST(cEnum, TinyTablesNeitherDivideByZeroNorProbeForever)
{
    cEnum none("none", 0);
    // With no slots there is no remainder to take, so both lookups must answer before computing a
    // slot.
    EXPECT_EQ(none.stringFor(5), nullptr);
    EXPECT_EQ(none.lookup("x", 7), 7);
    none.insert(5, "five");
    EXPECT_STREQ(none.stringFor(5), "five");

    cEnum negative("negative", -4);
    EXPECT_EQ(negative.tableSize(), 0);
    negative.insert(1, "one");
    EXPECT_STREQ(negative.stringFor(1), "one");

    // Two slots hold two pairs before the table grows: a lookup of a third value must end.
    cEnum two("two", 2);
    two.insert(1, "a");
    two.insert(2, "b");
    EXPECT_EQ(two.tableSize(), 2);
    // Both slots are taken, so no empty slot ends the probing; it has to stop once the whole table
    // has been tried.
    EXPECT_EQ(two.stringFor(3), nullptr);
    EXPECT_EQ(two.stringFor(-4), nullptr);
    two.insert(3, "c");
    EXPECT_EQ(two.tableSize(), 8);
    EXPECT_STREQ(two.stringFor(1), "a");
    EXPECT_STREQ(two.stringFor(2), "b");
    EXPECT_STREQ(two.stringFor(3), "c");

    cEnum one("one", 1);
    one.insert(9, "nine");
    EXPECT_EQ(one.stringFor(10), nullptr);
    // A full table must still be searched for the value before growing, or the conflict would go
    // unnoticed.
    EXPECT_EQ(errorOf([&] { one.insert(9, "neun"); }),
              "Key mismatch for enum one: nine and neun have the same value (9)");
}

TEST(cEnum, CopiesHoldTheSamePairs)
{
    cEnum e("many");
    for (int v = 0; v < 20; v++)
        e.insert(v * 3 - 10, ("k" + std::to_string(v)).c_str());
    cEnum copy(e);
    EXPECT_STREQ(copy.name(), "many");
    EXPECT_EQ(copy.items(), 20);
    for (int v = 0; v < 20; v++)
        EXPECT_STREQ(copy.stringFor(v * 3 - 10), ("k" + std::to_string(v)).c_str());

    cEnum assigned("small", 2);
    assigned.insert(100, "hundred");
    // Assignment replaces the old pairs instead of merging them, so 100 disappears. The last key
    // is 19 * 3 - 10 = 47.
    assigned = e;
    EXPECT_EQ(assigned.stringFor(100), nullptr);
    EXPECT_EQ(assigned.lookup("k19", 0), 47);
    assigned = assigned;
    EXPECT_EQ(assigned.items(), 20);

    cPolymorphic* d = e.dup();
    cEnum* dup = dynamic_cast<cEnum*>(d);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->info(), "20 values");
    // The copies are independent of the original.
    e.insert(1000, "later");
    EXPECT_EQ(dup->stringFor(1000), nullptr);
    delete d;
}

TEST(cEnum, RegisteredAndFoundByName)
{
    cPolymorphic* created = createOne("cEnum");
    cEnum* e = dynamic_cast<cEnum*>(created);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name(), "");
    EXPECT_EQ(e->tableSize(), 17);
    delete created;

    EXPECT_EQ(findEnum("TestEnumColors"), nullptr);
    EXPECT_EQ(findEnum(nullptr), nullptr);
    cEnum* colors = new cEnum("TestEnumColors");
    enums.instance()->add(colors);
    EXPECT_EQ(findEnum("TestEnumColors"), colors);
    // The registry is shared by the whole program, so the entry is removed as well as deleted;
    // otherwise findEnum would reach a dead object.
    delete enums.instance()->remove(colors);
    EXPECT_EQ(findEnum("TestEnumColors"), nullptr);
}

} // namespace
