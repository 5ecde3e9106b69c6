// The element tree: links, editing, searches, ids, user data and the order of deletion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "nedelements.h"
#include "nedtesthelpers.h"

namespace {

// The children's "name" attributes front to back, after checking every link of the list.
std::string childList(const NEDElement* parent)
{
    std::string names;
    // Starts as null because the first child must have no previous sibling. After the loop it
    // holds the last child visited, or null for an empty list, which is what getLastChild() must
    // return.
    const NEDElement* prev = nullptr;
    for (NEDElement* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        EXPECT_EQ(child->getParent(), parent);
        EXPECT_EQ(child->getPreviousSibling(), prev);
        names += names.empty() ? "" : " ";
        names += child->getAttribute("name");
        prev = child;
    }
    EXPECT_EQ(parent->getLastChild(), prev);
    return names;
}

// A removed node must keep no link to its old parent or neighbours, since it may outlive them or
// join another list.
void expectDetached(const NEDElement* node)
{
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getPreviousSibling(), nullptr);
    EXPECT_EQ(node->getNextSibling(), nullptr);
}

// With a parent the gate is appended and owned by it; without one the caller must attach or delete
// it.
GateNode* newGate(const char* name, NEDElement* parent = nullptr)
{
    auto* gate = new GateNode(parent);
    gate->setName(name);
    return gate;
}

class NEDTreeEditing : public testing::Test {
protected:
    // Must stay declared before the gates, because members are initialised in declaration order
    // and the gates append themselves to it. The gate pointers do not own: what is still attached
    // at the end goes with the parent.
    GatesNode parent;
    GateNode* a = newGate("a", &parent);
    GateNode* b = newGate("b", &parent);
    GateNode* c = newGate("c", &parent);
};

TEST_F(NEDTreeEditing, AppendedChildrenKeepCallOrder)
{
    EXPECT_EQ(childList(&parent), "a b c");
    EXPECT_EQ(parent.getNumChildren(), 3);
    EXPECT_EQ(parent.getFirstChild(), a);
    EXPECT_EQ(a->getNextSibling(), b);
}

TEST_F(NEDTreeEditing, RemovingAChildLinksItsNeighbours)
{
    // removeChild() hands ownership to the caller, and the pointer keeps b alive for the checks
    // below. The removals take a middle child, then the first of two, then the only one left, so
    // each way of relinking is covered.
    std::unique_ptr<NEDElement> removed(parent.removeChild(b));
    EXPECT_EQ(removed.get(), b);
    expectDetached(b);
    EXPECT_EQ(childList(&parent), "a c");

    std::unique_ptr<NEDElement> first(parent.removeChild(a));
    expectDetached(a);
    EXPECT_EQ(childList(&parent), "c");
    std::unique_ptr<NEDElement> last(parent.removeChild(c));
    EXPECT_EQ(childList(&parent), "");
    EXPECT_EQ(parent.getFirstChild(), nullptr);
    EXPECT_EQ(parent.getLastChild(), nullptr);
}

TEST_F(NEDTreeEditing, AppendingANodeWithAParentMovesIt)
{
    GatesNode other;
    newGate("x", &other);
    // From here on b belongs to the other parent and is deleted with it at the end of the test.
    other.appendChild(b);
    EXPECT_EQ(childList(&parent), "a c");
    EXPECT_EQ(childList(&other), "x b");

    parent.appendChild(a); // within the same parent: moves to the end
    EXPECT_EQ(childList(&parent), "c a");
}

TEST_F(NEDTreeEditing, InsertingBeforeTheFirstChildMakesANewFirst)
{
    GateNode* d = newGate("d");
    parent.insertChildBefore(a, d);
    EXPECT_EQ(childList(&parent), "d a b c");
    EXPECT_EQ(parent.getFirstChild(), d);
}

