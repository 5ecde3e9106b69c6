/*
 * Checks that a compound module passes a start request down its whole subtree, refuses to be the
 * end point of a message, and cannot be duplicated or copied. StartedModule overrides
 * scheduleStart() to append its path and the time to a static log that its instances share, so the
 * log has to be cleared before the network is started. Refusals are compared as text, obtained
 * through errorOf().
 */
#include "kernel/ccompoundmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernelfixtures.h"
#include "testutil.h"

// Records when it is started. Outside the anonymous namespace so that its class name reads plainly.
class StartedModule : public TestSimpleModule {
public:
    static std::vector<std::string> log;
    explicit StartedModule(const char* name) : TestSimpleModule(name) {}
    // The cast drops any fraction of the time, so 7 is logged as "@7".
    void scheduleStart(simtime_t t) override { log.push_back(fullPath() + "@" + std::to_string((int)t)); }
};
std::vector<std::string> StartedModule::log;

namespace {

TEST(cCompoundModule, StartsItsSubmodulesInOrderAtAnyDepth)
{
    auto* net = new cCompoundModule("net");
    auto* inner = new cCompoundModule("inner");
    inner->changeParentTo(net);
    (new StartedModule("x"))->changeParentTo(inner);
    (new StartedModule("y"))->changeParentTo(net);
    (new StartedModule("z"))->changeParentTo(inner);

    StartedModule::log.clear();
    // The walk is depth first in order of attachment: inner was attached before y, so z is logged
    // ahead of y although it was attached last.
    net->scheduleStart(7);
    EXPECT_EQ(StartedModule::log, (std::vector<std::string>{"net.inner.x@7", "net.inner.z@7", "net.y@7"}));
    delete net;
}

TEST(cCompoundModule, AMessageEndingHereIsAnError)
{
    cCompoundModule mod("box");
    mod.addGate("out", 'O');
    cMessage msg("frame");
    EXPECT_EQ(errorOf([&] { mod.arrived(&msg, 0, 0); }),
              "Message (cMessage)`frame' arrived at COMPOUND module gate `box.out' (which is not further connected)");
}

TEST(cCompoundModule, InfoAndCopying)
{
    TestModule mod("box", 12);
    EXPECT_EQ(mod.info(), "id=12");
    const std::string refusal = "(TestModule)box: This object cannot DUP itself";
    EXPECT_EQ(errorOf([&] { delete mod.dup(); }), refusal);
    TestModule other("other", 13);
    EXPECT_EQ(errorOf([&] { other = mod; }), "(TestModule)other: This object cannot DUP itself");
    cModule& same = mod;
    mod = static_cast<TestModule&>(same); // assigning a module to itself is allowed
    // Unlike the refusals above, this one names cModule: while a base constructor runs, the object
    // has only the dynamic type of that base.
    EXPECT_EQ(errorOf([&] { cCompoundModule copy(mod); }), "(cModule)box: This object cannot DUP itself");
}

} // namespace
