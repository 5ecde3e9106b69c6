/*
 * Tests the ini file reader from single lines up to include trees: quoting and comments, typed
 * getters and their defaults, wildcard keys, section fallback, error messages, file names and the
 * iterator. The fixture writes small files into a temporary directory, reads them into one
 * cIniFile and compares the values returned with the text printed through ev. Line numbers in
 * expected messages count from 1 in the written content, so adding a line to a test's input shifts
 * them. Tests that depend on relative names switch the current directory with InDirectory for
 * their duration.
 */
#include "environment/cinifile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "kernel/cenvir.h"
#include "tempdir.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Changes the current directory for a test and back afterwards.
class InDirectory {
    // Absolute path of the directory to return to, so the way back works however deep the test has
    // moved.
    std::string saved;

public:
    explicit InDirectory(const std::string& dir)
    {
        char buf[4096];
        saved = getcwd(buf, sizeof(buf));
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // Runs on an early return from a failed ASSERT too, so one failing test does not leave the
    // others in the wrong directory.
    ~InDirectory() { EXPECT_EQ(chdir(saved.c_str()), 0); }
};

// The members are destroyed in reverse order, so the ini file goes first, while the test
// application and the directory still exist.
class IniFileTest : public testing::Test {
protected:
    TempDir tmp;
    TestAppGuard guard; // collects what ev prints
    // Held by pointer: the framework's destructors may throw, a fixture's must not.
    std::unique_ptr<cIniFile> iniFile{new cIniFile};
    // Has to stay below iniFile: members are initialized in declaration order, and this reference
    // binds to the object that pointer owns.
    cIniFile& ini = *iniFile;

