// Parameters of type 'T': a random variate drawn from a statistic on every read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/cpar.h"
#include "kernel/cvisitor.h"
#include "stats/cstddev.h"
#include "testcommbuffer.h"
#include "testutil.h"

// Draws 1, 2, 3, ... so that each read shows it drew anew; counts live instances. Outside the
// anonymous namespace so that its class name reads plainly in error texts.
class CountingStatistic : public cStdDev {
public:
    static int live;
    double next = 1;
    explicit CountingStatistic(const char* name = nullptr) : cStdDev(name) { live++; }
    CountingStatistic(const CountingStatistic& other) : cStdDev(other), next(other.next) { live++; }
    ~CountingStatistic() override { live--; }
    cPolymorphic* dup() const override { return new CountingStatistic(*this); }
    double random() override { return next++; }
};
int CountingStatistic::live = 0;

// An object that is not a statistic, for the receiver's type check.
class NotAStatistic : public cObject {
public:
    static int live;
    NotAStatistic() { live++; }
    ~NotAStatistic() noexcept(false) override { live--; }
};
int NotAStatistic::live = 0;

namespace {

struct ChildCollector : cVisitor {
    std::vector<cObject*> seen;
    void visit(cObject* obj) override { seen.push_back(obj); }
};

cObject* childOf(cPar& p)
{
    ChildCollector c;
    p.forEachChild(&c);
    return c.seen.size() == 1 ? c.seen[0] : nullptr;
}

class cParStatistic : public ::testing::Test {
protected:
    CountingStatistic stat{"delays"};
    cPar p{"p"};

    ~cParStatistic() noexcept override {}
};

TEST_F(cParStatistic, EveryNumericReadDraws)
{
    cPar& r = p.setDoubleValue(&stat);
    EXPECT_EQ(&r, &p);
    EXPECT_EQ(p.type(), 'T');
    EXPECT_TRUE(p.isNumeric());
    EXPECT_FALSE(p.isConstant());
    EXPECT_EQ(p.doubleValue(), 1);
    EXPECT_EQ(p.doubleValue(), 2);
    EXPECT_EQ(p.longValue(), 3);
    EXPECT_TRUE(p.boolValue());
    EXPECT_EQ((double)p, 5);
    EXPECT_EQ(errorOf([&] { p.stringValue(); }),
              "(cPar)p: Cannot cast from type random number from distribution (T) to string (S)");

    // A redirected parameter draws from its target's statistic.
    cPar q("q");
    q.setRedirection(&p);
    EXPECT_EQ(q.type(), 'T');
    EXPECT_EQ(q.doubleValue(), 6);

    // Freezing keeps one more draw as a constant.
    p.convertToConst();
    EXPECT_EQ(p.type(), 'D');
    EXPECT_EQ(p.doubleValue(), 7);
    EXPECT_EQ(p.doubleValue(), 7);
    EXPECT_NE(stat.owner(), &p);
}

TEST_F(cParStatistic, TextForms)
{
    p.setDoubleValue(&stat);
    EXPECT_EQ(p.getAsText(), "distribution " + stat.fullPath());
    EXPECT_EQ(p.info(), stat.fullPath() + " (T)");

    std::ostringstream os;
    p.writeContents(os);
    EXPECT_EQ(os.str(), "  Type:  T\n  Value: distribution " + stat.fullPath() + "\n");

    // No text form reads as a statistic.
    for (const char* text : {"1", "2.5", "true", "\"delays\"", "10ms", "delays", "uniform(0,1)"}) {
        EXPECT_FALSE(p.setFromText(text, 'T')) << text;
        EXPECT_FALSE(p.setFromText(text, 't')) << text;
    }
    EXPECT_EQ(p.type(), 'T');
}

TEST_F(cParStatistic, NullStatisticIsRefused)
{
    p.setDoubleValue(0.5);
    EXPECT_EQ(errorOf([&] { p.setDoubleValue((cStdDev*)nullptr); }),
              "(cPar)p: setValue(): Type random number from distribution (T) does not suit arg types");
    EXPECT_EQ(p.type(), 'D');
    EXPECT_EQ(p.doubleValue(), 0.5);
}

TEST_F(cParStatistic, OwnershipFollowsTheTakeOwnershipFlag)
{
    ASSERT_EQ(CountingStatistic::live, 1);
    {
        cPar owner("owner");
        owner.takeOwnership(true);
        auto* own = new CountingStatistic("own");
        owner.setDoubleValue(own);
        EXPECT_EQ(own->owner(), &owner);
        EXPECT_EQ(childOf(owner), own);

        // A copy duplicates an owned statistic and draws from its own duplicate.
        cPar copy(owner);
        cObject* dupl = childOf(copy);
        ASSERT_NE(dupl, nullptr);
        EXPECT_NE(dupl, own);
        EXPECT_EQ(dupl->owner(), &copy);
        EXPECT_EQ(CountingStatistic::live, 3);
        EXPECT_FALSE(copy.equalsTo(&owner));
        EXPECT_EQ(owner.doubleValue(), 1);
        EXPECT_EQ(copy.doubleValue(), 1);

        // A new value releases the owned statistic.
        copy.setLongValue(4);
        EXPECT_EQ(CountingStatistic::live, 2);
    }
    EXPECT_EQ(CountingStatistic::live, 1);

    // Without the flag the statistic is only pointed at, and copies share it.
    p.setDoubleValue(&stat);
    EXPECT_NE(stat.owner(), &p);
    cPar shared(p);
    EXPECT_EQ(childOf(shared), &stat);
    EXPECT_TRUE(shared.equalsTo(&p));
    EXPECT_EQ(shared.doubleValue(), 1);
    EXPECT_EQ(p.doubleValue(), 2);
    EXPECT_EQ(CountingStatistic::live, 1);
}

class cParStatisticPacking : public ::testing::Test {
protected:
    TestCommBuffer buf;
    cPar out{"out"};
    cPar in{"in"};

