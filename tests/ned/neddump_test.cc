// The test-support tree dumper that later tests compare parsed trees with.
#include <gtest/gtest.h>

#include "neddump.h"
#include "nedelements.h"

namespace {

class NEDDumpTree : public testing::Test {
protected:
    // Owns the elements that SetUp() allocates below it, so no test frees them.
    SimpleModuleNode module;

    void SetUp() override
    {
        module.setName("Sink");
        module.setSourceLocation("sink.ned:1");
        auto* params = new ParamsNode(&module);
        auto* param = new ParamNode(params);
        // Holds two quotes and a backslash, so the expected dumps show both being escaped.
        param->setName("path \"x\"\\y");
        param->setDataType("string");
        auto* gates = new GatesNode(&module);
        auto* gate = new GateNode(gates);
        gate->setName("in");
        gate->setDirection(NED_GATEDIR_INPUT);
        gate->setSourceLocation("sink.ned:4");
    }
};

TEST_F(NEDDumpTree, ShowsChangedAttributesIndented)
{
    EXPECT_EQ(nedDump(&module), "simple-module name=\"Sink\"\n"
                                "  params\n"
                                "    param name=\"path \\\"x\\\"\\\\y\" data-type=\"string\"\n"
                                "  gates\n"
                                "    gate name=\"in\" direction=\"input\"\n");
}

TEST_F(NEDDumpTree, AllAttributesAndLocationsOnRequest)
{
    // The gates element has no location, so its line ends without the " @" part. The right-comment
    // default is a line feed, shown as a backslash and an n.
    EXPECT_EQ(nedDump(module.getFirstGatesChild(), NEDDUMP_ALL_ATTRIBUTES | NEDDUMP_LOCATIONS),
              "gates banner-comment=\"\" right-comment=\"\\n\"\n"
              "  gate name=\"in\" direction=\"input\" is-vector=\"false\" banner-comment=\"\" right-comment=\"\\n\""
              " @sink.ned:4\n");
}

TEST_F(NEDDumpTree, StopsAtTheSubtree)
{
    // The params element has gates as its next sibling, which must not appear. Indentation counts
    // from the starting node, so params itself stands at column zero.
    EXPECT_EQ(nedDump(module.getFirstParamsChild()),
              "params\n  param name=\"path \\\"x\\\"\\\\y\" data-type=\"string\"\n");
    EXPECT_EQ(nedDump(nullptr), "");
}

} // namespace
