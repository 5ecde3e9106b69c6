// NEDValidatorBase: the walk visits every element of a tree once, in document order with each
// element before its children, stays inside the subtree it was given, and hands each element to
// the overload of its own class.
#include "ned/nedvalidator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nedelements.h"
#include "nedvalidatortesthelpers.h"

namespace {

class RecordingValidator : public NEDValidatorBase {
public:
    std::string seen;

    using NEDValidatorBase::validateElement;
    void validateElement(ParamsNode*) override { seen += "params "; }
    void validateElement(ParamNode* node) override { seen += std::string("param:") + node->getName() + " "; }
    void validateElement(GateNode* node) override { seen += std::string("gate:") + node->getName() + " "; }
    void validateElement(ConstNode* node) override { seen += std::string("const:") + node->getValue() + " "; }
};

TEST(NEDValidatorBaseTest, VisitsInDocumentOrderThroughTheClassOverloads)
{
    std::unique_ptr<NEDElement> tree(
        nedEl("ned-file", {},
              {nedEl("simple-module", {{"name", "S"}},
                     {nedEl("params", {}, {nedEl("param", {{"name", "a"}}), nedEl("param", {{"name", "b"}})}),
                      nedEl("gates", {}, {nedEl("gate", {{"name", "g"}})})}),
               nedEl("channel", {{"name", "C"}},
                     {nedEl("channel-attr", {{"name", "delay"}},
                            {nedEl("expression", {{"target", "value"}},
                                   {nedEl("operator", {{"name", "+"}},
                                          {nedEl("const", {{"type", "int"}, {"value", "1"}}),
                                           nedEl("const", {{"type", "int"}, {"value", "2"}})})})})}),
               nedEl("params", {}, {nedEl("param", {{"name", "z"}})})}));
    RecordingValidator v;
    v.validate(tree.get());
    EXPECT_EQ(v.seen, "params param:a param:b gate:g const:1 const:2 params param:z ");

    // A subtree alone: its following siblings are not visited.
    v.seen.clear();
    v.validate(tree->getFirstChild());
    EXPECT_EQ(v.seen, "params param:a param:b gate:g ");
    v.seen.clear();
    v.validate(tree->getFirstChild()->getFirstChild()->getFirstChild());
    EXPECT_EQ(v.seen, "param:a ");
}

} // namespace
