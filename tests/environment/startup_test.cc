// The executable from outside: start-up errors, the choice of a user interface, library loading,
// the help and the exit status.
#include <gtest/gtest.h>

#include <string>

#include "platform/zrxdl.h"
#include "runzorvane.h"
#include "tempdir.h"

namespace {

// Quoted for the shell, so that a path with blanks stays one word; runZorvane appends the argument
// string as it is.
const std::string uiLib = std::string("'") + ZRX_STARTUP_UI_LIB + "'";

// The blank lines belong to the expected text. As endLine begins with a newline of its own, two
// empty lines stand between the error and the closing line.
std::string startupError(const std::string& text)
{
    return "\n<!> Error during startup: " + text + "\n\n";
}

class StartupTest : public ::testing::Test {
protected:
    TempDir dir{"zrxstartup"};
};

TEST_F(StartupTest, ErrorsBeforeAUserInterfaceExists)
{
    struct Case {
        const char* name;
        // Null means that no ini file is written at all, while an empty string writes an empty
        // one; the first two rows depend on the difference.
        const char* ini;
        std::string args;
        std::string expected;
    } cases[] = {
        {"missing ini file", nullptr, "", startupError("Cannot open ini file `zorvane.ini'")},
        {"missing -f file", "", "-f other.ini", startupError("Cannot open ini file `other.ini'")},
        {"bad ini line", "[General]\nthis is not a line\n", "",
         startupError("Error reading `zorvane.ini' line 2: line must have the form key=value")},
        {"unknown configuration class", "[General]\nconfiguration-class = NoSuchClassX\n", "",
         startupError("Class \"NoSuchClassX\" not found -- perhaps its code was not linked in, or the class "
                      "wasn't registered via Register_Class()")},
        {"unknown user interface", "", "-l " + uiLib + " -u Nope",
         "\nUser interface 'Nope' not found (not linked in or loaded dynamically).\nAvailable ones are:\n"
         "  Ridud : graphical user interface\n"
         "  StartupThrows : start-up test interface that fails\n"
         "  StartupTest : start-up test interface\n" +
             startupError("Could not start user interface 'Nope'")},
        {"configured unknown user interface", "[General]\nuser-interface = Nope2\n", "-l " + uiLib,
         "\nUser interface 'Nope2' not found (not linked in or loaded dynamically).\nAvailable ones are:\n"
         "  Ridud : graphical user interface\n"
         "  StartupThrows : start-up test interface that fails\n"
         "  StartupTest : start-up test interface\n" +
             startupError("Could not start user interface 'Nope2'")},
        // Failures that are not cExceptions are start-up errors too; the half-made user
        // interface has already given back the arguments and the configuration.
        {"user interface fails with a standard exception", "", "-l " + uiLib + " -u StartupThrows",
         "Setting up StartupThrows...\n" +
             startupError("standard C++ exception std::runtime_error: the user interface cannot start")},
        {"user interface fails with anything else", "[General]\nstartup-test-throw = int\n",
         "-l " + uiLib + " -u StartupThrows", "Setting up StartupThrows...\n" + startupError("unknown exception")},
    };
    for (const Case& c : cases) {
        // A directory for each row keeps the ini file of one row from being found by another.
        TempDir d{"zrxstartup"};
        if (c.ini)
            d.write("zorvane.ini", c.ini);
        RunResult r = runZorvane(d.path(), c.args);
        // EXPECT instead of ASSERT lets the remaining rows run after a failure, and the name tells
        // which row it was.
        EXPECT_EQ(r.output, banner + c.expected + endLine) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
    }
}

// The loader's wording depends on the platform, so the test obtains it by loading the same file in
// its own process and expects the executable to repeat it word for word.
TEST_F(StartupTest, BadLibraryReportsTheLoaderText)
{
    dir.write("zorvane.ini", "");
    dir.write("notalib.so", "this is no shared object\n");
    // One name has no file behind it, the other a file that is not a shared object. Both go to -l
    // without a suffix, because the executable appends .so itself.
    for (const char* name : {"missinglib", "notalib"}) {
        std::string path = dir / name;
        std::string loaderText;
        // The failing load fills loaderText; without a failure there would be nothing to compare
        // with, so the test stops here.
        ASSERT_FALSE(zrx_loadLibrary((path + ".so").c_str(), loaderText));
        RunResult r = runZorvane(dir.path(), "-l '" + path + "'");
        EXPECT_EQ(r.output, banner + startupError("Cannot load library '" + path + ".so': " + loaderText) + endLine);
        EXPECT_EQ(r.status, 1);
    }
    // Libraries named in the configuration go the same way, relative to the ini file.
    dir.write("zorvane.ini", "[General]\nload-libs = missinglib\n");
    // Only the start of the message is compared this time, up to the loader's own text.
    RunResult r = runZorvane(dir.path(), "");
    EXPECT_NE(r.output.find("<!> Error during startup: Cannot load library '" + dir.path() + "/missinglib.so': "),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.status, 1);
}

TEST_F(StartupTest, HelpThroughTheChosenUserInterface)
{
    dir.write("zorvane.ini", "");
    // The line about StartupTest-specific options comes from printUserInterfaceHelp() of the
    // loaded interface, so matching it shows that -u and -l took effect before the help was
    // printed.
    RunResult r = runZorvane(dir.path(), "-h -u StartupTest -l " + uiLib);
    const std::string expected = "Setting up StartupTest...\n"
                                 "\n"
                                 "Command line options:\n"
                                 "  -h            Print this help and exit.\n"
                                 "  -f <inifile>  Use the given ini file instead of zorvane.ini. Multiple\n"
                                 "                -f options are accepted to load several ini files.\n"
                                 "  -u <ui>       Selects the user interface. Standard choices are Vavure\n"
                                 "                and Ridud. To make a user interface available, you need\n"
                                 "                to link the simulation executable with the vavure/ridud\n"
                                 "                library, or load it as shared library via the -l option.\n"
                                 "  -l <library>  Load the specified shared library (.so or .dll) on startup.\n"
                                 "                The file name should be given without the .so or .dll suffix\n"
                                 "                (it will be appended automatically.) The loaded module may\n"
                                 "                contain simple modules, plugins, etc. Multiple -l options\n"
                                 "                can be present.\n"
                                 "\n"
                                 "StartupTest-specific options: none\n\n"
                                 "The following components are available:\n";
    // The component list that follows is left unchecked. ASSERT also protects the next line:
    // output that holds banner and expected is longer than endLine, so the subtraction of sizes
    // cannot wrap around.
    ASSERT_EQ(r.output.substr(0, banner.size() + expected.size()), banner + expected);
    EXPECT_EQ(r.output.substr(r.output.size() - endLine.size()), endLine);
    EXPECT_EQ(r.status, 1); // nothing was set up to run
}

// Here -f has its value attached and the ini file chooses the user interface. The directory has no
// zorvane.ini, so the choice can only come from a.ini. Status 0 is what StartupTestApp::run()
// returns after a successful set-up.
TEST_F(StartupTest, ChosenUserInterfaceRunsAndGivesTheExitStatus)
{
    dir.write("a.ini", "[General]\nuser-interface = StartupTest\n");
    RunResult r = runZorvane(dir.path(), "-fa.ini -l " + uiLib);
    EXPECT_EQ(r.output, banner + "Setting up StartupTest...\n" + endLine);
    EXPECT_EQ(r.status, 0);
}

// cLCG32 can be found by name but has the wrong base class, so the message differs from the one
// for NoSuchClassX, where the lookup itself fails.
TEST_F(StartupTest, ConfigurationClassMustBeAConfiguration)
{
    dir.write("zorvane.ini", "[General]\nconfiguration-class = cLCG32\n");
    RunResult r = runZorvane(dir.path(), "");
    EXPECT_EQ(r.output, banner + startupError("Class \"cLCG32\" is not subclassed from cConfiguration") + endLine);
    EXPECT_EQ(r.status, 1);
}

} // namespace
