/*
 * Checks how cOutVector registers with the environment, filters and counts values, and passes them
 * on. The recording manager writes each call it gets into a log, and the tests compare that log
 * with return values, counters and info(). A vector registers when it is named or, if unnamed,
 * when it first has something to store. Each accepted record call is counted as received, but as
 * stored only if the vector is enabled and the manager takes the value. The OutVectorTest cases
 * run inside a module; the OutVector ones do without it.
 */
#include "stats/coutvector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "testcommbuffer.h"
#include "testutil.h"
#include "vectortesthelpers.h"

using Log = std::vector<std::string>;

// A network net with the simple module sink in context; ev's user interface stores vectors in
// a recording manager.
class OutVectorTest : public ::testing::Test {
protected:
    NetworkGuard cleanup;
    VectorAppGuard app;
    cModule* sink;

    OutVectorTest()
    {
        // Members are constructed before this body runs, so both guards are in place when the
        // modules are created.
        cModule* net = addModule<cCompoundModule>(nullptr, "net");
        sink = addModule<ScriptedModule>(net, "sink");
        // Vectors register under the path of the context module, which is why the logs show
        // 'net.sink'.
        simulation.setContextModule(sink);
    }
};

TEST_F(OutVectorTest, NamedVectorRegistersAtOnceAndDeregistersWhenDeleted)
{
    {
        // The inner block ends the vector's life, so that its deregistration can be seen in the
        // log afterwards.
        cOutVector v("queueLength");
        EXPECT_EQ(app.log(), (Log{"register #0 'net.sink' 'queueLength' tuple 1"}));
        EXPECT_EQ(v.info(), "received 0 values, stored 0");
    }
    EXPECT_EQ(app.log().back(), "deregister #0");
}

TEST_F(OutVectorTest, UnnamedVectorRegistersLazilyWithANullName)
{
    cOutVector v(nullptr, 2);
    EXPECT_EQ(v.info(), "(no values recorded yet)");
    EXPECT_TRUE(app.log().empty());
    // record() takes no time of its own and uses the current simulation time, hence t=1.5 in the
    // log.
    simulation.setSimTime(1.5);
    EXPECT_TRUE(v.record(3, 4));
    EXPECT_EQ(app.log(), (Log{"register #0 'net.sink' null tuple 2", "record #0 t=1.5 3 4"}));
    EXPECT_EQ(v.info(), "received 1 values, stored 1");
}

TEST_F(OutVectorTest, NamingRegistersOnceAndLaterRenamingIsRefused)
{
    cOutVector v;
    v.setName("delay");
    EXPECT_EQ(app.log(), (Log{"register #0 'net.sink' 'delay' tuple 1"}));
    // Registration fixes the name, whether it came from an earlier setName() or, as for w below,
    // from the first record().
    EXPECT_EQ(errorOf([&] { v.setName("other"); }),
              "setName(): changing name of an output vector after record() calls is not allowed");
    EXPECT_STREQ(v.name(), "delay");

    cOutVector w;
    w.record(2);
    EXPECT_EQ(errorOf([&] { w.setName("late"); }),
              "setName(): changing name of an output vector after record() calls is not allowed");
}

TEST_F(OutVectorTest, RecordsInNonDecreasingTimeOrder)
{
    cOutVector v("v");
    simulation.setSimTime(2);
    EXPECT_TRUE(v.record(10));
    EXPECT_TRUE(v.record(11)); // same time again
    // The last recorded time is 2, so 1 is refused. The exception must come before any counter or
    // the log changes.
    EXPECT_EQ(errorOf([&] { v.recordWithTimestamp(1, 12); }),
              "Cannot record data with an earlier timestamp (t=       1  ( 1.00s)) than the previously recorded value");
    EXPECT_EQ(v.valuesReceived(), 2);
    EXPECT_EQ(v.valuesStored(), 2);
    EXPECT_TRUE(v.recordWithTimestamp(2, 13)); // the rejected call left the last time alone
    EXPECT_EQ(app.log(),
              (Log{"register #0 'net.sink' 'v' tuple 1", "record #0 t=2 10", "record #0 t=2 11", "record #0 t=2 13"}));
}

TEST_F(OutVectorTest, ValueCountMustMatchTheTuple)
{
    cOutVector one("one", 1);
    cOutVector two("two", 2);
    // Both ways of recording must check the count, in both directions, and refuse before anything
    // is counted.
    EXPECT_EQ(errorOf([&] { one.record(1, 2); }), "Bad number of arguments, 2 expected");
    EXPECT_EQ(errorOf([&] { one.recordWithTimestamp(0, 1, 2); }), "Bad number of arguments, 2 expected");
    EXPECT_EQ(errorOf([&] { two.record(1); }), "Bad number of arguments, 1 expected");
    EXPECT_EQ(errorOf([&] { two.recordWithTimestamp(0, 1); }), "Bad number of arguments, 1 expected");
    EXPECT_EQ(one.valuesReceived() + two.valuesReceived(), 0);
    EXPECT_EQ(two.tuple(), 2);

    // Values on either side of the supported 1 and 2. The constructor throws, so no object exists
    // that could deregister later.
    for (int bad : {0, 3, -1}) {
        std::string expected = "(cOutVector)bad: constructor: invalid value (" + std::to_string(bad) +
                               ") for tuple; supported values are 1 and 2";
        EXPECT_EQ(errorOf([&] { cOutVector v("bad", bad); }), expected);
    }
    // The two entries come from the vectors one and two above.
    EXPECT_EQ(app.log().size(), 2u) << "a refused vector registers nothing";
}

