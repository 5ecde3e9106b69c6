// The network builder: submodules and vectors, parameters and gate sizes with conditions, "++"
// gates inside and outside, channels by type name or by attributes, for-loops, the check of
// internal connections, and every message the builder raises.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "kernel/cchannel.h"
#include "kernel/cgate.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/cxmlelement.h"
#include "kernelfixtures.h"
#include "nbtesthelpers.h"
#include "stats/cmersennetwister.h"
#include "tempdir.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// Declarations the networks below use. Module parameters left unassigned would be asked for.
const std::string decls = "simple NbNode gates: in: in, ins[]; out: out, outs[]; endsimple\n"
                          "simple NbPar\n"
                          "  parameters: p: anytype, k: numeric const;\n"
                          "  gates: in: in, ins[]; out: out, outs[];\n"
                          "endsimple\n"
                          "channel BdLink delay 0.25; datarate 100; endchannel\n";

// Builds small networks from NED text and looks at the result through the global simulation
// object. build() lets an error pass, buildOk() turns it into a test failure, and buildError()
// returns its text for comparison. A test that sets up a second network first calls
// simulation.deleteNetwork(), also after a build that failed.
class NetworkBuilderTest : public ::testing::Test {
protected:
    NetworkGuard networkGuard;
    TestAppGuard appGuard;

    // Sets up a network of one compound module "Top" whose body is given, as network "net".
    cModule* build(const std::string& body, const std::string& topParams = "", const std::string& prelude = "")
    {
        // The prelude stands before "Top", so the body can use the types it declares. The body
        // comes directly before "endmodule" and has to bring its own section keywords, and
        // topParams goes into the network definition, where it gives values to the parameters of
        // "Top".
        std::string text = decls + prelude + "module Top\n" + body + "endmodule\n" + "network net : Top " + topParams +
                           " endnetwork\n";
        setupNetworkFromText(text, "net");
        return simulation.systemModule();
    }
    // The same, reporting an error as a test failure (and returning null).
    cModule* buildOk(const std::string& body, const std::string& topParams = "", const std::string& prelude = "")
    {
        // errorOf yields "(no error)" when nothing is thrown. The EXPECT only records a failure
        // and goes on, so callers have to test the returned pointer with ASSERT_NE before using
        // it.
        std::string error = errorOf([&] { build(body, topParams, prelude); });
        EXPECT_EQ(error, "(no error)");
        return error == "(no error)" ? simulation.systemModule() : nullptr;
    }
    std::string buildError(const std::string& body, const std::string& topParams = "", const std::string& prelude = "")
    {
        return errorOf([&] { build(body, topParams, prelude); });
    }
    static int count(cModule* parent, const char* name)
    {
        int n = 0;
        // Every element of a vector is a submodule of its own under the vector's name, so for a
        // vector this count is the number of its elements.
        for (cSubModIterator it(parent); !it.end(); it++)
            if (it()->isName(name))
                n++;
        return n;
    }
};

TEST_F(NetworkBuilderTest, VectorSizesAreTruncated)
{
    // Fractions are cut off, so 0.9 gives no module and 2.9 gives two. A negative size counts as
    // zero. With n = 3, "n*2-1" gives 5, which shows that the size may be an expression over the
    // parameters of the compound module.
    struct Case {
        const char* size;
        int modules;
    } cases[] = {{"0", 0}, {"0.9", 0}, {"-3", 0}, {"1", 1}, {"2.9", 2}, {"n", 3}, {"n*2-1", 5}};
    for (const Case& c : cases) {
        cModule* top = buildOk(std::string("parameters: n;\nsubmodules: v: NbNode[") + c.size +
                                   "]; gatesizes: ins[0], outs[0];\nconnections nocheck:\n",
                               "parameters: n = 3;");
        ASSERT_NE(top, nullptr) << c.size;
        EXPECT_EQ(count(top, "v"), c.modules) << c.size;
        int i = 0;
        // "v" is the only submodule of "Top", so the position in the iteration has to equal the
        // index. Each element must also know the full size of the vector.
        for (cSubModIterator it(top); !it.end(); it++, i++) {
            EXPECT_EQ(it()->index(), i);
            EXPECT_EQ(it()->size(), c.modules);
            EXPECT_TRUE(it()->isVector());
        }
        // The name "net" is used for every case, and the old network has to go before the next one
        // is set up.
        simulation.deleteNetwork();
    }
    // An empty vector needs no registered type.
    EXPECT_EQ(buildError("submodules: v: NoSuchType[0];\n"), "(no error)");
}

