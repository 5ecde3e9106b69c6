/*
 * Checks callbacks that wait for start-up and the global lists that are created on first use. An
 * ExecuteOnStartup object becomes pending when it is constructed, and executeAll() runs what is
 * pending, newest first. The callbacks here add a letter to runLog, which the fixture clears
 * before each test, so the order can be compared. The cSingleton tests then follow a list from
 * creation to deletion and look at the kernel's own lists.
 */
#include "kernel/onstartup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "testutil.h"

namespace {

// Registered below by static objects, like model code registers its classes and functions.
class StartupProbe : public cObject {
public:
    StartupProbe() : cObject("startup-probe") {}
};

double startupTriple(double x)
{
    return 3 * x;
}

} // namespace

Register_Class(StartupProbe);
// The 1 is the number of arguments, and the lookup in the first test has to give the same number.
Register_Function(startupTriple, 1);

namespace {

std::vector<std::string> runLog;

void runA()
{
    runLog.push_back("A");
}
void runB()
{
    runLog.push_back("B");
}
void runC()
{
    runLog.push_back("C");
}
void runFailing()
{
    // Logged before the throw, so that the log also shows a failed run.
    runLog.push_back("F");
    throw new cRuntimeError("registration failed");
}

class ExecuteOnStartupTest : public ::testing::Test {
protected:
    void SetUp() override { runLog.clear(); }
};

TEST_F(ExecuteOnStartupTest, StaticRegistrationsRanBeforeTheTests)
{
    cPolymorphic* obj = createOne("StartupProbe");
    ASSERT_NE(dynamic_cast<StartupProbe*>(obj), nullptr);
    // The created object belongs to the caller.
    delete obj;
    cFunctionType* fn = findFunction("startupTriple", 1);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->mathFunc1Arg()(2), 6);
}

TEST_F(ExecuteOnStartupTest, RunsMostRecentFirstAndEachOnlyOnce)
{
    ExecuteOnStartup::executeAll(); // nothing pending
    EXPECT_TRUE(runLog.empty());

    ExecuteOnStartup a(runA), b(runB);
    ExecuteOnStartup::executeAll();
    EXPECT_EQ(runLog, (std::vector<std::string>{"B", "A"}));
    ExecuteOnStartup::executeAll();
    EXPECT_EQ(runLog.size(), 2u);
}

// A failed start-up followed by another executeAll() (the next library load) must not run the
// callbacks that already ran a second time: they would register everything twice.
TEST_F(ExecuteOnStartupTest, FailureLeavesOnlyTheUnrunCallbacksPending)
{
    // Newest first means C, then F, which throws before A is reached. The failing callback counts
    // as run, so the second executeAll() adds only A.
    ExecuteOnStartup a(runA), failing(runFailing), c(runC);
    EXPECT_EQ(errorOf([] { ExecuteOnStartup::executeAll(); }), "registration failed");
    EXPECT_EQ(runLog, (std::vector<std::string>{"C", "F"}));

    ExecuteOnStartup::executeAll();
    EXPECT_EQ(runLog, (std::vector<std::string>{"C", "F", "A"}));
}

TEST_F(ExecuteOnStartupTest, DestroyedPendingCallbackLeavesTheListIntact)
{
    ExecuteOnStartup a(runA);
    // Held by pointer so that it can be destroyed while its older and newer neighbours are still
    // pending, which takes it from the middle of the list.
    auto b = std::make_unique<ExecuteOnStartup>(runB);
    ExecuteOnStartup c(runC);
    b.reset();
    ExecuteOnStartup::executeAll();
    EXPECT_EQ(runLog, (std::vector<std::string>{"C", "A"}));
}

class Tracked : public cObject {
public:
    static int alive;
    Tracked() : cObject("tracked") { alive++; }
    ~Tracked() noexcept(false) override { alive--; }
};
int Tracked::alive = 0;

TEST(cSingleton, CreatedOnFirstUseOutsideTheOwnershipTreeAndDeletesItsContents)
{
    TestModule mod("mod", 0);
    int modItems = mod.defaultListItems(); // its own gate and parameter arrays
    {
        // The inner block ends the life of the singleton before the last check, which expects both
        // added objects to be gone.
        cSingleton<cArray> things("things");
        EXPECT_FALSE(things.exists());
        cArray* list;
        {
            ContextGuard inModule(&mod); // a registration made while a module runs
            list = things.instance();
        }
        EXPECT_STREQ(list->name(), "things");
        EXPECT_EQ(list->owner(), nullptr);
        // An unchanged count shows that the list did not join the module that was active when it
        // was created.
        EXPECT_EQ(mod.defaultListItems(), modItems);
        EXPECT_EQ(list->capacity(), 0);
        EXPECT_EQ(things.instance(), list);

        list->add(new Tracked);
        list->add(new Tracked);
        // Storage starts at 0 and grows in steps, so two items give a capacity of 10.
        EXPECT_EQ(list->capacity(), 10);
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(cSingleton, KernelListsHaveTheirNamesAndNoOwner)
{
    struct Case {
        cSingleton<cArray>* list;
        const char* name;
    } cases[] = {
        {&networks, "networks"},     {&modinterfaces, "module-interfaces"},
        {&modtypes, "module-types"}, {&channeltypes, "channel-types"},
        {&functions, "functions"},   {&classes, "classes"},
        {&enums, "enums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.list->instance()->name(), c.name);
        EXPECT_EQ(c.list->instance()->owner(), nullptr);
    }
    // find() gives a position, and since 0 is a valid one, the check is for more than -1.
    EXPECT_GT(classes.instance()->find("StartupProbe"), -1);
}

} // namespace
