/*
 * Tests the global ev object and the application behind it: option parsing, text output, prompts,
 * cancellation, notifications and generator range errors. Most tests first create a TestAppGuard,
 * then act through ev and inspect what the test application recorded or feed it prepared replies.
 * As ev is shared by the whole process, a test that changes a setting on it has to put it back.
 * Errors are thrown as pointers, so each catch block deletes what it caught.
 */
#include "kernel/cenvir.h"

#include <gtest/gtest.h>

#include <string>

#include "environment/arglist.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "testapp.h"
#include "testutil.h"

namespace {

TEST(ArgList, OptionMatching)
{
    const char* argv[] = {"zorvane", "-fmy.ini", "-F", "second.ini", "-f", "-Help", "-r", "3", "-l", "x"};
    ArgList args(10, const_cast<char**>(argv));
    EXPECT_TRUE(args.argGiven('f'));
    EXPECT_TRUE(args.argGiven('h')); // "-Help" counts by its second character
    EXPECT_FALSE(args.argGiven('u'));
    EXPECT_STREQ(args.argValue('f', 0), "my.ini");
    EXPECT_STREQ(args.argValue('f', 1), "second.ini");
    EXPECT_EQ(args.argValue('f', 2), nullptr); // followed by an option
    EXPECT_EQ(args.argValue('f', 3), nullptr); // no such occurrence
    EXPECT_STREQ(args.argValue('h'), "elp");
    EXPECT_STREQ(args.argValue('R'), "3");
    EXPECT_STREQ(args.argValue('l'), "x");

    // The option is the last argument, so there is no following one to take as its value.
    const char* prog[] = {"zorvane", "-f"};
    ArgList last(2, const_cast<char**>(prog));
    EXPECT_EQ(last.argValue('f'), nullptr);
}

TEST(cEnvir, StreamHandsTextOnAtNewlines)
{
    TestAppGuard g;
    ev << "partial " << 42;
    // Streamed text is held back until a newline arrives. The next write then releases all that is
    // held, including the "next" after the newline.
    EXPECT_EQ(g.app->output, "");
    ev << " line\nnext";
    EXPECT_EQ(g.app->output, "partial 42 line\nnext");
    ev.printf("%s=%d\n", "x", 5);
    EXPECT_EQ(g.app->output, "partial 42 line\nnextx=5\n");
    ev << "tail";
    // Ends the pending text with a newline of its own, as the expected output shows.
    ev.flushlastline();
    EXPECT_EQ(g.app->output, "partial 42 line\nnextx=5\ntail\n");
}

// Keeps the questions it is asked.
class AskedApp : public TestApp {
public:
    std::vector<std::string> questions;
    int askYesNo(const char* question) override
    {
        questions.push_back(question);
        return TestApp::askYesNo(question);
    }
};

TEST(cEnvir, TextLongerThanTheSharedBufferIsWhole)
{
    AskedApp app;
    // AskedApp is installed by hand because the questions have to be recorded by the subclass,
    // which TestAppGuard does not create.
    UserInterfaceGuard installed(&app);
    const std::string longText(3000, 'x');
    ev.printf("%s|\n", longText.c_str());
    EXPECT_EQ(app.output, longText + "|\n");
    ev.printfmsg("%s|", longText.c_str());
    app.yesNoAnswers = {1};
    EXPECT_TRUE(ev.askYesNo("%s?", longText.c_str()));
    EXPECT_EQ(app.messages, std::vector<std::string>{longText + "|"});
    EXPECT_EQ(app.questions, std::vector<std::string>{longText + "?"});
    // The reply of gets belongs to the caller: later text in the shared buffer leaves it alone.
    app.replies = {"reply"};
    std::string reply = ev.gets("value?", longText.c_str());
    ev.printf("%s\n", "other text");
    EXPECT_EQ(reply, "reply");
}

TEST(cEnvir, DisabledDropsTextButNotMessages)
{
    TestAppGuard g;
    ev.disable_tracing = true;
    ev << "hidden\n";
    ev.printf("also hidden\n");
    ev.puts("and this\n");
    ev.printfmsg("shown %d", 1);
    // Restored before the last write, both to show that output resumes and because later tests use
    // the same ev.
    ev.disable_tracing = false;
    ev << "visible\n";
    EXPECT_EQ(g.app->output, "visible\n");
    EXPECT_EQ(g.app->messages, std::vector<std::string>{"shown 1"});
}

TEST(cEnvir, WithoutUserInterfacePrintsToStandardOutput)
{
    // No guard is created here on purpose: the fallback to standard output is reached only while
    // no user interface is installed.
    testing::internal::CaptureStdout();
    ev.printfmsg("careful %s", "now");
    ev << "plain\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n<!> careful now\n\nplain\n");
    EXPECT_EQ(ev.numRNGs(), 0);
    EXPECT_TRUE(ev.isModuleLocal(nullptr, "m", -1));
    // Nobody can answer a prompt: that is a cancellation, not a crash.
    EXPECT_EQ(errorOf([] { ev.askYesNo("sure?"); }), "Simulation cancelled");
    EXPECT_EQ(errorOf([] { ev.gets("value?"); }), "Simulation cancelled");
    try {
        ev.rng(0);
        // Reached only if nothing was thrown; FAIL() records the failure and leaves the test.
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "RNG index 0 is out of range (num-rngs=0, check the configuration)");
        delete e;
    }
}

