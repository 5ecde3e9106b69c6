/*
 * Checks one element at a time against a table of rules for its children and attributes. The rules
 * are written as short texts and compiled on first use into a vector indexed by tag code, which
 * later calls share. checkElement picks the rule, compares the direct children with the content
 * model and then runs the attribute checks; it does not descend into the tree. Mistakes in the
 * table itself go to NEDInternalError, problems in the checked tree to NEDError.
 */
#include "ned/neddtdvalidator.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ned/nederror.h"

namespace {

// The element grammar, one row per tag code in code order. Content: "EMPTY"; "ANY" (not
// examined); a choice "(a|b)" with an optional mark; or a sequence "a, b?, c*, d+". Attribute
// checks, made in the order written: groups separated by ";", each a list of check letters and
// then the attributes they apply to (every letter to every attribute, in that order).
// R required, I NED identifier, E enumerated with its values in parentheses, C comment,
// T name token.
struct RawRule {
    const char* tag;
    const char* content;
    const char* checks;
};

#define ZRX_BRC "C banner-comment right-comment"
#define ZRX_BRTC "C banner-comment right-comment trailing-comment"
#define ZRX_EXPR_CHOICE "operator|function|param-ref|ident|const"

const RawRule rawRules[] = {
    {"ned-files", "(ned-files|ned-file)*", ""},
    {"ned-file",
     "(import|channel|simple-module|compound-module|network|cplusplus|struct-decl|class-decl|message-decl|"
     "enum-decl|enum|message|class|struct)*",
     "C banner-comment"},
    {"import", "imported-file*", ZRX_BRC},
    {"imported-file", "EMPTY", "R filename; " ZRX_BRC},
    {"channel", "channel-attr*, display-string?", "R I name; " ZRX_BRTC},
    {"channel-attr", "expression?", "R I name; " ZRX_BRC},
    {"network", "substmachines?, substparams?", "R I name; R I type-name; " ZRX_BRTC},
    {"simple-module", "machines?, params?, gates?, display-string?", "R I name; " ZRX_BRTC},
    {"compound-module", "machines?, params?, gates?, submodules?, connections?, display-string?",
     "R I name; " ZRX_BRTC},
    {"params", "param*", ZRX_BRC},
    {"param", "EMPTY", "R I name; " ZRX_BRC},
    {"gates", "gate*", ZRX_BRC},
    {"gate", "EMPTY", "R I name; R direction; E direction(input,output); E is-vector(true,false); " ZRX_BRC},
    {"machines", "machine*", ZRX_BRC},
    {"machine", "EMPTY", "R I name; " ZRX_BRC},
    {"submodules", "submodule*", ZRX_BRC},
    {"submodule", "expression?, substmachines*, substparams*, gatesizes*, display-string?",
     "R I name; R I type-name; T like-param; " ZRX_BRC},
    {"substparams", "expression?, substparam*", ZRX_BRC},
    {"substparam", "expression?", "R I name; " ZRX_BRC},
    {"gatesizes", "expression?, gatesize*", ZRX_BRC},
    {"gatesize", "expression?", "R I name; " ZRX_BRC},
    {"substmachines", "expression?, substmachine*", ZRX_BRC},
    {"substmachine", "EMPTY", "R I name; " ZRX_BRC},
    {"connections", "(connection|for-loop)*", "E check-unconnected(true,false); " ZRX_BRC},
    {"connection", "(expression|conn-attr|display-string)*",
     "I src-module; R I src-gate; E src-gate-plusplus(true,false); I dest-module; R I dest-gate; "
     "E dest-gate-plusplus(true,false); E arrow-direction(left,right); " ZRX_BRC},
    {"conn-attr", "expression*", "R I name; C right-comment"},
    {"for-loop", "loop-var+, connection*", ZRX_BRTC},
    {"loop-var", "expression*", "R I param-name; " ZRX_BRC},
    {"display-string", "EMPTY", ZRX_BRC},
    {"expression", "(" ZRX_EXPR_CHOICE ")", ""},
    {"operator", "(" ZRX_EXPR_CHOICE ")+", "R name"},
    {"function", "(" ZRX_EXPR_CHOICE ")*", "R I name"},
    {"param-ref", "expression*", "R I param-name; E is-ref(true,false); E is-ancestor(true,false)"},
    {"ident", "EMPTY", "R I name"},
    {"const", "EMPTY", "R type; E type(bool,int,real,string,time)"},
    {"cplusplus", "EMPTY", "R body; " ZRX_BRTC},
    {"struct-decl", "EMPTY", "R I name; " ZRX_BRTC},
    {"class-decl", "EMPTY", "R I name; E is-cobject(true,false); " ZRX_BRTC},
    {"message-decl", "EMPTY", "R I name; " ZRX_BRTC},
    {"enum-decl", "EMPTY", "R I name; " ZRX_BRTC},
    {"enum", "enum-fields?", "R I name; I extends-name; " ZRX_BRTC},
    {"enum-fields", "enum-field*", ZRX_BRC},
    {"enum-field", "EMPTY", "R I name; " ZRX_BRC},
    {"message", "properties?, fields?", "R I name; I extends-name; " ZRX_BRTC},
    {"class", "properties?, fields?", "R I name; I extends-name; " ZRX_BRTC},
    {"struct", "properties?, fields?", "R I name; I extends-name; " ZRX_BRTC},
    {"fields", "field*", ZRX_BRC},
    {"field", "EMPTY",
     "R I name; E is-abstract(true,false) is-readonly(true,false) is-vector(true,false); I enum-name; " ZRX_BRC},
    {"properties", "property*", ZRX_BRC},
    {"property", "EMPTY", "R I name; " ZRX_BRC},
    {"unknown", "ANY", "R T element"},
};

#undef ZRX_BRC
#undef ZRX_BRTC
#undef ZRX_EXPR_CHOICE

// rules() reads one row for each tag code, so a shorter table would be read past its end.
static_assert(sizeof(rawRules) / sizeof(rawRules[0]) == NED_NUM_TAG_CODES, "one DTD rule per element class");

enum class Content { Empty, Sequence, Choice, Unchecked };
// One stands for no mark, Optional for '?', Any for '*' and Plus for '+'.
enum class Mult { One, Optional, Any, Plus };

struct Particle {
    int tag;
    Mult mult;
};

struct AttrCheck {
    char kind;
    std::string attr;
    int index;                       // in the element's attribute table
    std::vector<std::string> values; // of an enumerated attribute
};

// Of sequence and choice, just the one that content selects is filled; for Empty and Unchecked
// both stay unused.
struct Rule {
    Content content = Content::Empty;
    std::vector<Particle> sequence;
    uint64_t choice = 0; // bit per tag code
    Mult choiceMult = Mult::One;
    std::vector<AttrCheck> checks;
};

// Shifting a 64-bit value by 64 or more is undefined, so further tag codes would need a wider set.
static_assert(NED_NUM_TAG_CODES <= 64, "a choice is a 64-bit tag set");

// Callers such as tagCode have no return after this call, so NEDInternalError must not come back.
// The element is null because the mistake lies in the table, not in a tree.
[[noreturn]] void tableError(const char* tag, const std::string& what)
{
    NEDInternalError("nedvalidator", __LINE__, nullptr, "DTD rule of <%s>: %s", tag, what.c_str());
}

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    // A text of spaces only has no first character to keep, and substr would throw on that
    // position. For ' ab ' b is 1 and e is 2, which gives length 2.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(sep, start);
        std::string part = trim(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

int tagCode(const char* ruleTag, const std::string& tag)
{
    for (int code = 0; code < NED_NUM_TAG_CODES; code++)
        if (tag == nedElementKinds[code].tagName)
            return code;
    tableError(ruleTag, "unknown tag '" + tag + "'");
}

// Takes a trailing multiplicity mark off text.
Mult takeMark(std::string& text)
{
    if (text.empty())
        return Mult::One;
    Mult mult = Mult::One;
    // 'param*' becomes 'param' with Any. A text without a mark leaves through the default case
    // before pop_back, so it keeps its last letter.
    switch (text.back()) {
    case '?':
        mult = Mult::Optional;
        break;
    case '*':
        mult = Mult::Any;
        break;
    case '+':
        mult = Mult::Plus;
        break;
    default:
        return Mult::One;
    }
    text.pop_back();
    return mult;
}

void compileContent(const RawRule& raw, Rule& rule)
{
    std::string text = raw.content;
    // The two keywords have to be tested first, or they would be taken for tag names and refused
    // as unknown.
    if (text == "EMPTY") {
        rule.content = Content::Empty;
        return;
    }
    if (text == "ANY") {
        rule.content = Content::Unchecked;
        return;
    }
    if (text[0] == '(') {
        rule.content = Content::Choice;
        // The mark comes off first so that the closing parenthesis is the last character. From
        // "(connection|for-loop)*" that leaves "(connection|for-loop)", and the substr below drops
        // both parentheses before the tags are split and their bits set.
        rule.choiceMult = takeMark(text);
        if (text.back() != ')')
            tableError(raw.tag, "unclosed choice");
        for (const std::string& tag : split(text.substr(1, text.size() - 2), '|'))
            rule.choice |= uint64_t(1) << tagCode(raw.tag, tag);
        return;
    }
    rule.content = Content::Sequence;
    for (std::string item : split(text, ',')) {
        Mult mult = takeMark(item);
        rule.sequence.push_back({tagCode(raw.tag, item), mult});
    }
}

void compileChecks(const RawRule& raw, int code, Rule& rule)
{
    // The attribute positions come from the element class itself, so a misspelt name cannot hide.
    NEDElement* prototype = nedElementKinds[code].create();
    for (const std::string& group : split(raw.checks, ';')) {
        std::string kinds;
        for (const std::string& word : split(group, ' ')) {
            // Letters collect until the group ends and apply to each attribute that follows them
            // in it. A one-letter word from this set is therefore always read as a check, never as
            // an attribute name.
            if (word.size() == 1 && strchr("RIECT", word[0])) {
                kinds += word;
                continue;
            }
            AttrCheck check{' ', word, -1, {}};
            // "direction(input,output)" has 23 characters with the parenthesis at 9, so the values
            // are the 23 - 9 - 2 = 12 characters "input,output". A space after the comma would
            // already have split the word in two.
            size_t paren = word.find('(');
            if (paren != std::string::npos) {
                check.attr = word.substr(0, paren);
                check.values = split(word.substr(paren + 1, word.size() - paren - 2), ',');
            }
            check.index = prototype->lookupAttribute(check.attr.c_str());
            if (check.index < 0)
                tableError(raw.tag, "no attribute '" + check.attr + "'");
            for (char kind : kinds) {
                // Holds for each letter of the group, which is why direction is listed twice in
                // the table: "R direction" and "E direction(input,output)" cannot share a group.
                if ((kind == 'E') != !check.values.empty())
                    tableError(raw.tag, "enumerated values belong to E checks only");
                check.kind = kind;
                rule.checks.push_back(check);
            }
        }
    }
    delete prototype;
}

const std::vector<Rule>& rules()
{
    // Initialised once, on the first call, even if several threads arrive together. The tag
    // comparison inside matters because checkElement finds a rule by position alone.
    static const std::vector<Rule> compiled = [] {
        std::vector<Rule> out(NED_NUM_TAG_CODES);
        for (int code = 0; code < NED_NUM_TAG_CODES; code++) {
            const RawRule& raw = rawRules[code];
            if (strcmp(raw.tag, nedElementKinds[code].tagName) != 0)
                tableError(raw.tag, "row out of tag-code order");
            compileContent(raw, out[code]);
            compileChecks(raw, code, out[code]);
        }
        return out;
    }();
    return compiled;
}

const char* tagOf(const NEDElement* child)
{
    // Null means that the children ran out, and the message then shows an empty name.
    return child ? child->getTagName() : "";
}

void reportUnexpected(NEDElement* node, const NEDElement* child)
{
    NEDError(node, "DTD validation error: child element '%s' unexpected", tagOf(child));
}

bool hasTag(const NEDElement* child, int tag)
{
    return child && child->getTagCode() == tag;
}

// Walks the children once, each particle taking as many as it can, with no going back. That is
// enough because no sequence in the table names a tag twice. With "expression?, substparam*" and
// the children substparam, expression, the first particle takes nothing, the second takes the
// substparam, and the leftover expression is reported. Just the first mismatch of an element is
// reported.
void checkSequence(NEDElement* node, const std::vector<Particle>& sequence)
{
    NEDElement* child = node->getFirstChild();
    for (const Particle& p : sequence) {
        switch (p.mult) {
        case Mult::Optional:
            if (hasTag(child, p.tag))
                child = child->getNextSibling();
            break;
        case Mult::Any:
            while (hasTag(child, p.tag))
                child = child->getNextSibling();
            break;
        case Mult::Plus:
        case Mult::One:
            if (!hasTag(child, p.tag)) {
                reportUnexpected(node, child);
                return;
            }
            child = child->getNextSibling();
            if (p.mult == Mult::Plus)
                while (hasTag(child, p.tag))
                    child = child->getNextSibling();
            break;
        }
    }
    if (child)
        reportUnexpected(node, child);
}

bool inSet(const NEDElement* child, uint64_t set)
{
    return (set >> child->getTagCode()) & 1;
}

void checkChoice(NEDElement* node, uint64_t set, Mult mult)
{
    NEDElement* first = node->getFirstChild();
    if (mult != Mult::Any && !first) {
        NEDError(node, "DTD validation error: child element '' unexpected\n");
        return;
    }
    // Without a mark exactly one child is allowed, so a second one is reported even if its tag is
    // in the set.
    if (mult == Mult::One) {
        if (!inSet(first, set))
            reportUnexpected(node, first);
        else if (first->getNextSibling())
            reportUnexpected(node, first->getNextSibling());
        return;
    }
    // With '*' or '+' the children may come in any order and number; the first one outside the set
    // ends the check.
    for (NEDElement* child = first; child; child = child->getNextSibling()) {
        if (!inSet(child, set)) {
            reportUnexpected(node, child);
            return;
        }
    }
}

// Plain ASCII ranges keep the result independent of the locale and of whether char is signed,
// which isalpha would not.
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_';
}

void checkIdentifier(NEDElement* node, const char* attr, const char* value)
{
    if (!*value)
        return;
    if (!isLetter(value[0]) && value[0] != '_')
        NEDError(node,
                 "DTD validation error: attribute %s='%s' starts with invalid character (valid NED identifier "
                 "expected)",
                 attr, value);
    for (const char* s = value + 1; *s; s++) {
        if (!isNameChar(*s)) {
            NEDError(node,
                     "DTD validation error: attribute %s='%s' contains invalid character (valid NED identifier "
                     "expected)",
                     attr, value);
            return;
        }
    }
}

void checkComment(NEDElement* node, const char* attr, const char* value)
{
    // Has no step of its own because each branch moves s or returns. A comment is skipped up to
    // its line end, which the next round takes as white space: "// a\n// b" passes, while "//
    // a\nb" fails at the b.
    for (const char* s = value; *s;) {
        if (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') {
            s++;
        }
        else if (s[0] == '/' && s[1] == '/') {
            s += strcspn(s, "\r\n");
        }
        else {
            NEDError(node, "DTD validation error: attribute %s='%s' does not contain a valid NED comment", attr, value);
            return;
        }
    }
}

// Looser than an identifier: '2nd' passes because the first character gets no test of its own. An
// empty value passes too.
void checkNameToken(NEDElement* node, const char* attr, const char* value)
{
    for (const char* s = value; *s; s++) {
        if (!isNameChar(*s)) {
            NEDError(node, "DTD validation error: attribute %s='%s' contains invalid character", attr, value);
            return;
        }
    }
}

void reportRequired(NEDElement* node, const char* attr)
{
    NEDError(node, "DTD validation error: required attribute %s is empty", attr);
}

void checkEnumerated(NEDElement* node, const AttrCheck& check, const char* value)
{
    // E thus implies R: is-vector has no R in the table and still may not be empty.
    if (!*value) {
        reportRequired(node, check.attr.c_str());
        return;
    }
    for (const std::string& allowed : check.values)
        if (allowed == value)
            return;
    // values[0] exists because compileChecks refuses an E check without values.
    NEDError(node, "DTD validation error: invalid value for attribute %s, not one of the enumerated values ('%s',...)",
             check.attr.c_str(), check.values[0].c_str());
}

void checkAttribute(NEDElement* node, const AttrCheck& check)
{
    // The index fits because it was looked up on an element of the same tag code. Null becomes an
    // empty text, since the checks below read the first character without a test.
    const char* value = node->getAttribute(check.index);
    if (!value)
        value = "";
    const char* attr = check.attr.c_str();
    switch (check.kind) {
    case 'R':
        if (!*value)
            reportRequired(node, attr);
        break;
    case 'E':
        checkEnumerated(node, check, value);
        break;
    case 'I':
        checkIdentifier(node, attr, value);
        break;
    case 'C':
        checkComment(node, attr, value);
        break;
    case 'T':
        checkNameToken(node, attr, value);
        break;
    }
}

} // namespace

// The tag code is used as an index without a range test, so it has to be one of the codes in the
// table. Bad content does not stop the attribute checks, so one element can be reported for both.
void NEDDTDValidator::checkElement(NEDElement* node)
{
    const Rule& rule = rules()[node->getTagCode()];
    switch (rule.content) {
    case Content::Empty:
        if (node->getFirstChild())
            NEDError(node, "DTD validation error: EMPTY element has children\n");
        break;
    case Content::Sequence:
        checkSequence(node, rule.sequence);
        break;
    case Content::Choice:
        checkChoice(node, rule.choice, rule.choiceMult);
        break;
    case Content::Unchecked:
        break;
    }
    for (const AttrCheck& check : rule.checks)
        checkAttribute(node, check);
}
