/*
 * Tests a module tree over its whole life: names and paths, initialize and finish passes, gate
 * ids, parameters, deletion, moves and connection checks. Tests that need a tree create modules
 * with new, link them with insertSubmodule() and delete the top one, which takes its submodules
 * along. Registration is a separate step: registerModule() hands out an id that the test must
 * store with setId(). The pass log is static and the simulation object is global, so both carry
 * over between tests unless cleared or reset.
 */
#include "kernel/cmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cdispstr.h"
#include "kernel/cenvir.h"
#include "kernel/cgate.h"
#include "kernel/cmodpar.h"
#include "kernel/cpar.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

// Opens the tree operations that module types use and logs its passes. Outside the anonymous
// namespace so that its class name reads plainly.
class TreeModule : public cCompoundModule {
public:
    // Shared by all instances, because the tests check the order of calls across modules. Clear it
    // before each pass under test.
    static std::vector<std::string> log;
    int stages = 1;

    explicit TreeModule(const char* name, int stages = 1) : cCompoundModule(name), stages(stages) {}
    using cModule::insertSubmodule;
    using cModule::setId;
    using cModule::setIndex;

protected:
    int numInitStages() const override { return stages; }
    // Entries look like "a1:2", the module's full name and the stage.
    void initialize(int stage) override { log.push_back(std::string(fullName()) + ":" + std::to_string(stage)); }
    void finish() override
    {
        // A finish() call made with another context module or context type gets a suffix, which
        // makes the comparison with the expected log fail.
        bool inContext = simulation.contextModule() == this && simulation.contextType() == CTX_FINISH;
        log.push_back(std::string("finish ") + fullName() + (inContext ? "" : " (wrong context)"));
    }
};
std::vector<std::string> TreeModule::log;

// The simple-module counterpart of TreeModule. It opens just setId(), since leaves are inserted
// through their parent.
class LeafModule : public TestSimpleModule {
public:
    explicit LeafModule(const char* name) : TestSimpleModule(name) {}
    using cModule::setId;
};

namespace {

//--- names, paths and the submodule list ---

TEST(cModuleTree, FullNameInAModuleVector)
{
    TreeModule m("host");
    EXPECT_STREQ(m.fullName(), "host");
    // Index 3 in a vector of size 5.
    m.setIndex(3, 5);
    EXPECT_STREQ(m.fullName(), "host[3]");
    m.setName("node");
    EXPECT_STREQ(m.fullName(), "node[3]");
    EXPECT_STREQ(m.name(), "node");
    // A negative size takes the module out of the vector, so the index suffix disappears.
    m.setIndex(0, -1);
    EXPECT_STREQ(m.fullName(), "node");
}

// The cached full path must not outlive a rename anywhere on the path.
TEST(cModuleTree, FullPathFollowsTheTreeAndRenames)
{
    auto* top = new TreeModule("net");
    auto* mid = new TreeModule("mid");
    auto* leaf = new TreeModule("leaf");
    top->insertSubmodule(mid);
    mid->insertSubmodule(leaf);
    leaf->setIndex(2, 4);
    // This first read also fills the cache. Without it the checks after the renames could not
    // reveal a stale path.
    EXPECT_EQ(leaf->fullPath(), "net.mid.leaf[2]");
    top->setName("top");
    EXPECT_EQ(leaf->fullPath(), "top.mid.leaf[2]");
    // Turning mid into a vector element changes its full name, so the paths below it must follow
    // just as after setName().
    mid->setIndex(1, 2);
    EXPECT_EQ(leaf->fullPath(), "top.mid[1].leaf[2]");
    EXPECT_EQ(mid->parentModule(), top);
    EXPECT_EQ(top->parentModule(), nullptr);
    delete top;
}

TEST(cModuleTree, FullPathIntoSmallBuffers)
{
    auto* top = new TreeModule("network");
    auto* leaf = new TreeModule("averyverylongname");
    top->insertSubmodule(leaf);

    char buf[64];
    // Filled with a non-zero byte, so that a missing terminator cannot go unnoticed behind zeros
    // that were already there.
    memset(buf, 'x', sizeof(buf));
    EXPECT_STREQ(leaf->fullPath(buf, 3), "(fullPath(): no buffer or buffer too small)");
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(leaf->fullPath(nullptr, 64), "(fullPath(): no buffer or buffer too small)");

    // Fifteen characters fit beside the terminator: "network." takes eight, "aver" four and the
    // dots three.
    EXPECT_STREQ(leaf->fullPath(buf, 16), "network.aver...");
    // The parent's path alone fills the buffer: the result still ends inside it.
    memset(buf, 'x', sizeof(buf));
    EXPECT_STREQ(leaf->fullPath(buf, 6), "ne...");
    memset(buf, 'x', sizeof(buf));
    // Nine bytes are used up by "network." and the terminator. Nothing of the leaf's name fits,
    // and no dots are written.
    EXPECT_STREQ(leaf->fullPath(buf, 9), "network.");
    delete top;
}

TEST(cModuleTree, SubmodulesInCreationOrderAndDeletedWithTheirParent)
{
    auto* top = new TreeModule("top");
    TreeModule* subs[3] = {new TreeModule("a"), new TreeModule("b"), new TreeModule("c")};
    int ids[3];
    for (int i = 0; i < 3; i++) {
        top->insertSubmodule(subs[i]);
        ids[i] = simulation.registerModule(subs[i]);
        // registerModule() returns the id but the test stores it in the module, as the later
        // lookups by id depend on both sides agreeing.
        subs[i]->setId(ids[i]);
        EXPECT_EQ(subs[i]->owner(), top);
    }

    // Deleting the middle one directly must unlink it from the parent's list and join its
    // neighbours, or the iteration below would run into a dead module.
    delete subs[1];
    std::vector<cModule*> seen;
    for (cSubModIterator it(top); !it.end(); it++)
        seen.push_back(it());
    EXPECT_EQ(seen, (std::vector<cModule*>{subs[0], subs[2]}));
    EXPECT_EQ(simulation.module(ids[1]), nullptr);

    delete top;
    EXPECT_EQ(simulation.module(ids[0]), nullptr);
    EXPECT_EQ(simulation.module(ids[2]), nullptr);
    // An iterator over no module is at its end from the start.
    EXPECT_TRUE(cSubModIterator(nullptr).end());
}

// net { a; b[0..1]; b[1] { c } }
class Paths : public ::testing::Test {
protected:
    ~Paths() noexcept override {}
    TreeModule* top = new TreeModule("net");
    TreeModule* a = new TreeModule("a");
    TreeModule* b0 = new TreeModule("b");
    TreeModule* b1 = new TreeModule("b");
    TreeModule* c = new TreeModule("c");

