#include "kernel/cmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/csimul.h"

// Opens the tree operations that module types use. Outside the anonymous namespace so that its
// class name reads plainly.
class TreeModule : public cModule {
public:
    static std::vector<std::string> log;
    int stages = 1;

    explicit TreeModule(const char* name, int stages = 1) : cModule(name), stages(stages) {}
    using cModule::insertSubmodule;
    using cModule::setId;
    using cModule::setIndex;

protected:
    int numInitStages() const override { return stages; }
    void initialize(int stage) override { log.push_back(std::string(fullName()) + ":" + std::to_string(stage)); }
};
std::vector<std::string> TreeModule::log;

namespace {

TEST(cModuleTree, FullNameInAModuleVector)
{
    TreeModule m("host");
    EXPECT_STREQ(m.fullName(), "host");
    m.setIndex(3, 5);
    EXPECT_STREQ(m.fullName(), "host[3]");
    m.setName("node");
    EXPECT_STREQ(m.fullName(), "node[3]");
    EXPECT_STREQ(m.name(), "node");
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
    EXPECT_EQ(leaf->fullPath(), "net.mid.leaf[2]");
    top->setName("top");
    EXPECT_EQ(leaf->fullPath(), "top.mid.leaf[2]");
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
    memset(buf, 'x', sizeof(buf));
    EXPECT_STREQ(leaf->fullPath(buf, 3), "(fullPath(): no buffer or buffer too small)");
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(leaf->fullPath(nullptr, 64), "(fullPath(): no buffer or buffer too small)");

    EXPECT_STREQ(leaf->fullPath(buf, 16), "network.aver...");
    // The parent's path alone fills the buffer: the result still ends inside it.
    memset(buf, 'x', sizeof(buf));
    EXPECT_STREQ(leaf->fullPath(buf, 6), "ne...");
    memset(buf, 'x', sizeof(buf));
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
        subs[i]->setId(ids[i]);
        EXPECT_EQ(subs[i]->owner(), top);
    }

    delete subs[1];
    std::vector<cModule*> seen;
    for (cSubModIterator it(top); !it.end(); it++)
        seen.push_back(it());
    EXPECT_EQ(seen, (std::vector<cModule*>{subs[0], subs[2]}));
    EXPECT_EQ(simulation.module(ids[1]), nullptr);

    delete top;
    EXPECT_EQ(simulation.module(ids[0]), nullptr);
    EXPECT_EQ(simulation.module(ids[2]), nullptr);
    EXPECT_TRUE(cSubModIterator(nullptr).end());
}

// Each stage runs over the whole tree, parent first, before the next stage starts.
TEST(cModuleTree, InitialisationStages)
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
    EXPECT_EQ(TreeModule::log, (std::vector<std::string>{"top:0", "a:0", "a1:0", "b:0", "a:1", "a1:1", "a1:2"}));
    EXPECT_FALSE(top->callInitialize(3));
    delete top;
}

}  // namespace