    // Reuses the name test.ini but does not clear ini, so a second call in a test would add to the
    // entries already read.
    void read(const std::string& content)
    {
        std::string name = tmp.write("test.ini", content);
        ini.readFile(name.c_str());
    }
    // Returns everything printed since the fixture was set up. A test that checks output in stages
    // clears guard.app->output in between.
    std::string printed() const { return guard.app->output; }
};

TEST_F(IniFileTest, ValuesCommentsAndQuotes)
{
    read("# comment\n"
         "; another comment\n"
         "\n"
         "[General]\n"
         "  plain = some value   ; comment\n"
         "hashed=x#comment\n"
         "quoted = \"a; b # c\" trailing text\n"
         "empty=\n"
         "emptyquoted=\"\"\n"
         "spaced key\t = v\n");
    EXPECT_STREQ(ini.getAsString("General", "plain"), "some value");
    // A comment sign needs no space before it, but within quotes it is ordinary text.
    EXPECT_STREQ(ini.getAsString("General", "hashed"), "x");
    EXPECT_STREQ(ini.getAsString("General", "quoted"), "a; b # c");
    // getAsCustom() keeps the quotes that getAsString() strips, so a caller can tell a quoted
    // string from a bare word. The text after the closing quote is dropped by both.
    EXPECT_STREQ(ini.getAsCustom("General", "quoted"), "\"a; b # c\"");
    EXPECT_STREQ(ini.getAsCustom("General", "plain"), "some value");
    EXPECT_STREQ(ini.getAsString("General", "spaced key"), "v");

    // An empty value is found, yet counts as absent.
    EXPECT_FALSE(ini.exists("General", "empty"));
    EXPECT_FALSE(ini.notFound());
    EXPECT_STREQ(ini.getAsString("General", "empty", "dflt"), "dflt");
    // The counterpart to the bare empty value: a pair of quotes makes the entry exist, although
    // getAsString() still answers with the default.
    EXPECT_TRUE(ini.exists("General", "emptyquoted"));
    EXPECT_STREQ(ini.getAsString("General", "emptyquoted", "dflt"), "dflt");
    EXPECT_STREQ(ini.getAsCustom("General", "emptyquoted"), "\"\"");

    EXPECT_FALSE(ini.exists("General", "missing"));
    EXPECT_TRUE(ini.notFound());
    EXPECT_FALSE(ini.notFound()); // reading it cleared it
    EXPECT_EQ(ini.getAsCustom("General", "missing"), nullptr);
}

TEST_F(IniFileTest, TypedGettersWithGoodAndBadValues)
{
    read("[G]\n"
         "b1=yes\nb2=on\nb3=1\nb4=true  more\nb5=no\nb6=off\nb7=0\nb8=false\n"
         "bquoted=\"true\"\nbbad=maybe\nbcase=True\n"
         "i1=42\ni2=-7\ni3=0x1F\ni4=42abc\ni5=abc\ni6=0x\ni7=\"5\"\n"
         "d1=2.5e3\nd2=-0.5x\nd3=x\n"
         "t1=1m 30s\nt2=250ms\n");
    struct {
        const char* key;
        bool expected;
    } bools[] = {{"b1", true},  {"b2", true},  {"b3", true},  {"b4", true},
                 {"b5", false}, {"b6", false}, {"b7", false}, {"b8", false}};
    for (const auto& c : bools) {
        // The default passed is the opposite of the expected value, so a getter that merely
        // returned its default would fail on each row.
        EXPECT_EQ(ini.getAsBool("G", c.key, !c.expected), c.expected) << c.key;
    }
    EXPECT_EQ(printed(), "");

    // Asked with both defaults to show that the quoted "true" is rejected rather than read as
    // true. Each rejected value prints one message, four in all.
    EXPECT_TRUE(ini.getAsBool("G", "bquoted", true));
    EXPECT_FALSE(ini.getAsBool("G", "bquoted", false));
    EXPECT_TRUE(ini.getAsBool("G", "bbad", true));
    EXPECT_FALSE(ini.getAsBool("G", "bcase", false));
    EXPECT_EQ(printed(),
              "Entry [G]/bquoted=: `\"true\"' is not a valid bool value, use true/false,on/off, yes/no or 0/1\n"
              "Entry [G]/bquoted=: `\"true\"' is not a valid bool value, use true/false,on/off, yes/no or 0/1\n"
              "Entry [G]/bbad=: `maybe' is not a valid bool value, use true/false,on/off, yes/no or 0/1\n"
              "Entry [G]/bcase=: `True' is not a valid bool value, use true/false,on/off, yes/no or 0/1\n");

    struct {
        const char* key;
        long expected;
    } ints[] = {{"i1", 42}, {"i2", -7}, {"i3", 31}, {"i4", 42}, {"i5", 99}, {"i6", 99}, {"i7", 99}, {"missing", 99}};
    // A leading number is enough, so "42abc" gives 42, and 0x1F is read as hexadecimal 31. With
    // "abc", a bare "0x" or a quoted "5" there is no usable number and the default 99 comes back.
    for (const auto& c : ints)
        EXPECT_EQ(ini.getAsInt("G", c.key, 99), c.expected) << c.key;

    // The default 1 differs from the parsed values, so it shows only where "x" holds no number.
    // "-0.5x" is read up to the letter.
    EXPECT_DOUBLE_EQ(ini.getAsDouble("G", "d1", 1), 2500);
    EXPECT_DOUBLE_EQ(ini.getAsDouble("G", "d2", 1), -0.5);
    EXPECT_DOUBLE_EQ(ini.getAsDouble("G", "d3", 1), 1);
    // The parts of a time are added up in seconds: 1m 30s is 90 and 250ms is 0.25.
    EXPECT_DOUBLE_EQ(ini.getAsTime("G", "t1", 1), 90);
    EXPECT_DOUBLE_EQ(ini.getAsTime("G", "t2", 1), 0.25);
    EXPECT_DOUBLE_EQ(ini.getAsTime("G", "missing", 3), 3);
}

// A time that does not parse is an error naming where it was written, whichever getter reads it;
// an empty value still gives the default.
TEST_F(IniFileTest, TimesThatDoNotParseAreErrorsNamingFileLineKeyAndValue)
{
    // A separate file with its own line count, used below to show that an error names the file in
    // which the entry stands and not the one that included it.
    tmp.write("included.ini", "[Run 1]\ncpu-time-limit = 2 hours\n");
    read("[General]\n"
         "sim-time-limit = 10x\n"
         "quoted = \"1s\"\n"
         "word = soon\n"
         "unitfirst = s\n"
         "trailing = 1m 30s later\n"
         "empty =\n"
         "good = 1h 1.5s\n"
         "include included.ini\n");
    const std::string file = tmp / "test.ini";
    const std::string units = " (a time is a number of seconds or a sum such as 1h 30m 10.5s, with the units d, h, m, "
                              "s, ms, us and ns)";
    struct {
        const char* key;
        std::string error;
    } cases[] = {
        {"sim-time-limit", "Invalid time in `" + file + "' line 2: sim-time-limit=10x" + units},
        {"quoted", "Invalid time in `" + file + "' line 3: quoted=\"1s\"" + units},
        {"word", "Invalid time in `" + file + "' line 4: word=soon" + units},
        {"unitfirst", "Invalid time in `" + file + "' line 5: unitfirst=s" + units},
        {"trailing", "Invalid time in `" + file + "' line 6: trailing=1m 30s later" + units},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { ini.getAsTime("General", c.key, 7); }), c.error) << c.key;
        // The key exists only in the second section, so this also covers an error in a value found
        // by falling back.
        EXPECT_EQ(errorOf([&] { ini.getAsTime2("Run 1", "General", c.key, 7); }), c.error) << c.key;
    }
    EXPECT_DOUBLE_EQ(ini.getAsTime("General", "empty", 7), 7);
    // One hour and 1.5 seconds: 3600 + 1.5.
    EXPECT_DOUBLE_EQ(ini.getAsTime2("Run 1", "General", "good", 7), 3601.5);
    EXPECT_EQ(errorOf([&] { ini.getAsTime2("Run 1", "General", "cpu-time-limit", 7); }),
              "Invalid time in `" + (tmp / "included.ini") + "' line 2: cpu-time-limit=2 hours" + units);
    EXPECT_EQ(printed(), "");
}

