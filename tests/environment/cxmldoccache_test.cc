// cXMLSAXHandler and cXMLDocCache: the element trees built from files, the caching by file name,
// the errors of files that do not read, and the answer for an XML parameter.
#include "environment/cxmldoccache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "environment/cxmlsaxhandler.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cxmlelement.h"
#include "kernelfixtures.h"
#include "support/tempdir.h"
#include "testutil.h"

namespace {

class cXMLDocCacheTest : public testing::Test {
protected:
    TempDir dir{"zrx_xmldoccache"};
    // Held by pointer: its destructor may throw, as every cPolymorphic's, which a fixture's may not.
    std::unique_ptr<cXMLDocCache> owner = std::make_unique<cXMLDocCache>();
    // Binds to what owner holds, so owner has to be declared before it. On destruction the cache
    // goes before the directory that its files are in.
    cXMLDocCache& cache = *owner;
};

TEST_F(cXMLDocCacheTest, TheDocumentHoldsTheFilesElementsWithTheirLocationsAndText)
{
    std::string file = dir.write("net.xml", "<?xml version=\"1.0\"?>\n"
                                            "<!-- leading comment -->\n"
                                            "<network name=\"n\">\n"
                                            "  <host id=\"h1\" addr=\"10.0.0.1\"/>\n"
                                            "  <note>first <!-- inside --> second\n"
                                            "  third</note>\n"
                                            "  <?pi ignored?>\n"
                                            "</network>\n");
    cXMLElement* doc = cache.getDocument(file.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->getTagName(), "/");
    EXPECT_STREQ(doc->getSourceLocation(), "");
    EXPECT_EQ(doc->getParentNode(), nullptr);
    ASSERT_EQ(doc->getChildren().size(), 1u);

    cXMLElement* network = doc->getFirstChild();
    EXPECT_STREQ(network->getTagName(), "network");
    EXPECT_EQ(network->getSourceLocation(), file + ":3");
    EXPECT_STREQ(network->getAttribute("name"), "n");
    // The processing instruction and the white space between the tags make no elements, which
    // leaves the host and the note.
    ASSERT_EQ(network->getChildren().size(), 2u);

    cXMLElement* host = network->getFirstChild();
    EXPECT_EQ(host->getSourceLocation(), file + ":4");
    EXPECT_STREQ(host->getAttribute("addr"), "10.0.0.1");
    EXPECT_STREQ(host->getNodeValue(), "");

    cXMLElement* note = network->getLastChild();
    EXPECT_EQ(note->getSourceLocation(), file + ":5");
    // The comment inside splits the text into "first " and " second\n  third". The parts are
    // joined as they are, which gives the two spaces in the middle.
    EXPECT_STREQ(note->getNodeValue(), "first  second\n  third");
    EXPECT_FALSE(note->hasChildren());
}

TEST_F(cXMLDocCacheTest, AFileIsReadOnceAndTheSameTreeReturned)
{
    std::string file = dir.write("a.xml", "<first/>");
    cXMLElement* doc = cache.getDocument(file.c_str());
    cXMLElement* root = doc->getFirstChild();
    // Changes the file after it was read. The same pointers and the old tag name below then show
    // that the second request did not read it again.
    dir.write("a.xml", "<second/>");
    EXPECT_EQ(cache.getDocument(file.c_str()), doc);
    EXPECT_EQ(doc->getFirstChild(), root);
    EXPECT_STREQ(root->getTagName(), "first");

    // Names are compared as given: another name of the same file is another document.
    std::string relative = std::filesystem::relative(file, std::filesystem::current_path()).string();
    // With equal spellings the next request would be answered from the cache, and the test would
    // show nothing.
    ASSERT_NE(relative, file);
    cXMLElement* other = cache.getDocument(relative.c_str());
    EXPECT_NE(other, doc);
    EXPECT_STREQ(other->getFirstChild()->getTagName(), "second");
    EXPECT_EQ(other->getFirstChild()->getSourceLocation(), relative + ":1");
}

TEST_F(cXMLDocCacheTest, AFailedParseIsNotCached)
{
    std::string file = dir.write("broken.xml", "<a>\n<b/>\n</a>\n<c/>\n");
    EXPECT_EQ(errorOf([&] { cache.getDocument(file.c_str()); }),
              "Error reading `" + file + "': Parse error: Extra content at the end of the document at line " + file +
                  ":4");
    dir.write("broken.xml", "<a><b/></a>");
    cXMLElement* doc = nullptr;
    // The failed attempt must leave no entry under this name, or this request would be answered
    // with it instead of parsing the new text.
    EXPECT_EQ(errorOf([&] { doc = cache.getDocument(file.c_str()); }), "(no error)");
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->getFirstChild()->getFirstChild()->getTagName(), "b");
}

