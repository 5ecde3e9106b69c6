/*
 * Tests how a module parameter reports a change of its value to its owner module, how it builds
 * its full path, and which copies keep the owner link. The fixture hands p to owner and lets
 * caller play the module whose code makes the change. A setter calls handleParameterChange()
 * before it returns, so a test can read owner.log right after the change. Context module and
 * context type are global state in simulation, which the tests set through scoped guards.
 */
#include "kernel/cmodpar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/ccontextswitcher.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "testutil.h"

// Logs each parameter change it is told about with the context module at that moment, and can
// refuse a change. Outside the anonymous namespace so that its class name reads plainly.
class WatchingModule : public TestModule {
public:
    std::vector<std::string> log;
    bool refuse = false;
    explicit WatchingModule(const char* name) : TestModule(name, 0) {}
    void handleParameterChange(const char* parname) override
    {
        cModule* context = simulation.contextModule();
        // During the call the context should be the owner, so a correct entry reads "p in owner"
        // even when caller made the change.
        log.push_back(std::string(parname) + " in " + (context ? context->fullPath() : "(none)"));
        // The entry is logged first, so a refused change still leaves a trace.
        if (refuse)
            throw new cRuntimeError("change of %s refused", parname);
    }
};

namespace {

// A parameter "p" of module "owner", changed by code running in module "caller".
class cModuleParNotification : public ::testing::Test {
protected:
    WatchingModule owner{"owner"};
    WatchingModule caller{"caller"};
    // Declared after both modules and so destroyed before them: its owner pointer never outlives
    // the owner.
    cModulePar p{"p"};