TEST_F(IniFileTest, WarningsNameTheDefault)
{
    read("[G]\na=1\n[P]\nb=2\n");
    // Warnings are off at first, so this missing key gives its default silently.
    ini.getAsInt("G", "nowarn", 5);
    EXPECT_EQ(printed(), "");
    ini.setWarnings(true);
    ini.getAsBool("G", "x", true);
    ini.getAsInt("G", "x", 5);
    ini.getAsDouble("G", "x", 2.5);
    ini.getAsTime("G", "x", 0.125);
    ini.getAsString("G", "x", "s");
    // A null default is shown in the warning as an empty string.
    ini.getAsString("G", "x", nullptr);
    ini.getAsCustom("G", "x", "c");
    ini.getAsFilename("G", "x", "f");
    ini.getAsFilenames("G", "x", "g");
    EXPECT_EQ(printed(), "Entry [G]/x= not in ini file, true used as default\n"
                         "Entry [G]/x= not in ini file, 5 used as default\n"
                         "Entry [G]/x= not in ini file, 2.5 used as default\n"
                         "Entry [G]/x= not in ini file, 0.125 used as default\n"
                         "Entry [G]/x= not in ini file, \"s\" used as default\n"
                         "Entry [G]/x= not in ini file, \"\" used as default\n"
                         "Entry [G]/x= not in ini file, \"c\" used as default\n"
                         "Entry [G]/x= not in ini file, \"f\" used as default\n"
                         "Entry [G]/x= not in ini file, \"g\" used as default\n");

    // Drops the nine warnings above so that the next comparison sees only those of the two-section
    // getters.
    guard.app->output.clear();
    EXPECT_EQ(ini.getAsInt2("G", "P", "b", 5), 2); // found in the second section: no warning
    EXPECT_EQ(ini.getAsInt2("G", "P", "x", 5), 5);
    EXPECT_FALSE(ini.getAsBool2("G", "P", "x", false));
    EXPECT_DOUBLE_EQ(ini.getAsDouble2("G", "P", "x", 1.5), 1.5);
    EXPECT_STREQ(ini.getAsString2("G", "P", "x", "d"), "d");
    EXPECT_EQ(printed(), "Ini file entry x= not in [G] or [P], 5 used as default\n"
                         "Ini file entry x= not in [G] or [P], false used as default\n"
                         "Ini file entry x= not in [G] or [P], 1.5 used as default\n"
                         "Ini file entry x= not in [G] or [P], \"d\" used as default\n");
}