    ~cParStatisticPacking() noexcept override {}

    void header(char type)
    {
        buf.pack("name");
        buf.pack(type);
        buf.pack(false);
        buf.pack(false);
        buf.pack((const char*)nullptr);
    }
};

TEST_F(cParStatisticPacking, OwnedStatisticTravelsWithTheParameter)
{
    TestCommBuffer::registerClass<cStdDev>("cStdDev");
    out.takeOwnership(true);
    auto* sent = new cStdDev("st");
    sent->collect(2.5);
    out.setDoubleValue(sent);
    out.netPack(&buf);
    in.netUnpack(&buf);
    EXPECT_TRUE(buf.isBufferEmpty());

    ASSERT_EQ(in.type(), 'T');
    cObject* got = childOf(in);
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got, sent);
    EXPECT_EQ(got->owner(), &in);
    EXPECT_STREQ(got->name(), "st");
    EXPECT_EQ(in.doubleValue(), 2.5); // one sample: every draw gives it
    EXPECT_EQ(in.info(), got->fullPath() + " (T)");
}

TEST_F(cParStatisticPacking, ForeignStatisticIsRefusedBeforePacking)
{
    CountingStatistic foreign("foreign");
    out.setDoubleValue(&foreign);
    EXPECT_EQ(errorOf([&] { out.netPack(&buf); }),
              "(cPar)out: netPack(): cannot transmit pointer to \"external\" object");
    EXPECT_EQ(buf.size(), 0u);
    out.setLongValue(0); // foreign goes first
}

// A value without a statistic can only arrive from another partition; reading it must fail
// cleanly rather than crash.
TEST_F(cParStatisticPacking, MissingStatisticArrivesAsNull)
{
    header('T');
    buf.packFlag(false);
    in.netUnpack(&buf);
    EXPECT_TRUE(buf.isBufferEmpty());
    EXPECT_EQ(in.type(), 'T');
    EXPECT_EQ(in.getAsText(), "distribution NULL");
    EXPECT_EQ(in.info(), "null (T)");
    EXPECT_EQ(errorOf([&] { in.doubleValue(); }), "(cPar)name: doubleValue(): no distribution to draw from (type 'T')");
    EXPECT_EQ(errorOf([&] { in.longValue(); }), "(cPar)name: doubleValue(): no distribution to draw from (type 'T')");
}

TEST_F(cParStatisticPacking, ReceiverRefusesAnObjectThatIsNoStatistic)
{
    TestCommBuffer::registerClass<NotAStatistic>("NotAStatistic");
    NotAStatistic sample;
    header('T');
    buf.packFlag(true);
    buf.packObject(&sample);
    in.setDoubleValue(0.25);
    EXPECT_EQ(errorOf([&] { in.netUnpack(&buf); }),
              "(cPar)in: netUnpack(): object of class NotAStatistic sent for type 'T' is not a statistic");
    EXPECT_EQ(NotAStatistic::live, 1); // the received one is gone again
    EXPECT_STREQ(in.name(), "in");
    EXPECT_EQ(in.type(), 'D');
    EXPECT_EQ(in.doubleValue(), 0.25);
}

} // namespace
