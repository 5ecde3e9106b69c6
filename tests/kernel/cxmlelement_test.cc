/*
 * Checks the XML element tree in four areas: building and editing, queries, path expressions, and
 * the resolvers that fill in $NAME parameters. Elements attach themselves to the parent passed to
 * their constructor, so the tests keep only the root as a local or fixture member and let its
 * destructor delete the rest. The query and path tests each get a fresh tree from a fixture, whose
 * constructor makes the elements and whose SetUp() adds the attributes. Refused calls are run
 * through errorOf(), which returns the exception's message, or "(no error)" when nothing was
 * thrown.
 */
#include "kernel/cxmlelement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/ccompoundmodule.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Counts destructions, to see that a subtree is deleted with its root.
class CountedElement : public cXMLElement {
public:
    // Shared by all instances and not reset by the class, so a test sets it to zero just before
    // the deletion it wants to measure.
    static int destroyed;
    CountedElement(const char* tag, cXMLElement* parent) : cXMLElement(tag, "t.xml:1", parent) {}
    ~CountedElement() override { destroyed++; }
};
int CountedElement::destroyed = 0;

// Joins the tags with single spaces in list order, so one string comparison checks both which
// elements are present and their order.
std::string tagsOf(const cXMLElementList& list)
{
    std::string s;
    for (cXMLElement* e : list)
        s += std::string(s.empty() ? "" : " ") + e->getTagName();
    return s;
}

std::string childTags(const cXMLElement* e)
{
    return tagsOf(e->getChildren());
}

//--- building and editing the tree ---

TEST(cXMLElementTree, ConstructorAppendsToParentAndCopiesTexts)
{
    cXMLElement doc("/", "", nullptr);
    std::string tag = "config", loc = "a.xml:3";
    cXMLElement* config = new cXMLElement(tag.c_str(), loc.c_str(), &doc);
    // Overwriting both strings after construction shows that the element holds its own copies: had
    // it kept the c_str() pointers, the checks below would not find "config" and "a.xml:3".
    tag = "changed";
    loc = "changed";
    new cXMLElement("first", "a.xml:4", config);
    new cXMLElement("second", "a.xml:5", config);

    EXPECT_STREQ(config->getTagName(), "config");
    EXPECT_STREQ(config->getSourceLocation(), "a.xml:3");
    EXPECT_EQ(config->getParentNode(), &doc);
    EXPECT_EQ(doc.getFirstChild(), config);
    EXPECT_EQ(childTags(config), "first second");
    EXPECT_EQ(config->getFirstChild()->getNextSibling(), config->getLastChild());
    EXPECT_EQ(config->getLastChild()->getPreviousSibling(), config->getFirstChild());
    EXPECT_EQ(doc.getParentNode(), nullptr);
    EXPECT_STREQ(config->getNodeValue(), "");
    EXPECT_FALSE(config->hasAttributes());
}

TEST(cXMLElementTree, EditingKeepsTheLinksConsistent)
{
    // Both roots are locals, and each deletes the children it still holds at the end of the test.
    // An element must therefore belong to one tree at a time, or it would be deleted twice.
    cXMLElement a("a", "", nullptr), b("b", "", nullptr);
    cXMLElement* x = new cXMLElement("x", "", &a);
    cXMLElement* y = new cXMLElement("y", "", &a);
    cXMLElement* z = new cXMLElement("z", "", &b);

    a.insertChildBefore(x, z); // moves z over from b, to the front
    EXPECT_EQ(childTags(&a), "z x y");
    EXPECT_FALSE(b.hasChildren());
    EXPECT_EQ(b.getFirstChild(), nullptr);
    EXPECT_EQ(b.getLastChild(), nullptr);
    EXPECT_EQ(z->getParentNode(), &a);
    EXPECT_EQ(x->getPreviousSibling(), z);

    // The element is already in this list, so it has to be unlinked before it is linked again: "z
    // x y" becomes "x y" and then "x z y". The first-child pointer must move on to x as well.
    a.insertChildBefore(y, z); // within the same parent
    EXPECT_EQ(childTags(&a), "x z y");
    EXPECT_EQ(a.getFirstChild(), x);
    EXPECT_EQ(x->getPreviousSibling(), nullptr);

    b.appendChild(y);
    EXPECT_EQ(childTags(&a), "x z");
    EXPECT_EQ(a.getLastChild(), z);
    EXPECT_EQ(z->getNextSibling(), nullptr);

    // The removed element comes back with its parent and sibling links cleared, and from then on
    // it belongs to the caller.
    cXMLElement* removed = a.removeChild(x);
    EXPECT_EQ(removed, x);
    EXPECT_EQ(x->getParentNode(), nullptr);
    EXPECT_EQ(x->getNextSibling(), nullptr);
    EXPECT_EQ(a.getFirstChild(), z);
    EXPECT_EQ(z->getPreviousSibling(), nullptr);
    // No tree holds x any more, so the root's destructor would not reach it.
    delete x;
}

