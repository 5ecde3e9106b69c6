// Loading NED files: what each definition registers, the parameter-type mapping, replacement of
// earlier definitions with its warnings, the errors of each stage, and types that are replaced
// while a network built from them is still alive.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "nbtesthelpers.h"
#include "ned/nedelement.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"
#include "netbuilder/cdynamictypes.h"
#include "netbuilder/nedloader.h"
#include "tempdir.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Counts the entries of a registry with the given name, skipping empty slots. A count of 1 after a
// second load shows that the entry was replaced and not added beside the old one.
int countNamed(cSingleton<cArray>& list, const char* name)
{
    int n = 0;
    for (int k = 0; k < list.instance()->items(); k++)
        if (list.instance()->get(k) && list.instance()->get(k)->isName(name))
            n++;
    return n;
}

// Gives each test a fresh application whose collected output holds the warnings of the loader. The
// type registries, in contrast, are global and keep their entries from test to test, so a test
// that checks for warnings needs names of its own.
class NedLoaderTest : public ::testing::Test {
protected:
    NetworkGuard networkGuard;
    TestAppGuard appGuard;
    std::string& output() { return appGuard.app->output; }
};

TEST_F(NedLoaderTest, RegistersEveryKindOfDefinition)
{
    // One file holds every kind of definition that the loader registers, plus an import, which is
    // accepted and leaves no entry.
    loadNedText("import \"other\";\n"
                "channel LdChan delay 0.5; datarate 1000; endchannel\n"
                "simple LdSimple\n"
                "  parameters: a, b: numeric const, c: string, d: bool, e: xml, f: anytype, g: numeric;\n"
                "  gates: in: x, y[]; out: z[];\n"
                "endsimple\n"
                "module LdCompound parameters: n; gates: in: i; endmodule\n"
                "network ldnet : LdCompound parameters: n = 1; endnetwork\n");

    cModuleInterface* simple = findModuleInterface("LdSimple");
    ASSERT_NE(simple, nullptr);
    // A parameter without a type is treated as numeric, and bool maps to the same letters as
    // numeric. Const adds a # to them, so b differs from a only by that sign.
    const char* expected[][2] = {{"a", "LDCXFTB"}, {"b", "LDCXFTB#"}, {"c", "S"},      {"d", "LDCXFTB"},
                                 {"e", "M"},       {"f", "*"},        {"g", "LDCXFTB"}};
    // Asserted rather than expected, because the loop below reads all seven entries.
    ASSERT_EQ(simple->numParams(), 7);
    for (int k = 0; k < 7; k++) {
        EXPECT_STREQ(simple->paramName(k), expected[k][0]);
        EXPECT_STREQ(simple->paramType(k), expected[k][1]) << expected[k][0];
    }
    ASSERT_EQ(simple->numGates(), 3);
    EXPECT_STREQ(simple->gateName(0), "x");
    EXPECT_EQ(simple->gateType(0), 'I');
    EXPECT_FALSE(simple->isGateVector(0));
    EXPECT_EQ(simple->gateType(1), 'I');
    EXPECT_TRUE(simple->isGateVector(1));
    EXPECT_EQ(simple->gateType(2), 'O');
    EXPECT_TRUE(simple->isGateVector(2));
    // A simple module's type comes from the program, never from NED.
    EXPECT_EQ(findModuleType("LdSimple"), nullptr);

    ASSERT_NE(findModuleInterface("LdCompound"), nullptr);
    // A compound module registers twice: an interface describing its parameters and gates, and a
    // type that keeps the element tree to build from.
    auto* type = dynamic_cast<cDynamicModuleType*>(findModuleType("LdCompound"));
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->interfaceName(), "LdCompound");
    EXPECT_STREQ(type->moduleNode()->getName(), "LdCompound");
    // The tree was taken out of the file's tree, so the type does not depend on the rest of the
    // file.
    EXPECT_EQ(type->moduleNode()->getParent(), nullptr);

    auto* network = dynamic_cast<cDynamicNetworkType*>(findNetwork("ldnet"));
    ASSERT_NE(network, nullptr);
    EXPECT_STREQ(network->networkNode()->getTypeName(), "LdCompound");

    auto* chan = dynamic_cast<cDynamicChannelType*>(findChannelType("LdChan"));
    ASSERT_NE(chan, nullptr);
    // The channel type works out its attributes when it creates a channel. The caller owns the
    // result and deletes it below.
    cChannel* c = chan->create("link");
    auto* basic = dynamic_cast<cBasicChannel*>(c);
    ASSERT_NE(basic, nullptr);
    EXPECT_STREQ(basic->name(), "link");
    EXPECT_DOUBLE_EQ(basic->delay(), 0.5);
    EXPECT_DOUBLE_EQ(basic->datarate(), 1000);
    delete c;
    // None of these names was registered before, so the load has nothing to warn about.
    EXPECT_EQ(output(), "");
}

