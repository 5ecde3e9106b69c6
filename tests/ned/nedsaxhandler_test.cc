// NEDSAXHandler: NED files in XML form become the same element trees as their text form;
// unknown tags and refused attributes are reported and the reading goes on.
#include "ned/nedsaxhandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ned/nedelement.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"
#include "ned/saxparser.h"
#include "neddump.h"
#include "support/tempdir.h"

namespace {

// Escapes text for use between double quotes in an XML attribute. It works character by character
// on the input, so the ampersands it inserts are not escaped again: `<&>` becomes `&lt;&amp;&gt;`.
// Single quotes pass through, since writeXml delimits values with double quotes. The text must not
// be null, because the loop reads through it at once.
std::string xmlEscaped(const char* text)
{
    std::string out;
    for (const char* p = text; *p; p++) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // An XML parser turns a literal line end or tab inside an attribute value into a space, so
        // these three go out as character references. Without that, a multi-line value would come
        // back on one line and the tree comparisons would fail.
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

// The XML form of a NED tree: one XML element per NED element, every attribute written out,
// indented so that blank text lies between the elements.
void writeXml(const NEDElement* node, std::string& out, int depth)
{
    // Two spaces per level. The cast means depth must not be negative; callers start at 0 and the
    // recursion adds 1.
    std::string indent(2 * static_cast<size_t>(depth), ' ');
    out += indent + "<" + node->getTagName();
    for (int k = 0; k < node->getNumAttributes(); k++)
        out += std::string(" ") + node->getAttributeName(k) + "=\"" + xmlEscaped(node->getAttribute(k)) + "\"";
    // An element without children is closed in its own tag, and the early return keeps the closing
    // tag below from being written as well.
    if (!node->getFirstChild()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    // Children go out in sibling order, which the reader has to reproduce for the dumps to match.
    for (const NEDElement* child = node->getFirstChild(); child; child = child->getNextSibling())
        writeXml(child, out, depth + 1);
    out += indent + "</" + node->getTagName() + ">\n";
}

// The raw string ends at the first closing parenthesis followed directly by a double quote, so no
// NED line added here may contain that pair. The label of src supplies the `<&>` that the first
// test looks for in its escaped form.
const char* const sampleNed = R"(// A source, a "queue" and a sink.
import "library";

channel Fast
    delay 1ms
    datarate 1e9;
endchannel

simple Source
    parameters:
        interval,
        label: string,
        config: xml;
    gates:
        out: out;
        in: ctl[];
endsimple

module Chain
    parameters:
        count;
    submodules:
        src: Source;
            parameters:
                interval = exponential(1) * 2,
                label = "src <&> 'quoted'",
                config = xmldoc("src.xml", "/config");
        q: Queue[count];
            gatesizes:
                in[2];
    connections:
        for i=0..count-2 do
            q[i].out --> Fast --> q[i+1].in[0];
        endfor;
        src.out --> q[0].in[1] if count > 0;
    display: "b=40,40";
endmodule

network chain : Chain
    parameters:
        count = input(3, "How many?");
endnetwork
)";

// The error flag behind errorsOccurred() outlives a single test, so it is cleared on both sides:
// an error expected in one test must not make the next one fail.
class NEDSAXHandlerTest : public testing::Test {
protected:
    TempDir dir{"zrx_nedsax"};
    // Overwritten by every call of read(), so check it before reading another file.
    std::string errors;

    void SetUp() override { clearErrors(); }
    void TearDown() override { clearErrors(); }

    // Reads an XML file into a NED tree; stderr goes to errors.
    std::unique_ptr<NEDElement> read(const std::string& file, bool expectParsed = true)
    {
        NEDSAXHandler handler(file.c_str());
        SAXParser parser;
        parser.setHandler(&handler);
        // Googletest allows one stderr capture at a time. It is ended right after the parse,
        // before any expectation can print a failure.
        testing::internal::CaptureStderr();
        bool ok = parser.parse(file.c_str());
        errors = testing::internal::GetCapturedStderr();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(ok, expectParsed) << parser.getErrorMessage();
        // getTree() gives up ownership, so the tree survives the handler, which is destroyed on
        // return. After a failed parse the result is null.
        return std::unique_ptr<NEDElement>(handler.getTree());
    }
};

TEST_F(NEDSAXHandlerTest, TheXmlFormReadsIntoTheSameTreeAsTheText)
{
    NEDParser nedparser;
    ASSERT_TRUE(nedparser.parseText(sampleNed));
    // Makes sure the text form parsed without errors, so that the later check of the same flag
    // speaks for the XML reading alone.
    ASSERT_FALSE(errorsOccurred());
    std::unique_ptr<NEDElement> fromText(nedparser.getTree());
    ASSERT_TRUE(fromText);
    // The declaration and the comment before the root must leave no trace in the tree.
    std::string xml = "<?xml version=\"1.0\"?>\n<!-- written from the text form -->\n";
    writeXml(fromText.get(), xml, 0);

    std::unique_ptr<NEDElement> fromXml = read(dir.write("chain.xml", xml));
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(errorsOccurred());
    // Locations are not requested in the dumps, as the two trees come from different sources.
    EXPECT_EQ(nedDump(fromXml.get(), NEDDUMP_ALL_ATTRIBUTES), nedDump(fromText.get(), NEDDUMP_ALL_ATTRIBUTES));
    // The sample has quotes, angle brackets, ampersands and line ends in its attributes.
    EXPECT_NE(xml.find("&quot;"), std::string::npos);
    // These searches guard the sample itself: if it lost its special characters, the comparison
    // above would still pass but no longer test the escaping.
    EXPECT_NE(xml.find("&#10;"), std::string::npos);
    EXPECT_NE(xml.find("&lt;&amp;&gt;"), std::string::npos);
}

// The loader's XML branch: the same tree as the text form, or null with the file named.
TEST_F(NEDSAXHandlerTest, ParseXmlNedFileReadsTheTreeOrReportsTheFile)
{
    NEDParser nedparser;
    // Both options have to be set before parseText() to affect the parse.
    nedparser.setParseExpressions(true);
    nedparser.setStoreSource(false);
    ASSERT_TRUE(nedparser.parseText(sampleNed));
    std::unique_ptr<NEDElement> fromText(nedparser.getTree());
    ASSERT_TRUE(fromText);
    std::string xml;
    writeXml(fromText.get(), xml, 0);
    std::string file = dir.write("chain.xml", xml);

    testing::internal::CaptureStderr();
    std::unique_ptr<NEDElement> fromXml(parseXmlNedFile(file.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(fromXml);
    EXPECT_FALSE(errorsOccurred());
    EXPECT_EQ(nedDump(fromXml.get(), NEDDUMP_ALL_ATTRIBUTES), nedDump(fromText.get(), NEDDUMP_ALL_ATTRIBUTES));
    EXPECT_EQ(fromXml->getFirstChild()->getSourceLocation(), file + ":2");

    std::string bad = dir.write("bad.xml", "<ned-file>\n<import></ned-file>");
    testing::internal::CaptureStderr();
    EXPECT_EQ(parseXmlNedFile(bad.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: Error reading `" + bad + "': Parse error: Premature end of data in tag ned-file line 1 at line " +
                  bad + ":2\n");
    EXPECT_TRUE(errorsOccurred());
}

TEST_F(NEDSAXHandlerTest, ElementsGetTheirLocationsAndTheDefaultsOfTheirClass)
{
    std::string file = dir.write("m.xml", "<ned-file filename=\"m.ned\">\n"
                                          "  <simple-module name=\"S\">\n"
                                          "    <!-- comments and text are dropped -->\n"
                                          "    <gates>some text\n"
                                          "      <gate name=\"out\" direction=\"output\" is-vector=\"true\"/>\n"
                                          "    </gates>\n"
                                          "  </simple-module>\n"
                                          "</ned-file>\n");
    std::unique_ptr<NEDElement> tree = read(file);
    ASSERT_TRUE(tree);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(nedDump(tree.get(), NEDDUMP_LOCATIONS), "ned-file filename=\"m.ned\" @" + file +
                                                          ":1\n"
                                                          "  simple-module name=\"S\" @" +
                                                          file +
                                                          ":2\n"
                                                          "    gates @" +
                                                          file +
                                                          ":4\n"
                                                          "      gate name=\"out\" direction=\"output\" "
                                                          "is-vector=\"true\" @" +
                                                          file + ":5\n");
    // The XML gives no right-comment, so this value can come only from the element's class.
    EXPECT_STREQ(tree->getFirstChild()->getAttribute("right-comment"), "\n");
}

TEST_F(NEDSAXHandlerTest, UnknownTagsBecomeUnknownElements)
{
    std::string file = dir.write("u.xml", "<ned-file xmlns:x=\"urn:x\">\n"
                                          "  <blob a=\"1\"><simple-module name=\"Inner\"/></blob>\n"
                                          "  <x:simple-module name=\"S\"/>\n"
                                          "</ned-file>\n");
    std::unique_ptr<NEDElement> tree = read(file);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(errorsOccurred());
    EXPECT_EQ(errors, file + ":1: error: error: unknown tag 'blob', cannot create object to represent it\n" + file +
                          ":1: error: error: unknown tag 'x:simple-module', cannot create object to represent it\n");
    // The tag, prefix included, is kept in the element attribute; a="1" and name="S" don't appear.
    // Children of an unknown element are still built, as Inner shows.
    EXPECT_EQ(nedDump(tree.get()), "ned-file\n"
                                   "  unknown element=\"blob\"\n"
                                   "    simple-module name=\"Inner\"\n"
                                   "  unknown element=\"x:simple-module\"\n");
}

TEST_F(NEDSAXHandlerTest, RefusedAttributesAreReportedAndTheOthersSet)
{
    // Refused and accepted attributes alternate, so name and banner-comment each have to be set
    // after a refusal.
    std::string file =
        dir.write("a.xml", "<ned-file>\n"
                           "<simple-module name=\"S\"><gates>\n"
                           "<gate direction=\"sideways\" name=\"g\" is-vector=\"maybe\" banner-comment=\"b\"/>\n"
                           "</gates></simple-module>\n"
                           "</ned-file>\n");
    std::unique_ptr<NEDElement> tree = read(file);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(errorsOccurred());
    EXPECT_EQ(errors, file +
                          ":3: error: error in attribute 'direction': invalid attribute value 'sideways': should "
                          "be one of the allowed words 'input', etc.\n" +
                          file +
                          ":3: error: error in attribute 'is-vector': invalid attribute value 'maybe': should "
                          "be 'true' or 'false'\n");
    EXPECT_EQ(nedDump(tree.get()), "ned-file\n"
                                   "  simple-module name=\"S\"\n"
                                   "    gates\n"
                                   "      gate name=\"g\" banner-comment=\"b\"\n");
}

TEST_F(NEDSAXHandlerTest, OneEmptyRootIsTheWholeTree)
{
    std::unique_ptr<NEDElement> tree = read(dir.write("e.xml", "<ned-file/>"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(nedDump(tree.get()), "ned-file\n");
    // The root hangs under no helper node, so the caller's pointer owns everything.
    EXPECT_EQ(tree->getParent(), nullptr);
}

TEST_F(NEDSAXHandlerTest, TheTreeIsHandedOverOnce)
{
    std::string file = dir.write("t.xml", "<ned-file><import/></ned-file>");
    // The handler is built by hand because read() destroys its own, and this test needs to ask the
    // same one twice.
    NEDSAXHandler handler(file.c_str());
    SAXParser parser;
    parser.setHandler(&handler);
    ASSERT_TRUE(parser.parse(file.c_str()));
    std::unique_ptr<NEDElement> tree(handler.getTree());
    ASSERT_TRUE(tree);
    // A second non-null result would give the same tree two owners and delete it twice.
    EXPECT_EQ(handler.getTree(), nullptr);

    // A tree that is never taken goes with the handler (the sanitizer build checks that).
    NEDSAXHandler keeper(file.c_str());
    // The same parser runs again with another handler, so the second tree goes to keeper.
    parser.setHandler(&keeper);
    ASSERT_TRUE(parser.parse(file.c_str()));
}

TEST_F(NEDSAXHandlerTest, AFileThatDoesNotParseGivesNoTree)
{
    // Here import is closed by the wrong tag, after two start tags have already been read; passing
    // false makes read() expect the failure.
    std::unique_ptr<NEDElement> tree = read(dir.write("bad.xml", "<ned-file><import></ned-file>"), false);
    EXPECT_EQ(tree, nullptr);
}

} // namespace