TEST_F(NetworkBuilderTest, ParametersAndGateSizesFollowConditions)
{
    // With n = 3 the first condition holds and sets p to 30, while n > 5 fails and leaves that
    // value alone. The conditions on gate sizes are decided for each element: index 0 gets
    // outs[3], and index 1 gets outs[sizeof(a)], which is 2.
    cModule* top = buildOk("parameters: n;\n"
                           "submodules:\n"
                           "  a: NbPar[2]\n"
                           "    parameters if n > 1: p = 10 * n;\n"
                           "    parameters if n > 5: p = 99;\n"
                           "    parameters: k = index + 1;\n"
                           "    gatesizes if index == 0: outs[n];\n"
                           "    gatesizes if index == 1: outs[sizeof(a)];\n"
                           "  b: NbPar parameters: p = sizeof(c), k = 0; gatesizes: ins[sizeof(a) + 1];\n"
                           "  s: NbPar parameters: p = \"text\", k = 1;\n"
                           "  c: NbNode[4];\n"
                           "connections nocheck:\n",
                           "parameters: n = 3;");
    ASSERT_NE(top, nullptr);
    cModule* a0 = top->submodule("a", 0);
    cModule* a1 = top->submodule("a", 1);
    EXPECT_DOUBLE_EQ(a0->par("p").doubleValue(), 30);
    // The unconditional section applies to both elements, with the index of each: 1 + 1 is 2 for
    // a[1].
    EXPECT_DOUBLE_EQ(a1->par("k").doubleValue(), 2);
    EXPECT_EQ(a0->gateSize("outs"), 3);
    EXPECT_EQ(a1->gateSize("outs"), 2);
    cModule* b = top->submodule("b");
    // c is made after b, so b does not see it yet.
    EXPECT_DOUBLE_EQ(b->par("p").doubleValue(), 0);
    // "p" is declared as anytype, so the same parameter holds a number in "a" and a string here.
    EXPECT_EQ(top->submodule("s")->par("p").type(), 'S');
    EXPECT_STREQ(top->submodule("s")->par("p").stringValue(), "text");
    // "a" was complete with its two elements before "b" was made, so sizeof(a) + 1 gives 3.
    // Submodules see only those that come before them in the text.
    EXPECT_EQ(b->gateSize("ins"), 3);
}

TEST_F(NetworkBuilderTest, StoredAndConstantParameterValues)
{
    // A generator must be in place before the build, because the value of the constant "k" in "w"
    // is drawn while the network is set up.
    appGuard.app->setRNGs({new cMersenneTwister()});
    // Each submodule gives the same kind of expression to "p", which may keep it, and to "k",
    // which is declared constant and has to become a plain value.
    cModule* top = buildOk("parameters: n;\n"
                           "submodules:\n"
                           "  v: NbPar[3] parameters: p = index + 1, k = index + 1;\n"
                           "  w: NbPar parameters: p = uniform(0, 1000), k = uniform(0, 1000);\n"
                           "  x: NbPar parameters: p = ref n, k = n;\n"
                           "  y: NbPar parameters: p = ancestor n, k = n - 1;\n"

                           "connections nocheck:\n",
                           "parameters: n = 7;");
    ASSERT_NE(top, nullptr);
    cModule* v2 = top->submodule("v", 2);
    // An operator at the top is kept as an expression, unless the parameter is constant.
    EXPECT_EQ(v2->par("p").type(), 'X');
    // The expression is evaluated at this read, long after the loop over the vector has finished.
    // It must still see index 2, that of its own element, to give 3.
    EXPECT_DOUBLE_EQ(v2->par("p").doubleValue(), 3);
    EXPECT_EQ(v2->par("k").type(), 'D');
    EXPECT_DOUBLE_EQ(v2->par("k").doubleValue(), 3);

    cPar& w = top->submodule("w")->par("p");
    EXPECT_EQ(w.type(), 'X');
    double first = w.doubleValue();
    bool changed = false;
    // Two draws in a row might be equal by chance, so the loop reads up to 20 times and stops at
    // the first different value.
    for (int i = 0; i < 20 && !changed; i++)
        changed = w.doubleValue() != first;
    EXPECT_TRUE(changed) << "a stored random expression draws on every read";
    // The same call of uniform() for a constant parameter is drawn once and stored as a number.
    EXPECT_EQ(top->submodule("w")->par("k").type(), 'D');

    cModule* x = top->submodule("x");
    EXPECT_TRUE(x->par("p").isRedirected());
    // Changing "n" after the build separates a reference from a copy: "p" of "x" follows to 8,
    // while "k" keeps the 7 it was given.
    top->par("n").setDoubleValue(8);
    EXPECT_DOUBLE_EQ(x->par("p").doubleValue(), 8);
    EXPECT_DOUBLE_EQ(x->par("k").doubleValue(), 7);

    cModule* y = top->submodule("y");
    // Read after "n" became 8, these still show 7 and 7 - 1 = 6. Unlike "ref n", "ancestor n" took
    // over the value at build time.
    EXPECT_DOUBLE_EQ(y->par("p").doubleValue(), 7);
    EXPECT_DOUBLE_EQ(y->par("k").doubleValue(), 6);
}