TEST_F(NedLoaderTest, FileWithoutDefinitionsRegistersNothing)
{
    // The registries may already hold entries of other tests, so the sizes are compared before and
    // after instead of being expected to be zero.
    int interfaces = modinterfaces.instance()->items(), types = modtypes.instance()->items();
    int nets = networks.instance()->items(), chans = channeltypes.instance()->items();
    EXPECT_EQ(errorOf([] { loadNedText("import \"a\", \"b\";\n"); }), "(no error)");
    EXPECT_EQ(errorOf([] { loadNedText("// nothing here\n"); }), "(no error)");
    EXPECT_EQ(modinterfaces.instance()->items(), interfaces);
    EXPECT_EQ(modtypes.instance()->items(), types);
    EXPECT_EQ(networks.instance()->items(), nets);
    EXPECT_EQ(channeltypes.instance()->items(), chans);
}

TEST_F(NedLoaderTest, ReplacingDefinitionsWarns)
{
    std::string text = "channel RpChan delay 1; endchannel\n"
                       "simple RpSimple parameters: a; endsimple\n"
                       "module RpCompound endmodule\n"
                       "network rpnet : RpCompound endnetwork\n";
    loadNedText(text);
    EXPECT_EQ(output(), "");

    // Loading the same text again replaces each entry and warns in the order of the file. The
    // compound module has both an interface and a type but gives only one warning.
    loadNedText(text);
    EXPECT_EQ(output(), "Warning: replacing existing declaration for channel type `RpChan'\n"
                        "Warning: replacing existing declaration for simple module type `RpSimple'\n"
                        "Warning: replacing existing declaration for compound module type `RpCompound'\n"
                        "Warning: replacing existing declaration for network `rpnet'\n");
    EXPECT_EQ(countNamed(modinterfaces, "RpSimple"), 1);
    EXPECT_EQ(countNamed(modinterfaces, "RpCompound"), 1);
    EXPECT_EQ(countNamed(modtypes, "RpCompound"), 1);
    EXPECT_EQ(countNamed(networks, "rpnet"), 1);
    EXPECT_EQ(countNamed(channeltypes, "RpChan"), 1);

    // The later file wins.
    output().clear();
    loadNedText("simple RpSimple parameters: a, b; endsimple\n");
    EXPECT_EQ(output(), "Warning: replacing existing declaration for simple module type `RpSimple'\n");
    // Two parameters instead of one show that the new interface is the one found.
    EXPECT_EQ(findModuleInterface("RpSimple")->numParams(), 2);
}