TEST_F(IniFileTest, RunSectionComesBeforeTheFallbackSection)
{
    read("[Parameters]\n"
         "net.a=1\nnet.b=2\nnet.empty=3\nnet.flag=true\n"
         "[Run 2]\n"
         "net.a=10\nnet.empty=\nnet.flag=bogus\n");
    // The section named first wins if it has the key. "Run 3" does not exist, which is no error
    // and simply leads to the fallback value 1.
    EXPECT_EQ(ini.getAsInt2("Run 2", "Parameters", "net.a", 0), 10);
    EXPECT_EQ(ini.getAsInt2("Run 3", "Parameters", "net.a", 0), 1);
    EXPECT_EQ(ini.getAsInt2("Run 2", "Parameters", "net.b", 0), 2);
    EXPECT_STREQ(ini.getAsCustom2("Run 2", "Parameters", "net.a", ""), "10");
    // Present in the run's section, if empty or unusable: the fallback is not consulted.
    EXPECT_EQ(ini.getAsInt2("Run 2", "Parameters", "net.empty", 7), 7);
    // "bogus" is no bool, so the default false comes back although the fallback section says true.
    EXPECT_FALSE(ini.getAsBool2("Run 2", "Parameters", "net.flag", false));
    EXPECT_TRUE(ini.exists2("Run 2", "Parameters", "net.b"));
    EXPECT_FALSE(ini.exists2("Run 2", "Parameters", "net.c"));
    EXPECT_EQ(ini.getLocation("Run 2", "Parameters", "net.a"), tmp / "test.ini:7");
    EXPECT_EQ(ini.getLocation("Run 2", "Parameters", "net.b"), tmp / "test.ini:3");
    EXPECT_EQ(ini.getLocation("Run 2", "Parameters", "net.c"), "");
}

TEST_F(IniFileTest, FirstMatchingLineWins)
{
    read("[Parameters]\n"
         "net.host[0..1].p=wild-range\n"
         "**.host[1].p=wild\n"
         "net.host[1].p=exact\n"
         "net.host[2].p=exact2\n"
         "**.p=anyp\n"
         "net.*.q=oneLevel\n"
         "net.host[3].p=shadowed\n"
         "[Other]\n"
         "net.host[9].p=other\n");
    // The range pattern stands above the exact key and therefore wins; an exact match gets no
    // preference.
    EXPECT_STREQ(ini.getAsString("Parameters", "net.host[1].p"), "wild-range");
    EXPECT_STREQ(ini.getAsString("Parameters", "x.host[1].p"), "wild");
    EXPECT_STREQ(ini.getAsString("Parameters", "net.host[2].p"), "exact2");
    EXPECT_STREQ(ini.getAsString("Parameters", "net.host[3].p"), "anyp"); // the wildcard above shadows it
    EXPECT_STREQ(ini.getAsString("Parameters", "net.a.q"), "oneLevel");
    EXPECT_STREQ(ini.getAsString("Parameters", "net.a.b.q", "none"), "none"); // "*" stops at dots
    EXPECT_STREQ(ini.getAsString("Parameters", "net.host[9].p"), "anyp");
    // The wildcards of [Parameters] do not reach into another section.
    EXPECT_STREQ(ini.getAsString("Other", "net.host[9].p"), "other");
    EXPECT_STREQ(ini.getAsString("Other", "net.host[1].p", "none"), "none");
    EXPECT_STREQ(ini.getAsString("Missing", "net.host[1].p", "none"), "none");
    // With a null section all sections are searched as one list. "**.p" in [Parameters] comes
    // before the exact key in [Other], so the result is "anyp".
    EXPECT_STREQ(ini.getAsString(nullptr, "net.host[9].p"), "anyp"); // any section, file order
    EXPECT_STREQ(ini.getAsString(nullptr, "net.host[2].p"), "exact2");
}

