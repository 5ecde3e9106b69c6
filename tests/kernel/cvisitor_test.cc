/*
 * Checks how visitors walk over an object's children, through findObject(), writeContents() and a
 * visitor that counts. The trees are built from lists that delete their children, so each test
 * frees everything when its root goes out of scope.
 */
#include "kernel/cvisitor.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kernel/cdefaultlist.h"

namespace {

// A list whose children are deleted with it.
struct Tree : cDefaultList {
    explicit Tree(const char* name) : cDefaultList(name) {}
    template <typename T> T* add(T* obj)
    {
        take(obj);
        return obj;
    }
    ~Tree() noexcept(false) override
    {
        // Deleting a child takes it out of the list, so item 0 is a new object each time and the
        // loop ends.
        while (defaultListItems() > 0)
            delete defaultListGet(0);
    }
};

struct CountingVisitor : cVisitor {
    int visited = 0;
    int stopAt;
    explicit CountingVisitor(int stopAt) : stopAt(stopAt) {}
    void visit(cObject*) override
    {
        // Throwing is how a visitor ends the walk early, and the caller sees it as a false return
        // value.
        if (++visited == stopAt)
            throw EndTraversalException();
    }
};

TEST(cVisitor, FindObjectShallowAndDeep)
{
    Tree root("root");
    cObject* first = root.add(new cObject("twin"));
    root.add(new cObject("twin"));
    Tree* sub = root.add(new Tree("sub"));
    cObject* deep = sub->add(new cObject("deep"));

    // Two children share the name, and the one added first wins.
    EXPECT_EQ(root.findObject("twin", false), first);
    EXPECT_EQ(root.findObject("deep", true), deep);
    EXPECT_EQ(root.findObject("deep", false), nullptr);
    EXPECT_EQ(root.findObject("none", true), nullptr);
    EXPECT_EQ(root.findObject("root", true), nullptr); // never the object itself
}

TEST(cVisitor, EndTraversalStopsTheWalk)
{
    Tree root("root");
    for (int i = 0; i < 4; i++)
        root.add(new cObject("c"));
    CountingVisitor stopping(2);
    EXPECT_FALSE(stopping.processChildrenOf(&root));
    EXPECT_EQ(stopping.visited, 2);

    CountingVisitor all(100);
    EXPECT_TRUE(all.processChildrenOf(&root));
    EXPECT_EQ(all.visited, 4);

    CountingVisitor one(1);
    // process() visits the given object itself, so the first visit already stops it.
    EXPECT_FALSE(one.process(&root));
}

TEST(cVisitor, WriteContentsPrintsChildInfo)
{
    Tree root("root");
    Tree* sub = root.add(new Tree("sub"));
    sub->add(new cObject("x"));
    root.add(new cObject("y"));
    std::ostringstream os;
    root.writeContents(os);
    // The "n=1" is the info of sub, which holds one object. That object lies deeper and is not
    // printed.
    EXPECT_EQ(os.str(), "\nn=1\n\n");
}

} // namespace
