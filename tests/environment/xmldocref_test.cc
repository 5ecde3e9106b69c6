/*
 * Checks how an xmldoc(...) value gets its file name prefixed with a directory while the rest of
 * the text stays as written. A table tries the rewriting function directly, including values it
 * must hand back unchanged. A second test takes the whole path: values are read from ini files and
 * asked for through ev.
 */
#include "environment/xmldocref.h"

#include <gtest/gtest.h>

#include "environment/cinifile.h"
#include "kernel/cenvir.h"
#include "tempdir.h"
#include "testapp.h"

namespace {

TEST(RebaseXMLDocFileName, RewritesTheFileNameOnly)
{
    struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"xmldoc(\"routes.xml\")", "xmldoc(\"/ini/dir/routes.xml\")"},
        {"xmldoc (\"a//b.xml\", \"/root/x\")", "xmldoc (\"/ini/dir/a/b.xml\", \"/root/x\")"},
        {"xmldoc(\"/abs/r.xml\")", "xmldoc(\"/abs/r.xml\")"},
        {"xmldoc(\"a\\\"b.xml\")", "xmldoc(\"/ini/dir/a\\\"b.xml\")"},     // escaped quote inside
        {"xmldoc(\"a\\\\\", \"p\")", "xmldoc(\"/ini/dir/a\\\\\", \"p\")"}, // escaped backslash before the quote
        {"xmldocs(\"routes.xml\")", "xmldocs(\"routes.xml\")"},            // another word
        {"xmldoc2(\"routes.xml\")", "xmldoc2(\"routes.xml\")"},
        {"xmldoc(routes.xml)", "xmldoc(routes.xml)"},     // no quotes
        {"xmldoc(\"routes.xml)", "xmldoc(\"routes.xml)"}, // no closing quote
        {"\"routes.xml\"", "\"routes.xml\""},
        {"xmldoc", "xmldoc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rebaseXMLDocFileName(c.value, "/ini/dir/"), c.expected) << c.value;
    // An empty directory leaves a relative name relative.
    EXPECT_EQ(rebaseXMLDocFileName("xmldoc(\"r.xml\")", ""), "xmldoc(\"r.xml\")");
}

// Each name is resolved against the ini file its entry stands in, not the one first opened. The
// entry after the include line shows that the main file's directory applies again once the
// included file is done.
TEST(RebaseXMLDocFileName, ParameterFromAnIniFileInAnotherDirectory)
{
    TempDir tmp;
    std::string main = tmp.write("main.ini", "[Parameters]\n"
                                             "include conf/params.ini\n"
                                             "net.other = xmldoc(\"local.xml\")\n");
    tmp.write("conf/params.ini", "net.routes = xmldoc(\"data/routes.xml\", \"/routes\")\n"
                                 "net.name = \"xmldoc.xml\"\n");
    cIniFile* ini = new cIniFile;
    ini->readFile(main.c_str());
    TestAppGuard g(ini);
    EXPECT_EQ(ev.getParameter(1, "net.routes"), "xmldoc(\"" + tmp.path() + "/conf/data/routes.xml\", \"/routes\")");
    EXPECT_EQ(ev.getParameter(1, "net.other"), "xmldoc(\"" + tmp.path() + "/local.xml\")");
    // A plain string that merely contains the word is no xmldoc call, so it keeps its text and its
    // quotes.
    EXPECT_EQ(ev.getParameter(1, "net.name"), "\"xmldoc.xml\"");
}

} // namespace