TEST_F(IniFileTest, RepeatedKeysAndEscapedWildcardsKeepFileOrder)
{
    read("[G]\n"
         "a=first\n"
         "a=second\n"
         "x\\*y=escaped\n"
         "x*y=wild\n");
    EXPECT_STREQ(ini.getAsString("G", "a"), "first");
    // The backslash makes the star literal, so the third line matches this key before the wildcard
    // line is reached.
    EXPECT_STREQ(ini.getAsString("G", "x*y"), "escaped");
    EXPECT_STREQ(ini.getAsString("G", "x\\*y"), "escaped"); // the key as written matches too
    // Only the real wildcard can match here, since the escaped pattern requires a star between x
    // and y.
    EXPECT_STREQ(ini.getAsString("G", "xzy"), "wild");
}

TEST_F(IniFileTest, SectionsContinueAcrossFiles)
{
    std::string a = tmp.write("a.ini", "[General]\nx=1\n[Run 1]\ny=2\n");
    std::string b = tmp.write("b.ini", "[General]\nz=3\nx=4\n");
    ini.readFile(a.c_str());
    ini.readFile(b.c_str());
    // [General] occurs in both files but counts as one section, placed where it was first seen.
    EXPECT_EQ(ini.getNumSections(), 2);
    EXPECT_STREQ(ini.getSectionName(0), "General");
    EXPECT_STREQ(ini.getSectionName(1), "Run 1");
    EXPECT_EQ(ini.getSectionName(2), nullptr);
    EXPECT_EQ(ini.getSectionName(-1), nullptr);
    EXPECT_EQ(ini.getAsInt("General", "z"), 3);
    EXPECT_EQ(ini.getAsInt("General", "x"), 1); // the earlier file's entry comes first
    // Reports the file read last, not the first one.
    EXPECT_STREQ(ini.fileName(), b.c_str());
}

TEST_F(IniFileTest, ContinuedLinesCountEveryPhysicalLine)
{
    read("[G]\n"         // 1
         "long = a \\\n" // 2
         "b \\\r\n"      // 3
         "c\n"           // 4
         "next=1\n"      // 5
         "last=2\\");    // 6, continued at the end of the file
    // A backslash joins the lines with either line ending, and the space before it is kept as the
    // separator.
    EXPECT_STREQ(ini.getAsString("G", "long"), "a b c");
    // A joined entry is located at its last physical line, here 4.
    EXPECT_EQ(ini.getLocation("G", "long"), tmp / "test.ini:4");
    EXPECT_EQ(ini.getLocation("G", "next"), tmp / "test.ini:5");
    // With no line left to join, the backslash is dropped and the value ends there.
    EXPECT_STREQ(ini.getAsString("G", "last"), "2");
    EXPECT_EQ(ini.getLocation("G", "last"), tmp / "test.ini:6");
}

TEST_F(IniFileTest, LineErrorsNameFileAndLine)
{
    struct {
        std::string content;
        const char* error;
    } cases[] = {
        {"[G]\n\nkey\n", "line 3: line must have the form key=value"},
        {"[G]\n = v\n", "line 2: line must have the form key=value"},
        {"a=1\n", "line 1: no section header (e.g. [General]) seen yet"},
        {"[G]\n[Run 1\n", "line 2: missing ']'"},
        {"[]\n", "line 1: section name should not be empty"},
        {"[G]\na=\"open\n", "line 2: no closing quote"},
        {"[G]\n" + std::string(1025, 'x') + "\n", "line 2: line too long, sorry"},
        {"[G]\na{b=1\n", "line 2: unmatched '}' in expression"},
    };
    // Lets the files be opened by bare name, so the expected messages need no temporary path.
    InDirectory in(tmp.path());
    for (const auto& c : cases) {
        tmp.write("bad.ini", c.content);
        // Each case needs an empty reader: a section seen in an earlier case could otherwise
        // satisfy the check for a missing header.
        cIniFile fresh;
        EXPECT_EQ(errorOf([&] { fresh.readFile("bad.ini"); }), std::string("Error reading `bad.ini' ") + c.error);
    }
    // A line of exactly the longest length is fine.
    tmp.write("ok.ini", "[G]\nk=" + std::string(1022, 'v') + "\n");
    cIniFile fresh;
    fresh.readFile("ok.ini");
    EXPECT_EQ(strlen(fresh.getAsString("G", "k")), 1022u);
}