TEST(cXMLElementTree, RefusedEditsChangeNothing)
{
    cXMLElement a("a", "", nullptr), other("other", "", nullptr);
    cXMLElement* x = new cXMLElement("x", "", &a);
    cXMLElement* stranger = new cXMLElement("s", "", &other);
    cXMLElement* moved = new cXMLElement("m", "", &other);

    // The reference element has to be checked before the moved one leaves its old parent.
    // Otherwise the exception would leave it without a parent, and the "s m" check below would
    // fail.
    EXPECT_EQ(errorOf([&] { a.insertChildBefore(stranger, moved); }),
              "cXMLElement::insertChildBefore(): the reference element is not a child of <a>");
    EXPECT_EQ(errorOf([&] { a.removeChild(stranger); }),
              "cXMLElement::removeChild(): the element is not a child of <a>");
    EXPECT_EQ(childTags(&a), "x");
    EXPECT_EQ(childTags(&other), "s m");
    EXPECT_EQ(x->getParentNode(), &a);
}

TEST(cXMLElementTree, DeletingAnElementDetachesItAndDeletesItsSubtree)
{
    cXMLElement doc("/", "", nullptr);
    cXMLElement* keep = new CountedElement("keep", &doc);
    cXMLElement* gone = new CountedElement("gone", &doc);
    cXMLElement* last = new CountedElement("last", &doc);
    cXMLElement* child = new CountedElement("child", gone);
    new CountedElement("grandchild", child);
    new CountedElement("child2", gone);

    // Reset only after the tree is built, so that the count covers this one deletion.
    CountedElement::destroyed = 0;
    delete gone;
    // The four are gone, child, grandchild and child2. The siblings keep and last survive and
    // become direct neighbours, which needs the destructor to unlink the element from its parent
    // first.
    EXPECT_EQ(CountedElement::destroyed, 4);
    EXPECT_EQ(childTags(&doc), "keep last");
    EXPECT_EQ(keep->getNextSibling(), last);
    EXPECT_EQ(last->getPreviousSibling(), keep);
}

TEST(cXMLElementTree, TextAndAttributes)
{
    cXMLElement e("e", "", nullptr);
    // The length decides how much is taken, not the terminating zero: 5 characters of "hello
    // world" give "hello". Appending 7 more gives "hello, there", and a null pointer is accepted
    // when the length is 0.
    e.setNodeValue("hello world", 5);
    e.appendNodeValue(", there", 7);
    e.appendNodeValue(nullptr, 0);
    EXPECT_STREQ(e.getNodeValue(), "hello, there");
    e.setNodeValue("x", 1);
    EXPECT_STREQ(e.getNodeValue(), "x");

    e.setAttribute("b", "2");
    e.setAttribute("a", "1");
    // Setting an existing name replaces its value instead of adding a second entry. The loop below
    // therefore sees two names, and in name order, although b was set first.
    e.setAttribute("b", "3");
    EXPECT_TRUE(e.hasAttributes());
    EXPECT_STREQ(e.getAttribute("b"), "3");
    EXPECT_EQ(e.getAttribute("B"), nullptr); // attribute names keep their case
    EXPECT_EQ(e.getAttribute("c"), nullptr);
    std::string names;
    for (const auto& a : e.getAttributes())
        names += a.first;
    EXPECT_EQ(names, "ab");
}

//--- queries ---

// <net><Host id="h1" type="x"><host id="h2"/></Host><router type="x"/><HOST type="y" id="h3"/></net>
class cXMLElementQueries : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so each element must be declared
    // after its parent: inner needs host1, and host1 needs net. Only net is held by value, and its
    // destructor deletes the others.
    cXMLElement net{"net", "q.xml:1", nullptr};
    cXMLElement* host1 = new cXMLElement("Host", "q.xml:2", &net);
    cXMLElement* inner = new cXMLElement("host", "q.xml:3", host1);
    cXMLElement* router = new cXMLElement("router", "q.xml:4", &net);
    cXMLElement* host3 = new cXMLElement("HOST", "q.xml:5", &net);

    void SetUp() override
    {
        host1->setAttribute("id", "h1");
        host1->setAttribute("type", "x");
        inner->setAttribute("id", "h2");
        router->setAttribute("type", "x");
        // Here type is set before id, yet the dump test expects id first, because attributes are
        // listed by name.
        host3->setAttribute("type", "y");
        host3->setAttribute("id", "h3");
    }
};