TEST_F(NEDTreeEditing, InsertingTakesTheNodeFromWhereItWas)
{
    GatesNode other;
    GateNode* x = newGate("x", &other);
    parent.insertChildBefore(c, x);
    EXPECT_EQ(childList(&parent), "a b x c");
    EXPECT_EQ(childList(&other), "");

    // Moves within one list: c leaves the end of "a b x c" and lands in front, giving "c a b x".
    // Inserting b before itself then changes nothing, and a null reference node means append, so c
    // goes back to the end.
    parent.insertChildBefore(a, c);
    EXPECT_EQ(childList(&parent), "c a b x");
    parent.insertChildBefore(b, b);
    EXPECT_EQ(childList(&parent), "c a b x");
    parent.insertChildBefore(nullptr, c);
    EXPECT_EQ(childList(&parent), "a b x c");
}

TEST_F(NEDTreeEditing, ForeignNodesAreRefusedAndNothingChanges)
{
    GatesNode other;
    GateNode* x = newGate("x", &other);
    GateNode* y = newGate("y", &other);
    // Both x and y sit in the other list, so its unchanged "x y" shows that the reference node is
    // checked before y is taken out of its place.
    EXPECT_EQ(nedExceptionText([&] { parent.insertChildBefore(x, y); }),
              "insertChildBefore(): <gate> is not a child of <gates>");
    EXPECT_EQ(nedExceptionText([&] { parent.removeChild(x); }), "removeChild(): <gate> is not a child of <gates>");
    EXPECT_EQ(childList(&parent), "a b c");
    EXPECT_EQ(childList(&other), "x y");
}

TEST_F(NEDTreeEditing, DeletingAnAttachedChildDetachesItFirst)
{
    // The destructor unlinks the node from its parent. Without that the parent would keep a
    // dangling child and delete it again later.
    delete b;
    EXPECT_EQ(childList(&parent), "a c");
    delete a;
    delete c;
    EXPECT_EQ(parent.getNumChildren(), 0);
    EXPECT_EQ(parent.getFirstChild(), nullptr);
}

TEST_F(NEDTreeEditing, ParentConstructorAppends)
{
    GateNode* d = newGate("d", &parent);
    EXPECT_EQ(parent.getLastChild(), d);
    EXPECT_EQ(childList(&parent), "a b c d");
}

// Records, when deleted, the name of its element and ("+") whether the element was still in
// its parent's list. The name is taken early: the element may be half destroyed by then.
class LoggingData : public NEDUserData {
    // Held by reference, so the log must be declared before the elements and outlive them.
    std::vector<std::string>& log;
    const NEDElement* element;
    std::string name;

public:
    LoggingData(std::vector<std::string>& log, NEDElement* element)
        : log(log), element(element), name(element->getAttribute("name"))
    {
        // Hands this object to the element, which deletes it. That is why the tests create it with
        // new and mostly drop the pointer.
        element->setUserData(this);
    }
    ~LoggingData() override { log.push_back(name + (element->getParent() ? "+" : "")); }
};

TEST(NEDElementDeletion, ParentsGoBeforeChildrenAndChildrenFirstToLast)
{
    std::vector<std::string> log;
    // Gives root a parent, so that deleting root also shows it leaving a list. It carries no
    // logger and does not appear in the log.
    auto* top = new SubmodulesNode;
    auto* root = new SubmoduleNode(top);
    root->setName("root");
    for (const char* name : {"b", "c"}) {
        auto* child = new SubmoduleNode(root);
        child->setName(name);
        new LoggingData(log, child);
    }
    // The first child is b, so both grandchildren belong to it and must be logged before c.
    for (const char* name : {"b1", "b2"}) {
        auto* grandchild = new SubstparamNode(root->getFirstChild());
        grandchild->setName(name);
        new LoggingData(log, grandchild);
    }
    // Attached last but expected first, which shows that the log follows the order of deletion and
    // not of creation.
    new LoggingData(log, root);

    delete root;
    EXPECT_EQ(top->getFirstChild(), nullptr);
    // Every element is already out of its parent's list when its user data goes.
    EXPECT_EQ(log, (std::vector<std::string>{"root", "b", "b1", "b2", "c"}));
    delete top;
}