TEST_F(NetworkBuilderTest, InputParametersAreRead)
{
    // The replies are used up in the order of the questions: first the network parameter "n", then
    // "p" and "k" of the submodule. None of them equals the default in its input(), so a default
    // that slipped through would be noticed.
    appGuard.app->replies = {"42", "17", "9"};
    cModule* top =
        buildOk("parameters: n;\nsubmodules: s: NbPar parameters: p = input(5, \"Prompt p\"), k = input(3);\n"
                "connections nocheck:\n",
                "parameters: n = input(3, \"How many?\");");
    ASSERT_NE(top, nullptr);
    EXPECT_DOUBLE_EQ(top->par("n").doubleValue(), 42);
    cPar& p = top->submodule("s")->par("p");
    // Once the value has been read, the parameter no longer counts as an input, yet it keeps its
    // prompt text.
    EXPECT_FALSE(p.isInput());
    EXPECT_STREQ(p.prompt(), "Prompt p");
    EXPECT_DOUBLE_EQ(p.doubleValue(), 17);
    EXPECT_DOUBLE_EQ(top->submodule("s")->par("k").doubleValue(), 9);
    // An empty list means that each parameter was asked for once; a repeated question would have
    // taken a reply meant for another one.
    EXPECT_TRUE(appGuard.app->replies.empty());
}

TEST_F(NetworkBuilderTest, PlusPlusGatesGrowAndFill)
{
    // "++" works in two ways here. On a submodule's vector it takes the first free element and
    // adds one when there is none, as with the hub, whose vectors start empty. On the compound
    // module's own vector, as with tin++ inside "Inner", it only fills elements that exist, so the
    // sizes of "tin" and "tout" are given from outside.
    cModule* top = buildOk("submodules:\n"
                           "  a: NbNode; b: NbNode; hub: NbNode; leaf: NbNode[40];\n"
                           "  inner: Inner gatesizes: tin[2], tout[1];\n"
                           "connections nocheck:\n"
                           "  a.outs++ --> b.ins++;\n"
                           "  for i=0..39 do hub.outs++ --> leaf[i].ins++; endfor;\n"
                           "  for i=0..39 do leaf[i].outs++ --> hub.ins++; endfor;\n"
                           "  a.out --> inner.tin++; b.out --> inner.tin++;\n"
                           "  inner.tout++ --> a.in; hub.out --> b.in; leaf[0].out --> hub.in;\n"
                           "  b.outs++ --> a.ins++;\n",
                           "",
                           "module Inner gates: in: tin[]; out: tout[];\n"
                           "submodules: s: NbNode gatesizes: ins[1];\n"
                           "connections nocheck: tin++ --> s.ins++; tin++ --> s.in; s.out --> tout++;\nendmodule\n");
    ASSERT_NE(top, nullptr);
    cModule* a = top->submodule("a");
    cModule* b = top->submodule("b");
    cModule* hub = top->submodule("hub");
    // A vector without a given size starts at 0, so a single "++" has to leave it with exactly one
    // element.
    EXPECT_EQ(a->gateSize("outs"), 1);
    EXPECT_EQ(b->gateSize("ins"), 1);
    EXPECT_EQ(a->gate("outs", 0)->toGate(), b->gate("ins", 0));
    // The hub's vectors grew one element per connection, and end at exactly that size.
    ASSERT_EQ(hub->gateSize("outs"), 40);
    // These two are assertions because the loop below reads 40 elements from each vector and could
    // not go on with fewer.
    ASSERT_EQ(hub->gateSize("ins"), 40);
    // The i-th pass of each NED loop must have taken element i, so hub and leaf indexes match in
    // both directions. Each leaf is used once per direction, and so its gate is always element 0.
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(hub->gate("outs", i)->toGate(), top->submodule("leaf", i)->gate("ins", 0));
        EXPECT_EQ(top->submodule("leaf", i)->gate("outs", 0)->toGate(), hub->gate("ins", i));
    }
    // Inside "++" on a vector of size 2: both elements, in order; the submodule's own vector
    // of size 1 took the first "++" in place.
    cModule* inner = top->submodule("inner");
    cModule* s = inner->submodule("s");
    EXPECT_EQ(inner->gate("tin", 0)->toGate(), s->gate("ins", 0));
    EXPECT_EQ(inner->gate("tin", 1)->toGate(), s->gate("in"));
    // Growing would have given size 2. The size stays at 1 because the one existing element was
    // still free.
    EXPECT_EQ(s->gateSize("ins"), 1);
    EXPECT_EQ(s->gate("out")->toGate(), inner->gate("tout", 0));
}