TEST_F(NedLoaderTest, StageErrors)
{
    // The first text already fails in the parser. The second is correct in its syntax but names a
    // parameter twice, which only the validation stage notices.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"simple A endsimple }}} garbage", "errors while loading or parsing file `%s'"},
        {"simple VlB parameters: a, a; endsimple", "errors during validation of file `%s'"},
    };
    for (const Case& c : cases) {
        std::string path = writeNedFile(c.text);
        char expected[1024];
        snprintf(expected, sizeof(expected), c.message, path.c_str());
        EXPECT_EQ(errorOf([&] { simulation.loadNedFile(path.c_str()); }), expected) << c.text;
        // Registration starts only after validation has passed, so a file refused there leaves no
        // definition behind.
        EXPECT_EQ(findModuleInterface("VlB"), nullptr);
    }
    // The suffix turns the path of a file just written into one that does not exist. A file that
    // cannot be opened gives the same message as one that cannot be parsed.
    std::string missing = writeNedFile("") + ".none";
    EXPECT_EQ(errorOf([&] { simulation.loadNedFile(missing.c_str()); }),
              "errors while loading or parsing file `" + missing + "'");
    // The failures above leave the global error state set, which would otherwise carry over into
    // later tests.
    clearErrors();
}

// A failed load leaves the lines that the failing stage printed on standard error for callers
// whose user does not see it; an error that is not about the source leaves none, and nothing of
// an earlier load stays.
TEST_F(NedLoaderTest, FailedStageKeepsItsLines)
{
    struct Case {
        const char* text;
        std::vector<const char*> lines; // %s: the file
    } cases[] = {
        {"module LkA\n    submodules\nendmodule\n", {"error: %s:3: syntax error, unexpected ENDMODULE, expecting ':'"}},
        {"simple LkB\n    parameters: a, a;\nendsimple\nmodule LkC\n    submodules:\n        x: LkB;\n"
         "        x: LkB;\nendmodule\n",
         {"%s:2: error: name 'a' not unique", "%s:7: error: name 'x' not unique"}},
        {"cplusplus {{ int x; }};\n", {}},
    };
    for (const Case& c : cases) {
        std::string path = writeNedFile(c.text);
        std::string expected;
        std::vector<std::string> lines;
        for (const char* line : c.lines) {
            char buf[1024];
            snprintf(buf, sizeof(buf), line, path.c_str());
            lines.push_back(buf);
            expected += std::string(buf) + "\n";
        }
        // Only the load runs under the capture. Its exception is caught and dropped here, since
        // this test is about the printed lines.
        testing::internal::CaptureStderr();
        errorOf([&] { simulation.loadNedFile(path.c_str()); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << c.text;
        // The kept lines are the printed ones without their line ends, in the same order.
        EXPECT_EQ(keptErrorLines(), lines) << c.text;
        EXPECT_EQ(errorLineCount(), lines.size()) << c.text;
    }
    clearErrors();
}

//--- NED files in XML form ---

const char* const xmPairNed = "simple NbNode\n"
                              "    gates:\n"
                              "        in: in, ins[];\n"
                              "        out: out, outs[];\n"
                              "endsimple\n"
                              "channel XmLink\n"
                              "    delay 0.25;\n"
                              "endchannel\n"
                              "module XmPair\n"
                              "    parameters:\n"
                              "        count;\n"
                              "    submodules:\n"
                              "        a: NbNode[count];\n"
                              "        b: NbNode;\n"
                              "    connections nocheck:\n"
                              "        a[0].out --> XmLink --> b.in;\n"
                              "endmodule\n"
                              "network xmnet : XmPair\n"
                              "    parameters:\n"
                              "        count = 2;\n"
                              "endnetwork\n";

// The same file in XML form as a tool would write it: attributes that hold their default left out.
const char* const xmPairXml = R"(<?xml version="1.0"?>
<!-- XmPair in XML form -->
<ned-file>
  <simple-module name="NbNode">
    <gates>
      <gate name="in" direction="input"/>
      <gate name="ins" direction="input" is-vector="true"/>
      <gate name="out" direction="output"/>
      <gate name="outs" direction="output" is-vector="true"/>
    </gates>
  </simple-module>
  <channel name="XmLink">
    <channel-attr name="delay">
      <expression target="value"><const type="real" value="0.25"/></expression>
    </channel-attr>
  </channel>
  <compound-module name="XmPair">
    <params><param name="count"/></params>
    <submodules>
      <submodule name="a" type-name="NbNode">
        <expression target="vector-size"><param-ref param-name="count"/></expression>
      </submodule>
      <submodule name="b" type-name="NbNode"/>
    </submodules>
    <connections check-unconnected="false">
      <connection src-module="a" src-gate="out" dest-module="b" dest-gate="in">
        <expression target="src-module-index"><const type="int" value="0"/></expression>
        <conn-attr name="channel">
          <expression target="value"><const type="string" value="XmLink"/></expression>
        </conn-attr>
      </connection>
    </connections>
  </compound-module>
  <network name="xmnet" type-name="XmPair">
    <substparams>
      <substparam name="count">
        <expression target="value"><const type="int" value="2"/></expression>
      </substparam>
    </substparams>
  </network>
</ned-file>
)";

// A tree as text without its comments, which only the text form carries.
std::string treeText(const NEDElement* node, int depth = 0)
{
    // Two spaces per level make the nesting part of the text, so two trees with the same elements
    // at different depths do not compare equal.
    std::string out(2 * static_cast<size_t>(depth), ' ');
    out += node->getTagName();
    // Attributes are listed with their current values, so one left out in a file and one written
    // out with its default value look the same.
    for (int k = 0; k < node->getNumAttributes(); k++)
        if (!strstr(node->getAttributeName(k), "comment"))
            out += std::string(" ") + node->getAttributeName(k) + "=\"" + node->getAttribute(k) + "\"";
    out += "\n";
    // Children are visited in order, which makes a different order of elements a difference too.
    for (const NEDElement* child = node->getFirstChild(); child; child = child->getNextSibling())
        out += treeText(child, depth + 1);
    return out;
}

TEST_F(NedLoaderTest, TheXmlFormRegistersTheSameDefinitionsAsTheText)
{
    NEDParser parser;
    // Expressions are parsed into nodes and the source text is not stored, which gives a tree of
    // the same shape as the one the XML file spells out.
    parser.setParseExpressions(true);
    parser.setStoreSource(false);
    ASSERT_TRUE(parser.parseText(xmPairNed));
    std::unique_ptr<NEDElement> fromText(parser.getTree());
    ASSERT_TRUE(fromText);

    TempDir dir("zrx_nedxml");
    std::string file = dir.write("xmpair.xml", xmPairXml);
    // The second argument selects the XML form; the stages after reading are shared with NED text.
    ASSERT_EQ(errorOf([&] { loadNedFile(file.c_str(), true); }), "(no error)");

    auto* moduleType = dynamic_cast<cDynamicModuleType*>(findModuleType("XmPair"));
    auto* networkType = dynamic_cast<cDynamicNetworkType*>(findNetwork("xmnet"));
    auto* channelType = dynamic_cast<cDynamicChannelType*>(findChannelType("XmLink"));
    // All three are checked before use, since a failed cast gives null and the lines below
    // dereference them.
    ASSERT_TRUE(moduleType && networkType && channelType);
    // Each definition is compared separately because the loader has taken it out of its file's
    // tree, while the tree parsed from text is still whole.
    EXPECT_EQ(treeText(moduleType->moduleNode()), treeText(fromText->getFirstChildWithTag(NED_COMPOUND_MODULE)));
    EXPECT_EQ(treeText(networkType->networkNode()), treeText(fromText->getFirstChildWithTag(NED_NETWORK)));
    EXPECT_EQ(treeText(channelType->channelNode()), treeText(fromText->getFirstChildWithTag(NED_CHANNEL)));
    // The location names the XML file and the line where the compound-module element starts, the
    // 17th counting from the XML declaration.
    EXPECT_STREQ(moduleType->moduleNode()->getSourceLocation(), (file + ":17").c_str());
    EXPECT_EQ(findModuleInterface("NbNode")->numGates(), 4);

    // Equal trees are not enough: the network is also built. With count = 2 the vector a has the
    // elements 0 and 1, so a[1] is its last, and the link leaves from a[0].
    simulation.setupNetwork(networkType, 1);
    cModule* top = simulation.systemModule();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->par("count").longValue(), 2);
    ASSERT_NE(top->submodule("a", 1), nullptr);
    cChannel* link = top->submodule("a", 0)->gate("out")->channel();
    ASSERT_NE(dynamic_cast<cBasicChannel*>(link), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<cBasicChannel*>(link)->delay(), 0.25);
}

