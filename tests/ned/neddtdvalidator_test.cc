// NEDDTDValidator: each kind of content model (sequence with every multiplicity, choice, EMPTY),
// one finding per element, the attribute checks with their exact texts and order, the walk over
// the whole tree, and the internal error for an element of no known class.
#include "ned/neddtdvalidator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nedelements.h"
#include "nedvalidatortesthelpers.h"

namespace {

// Owns the heap-allocated tree and deletes it on return, so a tree can be passed in once and must
// not be touched afterwards. An empty result means no findings.
std::string dtd(NEDElement* tree)
{
    std::unique_ptr<NEDElement> owner(tree);
    NEDDTDValidator validator;
    return nedValidate(validator, tree);
}

// Builds a new element on each call, because a tree owns its children and one node cannot sit in
// two places. Both attributes are set so that it adds no finding of its own.
NEDElement* intConst()
{
    return nedEl("const", {{"type", "int"}, {"value", "1"}});
}

// Fits the findings that end in one line feed. Those for an empty expression or operator and for
// an EMPTY element end in two, so the tests spell them out. The bracketed tag is the prefix of an
// element without a source location.
std::string unexpected(const char* where, const char* child)
{
    return std::string("<") + where + ">: error: DTD validation error: child element '" + child + "' unexpected\n";
}

TEST(NEDDTDValidatorTest, SequenceContent)
{
    struct Case {
        const char* what;
        NEDElement* tree;
        std::string expected;
    };
    // The child named is the one that no longer fits, not the one that came too early: for gates,
    // params the gates element is accepted and params is reported. A bare for-loop lacks its loop
    // variable, so the child name in its message is empty.
    Case cases[] = {
        {"all optional parts in order",
         nedEl("compound-module", {{"name", "M"}},
               {nedEl("params"), nedEl("gates"), nedEl("submodules"), nedEl("connections"), nedEl("display-string")}),
         ""},
        {"gates before params", nedEl("compound-module", {{"name", "M"}}, {nedEl("gates"), nedEl("params")}),
         unexpected("compound-module", "params")},
        {"an optional part twice", nedEl("simple-module", {{"name", "S"}}, {nedEl("params"), nedEl("params")}),
         unexpected("simple-module", "params")},
        {"repeated parts then the optional tail",
         nedEl("submodule", {{"name", "s"}, {"type-name", "T"}},
               {nedEl("expression", {{"target", "vector-size"}}, {intConst()}), nedEl("substparams"),
                nedEl("substparams"), nedEl("gatesizes"), nedEl("gatesizes"), nedEl("display-string")}),
         ""},
        {"a child left after the last entry",
         nedEl("channel", {{"name", "C"}}, {nedEl("display-string"), nedEl("channel-attr", {{"name", "a"}})}),
         unexpected("channel", "channel-attr")},
        {"a foreign child",
         nedEl("params", {}, {nedEl("param", {{"name", "p"}}), nedEl("gate", {{"name", "g"}, {"direction", "input"}})}),
         unexpected("params", "gate")},
        {"for-loop without loop variables", nedEl("for-loop"), unexpected("for-loop", "")},
        {"for-loop starting with a connection",
         nedEl(
             "for-loop", {},
             {nedEl("connection", {{"src-gate", "a"}, {"dest-gate", "b"}}), nedEl("loop-var", {{"param-name", "i"}})}),
         unexpected("for-loop", "connection")},
        {"several loop variables and connections",
         nedEl("for-loop", {},
               {nedEl("loop-var", {{"param-name", "i"}}), nedEl("loop-var", {{"param-name", "j"}}),
                nedEl("connection", {{"src-gate", "a"}, {"dest-gate", "b"}})}),
         ""},
    };
    // Each pass gives its tree away to be deleted. EXPECT_EQ lets the loop go on after a mismatch,
    // so the later trees are still checked and freed.
    for (Case& c : cases)
        EXPECT_EQ(dtd(c.tree), c.expected) << c.what;
}

TEST(NEDDTDValidatorTest, ChoiceContent)
{
    struct Case {
        const char* what;
        NEDElement* tree;
        std::string expected;
    };
    // Under connections, param and gate are both strangers, yet gate goes unmentioned. A childless
    // expression or operator gives an empty child name and a second line feed, unlike the bare
    // for-loop in the sequence test.
    Case cases[] = {
        {"any number, all allowed",
         nedEl("connections", {},
               {nedEl("for-loop", {}, {nedEl("loop-var", {{"param-name", "i"}})}),
                nedEl("connection", {{"src-gate", "a"}, {"dest-gate", "b"}})}),
         ""},
        {"any number, none", nedEl("ned-files"), ""},
        {"any number, only the first stranger is reported",
         nedEl("connections", {},
               {nedEl("param", {{"name", "p"}}), nedEl("gate", {{"name", "g"}, {"direction", "input"}})}),
         unexpected("connections", "param")},
        {"exactly one, none", nedEl("expression"),
         "<expression>: error: DTD validation error: child element '' unexpected\n\n"},
        {"exactly one, two", nedEl("expression", {}, {intConst(), intConst()}), unexpected("expression", "const")},
        {"exactly one, a stranger", nedEl("expression", {}, {nedEl("ned-files")}),
         unexpected("expression", "ned-files")},
        {"at least one, none", nedEl("operator", {{"name", "!"}}),
         "<operator>: error: DTD validation error: child element '' unexpected\n\n"},
        {"at least one, a stranger after a good one", nedEl("operator", {{"name", "+"}}, {intConst(), nedEl("params")}),
         unexpected("operator", "params")},
    };
    for (Case& c : cases)
        EXPECT_EQ(dtd(c.tree), c.expected) << c.what;
}

TEST(NEDDTDValidatorTest, EmptyContentAndUncheckedUnknown)
{
    EXPECT_EQ(dtd(nedEl("param", {{"name", "p"}}, {nedEl("param", {{"name", "q"}})})),
              "<param>: error: DTD validation error: EMPTY element has children\n\n");
    EXPECT_EQ(dtd(nedEl("param", {{"name", "p"}})), "");
    // Children of an unknown element are not judged. The element attribute is filled in on both
    // nodes because leaving it empty is a finding of its own.
    EXPECT_EQ(dtd(nedEl("unknown", {{"element", "foo"}}, {nedEl("unknown", {{"element", "bar"}})})), "");
}

// A finding in the content does not stop the attribute checks, and findings in children still
// come, each element before its children.
TEST(NEDDTDValidatorTest, WholeTreeIsWalkedParentFirst)
{
    // The simple-module is wrong in both content and name, which shows that its content finding
    // comes first. The channel lacks its name, the channel-attr has a bad one and the expression
    // is empty, so each deeper level adds one more line.
    NEDElement* tree = nedEl("ned-file", {},
                             {nedEl("simple-module", {{"name", "1a"}}, {nedEl("gates"), nedEl("params")}),
                              nedEl("channel", {}, {nedEl("channel-attr", {{"name", "x-y"}}, {nedEl("expression")})})});
    // The location replaces the bracketed tag at the start of this element's lines. It is not
    // passed down: the other elements keep their tags.
    tree->getFirstChild()->setSourceLocation("a.ned:3");
    EXPECT_EQ(dtd(tree), "a.ned:3: error: DTD validation error: child element 'params' unexpected\n"
                         "a.ned:3: error: DTD validation error: attribute name='1a' starts with invalid character "
                         "(valid NED identifier expected)\n"
                         "<channel>: error: DTD validation error: required attribute name is empty\n"
                         "<channel-attr>: error: DTD validation error: attribute name='x-y' contains invalid "
                         "character (valid NED identifier expected)\n"
                         "<expression>: error: DTD validation error: child element '' unexpected\n\n");
}

TEST(NEDDTDValidatorTest, IdentifierChecks)
{
    struct Case {
        const char* value;
        bool startsBad;
        bool containsBad;
    };
    // The first character is judged by the start check alone, so "-" gives one finding, while
    // "-a-b" gives two because of its second hyphen. A digit is refused only in front. The last
    // value begins with a two-byte UTF-8 letter: its first byte fails the start check and its
    // second the other one.
    const Case cases[] = {
        {"_ok9", false, false}, {"x", false, false}, {"1abc", true, false}, {"ab-c", false, true},
        {"-a-b", true, true},   {"-", true, false},  {"a b", false, true},  {"\xc3\xa9t", true, true},
    };
    for (const Case& c : cases) {
        std::string expected;
        if (c.startsBad)
            expected += std::string("<param>: error: DTD validation error: attribute name='") + c.value +
                        "' starts with invalid character (valid NED identifier expected)\n";
        if (c.containsBad)
            expected += std::string("<param>: error: DTD validation error: attribute name='") + c.value +
                        "' contains invalid character (valid NED identifier expected)\n";
        EXPECT_EQ(dtd(nedEl("param", {{"name", c.value}})), expected) << c.value;
    }
}

TEST(NEDDTDValidatorTest, CommentChecks)
{
    struct Case {
        const char* value;
        bool valid;
    };
    // Blank lines and white space before the slashes are accepted, carriage returns included, and
    // the last line needs no line end. One bad line spoils the whole text, but two of them, as in
    // the row starting with "// fine", still give a single finding that quotes the full value.
    const Case cases[] = {
        {"", true},
        {"\n", true},
        {"  // one\n  // two\n", true},
        {"\t// tabbed\r\n\r\n// last without line end", true},
        {"//", true},
        {"x", false},
        {"// fine\nbad // and more\nworse", false},
        {"/ not a comment", false},
    };
    for (const Case& c : cases) {
        std::string expected = c.valid ? ""
                                       : std::string("<params>: error: DTD validation error: attribute "
                                                     "banner-comment='") +
                                             c.value + "' does not contain a valid NED comment\n";
        EXPECT_EQ(dtd(nedEl("params", {{"banner-comment", c.value}})), expected) << c.value;
    }
    EXPECT_EQ(dtd(nedEl("conn-attr", {{"name", "a"}, {"right-comment", "z"}})),
              "<conn-attr>: error: DTD validation error: attribute right-comment='z' does not contain a valid NED "
              "comment\n");
}

TEST(NEDDTDValidatorTest, NameTokenAndRequiredChecks)
{
    // A name token may start with a digit, unlike an identifier, but a dot is still refused.
    EXPECT_EQ(dtd(nedEl("submodule", {{"name", "s"}, {"type-name", "T"}, {"like-param", "9p_x"}})), "");
    EXPECT_EQ(dtd(nedEl("submodule", {{"name", "s"}, {"type-name", "T"}, {"like-param", "p.x.y"}})),
              "<submodule>: error: DTD validation error: attribute like-param='p.x.y' contains invalid character\n");
    EXPECT_EQ(dtd(nedEl("unknown")), "<unknown>: error: DTD validation error: required attribute element is empty\n");
    EXPECT_EQ(dtd(nedEl("imported-file")),
              "<imported-file>: error: DTD validation error: required attribute filename is empty\n");
    // A filename only has to be non-empty; spaces, dots and slashes pass.
    EXPECT_EQ(dtd(nedEl("imported-file", {{"filename", "any thing/../x.ned"}})), "");
    // A missing type yields the same line twice, and both are expected here, as for the direction
    // of a gate below. The missing value yields none.
    EXPECT_EQ(dtd(nedEl("const")), "<const>: error: DTD validation error: required attribute type is empty\n"
                                   "<const>: error: DTD validation error: required attribute type is empty\n");
}

// The enumerated check on an attribute whose text is outside its enumeration; the stored element
// classes cannot hold such a text, so a subclass supplies one.
class OddGate : public GateNode {
public:
    // Index 1 is the direction, and other indexes go to the real element. Overriding one overload
    // hides the inherited ones of the same name, so the using declaration below brings them back.
    const char* getAttribute(int k) const override { return k == 1 ? "sideways" : GateNode::getAttribute(k); }
    using GateNode::getAttribute;
};

TEST(NEDDTDValidatorTest, EnumeratedChecks)
{
    EXPECT_EQ(dtd(nedEl("gate", {{"name", "g"}})),
              "<gate>: error: DTD validation error: required attribute direction is empty\n"
              "<gate>: error: DTD validation error: required attribute direction is empty\n");
    EXPECT_EQ(dtd(nedEl("gate", {{"name", "g"}, {"direction", "output"}, {"is-vector", "true"}})), "");
    // Allocated with new because dtd() deletes it. The name is set to keep the required check on
    // it quiet, and the overridden direction is not empty, so just the enumeration finding
    // remains.
    OddGate* odd = new OddGate;
    odd->setName("g");
    EXPECT_EQ(dtd(odd), "<gate>: error: DTD validation error: invalid value for attribute direction, not one of "
                        "the enumerated values ('input',...)\n");
}

// Every check of a connection, in table order.
TEST(NEDDTDValidatorTest, AttributeChecksComeInTableOrder)
{
    // The missing src-gate is reported between the two module names, at its own place in the table
    // and not at the end. The dest-gate is valid and leaves no line.
    NEDElement* conn = nedEl("connection", {{"src-module", "1m"},
                                            {"dest-module", "d-m"},
                                            {"dest-gate", "_g"},
                                            {"banner-comment", "b"},
                                            {"right-comment", "r"}});
    EXPECT_EQ(dtd(conn), "<connection>: error: DTD validation error: attribute src-module='1m' starts with invalid "
                         "character (valid NED identifier expected)\n"
                         "<connection>: error: DTD validation error: required attribute src-gate is empty\n"
                         "<connection>: error: DTD validation error: attribute dest-module='d-m' contains invalid "
                         "character (valid NED identifier expected)\n"
                         "<connection>: error: DTD validation error: attribute banner-comment='b' does not contain a "
                         "valid NED comment\n"
                         "<connection>: error: DTD validation error: attribute right-comment='r' does not contain a "
                         "valid NED comment\n");
}

// A fresh element of every class can be checked (the rule table covers every class and names
// only attributes the class has); content-free elements with no required attribute pass.
TEST(NEDDTDValidatorTest, EveryElementClassHasARule)
{
    // Creates an element by each code from 0 up to the last one. For most tags findings are
    // acceptable, since a fresh for-loop or param lacks required parts; there the test is that the
    // call returns at all.
    for (int code = 0; code < NED_NUM_TAG_CODES; code++) {
        std::unique_ptr<NEDElement> e(NEDElementFactory::getInstance()->createElement(code));
        NEDDTDValidator validator;
        std::string out = nedValidate(validator, e.get());
        std::string tag = e->getTagName();
        if (tag == "params" || tag == "ned-files" || tag == "ned-file" || tag == "display-string") {
            EXPECT_EQ(out, "") << tag;
        }
    }
}

// A long operator chain (deeper than any call stack would allow with recursion) is walked, and a
// finding at its far end is still made.
TEST(NEDDTDValidatorTest, DeepTreeDoesNotOverflowTheStack)
{
    NEDElement* root = nedEl("expression", {{"target", "value"}});
    NEDElement* tip = root;
    // Each operator becomes the sole child of the one before, so the tree gets 300001 levels.
    // Having one operand satisfies an operator, which leaves the last one as the only element with
    // a finding.
    for (int i = 0; i < 300000; i++) {
        NEDElement* op = nedEl("operator", {{"name", "-"}});
        tip->appendChild(op);
        tip = op;
    }
    // Marks the far end, so the expected line proves which operator was reported. The tree must
    // also be deleted without deep recursion when dtd() returns.
    tip->setSourceLocation("deep:1");
    EXPECT_EQ(dtd(root), "deep:1: error: DTD validation error: child element '' unexpected\n\n");
}

// Implements the element interface with a tag code that the validator has no rule for. It reports
// zero attributes, so the null results of the accessors are not meant to be read.
class AlienNode : public NEDElement {
public:
    const char* getTagName() const override { return "alien"; }
    int getTagCode() const override { return 99; }
    int getNumAttributes() const override { return 0; }
    const char* getAttributeName(int) const override { return nullptr; }
    using NEDElement::getAttribute;
    const char* getAttribute(int) const override { return nullptr; }
    using NEDElement::setAttribute;
    void setAttribute(int, const char*) override {}
    using NEDElement::getAttributeDefault;
    const char* getAttributeDefault(int) const override { return nullptr; }
};

TEST(NEDDTDValidatorDeathTest, UnknownTagCodeIsAnInternalError)
{
    AlienNode alien;
    NEDDTDValidator validator;
    // The statement runs in a child process, because the internal error ends the process with
    // status 255. The pattern accepts any line number, so edits to the validator's source do not
    // break the test, and the parentheses are escaped to match literally.
    EXPECT_EXIT(validator.validate(&alien), testing::ExitedWithCode(255),
                "INTERNAL ERROR: nedvalidator:[0-9]+: <alien>: validateElement\\(\\): unknown tag 'alien'");
}

} // namespace
