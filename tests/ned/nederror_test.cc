// Error reporting of the NED library: the three forms of NEDError, the errors-occurred flag,
// NEDException and the process exit of NEDInternalError.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ned/nederror.h"
#include "nedelements.h"

namespace {

// The flag, the kept lines and the count are shared by the whole process. Clearing before a test
// protects it from earlier errors, and clearing afterwards keeps its own from leaking into later
// tests.
class NEDErrorReports : public testing::Test {
protected:
    void SetUp() override { clearErrors(); }
    void TearDown() override { clearErrors(); }
};

// The start of the line depends on what is known: the source location if there is one, otherwise
// the tag in angle brackets, and nothing in front of "error:" without a context.
TEST_F(NEDErrorReports, LineFormsByContext)
{
    GateNode located;
    located.setSourceLocation("a.ned:12");
    GateNode unlocated;
    struct Case {
        const NEDElement* context;
        const char* expected;
    };
    const Case cases[] = {
        {&located, "a.ned:12: error: gate 'in' declared twice\n"},
        {&unlocated, "<gate>: error: gate 'in' declared twice\n"},
        {nullptr, "error: gate 'in' declared twice\n"},
    };
    for (const Case& c : cases) {
        // Captured anew for each case, because fetching the text also ends the capture.
        testing::internal::CaptureStderr();
        NEDError(c.context, "gate '%s' declared %s", "in", "twice");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

// Two reports in a row show that the flag is set and not toggled.
TEST_F(NEDErrorReports, FlagStaysSetUntilCleared)
{
    EXPECT_FALSE(errorsOccurred());
    testing::internal::CaptureStderr();
    NEDError(nullptr, "first");
    NEDError(nullptr, "second");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errorsOccurred());
    clearErrors();
    EXPECT_FALSE(errorsOccurred());
}

// The limit holds for the formatted message alone. The prefix "error: " and the newline come on
// top, so the printed line is 7 + 1023 + 1 = 1031 characters long.
TEST_F(NEDErrorReports, MessageIsCutAt1023Characters)
{
    std::string longText(2000, 'x');
    testing::internal::CaptureStderr();
    NEDError(nullptr, "%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: " + std::string(1023, 'x') + "\n");
}

// The finished message must not be used as a format again, or "%s" and "%d" from the argument
// would read arguments that were not passed.
TEST_F(NEDErrorReports, PercentSignsInArgumentsArePrintedAsIs)
{
    testing::internal::CaptureStderr();
    NEDError(nullptr, "%s", "100%s %d");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: 100%s %d\n");
}

TEST_F(NEDErrorReports, KeepsThePrintedLinesUntilCleared)
{
    GateNode located;
    located.setSourceLocation("a.ned:12");
    GateNode unlocated;
    testing::internal::CaptureStderr();
    NEDError(&located, "gate '%s' declared twice", "in");
    // This message brings its own newline and one more is added, so a blank line is printed after
    // it. The kept line has neither.
    NEDError(&unlocated, "DTD validation error: EMPTY element has children\n");
    NEDError(nullptr, "%s", "a.ned:3: syntax error");
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "a.ned:12: error: gate 'in' declared twice\n"
                       "<gate>: error: DTD validation error: EMPTY element has children\n\n"
                       "error: a.ned:3: syntax error\n");
    // The lines as printed, without the newlines.
    const std::vector<std::string> expected = {"a.ned:12: error: gate 'in' declared twice",
                                               "<gate>: error: DTD validation error: EMPTY element has children",
                                               "error: a.ned:3: syntax error"};
    EXPECT_EQ(keptErrorLines(), expected);
    EXPECT_EQ(errorLineCount(), 3u);

    clearErrors();
    EXPECT_TRUE(keptErrorLines().empty());
    EXPECT_EQ(errorLineCount(), 0u);

    // However many there are, the first ones are kept and all are counted.
    testing::internal::CaptureStderr();
    // Five more than the limit: the list stops growing while the count goes on, so the difference
    // tells how many lines were dropped.
    for (size_t i = 0; i < maxKeptErrorLines + 5; i++)
        NEDError(nullptr, "problem %zu", i);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(keptErrorLines().size(), maxKeptErrorLines);
    EXPECT_EQ(keptErrorLines().front(), "error: problem 0");
    EXPECT_EQ(keptErrorLines().back(), "error: problem " + std::to_string(maxKeptErrorLines - 1));
    EXPECT_EQ(errorLineCount(), maxKeptErrorLines + 5);
}

TEST(NEDExceptionText, FormatsAndCutsTheMessage)
{
    NEDException e("unknown tag code %d, cannot create object to represent it", 51);
    EXPECT_STREQ(e.errorMessage(), "unknown tag code 51, cannot create object to represent it");
    std::string longText(3000, 'y');
    // The "!" comes after 3000 characters and is lost in the cut, which shows that the limit
    // applies to the whole formatted text.
    NEDException cut("%s!", longText.c_str());
    EXPECT_EQ(std::string(cut.errorMessage()), std::string(1023, 'y'));
}

TEST(NEDInternalErrorDeathTest, ReportsAndExitsWithMinusOne)
{
    GateNode located;
    located.setSourceLocation("b.ned:3");
    GateNode unlocated;
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. An
    // exit status keeps only its low eight bits, which turns -1 into 255. Eq compares the entire
    // error output, so additional text would fail.
    EXPECT_EXIT(NEDInternalError("ned/nedvalidator", 88, nullptr, "validateElement(): unknown tag '%s'", "zz"),
                testing::ExitedWithCode(255),
                testing::Eq("INTERNAL ERROR: ned/nedvalidator:88: validateElement(): unknown tag 'zz'\n"));
    // The place in the program comes first, then the context's location or tag, then the message.
    EXPECT_EXIT(
        NEDInternalError("cnednetworkbuilder", 7, &located, "needsExpressionClass(): empty expression"),
        testing::ExitedWithCode(255),
        testing::Eq("INTERNAL ERROR: cnednetworkbuilder:7: b.ned:3: needsExpressionClass(): empty expression\n"));
    EXPECT_EXIT(NEDInternalError("cnednetworkbuilder", 9, &unlocated, "oops %d", 1), testing::ExitedWithCode(255),
                testing::Eq("INTERNAL ERROR: cnednetworkbuilder:9: <gate>: oops 1\n"));
}

} // namespace
