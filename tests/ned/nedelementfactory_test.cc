// The element factory's refusals and its single instance; creating every tag is walked in
// nedelements_test.cc.
#include <gtest/gtest.h>

#include <memory>

#include "ned/nedelementfactory.h"
#include "nedelements.h"
#include "nedtesthelpers.h"

namespace {

TEST(NEDElementFactory, OneInstancePerProcess)
{
    EXPECT_EQ(NEDElementFactory::getInstance(), NEDElementFactory::getInstance());
}

TEST(NEDElementFactory, GateByNameAndByCode)
{
    NEDElementFactory* factory = NEDElementFactory::getInstance();
    // Both elements are held by unique_ptr, so an assertion that leaves the loop early still frees
    // them.
    std::unique_ptr<NEDElement> byName(factory->createElement("gate"));
    std::unique_ptr<NEDElement> byCode(factory->createElement(12));
    for (NEDElement* e : {byName.get(), byCode.get()}) {
        ASSERT_NE(dynamic_cast<GateNode*>(e), nullptr);
        EXPECT_STREQ(e->getAttribute("is-vector"), "false");
    }
}

TEST(NEDElementFactory, UnknownTagNamesAreRefused)
{
    NEDElementFactory* factory = NEDElementFactory::getInstance();
    // Near misses in case, length and trailing blank show that a name has to match a tag exactly.
    // The delete frees an element the factory might return after all; the comparison would then
    // fail because no exception text came back.
    for (const char* name : {"Gate", "gat", "gates2", "", "ned-files "})
        EXPECT_EQ(nedExceptionText([&] { delete factory->createElement(name); }),
                  std::string("unknown tag '") + name + "', cannot create object to represent it");
    // A null name is reported like an empty one, with nothing between the quotes.
    EXPECT_EQ(nedExceptionText([&] { delete factory->createElement(static_cast<const char*>(nullptr)); }),
              "unknown tag '', cannot create object to represent it");
}

TEST(NEDElementFactory, UnknownTagCodesAreRefused)
{
    NEDElementFactory* factory = NEDElementFactory::getInstance();
    // 51 is the first code past the last tag, 50, and -1 lies just below the first, 0.
    for (int code : {51, -1, 1000})
        EXPECT_EQ(nedExceptionText([&] { delete factory->createElement(code); }),
                  "unknown tag code " + std::to_string(code) + ", cannot create object to represent it");
}

} // namespace