TEST_F(cXMLElementQueries, TagQueriesIgnoreCase)
{
    EXPECT_EQ(net.getFirstChildWithTag("host"), host1);
    // The sibling search steps over router, which has another tag, and finds the next match
    // further along.
    EXPECT_EQ(host1->getNextSiblingWithTag("hOsT"), host3);
    EXPECT_EQ(host3->getNextSiblingWithTag("host"), nullptr);
    EXPECT_EQ(net.getFirstChildWithTag("switch"), nullptr);
    // Only direct children are looked at here, so inner is left out. getElementsByTagName() below
    // covers the whole subtree and returns inner between its parent host1 and the later host3.
    EXPECT_EQ(net.getChildrenByTagName("host"), (cXMLElementList{host1, host3}));
    EXPECT_EQ(net.getChildren(), (cXMLElementList{host1, router, host3}));
    EXPECT_EQ(net.getElementsByTagName("HOST"), (cXMLElementList{host1, inner, host3}));
    // The element itself comes first when it matches.
    EXPECT_EQ(host1->getElementsByTagName("host"), (cXMLElementList{host1, inner}));
}

TEST_F(cXMLElementQueries, FirstChildWithAttribute)
{
    // All conditions must hold for the same child: host1 has the right tag but type "x", so the
    // search goes on to host3. A null tag accepts any tag, and leaving out the value accepts any
    // value as long as the attribute exists.
    EXPECT_EQ(net.getFirstChildWithAttribute("host", "type", "y"), host3);
    EXPECT_EQ(net.getFirstChildWithAttribute(nullptr, "type", "x"), host1);
    EXPECT_EQ(net.getFirstChildWithAttribute("router", "type"), router);
    EXPECT_EQ(net.getFirstChildWithAttribute(nullptr, "id"), host1);
    EXPECT_EQ(net.getFirstChildWithAttribute("host", "type", "X"), nullptr); // values keep their case
    EXPECT_EQ(net.getFirstChildWithAttribute("router", "id"), nullptr);
}

TEST_F(cXMLElementQueries, ElementByIdSearchesDepthFirst)
{
    // The search starts with the element itself and stays within its subtree, which is why router
    // cannot find h2. Id values are compared with their case.
    EXPECT_EQ(net.getElementById("h2"), inner);
    EXPECT_EQ(net.getElementById("h3"), host3);
    EXPECT_EQ(host1->getElementById("h1"), host1);
    EXPECT_EQ(net.getElementById("H1"), nullptr);
    EXPECT_EQ(router->getElementById("h2"), nullptr);
}

TEST_F(cXMLElementQueries, DebugDumpWritesTheSubtreeToEv)
{
    // The guard must exist before the dump, since the text is read back from its application
    // object.
    TestAppGuard app;
    host1->setNodeValue("text", 4);
    router->setNodeValue("only text", 9);
    net.debugDump();
    // Each level is indented by two spaces. An element with neither text nor children is closed
    // within its own tag, one with only text stays on one line, and one with children gets its
    // closing tag on a line of its own.
    EXPECT_EQ(app.app->output, "<net>\n"
                               "  <Host id=\"h1\" type=\"x\">text\n"
                               "    <host id=\"h2\"/>\n"
                               "  </Host>\n"
                               "  <router type=\"x\">only text</router>\n"
                               "  <HOST id=\"h3\" type=\"y\"/>\n"
                               "</net>\n");
    app.app->output.clear();
    // The argument is the starting level, so 2 gives four spaces. It has to be passed because a
    // dump does not work out the element's depth in the tree.
    inner->debugDump(2);
    EXPECT_EQ(app.app->output, "    <host id=\"h2\"/>\n");
}

//--- path expressions ---

