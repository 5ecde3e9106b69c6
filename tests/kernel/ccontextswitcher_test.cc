/*
 * Checks the scoped switchers for the simulation's context module and context type, and the
 * check_and_cast template. A switcher changes global state in its constructor and puts the
 * previous value back in its destructor, so nested blocks unwind in reverse order. The cast tests
 * catch the error by pointer and delete it themselves.
 */
#include "kernel/ccontextswitcher.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/cdefaultlist.h"
#include "kernel/zrxutil.h"
#include "kernelfixtures.h"

namespace {

TEST(cContextSwitcher, SwitchesAndRestoresContextAndDefaultOwner)
{
    TestModule a("a", 1), b("b", 2);
    {
        cContextSwitcher toA(&a);
        EXPECT_EQ(simulation.contextModule(), &a);
        EXPECT_EQ(cObject::defaultOwner(), &a);
        {
            cContextSwitcher toB(&b);
            // A new object goes to the default owner of the moment, which is b while toB lives.
            cObject* o = new cObject("o");
            EXPECT_EQ(o->owner(), &b);
            toB.methodCall("call %s", std::string(5000, 'x').c_str()); // formatting stays bounded
            delete o;
        }
        EXPECT_EQ(simulation.contextModule(), &a);
        EXPECT_EQ(cObject::defaultOwner(), &a);
    }
    // Holds only if no context module was set when the test began, since a switcher restores what
    // it found.
    EXPECT_EQ(simulation.contextModule(), nullptr);
    EXPECT_EQ(cObject::defaultOwner(), &defaultList);
}

TEST(cContextTypeSwitcher, RestoresPreviousType)
{
    int before = simulation.contextType();
    {
        cContextTypeSwitcher t(CTX_FINISH);
        EXPECT_EQ(simulation.contextType(), CTX_FINISH);
        {
            cContextTypeSwitcher u(CTX_BUILD);
            EXPECT_EQ(simulation.contextType(), CTX_BUILD);
        }
        EXPECT_EQ(simulation.contextType(), CTX_FINISH);
    }
    EXPECT_EQ(simulation.contextType(), before);
}

TEST(CheckAndCast, NullWrongTypeAndSuccess)
{
    cDefaultList list("list");
    cObject* asObject = &list;
    EXPECT_EQ(check_and_cast<cDefaultList*>(asObject), &list);

    cObject plain("plain");
    try {
        check_and_cast<cDefaultList*>(&plain);
        // Reached only if the cast did not throw.
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "check_and_cast(): cannot cast (cObject *).plain to type 'cDefaultList'");
        delete e;
    }
    try {
        check_and_cast<cDefaultList*>((cObject*)nullptr);
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "check_and_cast(): cannot cast NULL pointer to type 'cDefaultList'");
        delete e;
    }
}

} // namespace
