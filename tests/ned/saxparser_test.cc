// SAXParser: the replayed events and their line numbers, DTD detection and validation, the error
// texts, and the limits on what a document may pull in (external entities, entity expansion).
#include "ned/saxparser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ned/saxhandler.h"
#include "support/tempdir.h"

namespace {

// Writes every event as one line: the event, its data and "@" with the parser's current line.
class RecordingHandler : public SAXHandler {
public:
    // One entry per callback, in the order of arrival. Nothing in the handler empties the list, so
    // a test that parses several documents has to clear it or allow for older entries.
    std::vector<std::string> events;

    // The line is asked for during the callback, so it is the parser's position for that very
    // event. Without a parser the entry shows -1.
    std::string at() const { return " @" + std::to_string(parser ? parser->getCurrentLineNumber() : -1); }
    void startElement(const char* name, const char** attributes) override
    {
        std::string e = std::string("start ") + name;
        // The array holds names and values in turn and ends with a null name, hence the step of
        // two.
        for (const char** a = attributes; a[0]; a += 2)
            e += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(e + at());
    }
    void endElement(const char* name) override { events.push_back(std::string("end ") + name + at()); }
    void characterData(const char* text, int length) override
    {
        // The text is built from pointer and length, so the recorder does not depend on a
        // terminating zero.
        events.push_back("text '" + std::string(text, length) + "'" + at());
    }
    void comment(const char* text) override { events.push_back("comment '" + std::string(text) + "'" + at()); }
    void processingInstruction(const char* target, const char*) override
    {
        // No expected list in these tests contains a "pi" entry. If the parser began to deliver
        // processing instructions, they would show up as surplus events.
        events.push_back(std::string("pi ") + target);
    }
};

// The document files go into a temporary directory because the parser takes file names, and
// because that directory decides which external entities may be loaded. parseText() is the short
// way for one document; tests that need the path for an expected message call dir.write() and
// parse() themselves.
class SAXParserTest : public testing::Test {
protected:
    TempDir dir{"zrx_saxparser"};
    SAXParser parser;
    RecordingHandler handler;

    // The parser keeps a pointer to the handler, so a test that installs another one has to put
    // this one back before it uses the fixture's handler again.
    void SetUp() override { parser.setHandler(&handler); }