TEST_F(NetworkBuilderTest, ForLoopsAndConditions)
{
    // The lower bound of "j" depends on the current "i", and for i = 4 the range 5..4 is empty.
    // The loop 3..1 makes no pass at all. The one at 2147483647 must make a single pass and end,
    // although its counter stands at the largest int and cannot be raised.
    cModule* top = buildOk("parameters: n;\n"
                           "submodules: g: NbNode[n]; gatesizes: ins[n], outs[n];\n"
                           "connections nocheck:\n"
                           "  for i=0..n-1, j=i+1..n-1 do g[i].outs[j] --> g[j].ins[i] if (i + j) % 2 == 1; endfor;\n"
                           "  for i=3..1 do g[0].out --> g[1].in; endfor;\n"
                           "  for i=2147483647..2147483647 do g[0].out --> g[1].in if i < 0; endfor;\n"
                           "  g[0].out --> g[1].in if n > 10;\n",
                           "parameters: n = 5;");
    ASSERT_NE(top, nullptr);
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) {
            // For n = 5 this leaves six pairs: 0-1, 0-3, 1-2, 1-4, 2-3 and 3-4. All other elements
            // of "outs" must be unconnected, so the check covers the whole 5 by 5 table.
            bool expected = i < j && (i + j) % 2 == 1;
            EXPECT_EQ(top->submodule("g", i)->gate("outs", j)->isConnected(), expected) << i << "," << j;
        }
    // Each of the last three statements in the text would connect this gate if its loop ran or its
    // condition held. One check therefore covers all of them.
    EXPECT_FALSE(top->submodule("g", 0)->gate("out")->isConnected());
}

TEST_F(NetworkBuilderTest, ChannelsByTypeAndByAttributes)
{
    // The three connections differ in the channel only: one names a declared type, one gives
    // attributes in place, and one has none.
    cModule* top = buildOk("parameters: d;\n"
                           "submodules: a: NbNode; b: NbNode; c: NbNode;\n"
                           "connections nocheck:\n"
                           "  a.out --> BdLink --> b.in;\n"
                           "  b.out --> delay d datarate 2*d --> c.in;\n"
                           "  c.out --> a.in;\n",
                           "parameters: d = 0.5;");
    ASSERT_NE(top, nullptr);
    // The cast gives null for a missing channel as well as for one of another class, so the
    // assertion after it covers both.
    auto* typed = dynamic_cast<cBasicChannel*>(top->submodule("a")->gate("out")->channel());
    ASSERT_NE(typed, nullptr);
    // The object is called "channel" and not "BdLink". Only the attribute values show which type
    // it was made from.
    EXPECT_STREQ(typed->name(), "channel");
    EXPECT_DOUBLE_EQ(typed->delay(), 0.25);
    EXPECT_DOUBLE_EQ(typed->datarate(), 100);

    auto* attrs = dynamic_cast<cBasicChannel*>(top->submodule("b")->gate("out")->channel());
    ASSERT_NE(attrs, nullptr);
    // With d = 0.5 the delay is 0.5 and the datarate 2 * 0.5 = 1.
    EXPECT_DOUBLE_EQ(attrs->delay(), 0.5);
    // An operator at the top is stored, and resolves against the compound module.
    EXPECT_DOUBLE_EQ(attrs->datarate(), 1);
    // The types show the difference in storage: "2*d" stays an expression, while a bare "d" is
    // replaced by its value.
    EXPECT_EQ(attrs->par("datarate").type(), 'X');
    EXPECT_EQ(attrs->par("delay").type(), 'D');
    // A plain arrow makes no channel object at all, so code that walks over connections has to
    // expect null here.
    EXPECT_EQ(top->submodule("c")->gate("out")->channel(), nullptr);
}

