/*
 * Checks how cDefaultList stores the objects it owns and gives them up. Taken objects go into an
 * array that grows in steps, and one that is deleted or dropped leaves a hole that the last entry
 * fills. The root instance, defaultList, owns new objects unless setDefaultOwner() has chosen
 * another list. What a dying list does with its contents depends on the static doGC switch, so
 * tests that change it hold a GCGuard.
 */
#include "kernel/cdefaultlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cexception.h"
#include "kernel/cwatch.h"
#include "kernelfixtures.h"
#include "testcommbuffer.h"

namespace {

// Constructed during static initialisation, whatever the order of files: the root list is
// usable before its own translation unit has been initialised.
cObject staticObject("static");

// Restores the garbage-collection switch whatever a test does.
struct GCGuard {
    // Read at construction, so the guard must be declared before the test changes doGC.
    bool saved = cDefaultList::doGC;
    ~GCGuard() { cDefaultList::doGC = saved; }
};

TEST(cDefaultList, GrowthAndRemovalOrder)
{
    cDefaultList list("list");
    EXPECT_EQ(list.info(), "n=0");
    std::vector<int32_t> caps;
    std::vector<cObject*> objs;
    for (int i = 0; i < 15; i++) {
        cObject* o = new cObject("o");
        list.take(o);
        objs.push_back(o);
        caps.push_back(list.defaultListCapacity());
    }
    EXPECT_EQ(caps[8], 10); // nine objects
    // The array grows only when it is full: the third object takes it from 2 to 4, the thirteenth
    // from 12 to 15.
    EXPECT_EQ(caps, (std::vector<int32_t>{2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 15, 15, 15}));
    EXPECT_EQ(list.info(), "n=15");
    for (cObject* o : objs)
        delete o;
    EXPECT_EQ(list.defaultListItems(), 0);
    EXPECT_EQ(list.defaultListCapacity(), 15); // never shrinks
}

TEST(cDefaultList, RemovingMovesLastIntoHole)
{
    cDefaultList list("list");
    cObject* a = new cObject("A");
    cObject* b = new cObject("B");
    cObject* c = new cObject("C");
    for (cObject* o : {a, b, c})
        list.take(o);
    delete a;
    ASSERT_EQ(list.defaultListItems(), 2);
    // A left slot 0, so C, the last of three, moved there while B stayed at 1. Insertion order is
    // not kept.
    EXPECT_EQ(list.defaultListGet(0), c);
    EXPECT_EQ(list.defaultListGet(1), b);
    EXPECT_EQ(list.defaultListGet(2), nullptr);
    EXPECT_EQ(list.defaultListGet(-1), nullptr);
    // The moved entry must still be removable through its updated index.
    delete c;
    EXPECT_EQ(list.defaultListGet(0), b);
    delete b;
}

TEST(cDefaultList, TakeDropAndTakeAll)
{
    cDefaultList a("a"), b("b");
    cObject* o1 = new cObject("o1");
    cObject* o2 = new cObject("o2");
    a.take(o1);
    a.take(o2);
    b.takeAllObjectsFrom(a);
    EXPECT_EQ(a.defaultListItems(), 0);
    EXPECT_EQ(b.defaultListItems(), 2);
    EXPECT_EQ(o1->owner(), &b);

    try {
        // Only the owner may drop an object. o1 went over to b above, as the path .b.o1 in the
        // error shows.
        a.drop(o1);
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "(cDefaultList)a: drop(): not owner of object (cObject).b.o1");
        delete e;
    }
    b.drop(o1);
    EXPECT_EQ(o1->owner(), &defaultList);
    EXPECT_FALSE(b.defaultListContains(o1));
    EXPECT_FALSE(b.defaultListContains(nullptr));
    delete o1;
    // Still owned by b; deleting it here leaves b empty when it is destroyed.
    delete o2;
}