TEST_F(cXMLDocCacheTest, ErrorTextsOfFilesThatDoNotRead)
{
    std::string missing = dir.path("missing.xml");
    EXPECT_EQ(errorOf([&] { cache.getDocument(missing.c_str()); }),
              "Error reading `" + missing + "': Parse error: failed to load external entity \"" + missing +
                  "\" at line " + missing + ":0");

    std::string invalid = dir.write("invalid.xml", "<!DOCTYPE r [<!ELEMENT r EMPTY>]>\n<r>\n<x/></r>\n");
    EXPECT_EQ(errorOf([&] { cache.getDocument(invalid.c_str()); }),
              "Error reading `" + invalid +
                  "': Validation error: Element r was declared EMPTY this one has content at line " + invalid + ":3");
}

class IndexedModule : public cCompoundModule {
public:
    explicit IndexedModule(const char* name = nullptr) : cCompoundModule(name) {}
    using cModule::setIndex;
};

TEST_F(cXMLDocCacheTest, TheElementForAParameter)
{
    std::string file = dir.write("hosts.xml", "<hosts>\n"
                                              "  <host name=\"host[0]\" addr=\"a0\"/>\n"
                                              "  <host name=\"host[1]\" addr=\"a1\"/>\n"
                                              "</hosts>\n");
    // A null path, like the empty one below, gives the root element and not the document node "/"
    // that getDocument() returns.
    cXMLElement* root = getXMLDocumentFromCache(&cache, file.c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getTagName(), "hosts");
    EXPECT_EQ(getXMLDocumentFromCache(&cache, file.c_str(), ""), root);
    // Positions count from 0: `host[1]` is the second of the two hosts. A path that matches
    // nothing gives null, not an error.
    EXPECT_EQ(getXMLDocumentFromCache(&cache, file.c_str(), "/hosts/host[1]"), root->getLastChild());
    EXPECT_EQ(getXMLDocumentFromCache(&cache, file.c_str(), "/hosts/router"), nullptr);

    NetworkGuard network;
    auto* net = addModule<IndexedModule>(nullptr, "net");
    auto* host = addModule<IndexedModule>(net, "host");
    // Index 1 in a vector of 2 gives the module the full name "host[1]", which is the name
    // attribute of the second host in the file.
    host->setIndex(1, 2);
    {
        ContextGuard context(host);
        EXPECT_EQ(getXMLDocumentFromCache(&cache, file.c_str(), "//host[@name=$MODULE_FULLNAME]"),
                  root->getLastChild());
    }
    // Outside any module the module names are unknown, which makes the path invalid.
    EXPECT_EQ(errorOf([&] { getXMLDocumentFromCache(&cache, file.c_str(), "//host[@name=$MODULE_FULLNAME]"); }),
              "cXMLElement::getElementByPath(): invalid path expression `host[@name=$MODULE_FULLNAME]'");
}

//--- the handler on its own ---

TEST(cXMLSAXHandler, GetTreeHandsTheDocumentOverAndStartsANewOne)
{
    cXMLSAXHandler handler("h.xml");
    // Name and value pairs up to a null name. `attrs + 4` points at the terminator, so the element
    // "next" has no attributes.
    const char* attrs[] = {"b", "2", "a", "1", nullptr, nullptr};
    handler.startElement("root", attrs);
    // The length counts, not the end of the string: 3 characters of "abcdef" are taken, and after
    // the next call the text is "abcxyz".
    handler.characterData("abcdef", 3);
    handler.characterData("xyz", 3);
    handler.endElement("root");
    handler.endElement("extra"); // an unbalanced end keeps the document node current
    handler.startElement("next", attrs + 4);

    cXMLElement* doc = handler.getTree();
    EXPECT_STREQ(doc->getTagName(), "/");
    ASSERT_EQ(doc->getChildren().size(), 2u);
    cXMLElement* root = doc->getFirstChild();
    EXPECT_STREQ(root->getNodeValue(), "abcxyz");
    EXPECT_STREQ(root->getAttribute("a"), "1");
    EXPECT_STREQ(root->getAttribute("b"), "2");
    EXPECT_EQ(root->getSourceLocation(), std::string("h.xml:0")); // no parser, no line

    cXMLElement* fresh = handler.getTree();
    EXPECT_NE(fresh, doc);
    EXPECT_STREQ(fresh->getTagName(), "/");
    EXPECT_FALSE(fresh->hasChildren());
    // getTree() passes ownership to its caller, so both trees have to be deleted here.
    delete doc;
    delete fresh;
}

TEST(cXMLSAXHandler, LongFileNamesAreKeptWhole)
{
    std::string name(600, 'f');
    cXMLSAXHandler handler(name.c_str());
    const char* attrs[] = {nullptr, nullptr};
    handler.startElement("root", attrs);
    cXMLElement* doc = handler.getTree();
    EXPECT_EQ(doc->getFirstChild()->getSourceLocation(), name + ":0");
    delete doc;
}

} // namespace