TEST_F(IniFileTest, EntriesBeforeAnErrorStay)
{
    EXPECT_EQ(errorOf([&] { read("[G]\na=1\nb\n"); }),
              "Error reading `" + (tmp / "test.ini") + "' line 3: line must have the form key=value");
    EXPECT_EQ(ini.getAsInt("G", "a"), 1);
}

TEST_F(IniFileTest, FilesThatCannotBeRead)
{
    InDirectory in(tmp.path());
    tmp.mkdir("adir");
    EXPECT_EQ(errorOf([&] { ini.readFile("nosuch.ini"); }), "Cannot open ini file `nosuch.ini'");
    // A directory is tested apart from a missing file because on Linux fopen() can succeed on one
    // and only the reading fails.
    EXPECT_EQ(errorOf([&] { ini.readFile("adir"); }), "Cannot open ini file `adir'");
}

TEST_F(IniFileTest, IncludesAreRelativeToTheIncludingFile)
{
    // The include lines also cover trailing blanks, leading and separating tabs, and a backslash
    // in the path.
    tmp.write("conf/main.ini", "[General]\n"
                               "a=1\n"
                               "include sub\\part.ini  \n" // either separator
                               "c=3\n"
                               "[Run 1]\n"
                               "\tinclude\tsub/part2.ini\n"
                               "e=5\n");
    tmp.write("conf/sub/part.ini", "b=2\n" // still in [General]
                                   "include deeper.ini\n");
    tmp.write("conf/sub/deeper.ini", "bb=22\n");
    tmp.write("conf/sub/part2.ini", "[Parameters]\nd=4\n");
    InDirectory in(tmp.path());
    ini.readFile("conf/main.ini");
    EXPECT_EQ(ini.getAsInt("General", "b"), 2);
    // deeper.ini is named relative to conf/sub, where the file including it lies, not to conf or
    // the current directory.
    EXPECT_EQ(ini.getAsInt("General", "bb"), 22);
    EXPECT_EQ(ini.getAsInt("General", "c"), 3);
    EXPECT_EQ(ini.getAsInt("Parameters", "d"), 4);
    EXPECT_EQ(ini.getAsInt("Run 1", "e"), 5); // back in its own section after the include
    // The location is a full path although reading started from a relative one, so it stays
    // meaningful after a change of directory.
    EXPECT_EQ(ini.getLocation("General", "bb"), tmp / "conf/sub/deeper.ini:1");
    // Base directories end in a slash, so a file name can be appended directly. Each entry has
    // that of the file it was written in.
    EXPECT_EQ(ini.getBaseDirectoryFor("General", "b"), tmp / "conf/sub/");
    EXPECT_EQ(ini.getBaseDirectoryFor("General", "c"), tmp / "conf/");
    EXPECT_EQ(ini.getBaseDirectoryFor("General", "missing"), "");
    char buf[4096];
    EXPECT_EQ(std::string(getcwd(buf, sizeof(buf))), tmp.path()); // the directory is restored
}

TEST_F(IniFileTest, IncludeErrors)
{
    InDirectory in(tmp.path());
    tmp.write("self.ini", "[G]\na=1\ninclude self.ini\n");
    tmp.write("a.ini", "[G]\ninclude sub/b.ini\n");
    tmp.write("sub/b.ini", "x=1\n\ninclude ../a.ini\n");
    tmp.write("missing.ini", "[G]\ninclude nosuch.ini\n");
    tmp.write("dir.ini", "[G]\ninclude sub\n");
    tmp.write("baddir.ini", "[G]\ninclude nodir/x.ini\n");
    // The a.ini case comes back to its start as "../a.ini", so a cycle has to be recognized
    // however the name is spelled. Cycle errors give the place of the offending include, while
    // files that cannot be opened are only named.
    struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"self.ini", "Error reading `self.ini' line 3: include cycle: `self.ini' is already being read"},
        {"a.ini", "Error reading `sub/b.ini' line 3: include cycle: `../a.ini' is already being read"},
        {"missing.ini", "Cannot open ini file `nosuch.ini'"},
        {"dir.ini", "Cannot open ini file `sub'"},
        {"baddir.ini", "Cannot open ini file `nodir/x.ini'"},
    };
    for (const auto& c : cases) {
        cIniFile fresh;
        EXPECT_EQ(errorOf([&] { fresh.readFile(c.file); }), c.error);
        char buf[4096];
        // Failure must leave the current directory as it was too; otherwise the next case would
        // look for its file in the wrong place.
        EXPECT_EQ(std::string(getcwd(buf, sizeof(buf))), tmp.path()) << c.file;
    }
    // Reading the same file again at the top level is no cycle.
    tmp.write("plain.ini", "[G]\nk=1\n");
    ini.readFile("plain.ini");
    ini.readFile("plain.ini");
    EXPECT_EQ(ini.getAsInt("G", "k"), 1);
}