// Each stage fails an XML file as it fails a text file; reading errors name the file first.
TEST_F(NedLoaderTest, StageErrorsOfTheXmlForm)
{
    TempDir dir("zrx_nedxml");
    // The cases go through the stages in order. An unclosed tag and an unknown tag fail while
    // reading; gates directly below ned-file break the DTD; the repeated parameter satisfies the
    // DTD but not the validation. In the last case ned-file is itself a child of the root, so it
    // reaches registration as if it were a definition and is refused there.
    struct Case {
        const char* xml;
        const char* message;
        const char* report; // the first line on standard error; %s is the file
    } cases[] = {
        {"<ned-file><import></ned-file>", "errors while loading or parsing file `%s'",
         "error: Error reading `%s': Parse error: Premature end of data in tag ned-file line 1 at line %s:1"},
        {"<ned-file>\n<simple-modul name=\"XeA\"/></ned-file>", "errors while loading or parsing file `%s'",
         "%s:1: error: error: unknown tag 'simple-modul', cannot create object to represent it"},
        {"<ned-file><gates/></ned-file>", "errors during DTD validation of file `%s'", nullptr},
        {"<ned-file><simple-module name=\"XeB\"><params><param name=\"a\"/><param name=\"a\"/></params>"
         "</simple-module></ned-file>",
         "errors during validation of file `%s'", nullptr},
        {"<ned-files><ned-file><simple-module name=\"XeC\"/></ned-file></ned-files>",
         "Error loading `ned-file': unsupported element", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A running number gives each case its own file.
        std::string file = dir.write("e" + std::to_string(++n) + ".xml", c.xml);
        char expected[1024];
        snprintf(expected, sizeof(expected), c.message, file.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(errorOf([&] { loadNedFile(file.c_str(), true); }), expected) << c.xml;
        // The capture is ended even when no report is checked, because a second one cannot start
        // while the first is active.
        std::string report = testing::internal::GetCapturedStderr();
        if (c.report) {
            // The path is passed twice because the first report names the file in two places; a
            // format with a single %s ignores the extra argument.
            snprintf(expected, sizeof(expected), c.report, file.c_str(), file.c_str());
            EXPECT_EQ(report.substr(0, report.find('\n')), expected) << c.xml;
        }
    }
    EXPECT_EQ(findModuleInterface("XeA"), nullptr);
    EXPECT_EQ(findModuleInterface("XeB"), nullptr);
    // The simple module nested in the refused ned-file was not registered either.
    EXPECT_EQ(findModuleInterface("XeC"), nullptr);
    clearErrors();
}

TEST_F(NedLoaderTest, UnsupportedElementStopsAfterEarlierDefinitions)
{
    // The file passes the parser and validation, and definitions are registered one by one in file
    // order. The error at the third one therefore leaves UsFirst and UsSecond registered, and
    // UsThird is never reached.
    std::string path = writeNedFile("simple UsFirst endsimple\n"
                                    "module UsSecond endmodule\n"
                                    "cplusplus {{ int x; }};\n"
                                    "simple UsThird endsimple\n");
    EXPECT_EQ(errorOf([&] { simulation.loadNedFile(path.c_str()); }), "Error loading `cplusplus': unsupported element");
    EXPECT_NE(findModuleInterface("UsFirst"), nullptr);
    EXPECT_NE(findModuleType("UsSecond"), nullptr);
    EXPECT_EQ(findModuleInterface("UsThird"), nullptr);

    // The element named in the message is the kind of definition, not the name given to it.
    EXPECT_EQ(errorOf([] { loadNedText("message UsMsg { fields: int a; };\n"); }),
              "Error loading `message': unsupported element");
}

TEST_F(NedLoaderTest, UnknownParameterTypeLeaksNothing)
{
    // The tree is made by hand so that the type check of createModuleInterface() is reached
    // without the parser or validation in front of it. A good parameter precedes the bad one, so
    // the failure comes when the work on the interface has already begun.
    SimpleModuleNode module;
    module.setName("UpBad");
    ParamsNode* params = new ParamsNode(&module);
    (new ParamNode(params))->setName("ok");
    ParamNode* bad = new ParamNode(params);
    bad->setName("p");
    bad->setDataType("numeric volatile");
    // The delete matters only if no exception is thrown; then the interface returned would
    // otherwise be lost.
    EXPECT_EQ(errorOf([&] { delete createModuleInterface(&module); }),
              "createModuleInterface(): unknown parameter type `numeric volatile'");
}

TEST_F(NedLoaderTest, LoaderIsTheKernelHook)
{
    // The load goes through the simulation object and not through the loader's own function, so
    // finding the interface afterwards shows that the kernel call ends up in the loader.
    std::string path = writeNedFile("simple HkSimple endsimple\n");
    simulation.loadNedFile(path.c_str());
    EXPECT_NE(findModuleInterface("HkSimple"), nullptr);
}

// Two nodes in a ring, with every gate connected, so the module needs no nocheck.
const char* const liveText = "simple NbNode gates: in: in; out: out; endsimple\n"
                             "module LvRing\n"
                             "  submodules: a: NbNode; b: NbNode;\n"
                             "  connections: a.out --> b.in; b.out --> a.in;\n"
                             "endmodule\n"
                             "network lvnet : LvRing endnetwork\n";

TEST_F(NedLoaderTest, ReplacedTypesLiveOnUnderTheirNetwork)
{
    // The network built here keeps using the first pair of types during the whole replacement
    // below.
    setupNetworkFromText(liveText, "lvnet");
    cModule* top = simulation.systemModule();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->className(), "LvRing");

    loadNedText(liveText); // replaces the network type and the module type in use
    // The search by name finds the new network type, while the running simulation still points to
    // the old one.
    EXPECT_NE(findNetwork("lvnet"), simulation.networkType());
    // The class name of the module comes from its type, so reading it after the replacement
    // requires the old type to be still there.
    EXPECT_STREQ(top->className(), "LvRing");
    EXPECT_STREQ(simulation.networkType()->name(), "lvnet");
    // The result is the number of replaced types that have to be kept: here the network type and
    // the module type, both still in use by the living network.
    EXPECT_EQ(purgeReplacedTypes(), 2);

    simulation.deleteNetwork();
    // With the network gone nothing refers to the old types any more, and none is left.
    EXPECT_EQ(purgeReplacedTypes(), 0);
    // The new types build the same network.
    simulation.setupNetwork(findNetwork("lvnet"), 1);
    EXPECT_EQ(simulation.systemModule()->submodule("a")->gate("out")->toGate(),
              simulation.systemModule()->submodule("b")->gate("in"));
}

TEST_F(NedLoaderTest, DuplicateOfDynamicCompoundModuleIsEmpty)
{
    setupNetworkFromText(liveText, "lvnet");
    cModule* top = simulation.systemModule();
    // A duplicate is a bare object of the same class. It has no type, so its class name falls back
    // to that of the C++ class instead of LvRing, and it has no name, parameters, gates or
    // submodules.
    cPolymorphic* copy = top->dup();
    auto* mod = dynamic_cast<cDynamicCompoundModule*>(copy);
    ASSERT_NE(mod, nullptr);
    EXPECT_STREQ(mod->name(), "");
    EXPECT_EQ(mod->moduleType(), nullptr);
    EXPECT_STREQ(mod->className(), "cDynamicCompoundModule");
    EXPECT_EQ(mod->params(), 0);
    EXPECT_EQ(mod->gates(), 0);
    // The iterator gives null at once when there is no submodule.
    EXPECT_EQ(cSubModIterator(mod)(), nullptr);
    // The copy is not part of the network, so deleting the network would not free it.
    delete copy;
}

} // namespace