TEST_F(NetworkBuilderTest, UnconnectedGatesAreCheckedUnlessNocheck)
{
    // The placeholder sits directly behind "connections", where either nothing or " nocheck" is
    // put in, so both builds use the same network otherwise.
    const char* body = "submodules: a: NbNode; b: NbNode;\nconnections%s: a.out --> b.in;\n";
    char text[256];
    snprintf(text, sizeof(text), body, "");
    // Both "a.in" and "b.out" are left open, but the check stops at the first one it meets, and
    // "a" comes first.
    EXPECT_EQ(buildError(text), "Gate `net.a.in' is not connected to sibling or parent module");
    simulation.deleteNetwork();
    snprintf(text, sizeof(text), body, " nocheck");
    // The same open gates are accepted, so nocheck switches off the test for the whole section.
    EXPECT_EQ(buildError(text), "(no error)");
    simulation.deleteNetwork();
    // Without a connections section the check is made as well.
    EXPECT_EQ(buildError("submodules: a: NbNode;\n"), "Gate `net.a.in' is not connected to sibling or parent module");
}

} // namespace

namespace {

TEST_F(NetworkBuilderTest, BuilderMessages)
{
    // "tin" is given two elements by the case that uses this module, and the third tin++ finds
    // none free. "s.ins" also starts with two, but it is a submodule's vector and could grow, so
    // the message has to be about "tin".
    const char* inner = "module In2 gates: in: tin[]; submodules: s: NbNode gatesizes: ins[2];\n"
                        "connections nocheck: tin++ --> s.ins++; tin++ --> s.ins++; tin++ --> s.ins++;\nendmodule\n";
    // Most cases need no extra declarations, so the prelude is null by default and is turned into
    // an empty string at the call.
    struct Case {
        const char* body;
        const char* message;
        const char* prelude = nullptr;
    } cases[] = {
        {"submodules: x: NoSuchType;\n",
         "dynamic module builder: module type definition `NoSuchType' for submodule x in (Top)net not found "
         "(Define_Module() missing from C++ source?)"},
        {"submodules: a: NbNode;\nconnections nocheck: a.in --> a.out;\n",
         "dynamic module builder: gate net.a.out in (Top)net is being connected the wrong way: directions don't "
         "match"},
        {"submodules: a: NbNode; b: NbNode;\nconnections nocheck: a.in --> b.in;\n",
         "dynamic module builder: gate net.a.in in (Top)net is being connected the wrong way: directions don't "
         "match"},
        {"submodules: a: NbNode[2];\nconnections nocheck: a[2].out --> a[0].in;\n",
         "dynamic module builder: submodule `a[2]' in (Top)net not found"},
        {"submodules: a: NbNode[0];\nconnections nocheck: a[0].out --> a[0].in;\n",
         "dynamic module builder: submodule `a[0]' in (Top)net not found"},
        {"submodules: a: NbNode;\nconnections nocheck: a.out --> b.in;\n",
         "dynamic module builder: submodule `b' in (Top)net not found"},
        {"submodules: a: NbNode;\nconnections nocheck: a.outs[0] --> a.in;\n",
         "dynamic module builder: module (NbNode)net.a has no gate `outs[0]'"},
        {"submodules: a: NbNode gatesizes: outs[1];\nconnections nocheck: a.outs++ --> a.ins++; a.outs[1] --> "
         "a.in;\n",
         "dynamic module builder: module (NbNode)net.a has no gate `outs[1]'"},
        {"submodules: a: NbNode;\nconnections nocheck: a.out --> a.nosuch;\n",
         "dynamic module builder: module (NbNode)net.a has no gate `nosuch'"},
        {"submodules: a: NbNode;\nconnections nocheck: a.out --> a.nosuch++;\n",
         "dynamic module builder: net.a has no nosuch[] gate"},
        {"submodules: x: In2 gatesizes: tin[2];\nconnections nocheck:\n",
         "tin[] gates are all connected, no gate left for `++' operator", inner},
        {"submodules: a: NbNode; b: NbNode;\nconnections nocheck: a.out --> NoChan --> b.in;\n",
         "dynamic module builder: channel type NoChan not found"},
        {"submodules: a: NbNode[n * 1e10];\n", "dynamic module builder: value 3e+10 cannot be used as an integer"},
        {"submodules: a: NbNode gatesizes: outs[n % 0];\n",
         "dynamic module builder: evaluate: division by zero in `%' operator"},
        {"submodules: a: NbNode; b: NbNode;\nconnections nocheck: for i=0..1 do a.out --> delay i+1 --> b.in; "
         "endfor;\n",
         "dynamic module builder: internal error: variable found in dynamic (reverse Polish) expression (`i')"},
    };
    // All bodies get the parameter n = 3. That makes n * 1e10 the 3e+10 of the message, too large
    // for an int. In the last case "i+1" would be stored for later evaluation, when the loop
    // variable is gone, and so it is rejected.
    for (const Case& c : cases) {
        EXPECT_EQ(
            buildError(std::string("parameters: n;\n") + c.body, "parameters: n = 3;", c.prelude ? c.prelude : ""),
            c.message)
            << c.body;
        // A build that failed half-way leaves modules behind, which have to be removed before the
        // next case.
        simulation.deleteNetwork();
        // The failed build must not leave its module set as the current context, or later
        // evaluations would run against a module that is gone.
        EXPECT_EQ(simulation.contextModule(), nullptr);
    }
    // Here the top module itself has no known type, so the message names the network and not a
    // submodule inside a parent.
    EXPECT_EQ(errorOf([] { setupNetworkFromText("network nonet : NoSuchTop endnetwork\n", "nonet"); }),
              "dynamic module builder: module type definition `NoSuchTop' for network nonet not found "
              "(Define_Module() missing from C++ source?)");
}

// A user interface that finds no XML element, whatever is asked.
class NoElementApp : public TestApp {
public:
    // This takes the place of the document lookup, which makes it possible to get the "not found"
    // error for a file that exists and has a root element.
    cXMLElement* getXMLDocument(const char*, const char*) override { return nullptr; }
};

TEST_F(NetworkBuilderTest, XmldocValuesComeFromTheDocumentCache)
{
    TempDir dir("zrx_nbxml");
    std::string file = dir.write("hosts.xml", "<hosts>\n"
                                              "  <host name=\"x\"/>\n"
                                              "  <host name=\"y\"/>\n"
                                              "</hosts>\n");
    std::string quoted = "\"" + file + "\"";
    // The path sees the names of the submodule being configured.
    cModule* top = buildOk("submodules:\n"
                           "  r: NbPar parameters: p = xmldoc(" +
                           quoted +
                           "), k = 0;\n"
                           "  x: NbPar parameters: p = xmldoc(" +
                           quoted +
                           ", \"//host[@name=$MODULE_NAME]\"), k = 0;\n"
                           "  y: NbPar parameters: p = xmldoc(" +
                           quoted +
                           ", \"//host[@name=$MODULE_NAME]\"), k = 0;\n"
                           "connections nocheck:\n");
    ASSERT_NE(top, nullptr);
    // Without a path xmldoc() gives the root element of the document.
    cXMLElement* root = top->submodule("r")->par("p").xmlValue();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getTagName(), "hosts");
    // These compare pointers and not contents. They hold only if all three parameters point into
    // the same tree, so the file must not be parsed anew for every xmldoc(). $MODULE_NAME became
    // "x" and "y", which selects the first and the last host.
    EXPECT_EQ(top->submodule("x")->par("p").xmlValue(), root->getFirstChild());
    EXPECT_EQ(top->submodule("y")->par("p").xmlValue(), root->getLastChild());
    EXPECT_EQ(top->submodule("y")->par("p").info(), "<host> from " + file + ":3 (M)");
    simulation.deleteNetwork();