TEST(NEDElementDeletion, VeryDeepExpressionDeletesWithoutRecursion)
{
    // a-1-1-...-1 parses left-associatively: each operator's first operand is the previous one.
    auto* expr = new ExpressionNode;
    NEDElement* operand = new IdentNode;
    const int depth = 200000;
    for (int i = 0; i < depth; i++) {
        auto* op = new OperatorNode;
        op->setName("-");
        // The old chain goes in first and the constant second, so the depth runs through first
        // children. Each operator therefore has a sibling to delete beside the deep branch.
        op->appendChild(operand);
        new ConstNode(op);
        operand = op;
    }
    expr->appendChild(operand);
    // Surviving this call is the test; a recursive destructor would need a stack frame or more for
    // each of the 200000 levels.
    delete expr;
    SUCCEED();
}

TEST(NEDElementUserData, ReplacingDeletesTheOldObject)
{
    std::vector<std::string> log;
    GateNode gate;
    gate.setName("g");
    auto* first = new LoggingData(log, &gate);
    // The constructor has already stored this object, so this sets the same pointer again. It must
    // not delete it, or the gate would be left holding a dangling pointer.
    gate.setUserData(first);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(gate.getUserData(), first);
    // Replaces the first object, which logs "g" once. Setting null below deletes the second and
    // logs it again.
    new LoggingData(log, &gate);
    EXPECT_EQ(log, std::vector<std::string>{"g"});
    gate.setUserData(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"g", "g"}));
    EXPECT_EQ(gate.getUserData(), nullptr);
}

TEST(NEDElementSearch, ByTagCodeInListOrder)
{
    CompoundModuleNode module;
    // Placed ahead of the params elements so that the search has to skip a child with another tag.
    auto* gates = new GatesNode(&module);
    auto* params1 = new ParamsNode(&module);
    auto* params2 = new ParamsNode(&module);
    EXPECT_EQ(module.getFirstChildWithTag(NED_PARAMS), params1);
    EXPECT_EQ(params1->getNextSiblingWithTag(NED_PARAMS), params2);
    EXPECT_EQ(params2->getNextSiblingWithTag(NED_PARAMS), nullptr);
    EXPECT_EQ(gates->getNextSiblingWithTag(NED_GATES), nullptr);
    EXPECT_EQ(module.getFirstChildWithTag(NED_SUBMODULES), nullptr);
    EXPECT_EQ(module.getNumChildrenWithTag(NED_PARAMS), 2);
    EXPECT_EQ(module.getNumChildrenWithTag(NED_GATE), 0);
}

TEST(NEDElementSearch, FirstChildWithAttributeValue)
{
    ParamsNode params;
    auto* x = new ParamNode(&params);
    x->setName("x");
    new GateNode(&params); // same name, other tag
    // This gate is named y and stands before both params of that name, so a search that ignored
    // the tag would return it.
    params.getLastChild()->setAttribute("name", "y");
    auto* y = new ParamNode(&params);
    y->setName("y");
    auto* y2 = new ParamNode(&params);
    y2->setName("y");

    EXPECT_EQ(params.getFirstChildWithAttribute(NED_PARAM, "name", "y"), y);
    EXPECT_EQ(params.getFirstChildWithAttribute(NED_PARAM, "name", "x"), x);
    EXPECT_EQ(params.getFirstChildWithAttribute(NED_PARAM, "name", "z"), nullptr);
    // An attribute name the element does not have counts as no match and raises no error.
    EXPECT_EQ(params.getFirstChildWithAttribute(NED_PARAM, "no-such", "y"), nullptr);
    // Nothing set the data type of x; it matches through its default, "numeric".
    EXPECT_EQ(params.getFirstChildWithAttribute(NED_PARAM, "data-type", "numeric"), x);
}

TEST(NEDElementSearch, ParentWithTagNeverReturnsTheElementItself)
{
    ExpressionNode expr;
    auto* outer = new OperatorNode(&expr);
    auto* inner = new OperatorNode(outer);
    auto* leaf = new IdentNode(inner);
    // The search starts at the parent, so an operator inside an operator finds the outer one. From
    // the leaf it climbs past both operators to the expression.
    EXPECT_EQ(inner->getParentWithTag(NED_OPERATOR), outer);
    EXPECT_EQ(outer->getParentWithTag(NED_OPERATOR), nullptr);
    EXPECT_EQ(leaf->getParentWithTag(NED_EXPRESSION), &expr);
    EXPECT_EQ(expr.getParentWithTag(NED_EXPRESSION), nullptr);
}

