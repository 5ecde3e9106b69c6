// The element schema, walked over all 51 tag codes from a table kept independent of the
// generated classes, plus the typed accessors of a few classes.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ned/nedelementfactory.h"
#include "nedelements.h"
#include "nedtesthelpers.h"

namespace {

// The kind decides which texts an attribute takes, and so which branch of the round-trip and
// bad-text tests handles it.
enum AttrKind { KIND_STRING, KIND_BOOL, KIND_ENUM };

// The strings are literals, so a row owns none of its text and can be copied freely.
struct AttrRow {
    const char* name;
    AttrKind kind;
    // Empty for an enumeration that has no default, such as the gate direction. That is the text
    // an unset value reads as, although writing it back is refused.
    const char* defaultValue;
    // Order matters: the setter's error message quotes the first word, and the bad-text test keeps
    // the last one as its known good value. An enumeration row therefore needs at least one word.
    std::vector<const char*> words; // enumerations only
};

// One element as the tests expect it. The literal code stands beside the generated constant so
// that a renumbering in the generated header shows up as a difference between the two.
struct ElementRow {
    int code;
    int codeConstant;
    const char* tag;
    // Used in failure messages; the class check itself goes through isOfClass.
    const char* className;
    // A plain function pointer, which the lambda in ROW converts to because it captures nothing.
    // It lets rows for different classes share one type, though the class is known at compile time
    // only inside the macro.
    bool (*isOfClass)(const NEDElement*);
    // In index order: attribute k of the element has to be entry k here.
    std::vector<AttrRow> attrs;
};

#define STR(name, def)                                                                                                 \
    AttrRow                                                                                                            \
    {                                                                                                                  \
        name, KIND_STRING, def, {}                                                                                     \
    }
#define BOOL(name, def)                                                                                                \
    AttrRow                                                                                                            \
    {                                                                                                                  \
        name, KIND_BOOL, def, {}                                                                                       \
    }
// The word list has to come last and be variadic. The preprocessor does not treat braces as
// grouping, so {"input", "output"} arrives as two arguments, and __VA_ARGS__ puts them back
// together with their comma.
#define ENUM(name, def, ...)                                                                                           \
    AttrRow                                                                                                            \
    {                                                                                                                  \
        name, KIND_ENUM, def, __VA_ARGS__                                                                              \
    }
// The attribute list is variadic for the same reason as the words in ENUM. The class name is used
// twice, as text for messages and as the target of the dynamic_cast, so the two cannot drift
// apart. The cast would accept a derived class too, which is why the tests compare tag names and
// codes as well.
#define ROW(code, constant, tag, cls, ...)                                                                             \
    ElementRow                                                                                                         \
    {                                                                                                                  \
        code, constant, tag, #cls, [](const NEDElement* e) { return dynamic_cast<const cls*>(e) != nullptr; },         \
            __VA_ARGS__                                                                                                \
    }

// Rows stand at the position equal to their code, and attributes at the position equal to their
// index. A new tag needs a row at its own place, and inserting an attribute moves the expected
// index of those after it: in the gate row, direction is 1 and is-vector is 2.
const std::vector<ElementRow> schemaTable = {
    ROW(0, NED_NED_FILES, "ned-files", NedFilesNode, {}),
    ROW(1, NED_NED_FILE, "ned-file", NedFileNode,
        {STR("filename", ""), STR("source-code", ""), STR("preferred-indent", "4"), STR("banner-comment", "")}),
    ROW(2, NED_IMPORT, "import", ImportNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(3, NED_IMPORTED_FILE, "imported-file", ImportedFileNode,
        {STR("filename", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(4, NED_CHANNEL, "channel", ChannelNode,
        {STR("name", ""), STR("source-code", ""), STR("banner-comment", ""), STR("right-comment", "\n"),
         STR("trailing-comment", "\n")}),
    ROW(5, NED_CHANNEL_ATTR, "channel-attr", ChannelAttrNode,
        {STR("name", ""), STR("value", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(6, NED_NETWORK, "network", NetworkNode,
        {STR("name", ""), STR("type-name", ""), STR("source-code", ""), STR("banner-comment", ""),
         STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(7, NED_SIMPLE_MODULE, "simple-module", SimpleModuleNode,
        {STR("name", ""), STR("source-code", ""), STR("banner-comment", ""), STR("right-comment", "\n"),
         STR("trailing-comment", "\n")}),
    ROW(8, NED_COMPOUND_MODULE, "compound-module", CompoundModuleNode,
        {STR("name", ""), STR("source-code", ""), STR("banner-comment", ""), STR("right-comment", "\n"),
         STR("trailing-comment", "\n")}),
    ROW(9, NED_PARAMS, "params", ParamsNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(10, NED_PARAM, "param", ParamNode,
        {STR("name", ""), STR("data-type", "numeric"), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(11, NED_GATES, "gates", GatesNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(12, NED_GATE, "gate", GateNode,
        {STR("name", ""), ENUM("direction", "", {"input", "output"}), BOOL("is-vector", "false"),
         STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(13, NED_MACHINES, "machines", MachinesNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(14, NED_MACHINE, "machine", MachineNode,
        {STR("name", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(15, NED_SUBMODULES, "submodules", SubmodulesNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(16, NED_SUBMODULE, "submodule", SubmoduleNode,
        {STR("name", ""), STR("type-name", ""), STR("like-param", ""), STR("vector-size", ""),
         STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(17, NED_SUBSTPARAMS, "substparams", SubstparamsNode,
        {STR("condition", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(18, NED_SUBSTPARAM, "substparam", SubstparamNode,
        {STR("name", ""), STR("value", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(19, NED_GATESIZES, "gatesizes", GatesizesNode,
        {STR("condition", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(20, NED_GATESIZE, "gatesize", GatesizeNode,
        {STR("name", ""), STR("vector-size", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(21, NED_SUBSTMACHINES, "substmachines", SubstmachinesNode,
        {STR("condition", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(22, NED_SUBSTMACHINE, "substmachine", SubstmachineNode,
        {STR("name", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(23, NED_CONNECTIONS, "connections", ConnectionsNode,
        {BOOL("check-unconnected", "true"), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(24, NED_CONNECTION, "connection", ConnectionNode,
        {STR("condition", ""), STR("src-module", ""), STR("src-module-index", ""), STR("src-gate", ""),
         BOOL("src-gate-plusplus", "false"), STR("src-gate-index", ""), STR("dest-module", ""),
         STR("dest-module-index", ""), STR("dest-gate", ""), BOOL("dest-gate-plusplus", "false"),
         STR("dest-gate-index", ""), ENUM("arrow-direction", "right", {"left", "right"}), STR("banner-comment", ""),
         STR("right-comment", "\n")}),
    ROW(25, NED_CONN_ATTR, "conn-attr", ConnAttrNode, {STR("name", ""), STR("value", ""), STR("right-comment", "")}),
    ROW(26, NED_FOR_LOOP, "for-loop", ForLoopNode,
        {STR("banner-comment", ""), STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(27, NED_LOOP_VAR, "loop-var", LoopVarNode,
        {STR("param-name", ""), STR("from-value", ""), STR("to-value", ""), STR("banner-comment", ""),
         STR("right-comment", "\n")}),
    ROW(28, NED_DISPLAY_STRING, "display-string", DisplayStringNode,
        {STR("value", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(29, NED_EXPRESSION, "expression", ExpressionNode, {STR("target", "")}),
    ROW(30, NED_OPERATOR, "operator", OperatorNode, {STR("name", "")}),
    ROW(31, NED_FUNCTION, "function", FunctionNode, {STR("name", "")}),
    ROW(32, NED_PARAM_REF, "param-ref", ParamRefNode,
        {STR("module", ""), STR("module-index", ""), STR("param-name", ""), STR("param-index", ""),
         BOOL("is-ref", "false"), BOOL("is-ancestor", "false")}),
    ROW(33, NED_IDENT, "ident", IdentNode, {STR("name", "")}),
    ROW(34, NED_CONST, "const", ConstNode,
        {ENUM("type", "", {"bool", "int", "real", "string", "time"}), STR("text", ""), STR("value", "")}),
    ROW(35, NED_CPLUSPLUS, "cplusplus", CplusplusNode,
        {STR("body", ""), STR("banner-comment", ""), STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(36, NED_STRUCT_DECL, "struct-decl", StructDeclNode,
        {STR("name", ""), STR("banner-comment", ""), STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(37, NED_CLASS_DECL, "class-decl", ClassDeclNode,
        {STR("name", ""), BOOL("is-cobject", "false"), STR("banner-comment", ""), STR("right-comment", "\n"),
         STR("trailing-comment", "\n")}),
    ROW(38, NED_MESSAGE_DECL, "message-decl", MessageDeclNode,
        {STR("name", ""), STR("banner-comment", ""), STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(39, NED_ENUM_DECL, "enum-decl", EnumDeclNode,
        {STR("name", ""), STR("banner-comment", ""), STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(40, NED_ENUM, "enum", EnumNode,
        {STR("name", ""), STR("extends-name", ""), STR("source-code", ""), STR("banner-comment", ""),
         STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(41, NED_ENUM_FIELDS, "enum-fields", EnumFieldsNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(42, NED_ENUM_FIELD, "enum-field", EnumFieldNode,
        {STR("name", ""), STR("value", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(43, NED_MESSAGE, "message", MessageNode,
        {STR("name", ""), STR("extends-name", ""), STR("source-code", ""), STR("banner-comment", ""),
         STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(44, NED_CLASS, "class", ClassNode,
        {STR("name", ""), STR("extends-name", ""), STR("source-code", ""), STR("banner-comment", ""),
         STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(45, NED_STRUCT, "struct", StructNode,
        {STR("name", ""), STR("extends-name", ""), STR("source-code", ""), STR("banner-comment", ""),
         STR("right-comment", "\n"), STR("trailing-comment", "\n")}),
    ROW(46, NED_FIELDS, "fields", FieldsNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(47, NED_FIELD, "field", FieldNode,
        {STR("name", ""), STR("data-type", ""), BOOL("is-abstract", "false"), BOOL("is-readonly", "false"),
         BOOL("is-vector", "false"), STR("vector-size", ""), STR("enum-name", ""), STR("default-value", ""),
         STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(48, NED_PROPERTIES, "properties", PropertiesNode, {STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(49, NED_PROPERTY, "property", PropertyNode,
        {STR("name", ""), STR("value", ""), STR("banner-comment", ""), STR("right-comment", "\n")}),
    ROW(50, NED_UNKNOWN, "unknown", UnknownNode, {STR("element", "")}),
};

// The factory hands back a raw pointer that the caller has to free, so it is wrapped at once and
// released even when an assertion ends the test early.
std::unique_ptr<NEDElement> create(int code)
{
    return std::unique_ptr<NEDElement>(NEDElementFactory::getInstance()->createElement(code));
}

// Googletest accepts only letters, digits and underscores in the name of a parameterised test, so
// "ned-files" becomes "ned_files". No tag in the table has an underscore of its own, so two tags
// cannot end up with the same name.
std::string testName(const testing::TestParamInfo<ElementRow>& info)
{
    std::string name = info.param.tag;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// Each table row becomes a separate test case of the suite, so a failing element is reported under
// its own tag and does not stop the others from being checked.
class NEDElementSchema : public testing::TestWithParam<ElementRow> {};

// Checks the table itself rather than the elements, and so is not parameterised. Without it, a
// forgotten row would just mean one tag fewer tested, with nothing failing.
TEST(NEDElementSchemaTable, CoversEveryTagCodeInOrder)
{
    // The generated count is the outside reference: when a tag is added there, this fails until
    // the table has a row for it.
    ASSERT_EQ(schemaTable.size(), static_cast<size_t>(NED_NUM_TAG_CODES));
    // Comparing the code with the position finds swapped, repeated and skipped rows, which the
    // size alone would miss.
    for (size_t i = 0; i < schemaTable.size(); i++)
        EXPECT_EQ(schemaTable[i].code, static_cast<int>(i));
}

// The two ways into the factory have to agree. The element made by code has to report the row's
// tag, and that same tag has to lead back to the same class and code.
TEST_P(NEDElementSchema, FactoryCreatesTheClassByCodeAndByName)
{
    const ElementRow& row = GetParam();
    EXPECT_EQ(row.codeConstant, row.code);

    std::unique_ptr<NEDElement> byCode = create(row.code);
    // Fatal on purpose, since the checks below dereference the pointer.
    ASSERT_TRUE(byCode);
    EXPECT_TRUE(row.isOfClass(byCode.get())) << "expected " << row.className;
    EXPECT_STREQ(byCode->getTagName(), row.tag);
    EXPECT_EQ(byCode->getTagCode(), row.code);

    std::unique_ptr<NEDElement> byName(NEDElementFactory::getInstance()->createElement(row.tag));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(row.isOfClass(byName.get())) << "expected " << row.className;
    EXPECT_EQ(byName->getTagCode(), row.code);

    // A new element stands alone, with no parent or children, and its source location is an empty
    // string rather than null, so it can be printed without a check.
    EXPECT_EQ(byName->getParent(), nullptr);
    EXPECT_EQ(byName->getFirstChild(), nullptr);
    EXPECT_STREQ(byName->getSourceLocation(), "");
}

// Compares access by index and by name with the same row entry, so name, index, default and
// current value are tied together for each attribute.
TEST_P(NEDElementSchema, AttributesInTableOrderWithTheirDefaults)
{
    const ElementRow& row = GetParam();
    std::unique_ptr<NEDElement> e = create(row.code);
    // Converted to int because the element counts and indexes its attributes with signed numbers,
    // and -1 is one of the indexes tried below.
    int n = static_cast<int>(row.attrs.size());
    // Fatal because the loop uses one index for both lists. With differing counts it would compare
    // unrelated attributes or report the same mistake many times over.
    ASSERT_EQ(e->getNumAttributes(), n);
    for (int k = 0; k < n; k++) {
        const AttrRow& attr = row.attrs[k];
        SCOPED_TRACE(attr.name);
        EXPECT_STREQ(e->getAttributeName(k), attr.name);
        // The reverse of the line above: the name found at index k has to lead back to k.
        EXPECT_EQ(e->lookupAttribute(attr.name), k);
        EXPECT_STREQ(e->getAttributeDefault(k), attr.defaultValue);
        EXPECT_STREQ(e->getAttributeDefault(attr.name), attr.defaultValue);
        // A fresh element holds its defaults; an enumeration without one reads as empty.
        EXPECT_STREQ(e->getAttribute(k), attr.defaultValue);
        EXPECT_STREQ(e->getAttribute(attr.name), attr.defaultValue);
    }
    // The indexes just outside both ends, and one further. A gate has five attributes, so -1, 5
    // and 6 are tried; ned-files has none, so even 0 is out of range. The answer is null and not
    // "", which lets a caller tell a missing attribute from an empty one.
    for (int k : {-1, n, n + 1}) {
        EXPECT_EQ(e->getAttributeName(k), nullptr) << k;
        EXPECT_EQ(e->getAttribute(k), nullptr) << k;
        EXPECT_EQ(e->getAttributeDefault(k), nullptr) << k;
    }
}

// What is written as text has to read back as the same text, whether the class stores it as a
// string, a bool or an integer code.
TEST_P(NEDElementSchema, AttributeTextsRoundTrip)
{
    const ElementRow& row = GetParam();
    std::unique_ptr<NEDElement> e = create(row.code);
    for (const AttrRow& attr : row.attrs) {
        SCOPED_TRACE(attr.name);
        switch (attr.kind) {
        case KIND_STRING:
            // Quotes and a newline have to come back unchanged, which shows that the attribute
            // holds the raw text and that setting or reading it adds no escaping.
            e->setAttribute(attr.name, "a \"quoted\"\nline");
            EXPECT_STREQ(e->getAttribute(attr.name), "a \"quoted\"\nline");
            // For string attributes null is a legal value that means empty, and the getter then
            // returns "" rather than null. Bool and enumeration attributes refuse null instead.
            e->setAttribute(attr.name, nullptr);
            EXPECT_STREQ(e->getAttribute(attr.name), "");
            break;
        case KIND_BOOL:
            // The sequence switches the value in both directions whatever the default is, so a
            // setter that ignored its argument, or could only turn the flag on, would be caught.
            for (const char* text : {"true", "false", "true"}) {
                e->setAttribute(attr.name, text);
                EXPECT_STREQ(e->getAttribute(attr.name), text);
            }
            break;
        case KIND_ENUM:
            // Going through the whole word list shows that each word has its own code; two words
            // sharing one would read back as the same text.
            for (const char* word : attr.words) {
                e->setAttribute(attr.name, word);
                EXPECT_STREQ(e->getAttribute(attr.name), word);
            }
            break;
        }
    }
}

// A refused text has to leave the earlier value in place. A known good value is set first, several
// bad ones are tried, and the value is read once more at the end.
TEST_P(NEDElementSchema, BadBoolAndEnumTextsThrowAndChangeNothing)
{
    const ElementRow& row = GetParam();
    std::unique_ptr<NEDElement> e = create(row.code);
    for (const AttrRow& attr : row.attrs) {
        SCOPED_TRACE(attr.name);
        // String attributes take any text, null included, so there is nothing to refuse.
        if (attr.kind == KIND_STRING)
            continue;
        // Chosen to stand out from a reset where possible. For is-vector, "true" differs from the
        // default "false", and the last word of an enumeration has a code other than 0, so a
        // failed set that cleared the field to zero would show.
        const char* kept = attr.kind == KIND_BOOL ? "true" : attr.words.back();
        e->setAttribute(attr.name, kept);
        if (attr.kind == KIND_BOOL) {
            const std::string expected = "should be 'true' or 'false'";
            EXPECT_EQ(nedExceptionText([&] { e->setAttribute(attr.name, "yes"); }),
                      "invalid attribute value 'yes': " + expected);
            // The comparison is case sensitive, so "True" is as wrong as "yes".
            EXPECT_EQ(nedExceptionText([&] { e->setAttribute(attr.name, "True"); }),
                      "invalid attribute value 'True': " + expected);
            // Null is reported as if it were an empty text here, unlike the enumeration case
            // below.
            EXPECT_EQ(nedExceptionText([&] { e->setAttribute(attr.name, nullptr); }),
                      "invalid attribute value '': " + expected);
        }
        else {
            // The message names just the first allowed word. For the gate direction it reads
            // "should be one of the allowed words 'input', etc.".
            const std::string expected =
                std::string("should be one of the allowed words '") + attr.words[0] + "', etc.";
            EXPECT_EQ(nedExceptionText([&] { e->setAttribute(attr.name, "bogus"); }),
                      "invalid attribute value 'bogus': " + expected);
            // An empty text is refused even where the unset attribute reads as empty. What
            // getAttribute returned for a fresh gate direction can therefore not be passed back to
            // setAttribute, and code that copies attributes has to skip it.
            EXPECT_EQ(nedExceptionText([&] { e->setAttribute(attr.name, ""); }),
                      "invalid attribute value '': " + expected);
            // Null has a message of its own, which separates a missing value from a wrong one.
            EXPECT_EQ(nedExceptionText([&] { e->setAttribute(attr.name, nullptr); }),
                      "attribute cannot be empty: " + expected);
        }
        EXPECT_STREQ(e->getAttribute(attr.name), kept);
    }
}

// A wrong attribute name is ignored on writing and gives null or -1 on reading, without an
// exception. A misspelt name in calling code therefore goes unnoticed unless the result is
// checked.
TEST_P(NEDElementSchema, UnknownAttributeNameReadsNullAndSetsNothing)
{
    const ElementRow& row = GetParam();
    std::unique_ptr<NEDElement> e = create(row.code);
    // Copies of the texts, not the returned pointers: a pointer into the element would show the
    // changed value too, and the comparison below would prove nothing.
    std::vector<std::string> before;
    for (int k = 0; k < e->getNumAttributes(); k++)
        before.push_back(e->getAttribute(k));

    // Would end the test with a failure if it threw, so this also shows that the call is silent.
    e->setAttribute("no-such-attribute", "x");
    EXPECT_EQ(e->lookupAttribute("no-such-attribute"), -1);
    EXPECT_EQ(e->getAttribute("no-such-attribute"), nullptr);
    EXPECT_EQ(e->getAttributeDefault("no-such-attribute"), nullptr);
    // The left side is a std::string, so the contents are compared and not the addresses. An
    // element without attributes passes through here without a comparison.
    for (int k = 0; k < e->getNumAttributes(); k++)
        EXPECT_EQ(before[k], e->getAttribute(k)) << e->getAttributeName(k);
}

// Runs the parameterised tests above once per row, with the tag as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(AllElements, NEDElementSchema, testing::ValuesIn(schemaTable), testName);

// Ties three things together for each word: the text, the named constant and the number behind it.
// The schema tests see only text and would not notice if two words had exchanged their codes.
TEST(NEDElementSchemaAccessors, EnumerationConstantsMatchTheirWords)
{
    struct Case {
        int tagcode;
        const char* attr;
        const char* word;
        int code;
    };
    const Case cases[] = {
        {NED_GATE, "direction", "input", NED_GATEDIR_INPUT},
        {NED_GATE, "direction", "output", NED_GATEDIR_OUTPUT},
        {NED_CONNECTION, "arrow-direction", "left", NED_ARROWDIR_LEFT},
        {NED_CONNECTION, "arrow-direction", "right", NED_ARROWDIR_RIGHT},
        {NED_CONST, "type", "bool", NED_CONST_BOOL},
        {NED_CONST, "type", "int", NED_CONST_INT},
        {NED_CONST, "type", "real", NED_CONST_REAL},
        {NED_CONST, "type", "string", NED_CONST_STRING},
        {NED_CONST, "type", "time", NED_CONST_TIME},
    };
    // The plain numbers run parallel to the cases above, so a new case needs its number at the
    // same position. Codes start from 0 within each enumeration and follow the word order, as with
    // 0 to 4 for the five constant types.
    const int expectedCodes[] = {0, 1, 0, 1, 0, 1, 2, 3, 4};
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.code, expectedCodes[i]);
        std::unique_ptr<NEDElement> e = create(c.tagcode);
        e->setAttribute(c.attr, c.word);
        // Equal to none of the expected codes, so the comparison below fails if none of the casts
        // matches the element.
        int stored = -2;
        // The element was made through the factory and is known only by its base class, while the
        // typed getters belong to the concrete classes. A case for a further class needs its own
        // branch here.
        if (auto* gate = dynamic_cast<GateNode*>(e.get()))
            stored = gate->getDirection();
        else if (auto* conn = dynamic_cast<ConnectionNode*>(e.get()))
            stored = conn->getArrowDirection();
        else if (auto* cnst = dynamic_cast<ConstNode*>(e.get()))
            stored = cnst->getType();
        EXPECT_EQ(stored, c.code);
    }
}

// Objects built directly, without the factory, have to start with the same defaults, now seen as
// typed values instead of text.
TEST(NEDElementSchemaAccessors, FreshConnectionThroughTypedGetters)
{
    ConnectionNode conn;
    EXPECT_EQ(conn.getArrowDirection(), NED_ARROWDIR_RIGHT);
    EXPECT_FALSE(conn.getSrcGatePlusplus());
    EXPECT_FALSE(conn.getDestGatePlusplus());
    EXPECT_STREQ(conn.getRightComment(), "\n");
    EXPECT_STREQ(conn.getSrcGateIndex(), "");

    // The exception among the elements: the right comment of conn-attr starts empty, where the
    // others that have one start with a newline.
    ConnAttrNode attr;
    EXPECT_STREQ(attr.getRightComment(), "");
    // The temporary lives until the end of the comparison, so the returned text is still valid
    // while it is read. Keeping the pointer for a later line would not be.
    EXPECT_STREQ(ParamNode().getDataType(), "numeric");
    EXPECT_TRUE(ConnectionsNode().getCheckUnconnected());
    EXPECT_STREQ(NedFileNode().getPreferredIndent(), "4");
}

// Typed and text access share one value. The gate is written through the typed setters and read as
// text; the constant is written as text and read through the typed getters.
TEST(NEDElementSchemaAccessors, TypedSettersShowInTheTextInterface)
{
    GateNode gate;
    gate.setName("out");
    gate.setDirection(NED_GATEDIR_OUTPUT);
    gate.setIsVector(true);
    // The typed string setter takes null as empty, just as setAttribute does.
    gate.setBannerComment(nullptr);
    EXPECT_STREQ(gate.getAttribute("name"), "out");
    EXPECT_STREQ(gate.getAttribute("direction"), "output");
    EXPECT_STREQ(gate.getAttribute("is-vector"), "true");
    EXPECT_STREQ(gate.getAttribute("banner-comment"), "");

    ConstNode cnst;
    cnst.setAttribute("type", "time");
    EXPECT_EQ(cnst.getType(), NED_CONST_TIME);
    EXPECT_STREQ(cnst.getAttribute("type"), "time");
    cnst.setAttribute("text", "2ms");
    EXPECT_STREQ(cnst.getText(), "2ms");
}

// An enumeration without a default starts as NED_UNSET, which is not the code of a word. Reading
// it as text gives "" and must not be mistaken for a code out of range, which throws.
TEST(NEDElementSchemaAccessors, UnsetEnumerationReadsEmptyWithoutThrowing)
{
    GateNode gate;
    EXPECT_EQ(gate.getDirection(), NED_UNSET);
    // The helper returns "<nothing thrown>" when the lambda finishes normally, so the outer check
    // is about the missing exception and the inner one about the text.
    EXPECT_EQ(nedExceptionText([&] { EXPECT_STREQ(gate.getAttribute("direction"), ""); }), "<nothing thrown>");
    ConstNode cnst;
    EXPECT_EQ(cnst.getType(), NED_UNSET);
    EXPECT_STREQ(cnst.getAttribute("type"), "");
}

// The typed setter stores any integer without complaint, and the range is checked only when the
// value is turned into a word. The error therefore appears at the reader, possibly far from the
// call that stored the bad code.
TEST(NEDElementSchemaAccessors, EnumerationCodeOutsideItsWordsThrowsOnRead)
{
    GateNode gate;
    gate.setDirection(7);
    // The message gives the bad number and, as a hint, the first word with its code.
    EXPECT_EQ(nedExceptionText([&] { gate.getAttribute("direction"); }),
              "invalid integer value 7 for enum attribute (not one of 'input'=0 etc)");
    ConstNode cnst;
    cnst.setType(-5);
    EXPECT_EQ(nedExceptionText([&] { cnst.getAttribute("type"); }),
              "invalid integer value -5 for enum attribute (not one of 'bool'=0 etc)");
}

// The typed accessors look for the next node of one tag among the direct children or the following
// siblings, passing over nodes of other tags.
TEST(NEDElementSchemaAccessors, SiblingAndChildAccessorsSkipOtherTags)
{
    CompoundModuleNode module;
    // Giving the parent to the constructor links the new node in after the children already there,
    // so the order of these lines is the order the accessors see.
    auto* display = new DisplayStringNode(&module);
    auto* params = new ParamsNode(&module);
    auto* gates = new GatesNode(&module);
    auto* in = new GateNode(gates);
    new DisplayStringNode(gates); // not a legal child, but the accessors must step over it
    auto* out = new GateNode(gates);
    auto* connections = new ConnectionsNode(&module);

    // Received in variables of the concrete types, so the test also fails to compile if an
    // accessor returns just the base class.
    ParamsNode* firstParams = module.getFirstParamsChild();
    GatesNode* firstGates = module.getFirstGatesChild();
    EXPECT_EQ(firstParams, params);
    EXPECT_EQ(firstGates, gates);
    EXPECT_EQ(module.getFirstConnectionsChild(), connections);
    EXPECT_EQ(module.getFirstDisplayStringChild(), display);
    // A tag that is not among the children gives null, so callers have to check before they follow
    // the result.
    EXPECT_EQ(module.getFirstMachinesChild(), nullptr);
    EXPECT_EQ(module.getFirstSubmodulesChild(), nullptr);

    GateNode* first = gates->getFirstGateChild();
    EXPECT_EQ(first, in);
    // The sibling right after the first gate is a display string, so plain next-sibling access
    // would stop there; the typed one goes on to the second gate.
    EXPECT_EQ(first->getNextGateNodeSibling(), out);
    EXPECT_EQ(out->getNextGateNodeSibling(), nullptr);
    // Gates and connections still follow, but none of them is a params element, so the search runs
    // to the end and gives null.
    EXPECT_EQ(params->getNextParamsNodeSibling(), nullptr);
}

// Builds a small tree: the expression holds "+", which holds another operator and a parameter
// reference, and that inner operator holds a constant.
TEST(NEDElementSchemaAccessors, ExpressionNodesReachTheirOperands)
{
    ExpressionNode expr;
    auto* op = new OperatorNode(&expr);
    op->setName("+");
    auto* left = new OperatorNode(op);
    auto* ref = new ParamRefNode(op);
    auto* num = new ConstNode(left);
    EXPECT_EQ(expr.getFirstOperatorChild(), op);
    EXPECT_EQ(op->getFirstOperatorChild(), left);
    EXPECT_EQ(op->getFirstParamRefChild(), ref);
    // The constant is a grandchild of "+", and the search does not go down below the direct
    // children. The inner operator finds it two lines further on.
    EXPECT_EQ(op->getFirstConstChild(), nullptr);
    EXPECT_EQ(left->getFirstConstChild(), num);
    // The parameter reference that follows is a sibling but not an operator, so it does not count.
    EXPECT_EQ(left->getNextOperatorNodeSibling(), nullptr);
}

} // namespace