TEST(cDefaultList, DefaultOwnerReceivesNewObjects)
{
    cDefaultList list("list");
    cObject::setDefaultOwner(&list);
    cObject* o = new cObject("o");
    cDefaultList* inner = new cDefaultList("inner"); // made inside main: stays in the tree
    // Put back before list goes out of scope, or later objects would be given to a dead owner.
    cObject::setDefaultOwner(&defaultList);
    EXPECT_EQ(o->owner(), &list);
    EXPECT_EQ(inner->owner(), &list);
    delete o;
    delete inner;
}

TEST(cDefaultList, OutsideMainLeavesTheTree)
{
    cDefaultList* list;
    {
        // Only the construction lies within the guard's scope: whether the list gets an owner is
        // settled then.
        OutsideMainGuard outside;
        list = new cDefaultList("global");
    }
    EXPECT_EQ(list->owner(), nullptr);
    delete list;
}

TEST(cDefaultList, DestructorReportsSurvivorsAndDeletesWatches)
{
    GCGuard gc;
    cDefaultList::doGC = false;
    cObject* survivor = new cObject("survivor");
    // Counted with the survivor already made but before the list and the watches, so an equal
    // count afterwards means that only the survivor is left.
    int live = cObject::liveObjectCount();
    bool watched = false;
    testing::internal::CaptureStdout();
    {
        cDefaultList list("dying");
        list.take(survivor);
        list.take(new cWatch_bool("w1", watched));
        list.take(new cWatch_bool("w2", watched));
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("undisposed"), std::string::npos);
    EXPECT_NE(out.find("<!> WARNING: global object variable (DISCOURAGED) detected: (cObject)`.dying.survivor' at "),
              std::string::npos);
    EXPECT_EQ(out.find("w1"), std::string::npos);
    EXPECT_EQ(cObject::liveObjectCount(), live); // both watches gone, survivor kept
    // The survivor no longer names the dead list.
    EXPECT_EQ(survivor->owner(), nullptr);
    delete survivor;
}

TEST(cDefaultList, GarbageCollectionDeletesEverything)
{
    GCGuard gc;
    cDefaultList::doGC = true;
    int live = cObject::liveObjectCount();
    {
        cDefaultList list("gc");
        for (int i = 0; i < 5; i++)
            list.take(new cObject("o"));
        cDefaultList* nested = new cDefaultList("nested");
        list.take(nested);
        // Reachable only through the nested list, so the count returns to its old value only if
        // that list deletes its own contents too.
        nested->take(new cObject("deep"));
    }
    EXPECT_EQ(cObject::liveObjectCount(), live);
}

TEST(cDefaultList, ObjectsConstructedStaticallyLandInTheRootList)
{
    EXPECT_EQ(staticObject.owner(), &defaultList);
    EXPECT_TRUE(defaultList.defaultListContains(&staticObject));
    EXPECT_EQ(defaultList.owner(), nullptr);
    EXPECT_EQ(staticObject.fullPath(), ".static");
}

TEST(cDefaultList, PackingOnlyWhenEmpty)
{
    cDefaultList empty("empty");
    TestCommBuffer buf;
    // An empty list can be packed. Its name travels in the buffer and the target takes it over.
    empty.netPack(&buf);
    cDefaultList target;
    target.netUnpack(&buf);
    EXPECT_STREQ(target.name(), "empty");

    cDefaultList full("full");
    cObject* o = new cObject("o");
    full.take(o);
    TestCommBuffer buf2;
    try {
        full.netPack(&buf2);
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "(cDefaultList)full: netPack() not supported (makes no sense)");
        delete e;
    }
    TestCommBuffer buf3;
    empty.netPack(&buf3);
    try {
        full.netUnpack(&buf3);
        FAIL();
    }
    catch (cRuntimeError* e) {
        // The error names the list "empty" although full was the target: the name is unpacked
        // before the contents are checked, so a refused netUnpack() has already renamed the
        // object.
        EXPECT_STREQ(e->message(), "(cDefaultList)empty: netUnpack(): can only unpack into empty object");
        delete e;
    }
    delete o;
}

} // namespace