    ~cModuleParNotification() noexcept override {}
    void SetUp() override { p.setOwnerModule(&owner); }
    void TearDown() override { simulation.setContextType(CTX_EVENT); }
};

TEST_F(cModuleParNotification, OnlyChangesDuringEventHandlingAreReported)
{
    for (int contextType : {CTX_BUILD, CTX_INITIALIZE, CTX_EVENT, CTX_FINISH}) {
        SCOPED_TRACE(contextType);
        owner.log.clear();
        cContextTypeSwitcher type(contextType);
        ContextGuard inCaller(&caller);
        // The context type doubles as the value, so the last check of the round proves that
        // unreported changes are stored too.
        p.setLongValue(contextType);
        const std::vector<std::string> expected =
            contextType == CTX_EVENT ? std::vector<std::string>{"p in owner"} : std::vector<std::string>{};
        EXPECT_EQ(owner.log, expected);
        EXPECT_TRUE(caller.log.empty());
        EXPECT_EQ(simulation.contextModule(), &caller);
        EXPECT_EQ(p.longValue(), contextType);
    }
}

// Every way of changing the value is reported once; the changed flag of plain parameters is not set.
TEST_F(cModuleParNotification, EveryKindOfChangeIsReportedOnce)
{
    cContextTypeSwitcher type(CTX_EVENT);
    cPar source("source");
    source.setStringValue("s");
    p = 3L;
    EXPECT_FALSE(p.changed());
    p.setFromText("true", '?');
    // The qualified call runs cPar's own assignment, which must report as well.
    p.cPar::operator=(source);
    p.setPointerValue(nullptr);
    p.setPointerValue(&owner); // only the pointer changes
    EXPECT_FALSE(p.setFromText("not a value", '?'));
    // Five entries: 3L, "true", the copy of source, the null pointer and &owner. The text that
    // failed to parse adds none.
    EXPECT_EQ(owner.log, std::vector<std::string>(5, "p in owner"));
}

TEST_F(cModuleParNotification, RedirectedChangesReachTheTargetsModule)
{
    WatchingModule other("other");
    cModulePar q("q");
    q.setOwnerModule(&other);
    p.setRedirection(&q);
    // Drops whatever setRedirection() may have logged, so that the checks cover the assignment
    // alone.
    owner.log.clear();
    cContextTypeSwitcher type(CTX_EVENT);
    p.setDoubleValue(2.5);
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(other.log, std::vector<std::string>{"q in other"});
}

TEST_F(cModuleParNotification, ModuleErrorsPassThroughAfterTheContextIsRestored)
{
    cContextTypeSwitcher type(CTX_EVENT);
    ContextGuard inCaller(&caller);
    owner.refuse = true;
    EXPECT_EQ(errorOf([&] { p.setLongValue(8); }), "change of p refused");
    EXPECT_EQ(simulation.contextModule(), &caller);
    // The value is stored before the module is told, and a refusal does not roll it back.
    EXPECT_EQ(p.longValue(), 8);
}

TEST(cModulePar, WithoutOwnerModuleNothingIsReported)
{
    // In event context the missing owner is the one reason left for silence.
    cContextTypeSwitcher type(CTX_EVENT);
    cModulePar p("p");
    p.setLongValue(1);
    EXPECT_EQ(p.longValue(), 1);
    EXPECT_FALSE(p.changed());
}

TEST(cModulePar, FullPathIsBelowTheOwnerModule)
{
    TestModule net("net", 1);
    cModulePar p("parameter");
    EXPECT_EQ(p.fullPath(), "parameter");
    char buf[64];
    EXPECT_STREQ(p.fullPath(buf, sizeof(buf)), "parameter");

    p.setOwnerModule(&net);
    EXPECT_EQ(p.fullPath(), "net.parameter");
    EXPECT_STREQ(p.fullPath(buf, sizeof(buf)), "net.parameter");
    // Twelve bytes hold eleven characters and the terminator: "net.para" and three dots.
    EXPECT_STREQ(p.fullPath(buf, 12), "net.para...");
    // On failure the message is the return value, while buf itself becomes an empty string.
    EXPECT_STREQ(p.fullPath(buf, 3), "(fullPath(): no buffer or buffer too small)");
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(p.fullPath(nullptr, 64), "(fullPath(): no buffer or buffer too small)");
    EXPECT_EQ(errorOf([&] { p.stringValue(); }),
              "(cModulePar)net.parameter: Cannot cast from type long (L) to string (S)");
}

TEST(cModulePar, CopiesKeepOrDropTheModuleAsDefined)
{
    TestModule net("net", 1);
    TestModule other("other", 2);
    cModulePar p("p");
    p.setOwnerModule(&net);
    p.setStringValue("v");

    cModulePar copy(p);
    EXPECT_EQ(copy.ownerModule(), &net);
    EXPECT_STREQ(copy.stringValue(), "v");

    // The cast selects the constructor from a plain cPar instead of the copy constructor, and that
    // one sets no owner.
    cModulePar fromPlain(static_cast<const cPar&>(p));
    EXPECT_EQ(fromPlain.ownerModule(), nullptr);
    cModulePar renamed("renamed", p);
    EXPECT_EQ(renamed.ownerModule(), nullptr);
    EXPECT_STREQ(renamed.name(), "renamed");
    EXPECT_STREQ(renamed.stringValue(), "v");

    cModulePar assigned("assigned");
    assigned.setOwnerModule(&other);
    // Assignment takes over the value but leaves the target in its own module.
    assigned = p;
    EXPECT_EQ(assigned.ownerModule(), &other);
    EXPECT_STREQ(assigned.stringValue(), "v");
    assigned = 4L; // the plain assignments stay available
    EXPECT_EQ(assigned.longValue(), 4);

    // dup() yields a plain cPar without a module link, and the caller must delete it.
    cPolymorphic* dup = p.dup();
    EXPECT_STREQ(dup->className(), "cPar");
    EXPECT_STREQ(static_cast<cPar*>(dup)->name(), "p");
    EXPECT_STREQ(static_cast<cPar*>(dup)->stringValue(), "v");
    delete dup;
}

} // namespace