TEST(NEDElementIdentity, IdsCountUpAndCanBeOverwritten)
{
    GateNode first;
    GateNode second;
    // Compared relative to each other, because earlier tests in the same process may have created
    // elements.
    EXPECT_EQ(second.getId(), first.getId() + 1);
    // Overwriting an id leaves the counter alone: the third gate follows the second, not 42.
    first.setId(42);
    EXPECT_EQ(first.getId(), 42);
    GateNode third;
    EXPECT_EQ(third.getId(), second.getId() + 1);
}

TEST(NEDElementIdentityDeathTest, FirstElementOfTheProcessHasIdOne)
{
    // A fresh process is needed: re-run this test alone in a new one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The result travels as the exit status, 0 when the id is 1, since a failed expectation inside
    // the child process would not reach the parent.
    EXPECT_EXIT(
        {
            GateNode gate;
            std::exit(gate.getId() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(NEDElementIdentity, SourceLocation)
{
    GateNode gate;
    EXPECT_STREQ(gate.getSourceLocation(), "");
    gate.setSourceLocation("net/a.ned:12");
    EXPECT_STREQ(gate.getSourceLocation(), "net/a.ned:12");
    gate.setSourceLocation(nullptr);
    EXPECT_STREQ(gate.getSourceLocation(), "");
}

TEST(NEDElementAttributes, ApplyDefaultsRestoresNonEmptyDefaultsOnly)
{
    ParamNode param;
    param.setName("p");
    param.setDataType("string");
    param.setRightComment("// x");
    // The name has an empty default and so keeps "p", while the data type and the right comment go
    // back to theirs.
    param.applyDefaults();
    EXPECT_STREQ(param.getDataType(), "numeric");
    EXPECT_STREQ(param.getRightComment(), "\n");
    EXPECT_STREQ(param.getName(), "p");
}

TEST(NEDElementConversions, BoolTexts)
{
    EXPECT_TRUE(NEDElement::stringToBool("true"));
    EXPECT_FALSE(NEDElement::stringToBool("false"));
    EXPECT_STREQ(NEDElement::boolToString(true), "true");
    EXPECT_STREQ(NEDElement::boolToString(false), "false");
    EXPECT_EQ(nedExceptionText([] { NEDElement::stringToBool("TRUE"); }),
              "invalid attribute value 'TRUE': should be 'true' or 'false'");
}

TEST(NEDElementConversions, EnumTextsTakeTheFirstMatchInArrayOrder)
{
    // Both arrays hold a repeat, so order decides: "a" gives 5 from index 0 and not 7 from index
    // 2, and 7 gives "b" from index 1 and not "a".
    const char* const names[] = {"a", "b", "a"};
    const int vals[] = {5, 7, 7};
    EXPECT_EQ(NEDElement::stringToEnum("a", names, vals, 3), 5);
    EXPECT_EQ(NEDElement::stringToEnum("b", names, vals, 3), 7);
    EXPECT_STREQ(NEDElement::enumToString(7, names, vals, 3), "b");
    EXPECT_EQ(nedExceptionText([&] { NEDElement::stringToEnum("a", names, vals, 0); }),
              "call to stringToEnum() with n=0");
    EXPECT_EQ(nedExceptionText([&] { NEDElement::enumToString(5, names, vals, 0); }),
              "call to enumToString() with n=0");
    EXPECT_EQ(nedExceptionText([&] { NEDElement::enumToString(6, names, vals, 3); }),
              "invalid integer value 6 for enum attribute (not one of 'a'=5 etc)");
    // With n=2 just the first two words are searched. The error text quotes the first word alone,
    // so a caller must pass at least one entry, and n=0 has its own message.
    EXPECT_EQ(nedExceptionText([&] { NEDElement::stringToEnum("c", names, vals, 2); }),
              "invalid attribute value 'c': should be one of the allowed words 'a', etc.");
}

} // namespace