// <config>
//   <host name="a"><iface id="x"/></host>
//   <host name="b"><iface id="y"/><iface id="z"/></host>
//   <router name="r"><host name="c"/></router>
// </config>
class cXMLElementPath : public ::testing::Test {
protected:
    // The document node sits above the top element config. Absolute paths start from it, so their
    // first step is matched against config.
    cXMLElement doc{"/", "", nullptr};
    cXMLElement* config = new cXMLElement("config", "p.xml:1", &doc);
    cXMLElement* hostA = new cXMLElement("host", "p.xml:2", config);
    cXMLElement* ifaceX = new cXMLElement("iface", "p.xml:2", hostA);
    cXMLElement* hostB = new cXMLElement("host", "p.xml:3", config);
    cXMLElement* ifaceY = new cXMLElement("iface", "p.xml:3", hostB);
    cXMLElement* ifaceZ = new cXMLElement("iface", "p.xml:3", hostB);
    cXMLElement* router = new cXMLElement("router", "p.xml:4", config);
    cXMLElement* hostC = new cXMLElement("host", "p.xml:4", router);
    StringMapParamResolver resolver{{{"NAME", "a"}, {"IFACE", "z"}, {"EMPTY", ""}}};

    void SetUp() override
    {
        hostA->setAttribute("name", "a");
        ifaceX->setAttribute("id", "x");
        hostB->setAttribute("name", "b");
        ifaceY->setAttribute("id", "y");
        ifaceZ->setAttribute("id", "z");
        router->setAttribute("name", "r");
        hostC->setAttribute("name", "c");
    }

    // A short name for each element, to read failures easily.
    std::string nameOf(const cXMLElement* e) const
    {
        // Null and the document node are handled before the attributes are read, so that every
        // result of a path has a printable form. Other elements give their tag plus name and id
        // where set, such as "host:b" or "iface:z".
        if (!e)
            return "null";
        if (e == &doc)
            return "doc";
        std::string s = e->getTagName();
        if (const char* n = e->getAttribute("name"))
            s += ":" + std::string(n);
        if (const char* id = e->getAttribute("id"))
            s += ":" + std::string(id);
        return s;
    }
};

// Indexes start at 0 and count the matching siblings under one parent. So host[1] is hostB, while
// *[2] counts every tag and is the router. "//host[2]" finds nothing although the document has
// three hosts, because no single parent has three. For "/config/host/iface[@id='y']" the search
// enters hostA, finds no match there, and goes back to try hostB.
TEST_F(cXMLElementPath, DocumentPathTable)
{
    // One entry tests a large index: 4294967296 is 2 to the power of 32, which would become 0 if
    // cut to 32 bits and would then wrongly select hostA. The expected result is null.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/config/host[1]", "host:b"},
        {"/config/host[@name='b']", "host:b"},
        {"/config/host[@name=\"b\"]", "host:b"},
        {"//host[@name=$NAME]", "host:a"},
        {"/config/*[5]", "null"},
        {"/config/*[2]", "router:r"},
        {"/config/*[@name='r']/host", "host:c"},
        {"/Config/HOST", "host:a"},
        {"/config/host", "host:a"},
        {"config/host[1]/iface", "iface:y"},
        // "//" searches the whole subtree, backtracking until a later step matches.
        {"//host[@name='c']", "host:c"},
        {"//iface[@id='z']", "iface:z"},
        {"//host[1]", "host:b"},
        {"//host[2]", "null"},
        {"/config/host/iface[@id='y']", "iface:y"},
        {"/config/host/iface[@id=$IFACE]", "iface:z"},
        {"/config/*/host", "host:c"},
        {"/config//host[@name='c']", "host:c"},
        {"//router//host", "host:c"},
        {"//config", "config"},
        {"//iface/..", "host:a"},
        {"/config/host[1]/iface[1]", "iface:z"},
        {"/config/host[0]/iface[1]", "null"}, // an indexed step tries no other element
        {"/config/host/iface[@id='q']", "null"},
        {"//host[@name='']", "null"},
        {"//host[@n='']", "null"},
        {"//*[@name=$EMPTY]", "null"},
        // "." and ".." steps, and the forms that give nothing.
        {"/./config/./host[1]", "host:b"},
        {"/config/..", "null"},
        {"config/..", "null"},
        {"/config/host/../router", "router:r"},
        {"./config", "config"},
        {"./././config/host", "host:a"},
        {".", "doc"},
        {"/", "null"},
        {"/.", "null"},
        {"/./", "null"},
        {"", "null"},
        {"..", "null"},
        {"nothing", "null"},
        {"/config/host[4294967296]", "null"},
    };
    for (const Case& c : cases) {
        cXMLElement* res = nullptr;
        // Running the call inside errorOf() keeps an unexpected exception from ending the loop, so
        // the remaining paths are still tested and the failing one is named in the output.
        std::string err = errorOf([&] { res = cXMLElement::getDocumentElementByPath(&doc, c.path, &resolver); });
        EXPECT_EQ(err, "(no error)") << c.path;
        EXPECT_EQ(nameOf(res), c.expected) << c.path;
    }
}