    // The file is found and the path is valid, but no "router" element exists. A path without a
    // match is an error and does not give a null value.
    EXPECT_EQ(buildError("submodules: a: NbPar parameters: p = xmldoc(" + quoted + ", \"/hosts/router\"), k = 0;\n"),
              "(cModulePar)p: xmldoc(" + quoted + ", \"/hosts/router\"): element not found");
    simulation.deleteNetwork();
    // The parser's own message is carried inside the builder's, so the path appears three times.
    std::string missing = dir.path("missing.xml");
    EXPECT_EQ(buildError("submodules: a: NbPar parameters: p = xmldoc(\"" + missing + "\"), k = 0;\n"),
              "Error reading `" + missing + "': Parse error: failed to load external entity \"" + missing +
                  "\" at line " + missing + ":0");
    simulation.deleteNetwork();
    NoElementApp noElements;
    // The guard is declared after the app it installs and is therefore destroyed before it.
    UserInterfaceGuard ui(&noElements);
    // The same file gave an element at the start of this test. The error now comes from the null
    // result alone, and the message has no path because none was given.
    EXPECT_EQ(buildError("submodules: a: NbPar parameters: p = xmldoc(" + quoted + "), k = 0;\n"),
              "(cModulePar)p: xmldoc(" + quoted + "): element not found");
}