    void SetUp() override
    {
        for (TreeModule* m : {a, b0, b1})
            top->insertSubmodule(m);
        // Both modules entered the tree as plain "b"; the index is what tells them apart from here
        // on.
        b0->setIndex(0, 2);
        b1->setIndex(1, 2);
        b1->insertSubmodule(c);
    }
    void TearDown() override { delete top; }
};

TEST_F(Paths, SubmoduleByNameAndIndex)
{
    EXPECT_EQ(top->submodule("a"), a);
    EXPECT_EQ(top->submodule("a", 0), a); // a module outside a vector has index 0
    EXPECT_EQ(top->submodule("a", 1), nullptr);
    EXPECT_EQ(top->submodule("b"), nullptr); // vector members need their index
    EXPECT_EQ(top->submodule("b", 1), b1);
    EXPECT_EQ(top->submodule(nullptr), nullptr);
    // findSubmodule() returns the module's id and not its position. An arbitrary 41 shows the
    // difference, as a is first in the list.
    a->setId(41);
    EXPECT_EQ(top->findSubmodule("a", 0), 41);
    EXPECT_EQ(top->findSubmodule("x"), -1);
}

TEST_F(Paths, ModuleByRelativePath)
{
    // Well-formed paths that lead nowhere give nullptr. That includes "b", which names a vector
    // without an index, and paths with an empty component such as "a..c" or "b[1].".
    struct Case {
        const char* path;
        cModule* expected;
    } cases[] = {
        {"a", a},       {"b[1]", b1},  {"b[0]", b0},   {"b[1].c", c},     {"b[0].c", nullptr}, {"x.c", nullptr},
        {"b", nullptr}, {"", nullptr}, {".", nullptr}, {"a..c", nullptr}, {"b[1].", nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(top->moduleByRelativePath(k.path), k.expected) << k.path;
    EXPECT_EQ(top->moduleByRelativePath(nullptr), nullptr);

    // A malformed index is an error, not a failed lookup: it must be closed, consist of digits and
    // fit an int, which 99999999999 does not where int has 32 bits.
    for (const char* bad : {"b[1", "b[1].c[", "b[x]", "b[]", "b[-1]", "b[99999999999]"})
        EXPECT_EQ(errorOf([&] { top->moduleByRelativePath(bad); }),
                  std::string("(TreeModule)net: moduleByRelativePath(): syntax error in path `") + bad + "'");
}

//--- passes ---

// Each stage runs over the whole tree, parent first, before the next stage starts.
TEST(cModulePasses, InitialisationStages)
{
    auto* top = new TreeModule("top");
    auto* a = new TreeModule("a", 2);
    auto* b = new TreeModule("b");
    top->insertSubmodule(a);
    top->insertSubmodule(b);
    auto* a1 = new TreeModule("a1", 3);
    a->insertSubmodule(a1);

    TreeModule::log.clear();
    top->callInitialize();
    // Stage 0 visits all four modules. Stage 1 skips top and b, which have one stage each, and
    // stage 2 is left to a1 with its three stages.
    EXPECT_EQ(TreeModule::log, (std::vector<std::string>{"top:0", "a:0", "a1:0", "b:0", "a:1", "a1:1", "a1:2"}));
    // Stages count from 0, so the deepest need here, three stages, ends at stage 2. For stage 3
    // nothing runs and the result is false.
    EXPECT_FALSE(top->callInitialize(3));
    delete top;
}

TEST(cModulePasses, FinishChildrenBeforeTheirParentInTheirOwnContext)
{
    auto* top = new TreeModule("top");
    auto* a = new TreeModule("a");
    top->insertSubmodule(a);
    a->insertSubmodule(new TreeModule("a1"));
    top->insertSubmodule(new TreeModule("b"));

    TreeModule::log.clear();
    top->callFinish();
    // The order is depth first: a1 precedes a, and top comes last, after both of its branches.
    EXPECT_EQ(TreeModule::log, (std::vector<std::string>{"finish a1", "finish a", "finish b", "finish top"}));
    // The pass must put back the context it found, here no module and event handling.
    EXPECT_EQ(simulation.contextModule(), nullptr);
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);
    delete top;
}

//--- gates ---

// Lays the gate array out as text: full names by id, "name[]" for a zero-size placeholder, "-"
// for a free id. Also checks what every gate says about itself against the lookups.
std::string layoutOf(const cModule& mod)
{
    std::string s;
    // gates() counts id slots, freed ones included, so the loop also meets ids without a gate.
    for (int id = 0; id < mod.gates(); id++) {
        cGate* g = mod.gate(id);
        s += s.empty() ? "" : " ";
        if (!g) {
            s += "-";
            continue;
        }
        s += g->isZeroSizePlaceholder() ? std::string(g->name()) + "[]" : g->fullName();
        EXPECT_EQ(g->id(), id);
        EXPECT_EQ(g->ownerModule(), &mod);
        // A placeholder stands for an empty vector and has no element 0 to look up, so it is
        // searched without an index.
        EXPECT_EQ(mod.findGate(g->name(), g->isZeroSizePlaceholder() ? -1 : g->index()), id) << g->fullName();
        // Without an index findGate() gives the base id. Vector elements are contiguous: in[2]
        // with id 3 belongs to base 1.
        EXPECT_EQ(mod.findGate(g->name()), id - g->index());
        EXPECT_EQ(mod.gateSize(g->name()), g->size());
    }
    return s;
}

// One step on a module's gates: "+name" adds a scalar input gate, "+name[]" a zero-size vector,
// "name=n" resizes. The table gives the layout after the steps and what the last one returned.
TEST(cModuleGates, IdsOfScalarGatesAndVectors)
{
    // In the "moved down" case t holds ids 0 and 1, v id 2 and y id 3. Shrinking t frees id 1; v
    // then needs two adjacent ids and takes 1 and its own 2, so its base becomes 1. In the "no
    // room below" case w sits on id 1 with id 2 free, but y on id 3 blocks a run of three, so w
    // moves to 4, 5 and 6 and leaves 1 and 2 free.
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        const char* layout;
        int result; // id of the added gate, or the base id from setGateSize
    } cases[] = {
        {"scalar gates take ids in order", {"+out", "+in"}, "out in", 1},
        {"vector after a scalar", {"+out", "+in[]", "in=3"}, "out in[0] in[1] in[2]", 1},
        {"zero-size vector keeps one id", {"+in[]", "+out"}, "in[] out", 1},
        {"grown in place", {"+in[]", "in=2", "in=4"}, "in[0] in[1] in[2] in[3]", 0},
        {"placeholder becomes element 0, next id taken: both move", {"+in[]", "+out", "in=2"}, "- out in[0] in[1]", 2},
        {"moved down onto freed ids and own ids", {"+t[]", "t=2", "+v[]", "+y", "t=1", "v=2"}, "t[0] v[0] v[1] y", 1},
        {"no room below: moved past the end",
         {"+v[]", "v=3", "+y", "v=1", "+w[]", "w=3"},
         "v[0] - - y w[0] w[1] w[2]",
         4},
        {"freed ids are reused lowest first", {"+in[]", "+out", "in=2", "+x"}, "x out in[0] in[1]", 0},
        {"shrunk", {"+in[]", "in=4", "in=2"}, "in[0] in[1]", 0},
        {"shrunk to zero keeps a placeholder", {"+in[]", "in=3", "in=0", "+x"}, "in[] x", 1},
        {"placeholder resized to 1", {"+in[]", "in=1"}, "in[0]", 0},
        {"same size changes nothing", {"+a", "+in[]", "in=2", "in=2"}, "a in[0] in[1]", 1},
        {"scalar stays scalar at size 1", {"+s", "s=1"}, "s", 0},
        {"scalar grown into a vector", {"+s", "s=2"}, "s[0] s[1]", 0},
        {"names too long to keep inline",
         {"+a", "+averylonggatename[]", "+b", "averylonggatename=2"},
         "a - b averylonggatename[0] averylonggatename[1]",
         3},
    };
    for (const Case& c : cases) {
        // A new module for each case, so that ids start at 0 again.
        TreeModule mod("m");
        int result = -1;
        for (const std::string& step : c.steps) {
            size_t eq = step.find('=');
            if (step[0] == '+') {
                // The shortest vector step is "+t[]" with four characters. The length test comes
                // first and also keeps the start position of the comparison from wrapping around
                // on a shorter step.
                bool vec = step.size() > 3 && step.compare(step.size() - 2, 2, "[]") == 0;
                // Cuts off the plus sign and, for a vector, the brackets: "+in[]" has five
                // characters and leaves the two of "in".
                std::string name = step.substr(1, step.size() - 1 - (vec ? 2 : 0));
                // Each step overwrites the result, so the value of the last one is compared. Here
                // it is the id of the new gate, in the other branch the base id.
                result = mod.addGate(name.c_str(), 'I', vec)->id();
            }
            else {
                result = mod.setGateSize(step.substr(0, eq).c_str(), std::stoi(step.substr(eq + 1)));
            }
        }
        EXPECT_EQ(layoutOf(mod), c.layout) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST(cModuleGates, FindGateByNameAndIndex)
{
    TreeModule mod("m");
    mod.addGate("out", 'O');
    mod.addGate("in", 'I', true);
    // Ids are now out = 0 and in[0] to in[2] = 1 to 3, which the numbers below rely on.
    EXPECT_EQ(mod.setGateSize("in", 3), 1);
    EXPECT_EQ(mod.findGate("in", 2), 3);
    // Index 3 is one past the end. It must not fall through to whatever gate might have the id
    // after the vector.
    EXPECT_EQ(mod.findGate("in", 3), -1);
    EXPECT_EQ(mod.findGate("out", 0), 0); // a scalar gate is also name[0]
    EXPECT_EQ(mod.findGate("out", 1), -1);
    EXPECT_EQ(mod.findGate("nope"), -1);
    EXPECT_EQ(mod.findGate(nullptr), -1);
    EXPECT_EQ(mod.gate("in", 1), mod.gate(2));
    EXPECT_EQ(mod.gate("in", 5), nullptr);
    EXPECT_TRUE(mod.hasGate("out"));
    EXPECT_FALSE(mod.hasGate("in", 3));
    EXPECT_EQ(mod.gateSize("nope"), 0);
    EXPECT_EQ(mod.gate(-1), nullptr);
    // Four slots exist, so 4 is the first id out of range; like -1 it gives nullptr and no error.
    EXPECT_EQ(mod.gate(4), nullptr);
    EXPECT_EQ(mod.gate(1)->type(), 'I');

    // The name index follows a renamed gate.
    mod.gate(0)->setName("tx");
    // The old name must disappear from the index, and the gates not renamed must still be found.
    EXPECT_EQ(mod.findGate("out"), -1);
    EXPECT_EQ(mod.findGate("tx"), 0);
    EXPECT_EQ(mod.findGate("in", 2), 3);
}

TEST(cModuleGates, Refusals)
{
    TreeModule mod("m");
    mod.addGate("in", 'I', true);
    // A name is unique within the module across types and shapes: an output scalar clashes with an
    // input vector.
    EXPECT_EQ(errorOf([&] { mod.addGate("in", 'O'); }), "(TreeModule)m: addGate(): Gate m.in already present");
    // Resizing never creates a vector; addGate() has to come first.
    EXPECT_EQ(errorOf([&] { mod.setGateSize("out", 2); }), "(TreeModule)m: setGateSize(): Gate out[] not found");
    EXPECT_EQ(errorOf([&] { mod.setGateSize("in", -1); }),
              "(TreeModule)m: setGateSize(): negative vector size (-1) requested for gate in[]");
    // The one slot is the placeholder of the empty vector, so none of the refused calls left a
    // gate behind.
    EXPECT_EQ(mod.gates(), 1);
    EXPECT_EQ(mod.gateSize("in"), 0);
}

// A refused shrink changes nothing: no element is deleted and no size is touched.
TEST(cModuleGates, ShrinkingOverAConnectedGateIsRefusedBeforeAnythingChanges)
{
    auto* top = new TreeModule("net");
    auto* a = new TreeModule("a");
    auto* b = new TreeModule("b");
    top->insertSubmodule(a);
    top->insertSubmodule(b);
    a->addGate("out", 'O', true);
    a->setGateSize("out", 4);
    b->addGate("in", 'I');
    a->gate("out", 2)->connectTo(b->gate("in"));

    // Each of these sizes would remove out[2], the connected element.
    for (int size : {2, 1, 0})
        EXPECT_EQ(errorOf([&] { a->setGateSize("out", size); }),
                  "(TreeModule)net.a: setGateSize(): Cannot shrink gate vector, gate net.a.out[2] already connected");
    EXPECT_EQ(layoutOf(*a), "out[0] out[1] out[2] out[3]");
    EXPECT_EQ(a->gate("out", 2)->toGate(), b->gate("in"));
    // Size 3 removes just out[3], which is unconnected, so the same vector may shrink this far.
    EXPECT_EQ(a->setGateSize("out", 3), 0);
    EXPECT_EQ(layoutOf(*a), "out[0] out[1] out[2]");

    // Element 0 connected: shrinking to zero would leave a connected placeholder.
    b->addGate("in2", 'I');
    a->gate("out", 0)->connectTo(b->gate("in2"));
    // With out[2] free again, the connected out[0] becomes the sole obstacle. Size 1 keeps it and
    // is accepted.
    a->gate("out", 2)->disconnect();
    EXPECT_EQ(a->setGateSize("out", 1), 0);
    EXPECT_EQ(errorOf([&] { a->setGateSize("out", 0); }),
              "(TreeModule)net.a: setGateSize(): Cannot shrink gate vector, gate net.a.out[0] already connected");
    EXPECT_EQ(layoutOf(*a), "out[0]");
    delete top;
}

// The base id moves, the gate objects and their connections stay.
TEST(cModuleGates, MovedElementsKeepTheirConnections)
{
    auto* top = new TreeModule("net");
    auto* a = new TreeModule("a");
    auto* b = new TreeModule("b");
    top->insertSubmodule(a);
    top->insertSubmodule(b);
    a->addGate("out", 'O', true);
    a->setGateSize("out", 1);
    a->addGate("x", 'O');
    b->addGate("in", 'I');
    // The pointer is kept across the resize to prove that the same object moves.
    cGate* first = a->gate("out", 0);
    first->connectTo(b->gate("in"));

    // The vector has id 0 and x has id 1, so three adjacent ids are not available in place. It
    // moves to 2, 3 and 4, and the new base is returned.
    EXPECT_EQ(a->setGateSize("out", 3), 2);
    EXPECT_EQ(a->gate("out", 0), first);
    EXPECT_EQ(first->id(), 2);
    // The peer refers to the gate object and not to its id, so the link holds after the move.
    EXPECT_EQ(b->gate("in")->fromGate(), first);
    EXPECT_EQ(first->size(), 3);
    delete top;
}

//--- parameters ---

TEST(cModuleParameters, AddFindAndRefuse)
{
    TreeModule mod("m");
    // addPar() returns a cPar pointer, but the object must be a cModulePar, or the owner module
    // could not be told about changes.
    cPar* count = mod.addPar("count");
    auto* modpar = dynamic_cast<cModulePar*>(count);
    ASSERT_NE(modpar, nullptr);
    EXPECT_EQ(modpar->ownerModule(), &mod);
    EXPECT_TRUE(count->isInput());
    EXPECT_EQ(count->owner()->owner(), &mod); // held by the module's parameter array
    mod.addPar("rate");

    EXPECT_EQ(mod.params(), 2);
    EXPECT_EQ(mod.findPar("rate"), 1);
    EXPECT_EQ(mod.findPar("nope"), -1);
    EXPECT_EQ(mod.findPar(nullptr), -1);
    EXPECT_TRUE(mod.hasPar("count"));
    EXPECT_EQ(&mod.par("count"), count);
    EXPECT_EQ(&mod.par(0), count);

    EXPECT_EQ(errorOf([&] { mod.addPar("rate"); }), "(TreeModule)m: addPar(): Parameter m.rate already present");
    // With two parameters the valid numbers are 0 and 1. Out of range is an error here, unlike
    // gate(), which returns nullptr.
    EXPECT_EQ(errorOf([&] { mod.par(2); }), "(TreeModule)m: has no parameter #2");
    EXPECT_EQ(errorOf([&] { mod.par(-1); }), "(TreeModule)m: has no parameter #-1");
    EXPECT_EQ(errorOf([&] { mod.par("nope"); }), "(TreeModule)m: has no parameter called `nope'");
    EXPECT_EQ(mod.params(), 2);
}

TEST(cModuleParameters, AncestorParameterFromTheNearestModule)
{
    auto* top = new TreeModule("net");
    auto* mid = new TreeModule("mid");
    auto* leaf = new TreeModule("leaf");
    top->insertSubmodule(mid);
    mid->insertSubmodule(leaf);
    cPar* topRate = top->addPar("rate");
    cPar* midRate = mid->addPar("rate");
    cPar* topOnly = top->addPar("seed");
    cPar* own = leaf->addPar("seed");

    // The search climbs from the module towards the root and stops at the first match, so mid's
    // "rate" hides the one in net.
    EXPECT_EQ(&leaf->ancestorPar("rate"), midRate);
    EXPECT_EQ(&top->ancestorPar("rate"), topRate);
    // The search begins with the module itself, before any ancestor.
    EXPECT_EQ(&leaf->ancestorPar("seed"), own);
    EXPECT_EQ(&mid->ancestorPar("seed"), topOnly);
    EXPECT_EQ(errorOf([&] { leaf->ancestorPar("none"); }),
              "(TreeModule)net.mid.leaf: has no ancestor parameter called `none'");
    delete top;
}

//--- deleting and moving modules ---

// Records, for every deletion ev reports, the class the module still had at that moment.
class TreeEvents : public TestApp {
public:
    std::vector<std::string> events;
    void moduleDeleted(cModule* mod) override
    {
        // className() is virtual. Once the derived destructors have run it would name a base
        // class, so the text shows how much of the module was left.
        events.push_back(std::string("deleted ") + mod->className() + " " + mod->fullName());
    }
    void moduleReparented(cModule* mod, cModule* oldParent) override
    {
        std::string from = oldParent ? oldParent->fullName() : "-";
        // The path is built at the time of the call and so shows the new position, as in "moved
        // net.a2 from a".
        events.push_back("moved " + mod->fullPath() + " from " + from);
    }
};

// net { a { a1 (simple), a2 }, b (simple) }, all registered.
class Deletion : public ::testing::Test {
protected:
    // Without this the exception specification would be deduced from the members; the explicit
    // noexcept keeps the override as strict as the base class destructor.
    ~Deletion() noexcept override {}
    TreeEvents app;
    TreeModule* top = new TreeModule("net");
    TreeModule* a = new TreeModule("a");
    LeafModule* a1 = new LeafModule("a1");
    TreeModule* a2 = new TreeModule("a2");
    LeafModule* b = new LeafModule("b");
    std::vector<int> ids;

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    void SetUp() override
    {
        // Installed before the tree is built and removed after TearDown() has deleted it, so the
        // deletions made there still reach a live app.
        ui.emplace(&app);
        top->insertSubmodule(a);
        a->insertSubmodule(a1);
        a->insertSubmodule(a2);
        top->insertSubmodule(b);
        simulation.setSystemModule(top);
        // Two loops are needed because setId() is opened separately in TreeModule and LeafModule
        // and has no common public declaration.
        for (TreeModule* m : {top, a, a2})
            m->setId(simulation.registerModule(m));
        for (LeafModule* m : {a1, b})
            m->setId(simulation.registerModule(m));
        // This order, not the order of registration, fixes what the tests index: 0 is top, 1 is a,
        // 2 is a1, 3 is a2 and 4 is b.
        for (cModule* m : std::vector<cModule*>{top, a, a1, a2, b})
            ids.push_back(m->id());
        // Drops anything reported during the setup, so that tests can compare the whole list.
        app.events.clear();
    }
    void TearDown() override
    {
        // A test may leave a1 as the running module. Running module and context are cleared first,
        // so that the simulation does not point into the tree while it is deleted.
        simulation.setRunningModule(nullptr);
        simulation.setGlobalContext();
        delete simulation.systemModule();
    }
    // Goes by the ids taken in SetUp(), as the module pointers may dangle after a deletion.
    bool allThere() const
    {
        for (int id : ids)
            if (!simulation.module(id))
                return false;
        return true;
    }
};

TEST_F(Deletion, DeleteModuleReportsWholeModulesParentFirstAndDeregisters)
{
    a->deleteModule();
    EXPECT_EQ(app.events,
              (std::vector<std::string>{"deleted TreeModule a", "deleted LeafModule a1", "deleted TreeModule a2"}));
    // The ids of the whole subtree must be gone from the simulation, while b outside it stays
    // registered.
    EXPECT_EQ(simulation.module(ids[1]), nullptr);
    EXPECT_EQ(simulation.module(ids[2]), nullptr);
    EXPECT_EQ(simulation.module(ids[3]), nullptr);
    EXPECT_EQ(simulation.module(ids[4]), b);
    std::vector<cModule*> left;
    for (cSubModIterator it(top); !it.end(); it++)
        left.push_back(it());
    EXPECT_EQ(left, std::vector<cModule*>{b});
    EXPECT_EQ(b->fullPath(), "net.b");
}

// Plain deletion of a parent still reports each submodule while it is whole (the parent itself
// has lost its derived parts by the time its cModule part can report it).
TEST_F(Deletion, PlainDeleteReportsSubmodulesWhole)
{
    delete a;
    // The first event belongs to a itself. Its class name is left unchecked, and the assertion
    // guards the two index accesses that follow.
    ASSERT_EQ(app.events.size(), 3u);
    EXPECT_EQ(app.events[1], "deleted LeafModule a1");
    EXPECT_EQ(app.events[2], "deleted TreeModule a2");
}

TEST_F(Deletion, RefusedWhileTheContextIsInsideNothingDeleted)
{
    // The three refusals share this text. Those from a and top have the class and path of the
    // module in front, the one from the context module has not.
    const std::string contains = "it is not supported to delete module which contains the currently executing "
                                 "simple module";
    ContextGuard inA1(a1);
    // The context module itself (no prefix); a simple module's own deleteModule() leaves that case
    // to the event loop, so the module part is asked directly.
    EXPECT_EQ(errorOf([&] { a1->cModule::deleteModule(); }), contains);
    EXPECT_EQ(errorOf([&] { a->deleteModule(); }), "(TreeModule)net.a: " + contains);
    EXPECT_EQ(errorOf([&] { top->deleteModule(); }), "(TreeModule)net: " + contains);
    // The refusal must come before the first deletion, since a half-deleted subtree could not be
    // put back.
    EXPECT_TRUE(allThere());
    EXPECT_TRUE(app.events.empty());

    b->deleteModule(); // a sibling of the context module may go
    EXPECT_EQ(app.events, std::vector<std::string>{"deleted LeafModule b"});
}

// An activity() module runs while another module is the context (a method call into it): its
// ancestors, at any depth, must not be deleted under it.
TEST_F(Deletion, RefusedWhileTheRunningModuleIsInsideNothingDeleted)
{
    TestModule caller("caller", 0);
    // Now a1 is the running module while caller is the context, so a check of the context module
    // alone would let a and top be deleted.
    simulation.setRunningModule(a1);
    ContextGuard inCaller(&caller);
    EXPECT_EQ(errorOf([&] { a->deleteModule(); }), "Cannot delete a compound module from one of its submodules!");
    EXPECT_EQ(errorOf([&] { top->deleteModule(); }), "Cannot delete a compound module from one of its submodules!");
    EXPECT_EQ(errorOf([&] { a1->deleteModule(); }),
              "(LeafModule)net.a.a1: it is not supported to delete module which contains the currently executing "
              "simple module");
    EXPECT_TRUE(allThere());
    EXPECT_TRUE(app.events.empty());

    // a2 is a sibling of the running module and not an ancestor, so it may go.
    a2->deleteModule();
    EXPECT_EQ(simulation.module(ids[3]), nullptr);
}

TEST_F(Deletion, PeersOfDeletedGatesAreUnlinkedAndKeepTheirChannels)
{
    b->addGate("out", 'O');
    b->addGate("in", 'I');
    a->addGate("in", 'I');
    a->addGate("out", 'O');
    // One connection in each direction, so that a is the target of one and the source of the
    // other.
    b->gate("out")->connectTo(a->gate("in"), new cChannel("link"));
    a->gate("out")->connectTo(b->gate("in"));
    a->deleteModule();
    EXPECT_EQ(b->gate("out")->toGate(), nullptr);
    // The channel belongs to the sending gate, b's "out", and survives the loss of the target. The
    // assertion stops the test before a null channel is used.
    ASSERT_NE(b->gate("out")->channel(), nullptr);
    EXPECT_STREQ(b->gate("out")->channel()->name(), "link");
    EXPECT_EQ(b->gate("in")->fromGate(), nullptr);
}

TEST_F(Deletion, ChangeParentTo)
{
    EXPECT_EQ(errorOf([&] { a2->changeParentTo(nullptr); }),
              "(TreeModule)net.a.a2: changeParentTo(): got NULL pointer");
    // A module counts as lying inside itself, so it is refused with the same message as a move
    // under its child. Either move would close a cycle in the tree.
    EXPECT_EQ(errorOf([&] { a->changeParentTo(a); }),
              "(TreeModule)net.a: changeParentTo(): cannot move module under one of its own submodules");
    EXPECT_EQ(errorOf([&] { a->changeParentTo(a2); }),
              "(TreeModule)net.a: changeParentTo(): cannot move module under one of its own submodules");
    a2->addGate("in", 'I');
    b->addGate("out", 'O');
    b->gate("out")->connectTo(a2->gate("in"));
    EXPECT_EQ(errorOf([&] { a2->changeParentTo(top); }),
              "(TreeModule)net.a.a2: changeParentTo(): gates of the module must not be connected (in is connected "
              "now)");
    // All four refused calls must leave the tree as it was and report nothing.
    EXPECT_TRUE(app.events.empty());
    EXPECT_EQ(a2->parentModule(), a);

    b->gate("out")->disconnect();
    // Reads the path before the move, so that the check afterwards would catch a cached value that
    // was not dropped.
    EXPECT_EQ(a2->fullPath(), "net.a.a2");
    a2->changeParentTo(top);
    EXPECT_EQ(a2->parentModule(), top);
    EXPECT_EQ(a2->owner(), top);
    EXPECT_EQ(a2->fullPath(), "net.a2");
    EXPECT_EQ(app.events, std::vector<std::string>{"moved net.a2 from a"});
    std::vector<cModule*> order;
    for (cSubModIterator it(top); !it.end(); it++)
        order.push_back(it());
    // A moved module is appended to its new parent's list, behind b, although it was created
    // earlier.
    EXPECT_EQ(order, (std::vector<cModule*>{a, b, a2}));
    // The old parent's list must close up around the gap and still begin with a1.
    EXPECT_EQ(cSubModIterator(a)(), a1);
    EXPECT_EQ(a1->parentModule(), a);
}

//--- connections inside a compound module ---

TEST(cModuleConnections, CheckInternalConnections)
{
    auto* top = new TreeModule("net");
    auto* sub = new TreeModule("sub");
    top->insertSubmodule(sub);
    top->addGate("in", 'I');
    top->addGate("unused", 'I', true); // a zero-size vector needs no connection
    sub->addGate("in", 'I');
    sub->addGate("spare", 'O', true);

    EXPECT_EQ(errorOf([&] { top->checkInternalConnections(); }),
              "(TreeModule)net: Gate `net.in' is not connected to submodule (or output gate of same module)");
    top->gate("in")->connectTo(sub->gate("in"));
    // The outer side of net's "in" is still open, yet the check passes: it covers the inside of
    // the compound module, not its surroundings.
    EXPECT_TRUE(top->checkInternalConnections());

    sub->addGate("out", 'O');
    // The check on top also covers the gates of its submodules, so the new unconnected output of
    // sub makes it fail again.
    EXPECT_EQ(errorOf([&] { top->checkInternalConnections(); }),
              "(TreeModule)net: Gate `net.sub.out' is not connected to sibling or parent module");
    delete top;
}

//--- generators and display strings ---

TEST(cModuleMisc, DisplayStringsByType)
{
    TreeModule mod("m");
    EXPECT_FALSE(mod.hasDisplayString());
    EXPECT_FALSE(mod.hasBackgroundDisplayString());
    // Type 0 is the module's own display string and type 1 the background one, which
    // backgroundDisplayString() reads below. Other types are refused.
    mod.setDisplayString(0, "i=block");
    mod.setDisplayString(1, "b=40,30");
    EXPECT_STREQ(mod.displayString(0), "i=block");
    EXPECT_STREQ(mod.displayString(1), "b=40,30");
    // Tag arguments count from 0, so argument 1 of "b=40,30" is "30".
    EXPECT_STREQ(mod.backgroundDisplayString().getTagArg("b", 1), "30");
    EXPECT_EQ(errorOf([&] { mod.setDisplayString(2, "x"); }), "(TreeModule)m: setDisplayString(): type 2 out of range");
    EXPECT_EQ(errorOf([&] { mod.displayString(-1); }), "(TreeModule)m: displayString(): type -1 out of range");
}

TEST(cModuleMisc, SimpleOrCompound)
{
    TreeModule compound("c");
    LeafModule simple("s");
    EXPECT_FALSE(compound.isSimple());
    EXPECT_TRUE(simple.isSimple());
    // The module was never registered or given an id, so it still has -1.
    EXPECT_EQ(simple.info(), "id=-1");
}

} // namespace
