// Networks built from NED run: messages travel the connections and channels the builder made.
// Also parameter references to submodules, which only hand-made element trees carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "nbtesthelpers.h"
#include "ned/nederror.h"
#include "ned/nedparser.h"
#include "netbuilder/cdynamictypes.h"
#include "netbuilder/cnednetworkbuilder.h"
#include "netbuilder/nedloader.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// The builder creates the modules from their type name, so the test has no handle to pass results
// through; they write into this shared list, which the test must clear before it runs.
std::vector<std::string> arrivals;

// Sends one message of 1000 bits on "out" at start; notes every arrival with its time.
class NbPinger : public cSimpleModule {
public:
    // A stack size of 0 means that the module works through handleMessage() and has no coroutine
    // of its own.
    NbPinger() : cSimpleModule(0) {}

protected:
    void initialize() override
    {
        // The name carries the sender, which lets the receiver record who sent the message. The
        // length matters only on a channel with a data rate, where 1000 bits at 1000 per second
        // add one second.
        cMessage* msg = new cMessage(("from " + std::string(fullName())).c_str());
        msg->setLength(1000);
        send(msg, "out");
    }
    void handleMessage(cMessage* msg) override
    {
        char t[32];
        snprintf(t, sizeof(t), "%g", simTime());
        arrivals.push_back(std::string(t) + " " + fullName() + " got " + msg->name());
        // The receiver deletes the message and sends nothing back, so the run dies out after one
        // arrival per module.
        delete msg;
    }
};

// Registers the class under its name, which is how the simple module declared in the NED text
// finds its code.
Define_Module(NbPinger);

class NbRunTest : public ::testing::Test {
protected:
    NetworkGuard networkGuard;
    TestAppGuard appGuard;
};

TEST_F(NbRunTest, RingOfPingersRuns)
{
    // With n = 3 the loop runs for i = 0 and 1, giving p[0] to p[1] and p[1] to p[2], each with a
    // delay of 0.25 and no data rate. The closing link from p[2] to p[0] takes 0.5 plus 1000 /
    // 1000 = 1 second, hence the arrival at 1.5.
    arrivals.clear();
    setupNetworkFromText("simple NbPinger gates: in: in; out: out; endsimple\n"
                         "channel RnLink delay 0.5; datarate 1000; endchannel\n"
                         "module RnRing parameters: n;\n"
                         "  submodules: p: NbPinger[n];\n"
                         "  connections: for i=0..n-2 do p[i].out --> delay 0.25 --> p[i+1].in; endfor;\n"
                         "               p[n-1].out --> RnLink --> p[0].in;\n"
                         "endmodule\n"
                         "network rnnet : RnRing parameters: n = 3; endnetwork\n",
                         "rnnet");
    simulation.startRun();
    // The limit of 100 events is far above what three messages need, so the run must end because
    // no event is left.
    RunStop stop = runEvents(100);
    EXPECT_EQ(stop.message, "No more events -- simulation ended");
    EXPECT_EQ(arrivals, (std::vector<std::string>{"0.25 p[1] got from p[0]", "0.25 p[2] got from p[1]",
                                                  "1.5 p[0] got from p[2]"}));
}

TEST_F(NbRunTest, ParameterReferencesToSubmodules)
{
    NEDParser parser;
    clearErrors();
    parser.parseText("module RfTop\n"
                     "  submodules: v: NbPar[3] parameters: p = 10 * index, k = 0;\n"
                     "              w: NbPar parameters: p = 1, k = 0;\n"
                     "  connections nocheck:\n"
                     "endmodule\n"
                     "network rfnet : RfTop endnetwork\n");
    std::unique_ptr<NEDElement> tree(parser.getTree());
    ASSERT_FALSE(errorsOccurred());
    // Only the simple module goes through the loader. The compound module and the network are
    // registered by hand further down, because the test has to keep a pointer into the module's
    // tree and edit it.
    loadNedText("simple NbPar parameters: p: anytype, k: numeric const; gates: in: in, ins[]; out: out, outs[]; "
                "endsimple\n");
    // Removing the first child twice yields the module and then the network, in the order of the
    // text; the casts depend on that order. Once detached, both live on independently of the
    // parsed tree.
    auto* module = static_cast<CompoundModuleNode*>(tree->removeChild(tree->getFirstChild()));
    auto* network = static_cast<NetworkNode*>(tree->removeChild(tree->getFirstChild()));
    modinterfaces.instance()->add(createModuleInterface(module));
    modtypes.instance()->add(new cDynamicModuleType("RfTop", module));
    networks.instance()->add(new cDynamicNetworkType("rfnet", network));

    // w.p becomes a reference to v[<index>].p, or to the scalar submodule of that name.
    NEDElement* wp = module->getFirstSubmodulesChild()->getFirstSubmoduleChild()->getNextSubmoduleNodeSibling();
    // This is the value of p in submodule w, which starts out as the constant 1.
    ExpressionNode* value = cNEDNetworkBuilder::findExpression(
        wp->getFirstChildWithTag(NED_SUBSTPARAMS)->getFirstChildWithTag(NED_SUBSTPARAM), "value");
    // The registered type builds from this same tree, so an edit here takes effect at the next
    // network setup. The old content is deleted first to leave the expression with a single child.
    auto setRef = [&](const char* submod, const char* index) {
        delete value->removeChild(value->getFirstChild());
        ParamRefNode* ref = new ParamRefNode(value);
        ref->setModule(submod);
        ref->setParamName("p");
        if (index) {
            // The index is an expression of its own below the reference, told apart by its target.
            ExpressionNode* ie = new ExpressionNode(ref);
            ie->setTarget("module-index");
            ConstNode* c = new ConstNode(ie);
            c->setType(NED_CONST_INT);
            c->setValue(index);
        }
    };
    // The elements of v have p = 10 * index, so v[2].p is 20 and v[0].p is 0. The vector has three
    // elements, which puts v[5] out of range.
    struct Case {
        const char* submod;
        const char* index;
        const char* result;
    } cases[] = {
        {"v", "2", "20"},
        {"v", "5", "dynamic module builder: submodule `v[5]' not found"},
        {"v", nullptr, "0"}, // without an index, element 0
        {"x", nullptr, "dynamic module builder: submodule `x' not found"},
    };
    for (const Case& c : cases) {
        setRef(c.submod, c.index);
        std::string error = errorOf([] { simulation.setupNetwork(findNetwork("rfnet"), 1); });
        std::string result =
            error == "(no error)"
                ? std::to_string((int)simulation.systemModule()->submodule("w")->par("p").doubleValue())
                : error;
        EXPECT_EQ(result, c.result) << c.submod;
        // The network is also deleted after a failed setup, so the next case starts without
        // remains of this one.
        simulation.deleteNetwork();
    }
}

} // namespace
