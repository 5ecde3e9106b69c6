/*
 * Checks how error texts are built and what the exception objects record. A numeric code picks a
 * printf-style template, the arguments fill it in, and an object passed along may add a prefix;
 * the module in context at construction supplies the id, class name and path. ContextGuard sets
 * that module for a scope, so the position of each construction relative to a guard matters. The
 * free functions wrap the same classes and throw them as pointers, which the catching code
 * deletes. The last tests cover settings under which constructing an error ends the process.
 */
#include "kernel/cexception.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "kernel/cdefaultlist.h"
#include "kernel/cenvir.h"
#include "kernel/zrxutil.h"
#include "kernelfixtures.h"

namespace {

TEST(ErrorTable, Texts)
{
    // The position in this array is the error code, so adding or dropping an entry shifts the
    // codes after it. For example, entry 49 is the scheduling error and entry 54 the bare \"%s\"
    // used when no code is given.
    const char* expected[58] = {
        "No error -- everything's fine",
        "Cannot cast from type %s to %s",
        "cPar indirection would create circular reference",
        "Bad number of arguments, %d expected",
        ("Cannot find module interface `%s', needed to create module of type `%s' -- compile and link NED file with "
         "its definition into the program, or load it dynamically"),
        "Error during starting up user interface",
        "Simulation stopped by partition %d: %s",
        "No such module or module finished already",
        "Module has no gate %d",
        "send(): Gate `%s' is an input gate",
        "No module parameter called `%s'",
        "Not enough memory on heap",
        "Incausality during simulation",
        "Message sent to already terminated module `%s'",
        "Transfer to nonexistent, finished or compound module",
        "setValue(): Type %s does not suit arg types",
        "Something unexpected happened (internal error)",
        "Cannot use receive..() or wait() with handleMessage()",
        "",
        "No more events -- simulation ended",
        "Module initialization error",
        "Object #%d not found",
        "Object #%d not found",
        "Cannot write output vector file",
        "Cannot write parameter change file",
        "wait(): negative delay",
        "",
        "Floating point exception",
        "receive()/receiveNew(): negative timeout",
        "Message cannot be delivered",
        "Simulation cancelled",
        "Network definition not found",
        "Badly formed Reverse Polish expression",
        "All finish() functions called, simulation ended",
        "Simulation stopped with endSimulation()",
        "CPU time limit reached -- simulation stopped",
        "Simulation time limit reached -- simulation stopped",
        "This object cannot DUP itself",
        "FSM: infinite loop of transient states (now in state %s)",
        "FSM: state changed during state entry code (now in state %s)",
        "Assignment, copying, dup() not supported by this class",
        "Badly connected gate",
        "Gate not connected to anything",
        "",
        "",
        "",
        "",
        "Simulation kernel was compiled without parallel simulation support (WITH_PARSIM=no)",
        "Bad command line argument",
        "Cannot schedule message (%s)%s to the past, t=%lg",
        "receiveOn(): gate %d is output gate",
        "Channel error out of range [0..1]",
        "Delay time less than zero",
        "Array index out of bounds",
        "%s",
        "Not enough memory on heap for module %s",
        "User error: %s",
        "",
    };
    for (int i = 0; i < 58; i++)
        EXPECT_STREQ(errorMessage(i), expected[i]) << i;
    // 57 is the last code; numbers on either side of the table give an empty text instead of
    // reading outside it.
    EXPECT_STREQ(errorMessage(58), "");
    EXPECT_STREQ(errorMessage(-1), "");
}

TEST(cException, CodesMessagesAndContext)
{
    TestModule mod("mod", 7);
    {
        ContextGuard ctx(&mod);
        // Without a code, the format and its arguments make up the whole message and the code is
        // 54.
        cRuntimeError e("value %d", 42);
        EXPECT_EQ(e.errorCode(), 54);
        EXPECT_STREQ(e.message(), "value 42");
        EXPECT_EQ(e.moduleID(), 7);
        EXPECT_STREQ(e.moduleClassName(), "TestModule");
        EXPECT_STREQ(e.moduleFullPath(), "mod"); // no parent module: the full name alone

        // With a code, the arguments fill the template from the table: its two %s take
        // \"cMessage\" and \"msg\", and %lg prints 1.5. Their types must match the template, as
        // nothing converts variadic arguments.
        cRuntimeError coded(eSCHPAST, "cMessage", "msg", 1.5);
        EXPECT_EQ(coded.errorCode(), 49);
        EXPECT_STREQ(coded.message(), "Cannot schedule message (cMessage)msg to the past, t=1.5");

        // A copy keeps the text and the recorded module details of its source.
        cException copy(coded);
        EXPECT_STREQ(copy.message(), coded.message());
        EXPECT_STREQ(copy.moduleFullPath(), "mod");
    }
    // The guard's scope has ended, so there is no module to record: the id is -1 and the names are
    // empty strings, not null.
    cTerminationException t(eENDSIM);
    EXPECT_EQ(t.errorCode(), 34);
    EXPECT_STREQ(t.message(), "Simulation stopped with endSimulation()");
    EXPECT_EQ(t.moduleID(), -1);
    EXPECT_STREQ(t.moduleClassName(), "");
    EXPECT_STREQ(t.moduleFullPath(), "");

    cException bare;
    EXPECT_EQ(bare.errorCode(), 54);
    EXPECT_STREQ(bare.message(), "");

    cEndModuleException end(true);
    EXPECT_TRUE(end.moduleToBeDeleted());
    EXPECT_EQ(end.errorCode(), 54);
    cStackCleanupException cleanup;
    EXPECT_STREQ(cleanup.message(), "");
}

TEST(cException, ObjectPrefixes)
{
    TestModule mod("mod", 3);
    cObject* inside;
    {
        ContextGuard ctx(&mod);
        // Ownership is decided at construction, so the guard must be active here. The other object
        // is created outside a guard and handed to a separate list.
        inside = new cObject("msg"); // the context module owns it
    }
    cDefaultList elsewhere("other");
    cObject* outside = new cObject("far");
    elsewhere.take(outside);

    ContextGuard ctx(&mod);
    // The prefix depends on where the object lives: one owned by the context module shows its
    // class and name, one held elsewhere shows its full path, and the context module itself gets
    // no prefix.
    EXPECT_STREQ(cRuntimeError(inside, "bad %s", "thing").message(), "(cObject)msg: bad thing");
    EXPECT_STREQ(cRuntimeError(outside, "bad").message(), "(cObject).other.far: bad");
    EXPECT_STREQ(cRuntimeError(&mod, "bad").message(), "bad");
    EXPECT_STREQ(cRuntimeError(inside, eNOGATE, 5).message(), "(cObject)msg: Module has no gate 5");
    // Both objects are deleted while their owners, which are locals of this test, still exist.
    delete inside;
    delete outside;
}

TEST(cException, MessagesAreCutAt1023)
{
    // 1023 characters and the terminating zero make 1024. The second case has a name of 1500
    // characters, so the prefix alone would overflow, and the limit must cover prefix and text
    // together.
    std::string longtext(3000, 'x');
    cRuntimeError e("%s", longtext.c_str());
    EXPECT_EQ(strlen(e.message()), 1023u);

    cObject obj(std::string(1500, 'n').c_str());
    cRuntimeError p(&obj, "%s", longtext.c_str());
    EXPECT_EQ(strlen(p.message()), 1023u);
}

TEST(FreeFunctions, ErrorTerminateWarning)
{
    try {
        zrx_error("bad %s", "input");
        // Reached only if nothing was thrown; the same pattern guards the other throwing calls.
        FAIL();
    }
    catch (cRuntimeError* e) {
        // Free text passed to zrx_error gets code 56 and its \"User error: \" template, unlike a
        // cRuntimeError built directly from text, which has 54 and no such lead.
        EXPECT_EQ(e->errorCode(), 56);
        EXPECT_STREQ(e->message(), "User error: bad input");
        delete e;
    }
    try {
        zrx_error(eINFLOOP, "IDLE");
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_EQ(e->errorCode(), 38);
        EXPECT_STREQ(e->message(), "FSM: infinite loop of transient states (now in state IDLE)");
        delete e;
    }
    try {
        // A second formatting pass would take the %s in the argument as a conversion and read an
        // argument that was not passed.
        zrx_error(eINFLOOP, "100%s"); // formatted once: the argument's own % stays
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "FSM: infinite loop of transient states (now in state 100%s)");
        delete e;
    }
    try {
        zrx_terminate("done %d%%", 100);
        FAIL();
    }
    catch (cTerminationException* e) {
        // Terminating with free text uses code 54, so no lead is put before it.
        EXPECT_EQ(e->errorCode(), 54);
        EXPECT_STREQ(e->message(), "done 100%");
        delete e;
    }
    try {
        zrx_terminate(eSIMTIME);
        FAIL();
    }
    catch (cTerminationException* e) {
        EXPECT_EQ(e->errorCode(), 36);
        EXPECT_STREQ(e->message(), "Simulation time limit reached -- simulation stopped");
        delete e;
    }
    std::string longtext(2000, 'y');
    try {
        zrx_error("%s", longtext.c_str());
        FAIL();
    }
    catch (cRuntimeError* e) {
        // The user's text is cut to 511 characters before it goes into the template, so the
        // message has 12 + 511 = 523 characters, well below the 1023 limit for whole messages.
        EXPECT_EQ(std::string(e->message()), "User error: " + std::string(511, 'y'));
        delete e;
    }

    // Warnings go to standard output and do not throw. Inside a module its name comes first, and a
    // code works in place of a text.
    testing::internal::CaptureStdout();
    zrx_warning("careful %d", 1);
    {
        TestModule mod("m", 1);
        ContextGuard ctx(&mod);
        zrx_warning(eNEGDELAY);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n<!> careful 1.\n\n\n<!> Module m: Delay time less than zero.\n\n");
}

using ExceptionDeathTest = testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others. The statement runs in a
// child process, so the redirected descriptor and the guard do not affect later tests.
TEST_F(ExceptionDeathTest, OutsideMainPrintsAndExits)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // death tests match standard error
            OutsideMainGuard outside;
            cRuntimeError e("registration of %s failed", "Foo");
        },
        testing::ExitedWithCode(1), "Error during startup/shutdown: registration of Foo failed\\. Exiting\\.");
}

TEST_F(ExceptionDeathTest, DebugOnErrorsTraps)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            ev.debugOnErrors = true;
            cRuntimeError e("broken");
        },
        testing::KilledBySignal(SIGTRAP),
        "RUNTIME ERROR\\. A cRuntimeError exception is about to be thrown(.|\n)*"
        "See error text below\\.\n\n<!> Error: broken\\.");
}

} // namespace