TEST_F(IniFileTest, OldWildcardsModeHoldsForItsFileOnly)
{
    std::string a = tmp.write("old.ini", "  #% old-wildcards\n[P]\nnet.*.p=old\n");
    std::string b = tmp.write("new.ini", "[P]\nnet.*.q=new\n");
    // The order matters: the file with the old mode is read first, so a mode that stayed on would
    // affect new.ini and show in the second lookup.
    ini.readFile(a.c_str());
    ini.readFile(b.c_str());
    EXPECT_EQ(printed(), "\n*** Turned on old-wildcards mode for `" + a + "'.\n\n");
    // In old mode a single star also matches dots, here "a.b". The pattern from new.ini stops at
    // the dot and misses the corresponding key.
    EXPECT_STREQ(ini.getAsString("P", "net.a.b.p"), "old");
    EXPECT_STREQ(ini.getAsString("P", "net.a.b.q", "none"), "none");
    EXPECT_STREQ(ini.getAsString("P", "net.a.q"), "new");
}

TEST_F(IniFileTest, FileNamesRelativeToTheIniFile)
{
    tmp.write("my dir/conf.ini", "[General]\n"
                                 "one = data//x.xml\n"
                                 "abs = /etc/hosts\n"
                                 "list = a.ned  @lists/l.txt\t@@x.lst /abs/n.ned\n"
                                 "none =\n");
    std::string name = tmp / "my dir/conf.ini";
    ini.readFile(name.c_str());
    std::string dir = tmp / "my dir/";
    // The doubled slash in "data//x.xml" is reduced to one when the directory is put in front.
    EXPECT_EQ(ini.getAsFilename("General", "one"), dir + "data/x.xml");
    EXPECT_EQ(ini.getAsFilename("General", "abs"), "/etc/hosts");
    // Unlike getAsString(), an entry that is present but empty gives an empty name here; the
    // default is used only when the key is missing.
    EXPECT_EQ(ini.getAsFilename("General", "none", "d"), "");
    EXPECT_EQ(ini.getAsFilename("General", "missing", "d"), "d");
    EXPECT_EQ(ini.getAsFilename("General", "missing", nullptr), "");
    EXPECT_EQ(ini.getAsFilenames("General", "list"),
              "\"" + dir + "a.ned\" @\"" + dir + "lists/l.txt\" @@\"" + dir + "x.lst\" /abs/n.ned");
    EXPECT_EQ(ini.getAsFilenames("General", "missing", nullptr), "");
    EXPECT_EQ(ini.getAsFilename2("Run 1", "General", "one", ""), dir + "data/x.xml");
}