// The message quotes the path from the bad step to its end, not just the step:
// "/config/host[x]/iface" is reported as "host[x]/iface". A trailing slash leaves an empty step,
// so nothing is quoted.
TEST_F(cXMLElementPath, InvalidStepsAreReportedWithTheRestOfThePath)
{
    // An empty map resolves no name. A parameter that the resolver refuses gives the same error as
    // having no resolver at all.
    StringMapParamResolver refusing{{}};
    struct Case {
        const char* path;
        cXMLElement::ParamResolver* resolver;
        const char* rest;
    } cases[] = {
        {"host[x]", nullptr, "host[x]"},
        {"/config/host[x]/iface", nullptr, "host[x]/iface"},
        {"/config/host[]", nullptr, "host[]"},
        {"/config/host[-1]", nullptr, "host[-1]"},
        {"/config/host[1", nullptr, "host[1"},
        {"/config/[0]", nullptr, "[0]"},
        {"/config/host]", nullptr, "host]"},
        {"/config/host[@name=b]", nullptr, "host[@name=b]"},
        {"/config/host[@name='b\"]", nullptr, "host[@name='b\"]"},
        {"/config/host[@name=']", nullptr, "host[@name=']"},
        {"/config/host[@na']", nullptr, "host[@na']"},
        {"/config/host[@='a']", nullptr, "host[@='a']"},
        {"/config/host[@n=$]", nullptr, "host[@n=$]"}, // shorter than any valid attribute test
        {"//host[@name=$NAME]", nullptr, "host[@name=$NAME]"},
        {"//host[@name=$NAME]", &refusing, "host[@name=$NAME]"},
        {"//host[@name=$]", &resolver, "host[@name=$]"},
        {"/config/", nullptr, ""},
        {"/config//", nullptr, ""},
        {"/config///host", nullptr, "/host"},
    };
    for (const Case& c : cases) {
        // The expected text names getElementByPath() although the call goes through
        // getDocumentElementByPath(), so both entry points share this message.
        EXPECT_EQ(errorOf([&] { cXMLElement::getDocumentElementByPath(&doc, c.path, c.resolver); }),
                  std::string("cXMLElement::getElementByPath(): invalid path expression `") + c.rest + "'")
            << c.path;
    }
}

TEST_F(cXMLElementPath, ElementByPathFromAContextElement)
{
    // A relative path starts at the children of the context element, so the index counts only the
    // interfaces of hostB: 0 is ifaceY and 1 is ifaceZ.
    EXPECT_EQ(hostB->getElementByPath("iface[1]"), ifaceZ);
    EXPECT_EQ(hostB->getElementByPath("."), hostB);
    EXPECT_EQ(config->getElementByPath("host/iface"), ifaceX);
    // Without a document node ".." may climb to the document itself.
    EXPECT_EQ(config->getElementByPath(".."), &doc);
    // With a root, ".." stops below the document node and absolute paths start there.
    EXPECT_EQ(config->getElementByPath("..", config), nullptr);
    // The starting element plays no part in an absolute path. Evaluation begins at the parent of
    // the given root, which is the document node.
    EXPECT_EQ(ifaceY->getElementByPath("/config/router/host", config), hostC);
    // The two ".." steps climb from ifaceY to hostB and then to config, whose children are
    // searched for the name that the resolver gives for $NAME, "a".
    EXPECT_EQ(ifaceY->getElementByPath("../../host[@name=$NAME]", config, &resolver), hostA);
    EXPECT_EQ(ifaceY->getElementByPath("//iface[@id='x']", config), ifaceX);
}

TEST_F(cXMLElementPath, PathErrorsOfTheCaller)
{
    EXPECT_EQ(errorOf([&] { hostB->getElementByPath("/config/host"); }),
              "cXMLElement::getElementByPath(): absolute path expression (that begins with  '/') can only be "
              "used if root node is also specified (path expression: `/config/host')");
    // This root has no parent and therefore no document node. Even the relative path "iface",
    // which does match below hostB, is refused, so the root is checked before the path is
    // evaluated.
    cXMLElement detached("config", "", nullptr);
    EXPECT_EQ(errorOf([&] { hostB->getElementByPath("iface", &detached); }),
              "cXMLElement::getElementByPath(): root element must have a parent node, the \"document node\" "
              "(path expression: `iface')");
    EXPECT_EQ(errorOf([&] { cXMLElement::getDocumentElementByPath(nullptr, "/config"); }),
              "Mini XPath engine: cannot evaluate a path starting with '/' if the documentNode optional "
              "parameter is not supplied");
}