    bool parse(const std::string& file) { return parser.parse(file.c_str()); }
    bool parseText(const std::string& text, const std::string& name = "doc.xml")
    {
        // Relative system identifiers in the text are resolved against the directory this file is
        // written to.
        return parse(dir.write(name, text));
    }
};

using Events = std::vector<std::string>;

TEST_F(SAXParserTest, ReplaysElementsTextAndCommentsWithTheirLines)
{
    // The line breaks and indentation between elements give no text events. The CDATA section is
    // joined with the text on both sides, so "mixed" yields one event, with the angle brackets of
    // "<two>" as plain characters. Attributes keep the order of the document, b before a.
    ASSERT_TRUE(parseText("<?xml version=\"1.0\"?>\n"
                          "<root b=\"two\" a=\"1\">\n"
                          "  <child>hello</child>\n"
                          "  <!-- a note -->\n"
                          "  <empty/>\n"
                          "  <mixed>one<![CDATA[<two>]]>three</mixed>\n"
                          "  <?target data?>\n"
                          "</root>\n"));
    EXPECT_EQ(handler.events, (Events{
                                  "start root b=two a=1 @2",
                                  "start child @3",
                                  "text 'hello' @3",
                                  "end child @3",
                                  "comment ' a note ' @4",
                                  "start empty @5",
                                  "end empty @5",
                                  "start mixed @6",
                                  "text 'one<two>three' @6",
                                  "end mixed @6",
                                  // the processing instruction is skipped, yet it was the last node entered
                                  "end root @7",
                              }));
    // The message is an empty string after success, not a null pointer, so callers may print it
    // without a check.
    EXPECT_STREQ(parser.getErrorMessage(), "");
}

TEST_F(SAXParserTest, OneEmptyRootGivesOneStartAndOneEnd)
{
    ASSERT_TRUE(parseText("<root/>"));
    EXPECT_EQ(handler.events, (Events{"start root @1", "end root @1"}));
}

TEST_F(SAXParserTest, NamespacePrefixesArePartOfTheNames)
{
    ASSERT_TRUE(parseText("<x:root xmlns:x=\"urn:x\" xmlns=\"urn:d\" x:a=\"1\" b=\"2\"><inner/></x:root>"));
    // The two namespace declarations are not reported as attributes. The prefix is kept as written
    // and the URI appears nowhere; "inner" is in the default namespace and therefore has no
    // prefix.
    EXPECT_EQ(handler.events, (Events{"start x:root x:a=1 b=2 @1", "start inner @1", "end inner @1", "end x:root @1"}));
}

TEST_F(SAXParserTest, EntitiesAreSubstitutedAndCharacterReferencesDecoded)
{
    // The entity is replaced in the attribute as well as in the text, and "&#10;" puts a real
    // newline into the value. "&#233;" arrives as the two UTF-8 bytes c3 a9. Replaced and literal
    // text together form one event.
    ASSERT_TRUE(parseText("<!DOCTYPE r [<!ENTITY who \"world\"><!ELEMENT r (#PCDATA)><!ATTLIST r v CDATA #IMPLIED>]>\n"
                          "<r v=\"&who;&#10;&lt;\">hello &who; &#233;&amp;</r>"));
    EXPECT_EQ(handler.events, (Events{"start r v=world\n< @2", "text 'hello world \xc3\xa9&' @2", "end r @2"}));
}

TEST_F(SAXParserTest, LinesBeyond65535AreKept)
{
    // A processing instruction fills the lines: it is skipped, so only the lines show.
    std::string text = "<root><?filler" + std::string(70000, '\n') + "?>";
    text += "<deep a=\"1\"/>\n<deeper>text</deeper>\n</root>\n";
    ASSERT_TRUE(parseText(text));
    EXPECT_EQ(handler.events,
              (Events{"start root @1", "start deep a=1 @70001", "end deep @70001", "start deeper @70002",
                      "text 'text' @70002", "end deeper @70002", "end root @70002"}));
}

//--- DTDs ---

TEST_F(SAXParserTest, AValidDocumentGetsItsDefaultAttributesFromTheDTD)
{
    // The default of "kind" exists only in this file, so the value "a" on the first item proves
    // that the external DTD was read. The second item gives "b" itself and keeps it.
    dir.write("r.dtd", "<!ELEMENT r (item*)>\n<!ELEMENT item EMPTY>\n"
                       "<!ATTLIST item name CDATA #REQUIRED kind (a|b) \"a\">\n");
    ASSERT_TRUE(
        parseText("<!DOCTYPE r SYSTEM \"r.dtd\">\n<r>\n  <item name=\"x\"/>\n  <item name=\"y\" kind=\"b\"/>\n</r>\n"));
    EXPECT_EQ(handler.events, (Events{"start r @2", "start item name=x kind=a @3", "end item @3",
                                      "start item name=y kind=b @4", "end item @4", "end r @4"}));
}

TEST_F(SAXParserTest, ADocumentThatBreaksItsDTDDeliversNothing)
{
    // The name is filled in only when the parse failed. If the document were accepted, the string
    // would be empty and the assertion below would stop the test.
    std::string file = parseText("<!DOCTYPE r [<!ELEMENT r (item)><!ELEMENT item EMPTY>]>\n<r>\n<other/>\n</r>\n")
                           ? ""
                           : dir.path("doc.xml");
    ASSERT_NE(file, "");
    EXPECT_EQ(std::string(parser.getErrorMessage()),
              "Validation error: Element r content does not follow the DTD, expecting (item), got (other) at line " +
                  file + ":4");
    // Events are held back until the whole document has been accepted, so the handler does not see
    // even the start of "r".
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(SAXParserTest, WithoutADTDNothingIsValidated)
{
    ASSERT_TRUE(parseText("<anything><goes here=\"1\"/></anything>"));
    // Two elements give two start and two end events, although no declaration for either exists.
    EXPECT_EQ(handler.events.size(), 4u);
}

//--- errors ---

TEST_F(SAXParserTest, ParseErrorsNameTheMessageFileAndLine)
{
    std::string file = dir.write("bad.xml", "<a>\n<b/>\n</a>\n<c/>\n");
    EXPECT_FALSE(parse(file));
    EXPECT_EQ(std::string(parser.getErrorMessage()),
              "Parse error: Extra content at the end of the document at line " + file + ":4");
    EXPECT_TRUE(handler.events.empty());

    std::string missing = dir.path("missing.xml");
    EXPECT_FALSE(parse(missing));
    // The file name appears twice, once as what could not be loaded and once as the position. The
    // line is 0 because nothing was read.
    EXPECT_EQ(std::string(parser.getErrorMessage()),
              "Parse error: failed to load external entity \"" + missing + "\" at line " + missing + ":0");

    // A successful parse clears the text again.
    EXPECT_TRUE(parseText("<ok/>"));
    EXPECT_STREQ(parser.getErrorMessage(), "");
}

TEST_F(SAXParserTest, ErrorsWithoutAFileNameDoNotCrash)
{
    // A null name and an empty one are reported alike, with an empty string in both places of the
    // message where the name would stand.
    EXPECT_FALSE(parser.parse(nullptr));
    EXPECT_STREQ(parser.getErrorMessage(), "Parse error: failed to load external entity \"\" at line :0");
    EXPECT_FALSE(parser.parse(""));
    EXPECT_STREQ(parser.getErrorMessage(), "Parse error: failed to load external entity \"\" at line :0");
}

TEST_F(SAXParserTest, ErrorTextsAreCutToTheBuffer)
{
    // The message quotes the tag name, so 2000 characters make it longer than the buffer. The
    // expected length is one less than the buffer size, which leaves room for the terminating
    // zero.
    std::string longName(2000, 'n');
    EXPECT_FALSE(parseText("<" + longName + "></x>"));
    std::string msg = parser.getErrorMessage();
    EXPECT_EQ(msg.size(), static_cast<size_t>(SAXParser::ERRORTEXT_SIZE - 1));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message: the cut takes away the end.
    EXPECT_EQ(msg.rfind("Parse error: Opening and ending tag mismatch: nnnn", 0), 0u);
}

//--- what a document may pull in ---

TEST_F(SAXParserTest, ExternalEntitiesLoadFromTheDocumentsDirectoryAndBelow)
{
    dir.write("sub/part.xml", "<part>in sub</part>");
    dir.write("sibling.xml", "<sibling/>");
    // One entity is named by a relative path and the other by a file URL; both lie at or below the
    // document's directory. The internal DTD makes the parser validate, so the elements that come
    // from the entities have to be declared too.
    ASSERT_TRUE(parseText("<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT part (#PCDATA)><!ELEMENT sibling EMPTY>"
                          "<!ENTITY part SYSTEM \"sub/part.xml\"><!ENTITY sib SYSTEM \"file://" +
                          dir.path("sibling.xml") + "\">]>\n<r>&part;&sib;</r>"))
        << parser.getErrorMessage();
    EXPECT_EQ(handler.events, (Events{"start r @2", "start part @1", "text 'in sub' @1", "end part @1",
                                      "start sibling @1", "end sibling @1", "end r @1"}));
}

TEST_F(SAXParserTest, AMissingExternalEntityIsReportedAsSuch)
{
    std::string file = dir.write("doc.xml", "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e SYSTEM \"sub/nothere.xml\">]>\n"
                                            "<r>&e;</r>");
    EXPECT_FALSE(parse(file));
    EXPECT_EQ(std::string(parser.getErrorMessage()), "Parse error: failed to load external entity \"" +
                                                         dir.path("sub/nothere.xml") + "\" at line " + file + ":2");
}

TEST_F(SAXParserTest, ExternalEntitiesOutsideTheDocumentsDirectoryAreRefused)
{
    // The file really exists and can be read, so a missing refusal would show up as a successful
    // parse with "secret" among the events.
    TempDir outside("zrx_saxparser_outside");
    std::string secret = outside.write("secret.xml", "<secret>do not read</secret>");
    std::string link = dir.path("doc/link.xml");
    dir.write("doc/placeholder", "");
    // The directory "doc" must exist by now, since create_symlink makes no directories; writing
    // the placeholder took care of that.
    std::filesystem::create_symlink(secret, link);

    struct Case {
        std::string systemId;
        std::string shownAs;
    } cases[] = {
        {"../../" + std::filesystem::path(outside.path()).filename().string() + "/secret.xml", secret},
        {secret, secret},
        {"file://" + secret, "file://" + secret},
        {"link.xml", link}, // a link inside that points outside
        {"http://127.0.0.1:9/x.xml", "http://127.0.0.1:9/x.xml"},
    };
    for (const Case& c : cases) {
        std::string file =
            dir.write("doc/doc.xml", "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + c.systemId + "\">]>\n<r>\n&e;</r>");
        handler.events.clear();
        EXPECT_FALSE(parse(file)) << c.systemId;
        std::string msg = parser.getErrorMessage();
        // Relative names are shown resolved against the document's directory, URLs as written, and
        // the link by its own path and not by its target. The refusal text in the http case shows
        // that the address was turned down, not tried without success.
        EXPECT_EQ(msg, "Parse error: refused to load external entity \"" + c.shownAs +
                           "\": it is outside the document's directory at line " + file + ":3");
        EXPECT_TRUE(handler.events.empty()) << c.systemId;
    }
}

TEST_F(SAXParserTest, ADTDOutsideTheDocumentsDirectoryIsRefused)
{
    TempDir outside("zrx_saxparser_dtd");
    std::string dtd = outside.write("r.dtd", "<!ELEMENT r EMPTY>");
    std::string file = dir.write("doc.xml", "<!DOCTYPE r SYSTEM \"" + dtd + "\">\n<r/>\n");
    EXPECT_FALSE(parse(file));
    EXPECT_EQ(std::string(parser.getErrorMessage()), "Parse error: refused to load external entity \"" + dtd +
                                                         "\": it is outside the document's directory at line " + file +
                                                         ":1");
}

TEST_F(SAXParserTest, EntityExpansionIsBounded)
{
    std::string text = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">\n";
    // Each entity refers ten times to the one before, so "a12" stands for 10 to the power of 12
    // copies of "a0", from a text of only a few hundred bytes more than the first one. Growth on
    // this scale must be stopped before memory runs out.
    for (int i = 1; i <= 12; i++) {
        std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; k++)
            value += prev;
        text += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">\n";
    }
    text += "]>\n<r>&a12;</r>\n";
    EXPECT_FALSE(parseText(text));
    EXPECT_EQ(std::string(parser.getErrorMessage()),
              "Parse error: Detected an entity reference loop at line " + dir.path("doc.xml") + ":15");
    EXPECT_TRUE(handler.events.empty());
}

// An error thrown by a handler passes through the parser, which frees what it holds.
TEST_F(SAXParserTest, AnExceptionFromTheHandlerPassesThrough)
{
    class Throwing : public SAXHandler {
    public:
        // An int is thrown so that the expectation below can tell this exception from anything the
        // parser might raise by itself.
        void startElement(const char*, const char**) override { throw 42; }
    } throwing;
    parser.setHandler(&throwing);
    std::string file = dir.write("doc.xml", "<r><s/></r>");
    EXPECT_THROW(parse(file), int);
    // The throwing handler is local to this test, and the parser would otherwise go on calling it.
    // The parse that follows shows that the same parser object still works after the exception.
    parser.setHandler(&handler);
    EXPECT_TRUE(parse(file));
}

} // namespace