TEST_F(IniFileTest, EntriesWithPrefix)
{
    read("[General]\n"
         "net.host[3].rng-0 = 5\n"
         "**.host[*].rng-0 = 6\n"
         "**.host[*].rng-1 = 7\n"
         "net.host[3].rng-2 = 8\n"
         "net.router.rng-1 = 9\n"
         "[Run 1]\n"
         "net.host[3].rng-2 = 10\n"
         "net.host[3].rng-3 = 11\n");
    using Pairs = cConfiguration::EntryList;
    // The part of the key after the prefix and ".rng-" becomes the first element of a pair. For
    // suffix 0 both the exact line and a wildcard match, and the earlier one with 5 wins; suffix 1
    // comes from the wildcard alone.
    EXPECT_EQ(ini.getEntriesWithPrefix("General", "net.host[3]", ".rng-"), (Pairs{{"0", "5"}, {"1", "7"}, {"2", "8"}}));
    EXPECT_EQ(ini.getEntriesWithPrefix("General", "net.router", ".rng-"), (Pairs{{"1", "9"}}));
    EXPECT_EQ(ini.getEntriesWithPrefix("Missing", "net.host[3]", ".rng-"), Pairs{});
    // The pairs of [Run 1] come first, followed by those of [General] whose suffix has not
    // occurred yet. Suffix 2 is therefore 10, and the 8 is left out.
    EXPECT_EQ(ini.getEntriesWithPrefix("Run 1", "General", "net.host[3]", ".rng-"),
              (Pairs{{"2", "10"}, {"3", "11"}, {"0", "5"}, {"1", "7"}}));
    // Without a section plain file order decides, so suffix 2 is now 8 from [General], and [Run 1]
    // contributes only suffix 3.
    EXPECT_EQ(ini.getEntriesWithPrefix(nullptr, "net.host[3]", ".rng-"),
              (Pairs{{"0", "5"}, {"1", "7"}, {"2", "8"}, {"3", "11"}}));
}

TEST_F(IniFileTest, IteratorWalksEntriesInFileOrder)
{
    read("[A]\nx=1\n[B]\ny = \"two\"\n[A]\nz=\n");
    // Reads one entry beforehand so that exactly this one is reported as accessed, shown as "!" in
    // the text built below.
    ini.getAsString("B", "y");
    cIniFileIterator it(&ini);
    std::string walked;
    for (; !it.end(); it++) {
        walked += std::string(it.section()) + "/" + it.entry() + "=" + it.value() + "@" +
                  std::to_string(it.lineNumber()) + (it.accessed() ? "!" : "") + " ";
        EXPECT_EQ(std::string(it.fileName()), tmp / "test.ini");
        EXPECT_EQ(std::string(it.baseDir()), tmp.path() + "/");
    }
    // The second [A] block stays after [B]: the walk follows the lines of the file and does not
    // group by section. Values come without quotes, and empty ones are included.
    EXPECT_EQ(walked, "A/x=1@2 B/y=two@4! A/z=@6 ");
    // Advancing at the end is allowed and leaves the iterator there.
    ++it;
    EXPECT_TRUE(it.end());
    it.reset();
    EXPECT_STREQ(it.entry(), "x");
}

TEST_F(IniFileTest, ClearContentsEmptiesEverything)
{
    read("[A]\nx=1\n");
    ini.clearContents();
    EXPECT_EQ(ini.getNumSections(), 0);
    EXPECT_FALSE(ini.exists("A", "x"));
    EXPECT_STREQ(ini.fileName(), "");
    // An iterator over an empty reader is at its end from the start.
    EXPECT_TRUE(cIniFileIterator(&ini).end());
}

TEST_F(IniFileTest, PathsLongerThanOldLimits)
{
    // A current directory of far more than 260 (or 1024) characters.
    std::string deep = tmp.path();
    {
        // The block ends this object's life early, so the test has left the deep tree before the
        // fixture's temporary directory is destroyed.
        InDirectory in(tmp.path());
        // Descends one level at a time, since a single call with the full path could exceed system
        // limits. Thirty names of 60 characters plus a slash each add 1830 characters.
        for (int i = 0; i < 30; i++) {
            std::string part(60, (char)('a' + i % 26));
            ASSERT_EQ(::mkdir(part.c_str(), 0700), 0);
            ASSERT_EQ(chdir(part.c_str()), 0);
            deep += "/" + part;
        }
        FILE* f = fopen("deep.ini", "w");
        fputs("[G]\ninclude inc.ini\n", f);
        fclose(f);
        f = fopen("inc.ini", "w");
        fputs("k=v\n", f);
        fclose(f);
        ASSERT_GT(deep.size(), 1800u);
        // Both the file and its include are given by short relative names, so the long path arises
        // only from the current directory that the reader puts in front.
        ini.readFile("deep.ini");
        EXPECT_EQ(ini.getLocation("G", "k"), deep + "/inc.ini:1");
        EXPECT_EQ(ini.getAsFilename("G", "k"), deep + "/v");
    }
}

} // namespace