TEST_F(NetworkBuilderTest, LoopNestingIsLimited)
{
    std::string vars;
    // Each variable in the list counts as one loop level, even though there is only one "for". The
    // range 0..0 keeps it to a single pass however deep the nesting is.
    for (int i = 0; i < 33; i++)
        vars += std::string(i ? ", " : "") + "i" + std::to_string(i) + "=0..0";
    EXPECT_EQ(buildError("submodules: a: NbNode;\nconnections nocheck: for " + vars + " do a.out --> a.in; endfor;\n"),
              "dynamic module builder: nesting of for loops is too deep, max 32 is allowed");
    simulation.deleteNetwork();
    // Cutting at the last comma removes "i32=0..0" and leaves 32 variables, exactly the limit.
    vars = vars.substr(0, vars.rfind(','));
    // "nocheck" is left out on purpose: had the innermost statement not run, the open gates of "a"
    // would be reported. No error thus means that the 32 loops really made the connection.
    EXPECT_EQ(buildError("submodules: a: NbNode;\nconnections: for " + vars + " do a.out --> a.in; endfor;\n"),
              "(no error)");
}

} // namespace

namespace {

TEST_F(NetworkBuilderTest, RandomSizesAreDrawnOnce)
{
    appGuard.app->setRNGs({new cMersenneTwister()});
    // Both bounds of intuniform belong to the range, so 2 to 5 modules and 1 to 3 gates are
    // possible.
    cModule* top = buildOk("submodules: v: NbNode[intuniform(2, 5)]; gatesizes: outs[intuniform(1, 3)];\n"
                           "connections nocheck:\n");
    ASSERT_NE(top, nullptr);
    int n = count(top, "v");
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 5);
    for (cSubModIterator it(top); !it.end(); it++) {
        // If the size were drawn again for each element, the stored sizes would differ from each
        // other or from the number of modules made. The gate sizes are only checked against their
        // range, since they need not be equal.
        EXPECT_EQ(it()->size(), n);
        EXPECT_GE(it()->gateSize("outs"), 1);
        EXPECT_LE(it()->gateSize("outs"), 3);
    }
}

TEST_F(NetworkBuilderTest, SizeofOfTheCompoundModulesOwnGate)
{
    // "tin" is no submodule of "Inner" but its own gate vector, and its size comes from the
    // enclosing "Top". That size must be set before the submodules of "Inner" are built, or "s"
    // would read 0.
    cModule* top = buildOk("submodules: inner: Inner gatesizes: tin[3];\nconnections nocheck:\n", "",
                           "module Inner gates: in: tin[];\n"
                           "submodules: s: NbPar parameters: p = sizeof(tin), k = sizeof(tin) * 2;\n"
                           "connections nocheck:\nendmodule\n");
    ASSERT_NE(top, nullptr);
    cModule* s = top->submodule("inner")->submodule("s");
    EXPECT_DOUBLE_EQ(s->par("p").doubleValue(), 3);
    // The size also works as an operand inside a larger expression: 3 * 2 gives 6.
    EXPECT_DOUBLE_EQ(s->par("k").doubleValue(), 6);
}

} // namespace