//--- resolvers ---

class IndexedModule : public cCompoundModule {
public:
    // The using-declaration makes setIndex() public here, so a test can place a single module in a
    // vector without creating the others.
    explicit IndexedModule(const char* name = nullptr) : cCompoundModule(name) {}
    using cModule::setIndex;
};

TEST(cXMLElementResolvers, ModuleNames)
{
    NetworkGuard guard;
    auto* net = addModule<IndexedModule>(nullptr, "net");
    auto* host = addModule<IndexedModule>(net, "host");
    // Index 2 in a vector of 4 makes the full name "host[2]" while the plain name stays "host".
    // The modules net and app have no index set: they report 0, and their two names are equal.
    host->setIndex(2, 4);
    auto* app = addModule<IndexedModule>(host, "app");

    // The prefix of a name picks the module: none is app itself, PARENT is one level up and
    // GRANDPARENT two. The rest picks the property.
    ModNameParamResolver r(app);
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"MODULE_FULLPATH", "net.host[2].app"},
        {"MODULE_FULLNAME", "app"},
        {"MODULE_NAME", "app"},
        {"MODULE_INDEX", "0"},
        {"MODULE_ID", std::to_string(app->id())},
        {"PARENTMODULE_FULLPATH", "net.host[2]"},
        {"PARENTMODULE_FULLNAME", "host[2]"},
        {"PARENTMODULE_NAME", "host"},
        {"PARENTMODULE_INDEX", "2"},
        {"PARENTMODULE_ID", std::to_string(host->id())},
        {"GRANDPARENTMODULE_FULLPATH", "net"},
        {"GRANDPARENTMODULE_FULLNAME", "net"},
        {"GRANDPARENTMODULE_NAME", "net"},
        {"GRANDPARENTMODULE_INDEX", "0"},
        {"GRANDPARENTMODULE_ID", std::to_string(net->id())},
    };
    for (const Case& c : cases) {
        // Preset to a text that no case expects, so a resolver that returned true without storing
        // a value would be noticed.
        std::string value = "unset";
        EXPECT_TRUE(r.resolve(c.name, value)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }

    // Seen from host, the parent is net and there is no grandparent, so that name is refused. The
    // others fail on case, a missing property, extra characters or an unknown name.
    ModNameParamResolver fromHost(host);
    std::string value = "unset";
    for (const char* name : {"GRANDPARENTMODULE_NAME", "module_name", "MODULE_", "MODULE_FULLPATHX", "NAME", ""})
        EXPECT_FALSE(fromHost.resolve(name, value)) << name;
    // Refused names must leave the caller's string as it was.
    EXPECT_EQ(value, "unset");
    // A resolver without a module can be created, and refuses the name instead of using the null
    // pointer.
    ModNameParamResolver none(nullptr);
    EXPECT_FALSE(none.resolve("MODULE_NAME", value));
}

TEST(cXMLElementResolvers, StringMap)
{
    StringMapParamResolver r({{"a", "1"}, {"b", ""}});
    std::string value;
    EXPECT_TRUE(r.resolve("a", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(r.resolve("b", value));
    EXPECT_EQ(value, "");
    // Names are matched with their case, so "A" is not found although "a" is.
    EXPECT_FALSE(r.resolve("A", value));
}

TEST(cXMLElementResolvers, ModuleNamesInAPath)
{
    NetworkGuard guard;
    auto* net = addModule<IndexedModule>(nullptr, "net");
    auto* host = addModule<IndexedModule>(net, "host");
    // With index 1 the full name is "host[1]", so the path below selects the element whose name
    // attribute has that value, the second and last child. The brackets come from the resolver and
    // are compared as text, not read as an index step.
    host->setIndex(1, 2);
    cXMLElement doc("/", "", nullptr);
    cXMLElement* hosts = new cXMLElement("hosts", "", &doc);
    for (const char* n : {"host[0]", "host[1]"})
        (new cXMLElement("host", "", hosts))->setAttribute("name", n);
    ModNameParamResolver r(host);
    EXPECT_EQ(cXMLElement::getDocumentElementByPath(&doc, "/hosts/host[@name=$MODULE_FULLNAME]", &r),
              hosts->getLastChild());
}

} // namespace