namespace {
struct Seen {
    std::vector<std::string> calls;
};
// data is the pointer given to setCallback() and must point to a Seen. Time and values are cut to
// integers: time 5 with values 1 and 0 becomes "5:1,0".
void remember(void* data, simtime_t t, double v1, double v2)
{
    static_cast<Seen*>(data)->calls.push_back(std::to_string((int)t) + ":" + std::to_string((int)v1) + "," +
                                              std::to_string((int)v2));
}
} // namespace

TEST_F(OutVectorTest, DisabledVectorCountsAndCallsBackButStoresNothing)
{
    // Declared before the vector, so it outlives the object that holds its address.
    Seen seen;
    cOutVector v;
    v.setCallback(remember, &seen);
    v.disable();
    EXPECT_FALSE(v.isEnabled());
    EXPECT_FALSE(v.recordWithTimestamp(5, 1));
    EXPECT_EQ(v.valuesReceived(), 1);
    EXPECT_EQ(v.valuesStored(), 0);
    EXPECT_TRUE(app.log().empty()) << "a disabled unnamed vector does not even register";
    // The time check spans the disabled period.
    EXPECT_NE(errorOf([&] { v.recordWithTimestamp(4, 2); }), "(no error)");

    v.enable();
    EXPECT_TRUE(v.recordWithTimestamp(6, 3));
    // A null function removes the callback, so the value at time 7 is stored but missing from
    // seen.
    v.setCallback(nullptr, nullptr);
    EXPECT_TRUE(v.recordWithTimestamp(7, 4));
    // A vector of single values reports 0 as its second value. The refused call at time 4 reached
    // neither the callback nor the counter, which is 3 for times 5, 6 and 7.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"5:1,0", "6:3,0"}));
    EXPECT_EQ(v.valuesReceived(), 3);
    EXPECT_EQ(v.valuesStored(), 2);
    EXPECT_EQ(app.log(), (Log{"register #0 'net.sink' null tuple 1", "record #0 t=6 3", "record #0 t=7 4"}));
}

TEST_F(OutVectorTest, CallbackSeesBothValuesOfAPair)
{
    Seen seen;
    cOutVector v("pair", 2);
    v.setCallback(remember, &seen);
    v.recordWithTimestamp(3, 7, 8);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"3:7,8"}));
}

TEST_F(OutVectorTest, DeclinedValuesAreReceivedButNotStored)
{
    cOutVector v("v");
    EXPECT_TRUE(v.recordWithTimestamp(1, 1));
    // From here on the manager turns values down. The result becomes false and the stored count
    // stands still, while the received count goes on.
    app.manager->accepting = false;
    EXPECT_FALSE(v.recordWithTimestamp(2, 2));
    EXPECT_FALSE(v.recordWithTimestamp(3, 3));
    EXPECT_EQ(v.valuesReceived(), 3);
    EXPECT_EQ(v.valuesStored(), 1);
    EXPECT_EQ(v.info(), "received 3 values, stored 1");
}

TEST_F(OutVectorTest, CopyingAndPackingAreRefused)
{
    cOutVector v("v");
    const std::string noCopy = "(cOutVector)v: Assignment, copying, dup() not supported by this class";
    EXPECT_EQ(errorOf([&] { cOutVector copy(v); }), noCopy);
    // dup() is expected to throw, so delete is reached only if a copy was made after all.
    EXPECT_EQ(errorOf([&] { delete v.dup(); }), noCopy);
    // Assignment reports the name of the target, which is unnamed here, while the copy constructor
    // reports that of the source.
    EXPECT_EQ(errorOf([&] {
                  cOutVector other;
                  other = v;
              }),
              "(cOutVector): Assignment, copying, dup() not supported by this class");
    TestCommBuffer buf;
    EXPECT_EQ(errorOf([&] { v.netPack(&buf); }), "(cOutVector)v: netPack() not supported");
    EXPECT_EQ(errorOf([&] { v.netUnpack(&buf); }), "(cOutVector)v: netUnpack(): not supported");
}

// These tests have no fixture and so no context module. Their suite needs a different name because
// GoogleTest does not allow TEST and TEST_F in one suite.
TEST(OutVector, OutsideAModuleRegistersUnderAnEmptyPath)
{
    VectorAppGuard app;
    cOutVector v("global");
    EXPECT_EQ(app.log(), (Log{"register #0 '' 'global' tuple 1"}));
}

TEST(OutVector, WithoutVectorManagerNothingIsStored)
{
    for (bool withApp : {false, true}) {
        // Covers having no application at all and having one that stores no vectors. The guard is
        // declared before the vector and therefore outlives it.
        std::unique_ptr<TestAppGuard> guard(withApp ? new TestAppGuard : nullptr);
        cOutVector v("v");
        EXPECT_FALSE(v.recordWithTimestamp(1, 2)) << withApp;
        EXPECT_EQ(v.valuesReceived(), 1) << withApp;
        EXPECT_EQ(v.valuesStored(), 0) << withApp;
        // info() depends on registration, not on the received count, which is already 1.
        EXPECT_EQ(v.info(), "(no values recorded yet)") << withApp;
    }
}

TEST(OutVector, FactoryMakesAnEnabledUnnamedVectorOfOneValue)
{
    // The object is held through its base class, and the cast below only borrows it.
    std::unique_ptr<cPolymorphic> obj(createOne("cOutVector"));
    auto* v = dynamic_cast<cOutVector*>(obj.get());
    // Must stop the test on failure, because the checks below dereference v.
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name(), "");
    EXPECT_TRUE(v->isEnabled());
    EXPECT_EQ(v->tuple(), 1);
}