TEST(cEnvir, PromptsAndCancellation)
{
    TestAppGuard g;
    // One reply is queued for two prompts. The first gets "12" rather than its default "7", and
    // the second finds the queue empty, which counts as cancelling.
    g.app->replies = {"12"};
    EXPECT_EQ(ev.gets("value?", "7"), "12");
    try {
        ev.gets("again?");
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_EQ(e->errorCode(), eCANCEL);
        EXPECT_STREQ(e->message(), "Simulation cancelled");
        delete e;
    }
    // The three answers are used in order: 1 is yes, 0 is no, and -1 makes askYesNo() throw the
    // cancellation error.
    g.app->yesNoAnswers = {1, 0, -1};
    EXPECT_TRUE(ev.askYesNo("sure %d?", 1));
    EXPECT_FALSE(ev.askYesNo("sure?"));
    try {
        ev.askYesNo("sure?");
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_EQ(e->errorCode(), eCANCEL);
        delete e;
    }
}

TEST(cEnvir, NotificationsAndUndisposedObjects)
{
    TestAppGuard g;
    g.app->recordDeletions = true;
    cObject* obj = new cObject("gone");
    delete obj;
    // The pointer is only compared, not followed, since its object is already gone.
    EXPECT_EQ(g.app->deleted, std::vector<cObject*>{obj});
    g.app->recordDeletions = false;

    cObject kept("kept");
    testing::internal::CaptureStdout();
    // Printing is still off for this call, so the single expected line comes from the second one.
    ev.undisposedObject(&kept);
    g.app->setPrintUndisposed(true);
    ev.undisposedObject(&kept);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "undisposed: (cObject) .kept\n");

    EXPECT_EQ(ev.getUniqueNumber(), 0u);
    EXPECT_EQ(ev.getUniqueNumber(), 1u);
}

TEST(TZorvaApp, ErrorDisplayAndGeneratorRange)
{
    TestAppGuard g;
    cRuntimeError plain("plain failure");
    // displayError() puts "Error: " in front and displayMessage() does not; both add the full
    // stop.
    g.app->displayError(&plain);
    g.app->displayMessage(&plain);
    EXPECT_EQ(g.app->messages, (std::vector<std::string>{"Error: plain failure.", "plain failure."}));
    try {
        ev.rng(2);
        FAIL();
    }
    catch (cRuntimeError* e) {
        EXPECT_STREQ(e->message(), "RNG index 2 is out of range (num-rngs=0, check the configuration)");
        delete e;
    }
}

} // namespace
