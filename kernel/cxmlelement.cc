/*
 * Keeps an XML element tree as doubly linked sibling lists and evaluates path expressions over it.
 * Structural changes go through unlinkChild() first, so a node sits in one child list at most, and
 * deleting an element deletes its subtree. A path query builds a short-lived MiniXPath, whose
 * matchStep() parses one step, picks candidate nodes and gives the remaining text to
 * continueFrom(), which recurses until the text is used up. The resolvers at the end supply
 * "$name" values while a step is being parsed.
 */
#include "kernel/cxmlelement.h"

#include <strings.h>

#include <climits>
#include <cstring>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"

namespace {

const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// A null tagname reads as empty, so it matches only elements whose tag is empty; it is not a
// wildcard.
bool tagMatches(const cXMLElement* node, const char* tagname)
{
    return strcasecmp(node->getTagName(), orEmpty(tagname)) == 0;
}

void collectElementsByTagName(const cXMLElement* node, const char* tagname, cXMLElementList& out)
{
    if (tagMatches(node, tagname))
        out.push_back(const_cast<cXMLElement*>(node));
    for (cXMLElement* child = node->getFirstChild(); child; child = child->getNextSibling())
        collectElementsByTagName(child, tagname, out);
}

// Evaluates one path expression. The document node bounds ".." and anchors absolute paths; the
// resolver supplies "$name" constants. Evaluation is depth first and stops at the first match.
class MiniXPath {
    // Null when a relative query came without a root; ".." is then stopped only by the lack of a
    // parent.
    cXMLElement* root;
    cXMLElement::ParamResolver* resolver;

    // A parsed step: ".", "..", or a tag ("*" for any) with an optional index or attribute test.
    struct Step {
        enum Kind { SELF, PARENT, CHILDREN } kind = CHILDREN;
        std::string tag;
        int index = -1;
        bool hasAttr = false;
        std::string attr;
        std::string attrValue;
    };

    // Throws a pointer, so handlers must catch cRuntimeError*. The text reported starts at the bad
    // step: for "a/b[/c" it is "b[/c".
    [[noreturn]] static void invalid(const char* pathexpr)
    {
        throw new cRuntimeError("cXMLElement::getElementByPath(): invalid path expression `%s'", pathexpr);
    }

    static bool parseIndex(const std::string& digits, int& index);
    bool parseConstant(const std::string& text, std::string& value);
    bool parseStep(const std::string& text, Step& step);
    static bool selects(const Step& step, const cXMLElement* node);

    cXMLElement* matchSeparatorAndStep(cXMLElement* node, const char* seppathexpr);
    cXMLElement* matchStepInSubtree(cXMLElement* node, const char* pathexpr);
    cXMLElement* matchStep(cXMLElement* node, const char* pathexpr);
    cXMLElement* continueFrom(cXMLElement* node, const char* rest);

public:
    MiniXPath(cXMLElement* documentnode, cXMLElement::ParamResolver* resolver) : root(documentnode), resolver(resolver)
    {
    }
    cXMLElement* matchPathExpression(cXMLElement* contextnode, const char* pathexpr);
};

// Decimal digits only; an index too large for an int can select nothing, so it saturates.
bool MiniXPath::parseIndex(const std::string& digits, int& index)
{
    if (digits.empty())
        return false;
    long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        // n is at most INT_MAX before this line, so the product fits a long long. "4294967296"
        // reaches 429496729, then 4294967296, which is cut to 2147483647; further digits are cut
        // in the same way.
        n = n * 10 + (c - '0');
        if (n > INT_MAX)
            n = INT_MAX;
    }
    index = static_cast<int>(n);
    return true;
}

// A quoted text (the same quote at both ends, so a lone quote is no constant) or "$name".
bool MiniXPath::parseConstant(const std::string& text, std::string& value)
{
    if (text.size() >= 2 && (text[0] == '\'' || text[0] == '"') && text.back() == text[0]) {
        value = text.substr(1, text.size() - 2);
        return true;
    }
    // A missing resolver or an unknown name returns false, which makes the whole step invalid and
    // ends in an exception, not in an empty result.
    if (text.size() >= 2 && text[0] == '$')
        return resolver && resolver->resolve(text.c_str() + 1, value);
    return false;
}

bool MiniXPath::parseStep(const std::string& text, Step& step)
{
    if (text == ".") {
        step.kind = Step::SELF;
        return true;
    }
    if (text == "..") {
        step.kind = Step::PARENT;
        return true;
    }
    size_t bracket = text.find('[');
    step.tag = text.substr(0, bracket);
    // An empty tag also arises from a trailing slash: in "a/" the step after the slash is empty,
    // so it is rejected here.
    if (step.tag.empty() || step.tag.find(']') != std::string::npos)
        return false;
    if (bracket == std::string::npos)
        return true;

    std::string pred = text.substr(bracket);
    if (pred.size() < 3 || pred.back() != ']')
        return false;
    if (pred[1] != '@')
        return parseIndex(pred.substr(1, pred.size() - 2), step.index);

    // The shortest form is 7 characters, as in [@a='']; eq == 2 would mean an empty attribute
    // name. For [@id='x'], 9 characters long, eq is 4, so the name is the 2 characters from 2 and
    // the constant is the 3 characters from 5, quotes included.
    size_t eq = pred.find('=');
    if (pred.size() < 7 || eq == std::string::npos || eq == 2)
        return false;
    step.hasAttr = true;
    step.attr = pred.substr(2, eq - 2);
    return parseConstant(pred.substr(eq + 1, pred.size() - eq - 2), step.attrValue);
}

// Tests the tag and attribute only; matchStep() applies the index, because that needs a count
// across siblings. The attribute value must match exactly, and a missing attribute does not equal
// an empty constant.
bool MiniXPath::selects(const Step& step, const cXMLElement* node)
{
    if (step.tag != "*" && !tagMatches(node, step.tag.c_str()))
        return false;
    if (!step.hasAttr)
        return true;
    const char* v = node->getAttribute(step.attr.c_str());
    return v && step.attrValue == v;
}

// rest is either empty, which makes node the answer, or begins with the slash at which matchStep()
// cut the step.
cXMLElement* MiniXPath::continueFrom(cXMLElement* node, const char* rest)
{
    return *rest ? matchSeparatorAndStep(node, rest) : node;
}

// seppathexpr starts with "/" (the next step applies to the children) or "//" (to the subtree).
cXMLElement* MiniXPath::matchSeparatorAndStep(cXMLElement* node, const char* seppathexpr)
{
    if (seppathexpr[1] == '/')
        return matchStepInSubtree(node, seppathexpr + 2);
    return matchStep(node, seppathexpr + 1);
}

// Tries the step on the children of node before going deeper, so the result need not be the first
// in document order. If a holds c and then b, and c holds another b, "a//b" yields the b directly
// under a. An index likewise counts within one parent, not across the subtree.
cXMLElement* MiniXPath::matchStepInSubtree(cXMLElement* node, const char* pathexpr)
{
    if (cXMLElement* res = matchStep(node, pathexpr))
        return res;
    for (cXMLElement* child = node->getFirstChild(); child; child = child->getNextSibling())
        if (cXMLElement* res = matchStepInSubtree(child, pathexpr))
            return res;
    return nullptr;
}

cXMLElement* MiniXPath::matchStep(cXMLElement* node, const char* pathexpr)
{
    // The step ends at the next slash, even one between quotes, so an attribute value containing a
    // slash has to come from a "$name" constant. Steps are parsed only when evaluation reaches
    // them: a malformed later step throws only if the earlier ones matched something.
    size_t steplen = strcspn(pathexpr, "/");
    const char* rest = pathexpr + steplen;
    Step step;
    if (!parseStep(std::string(pathexpr, steplen), step))
        invalid(pathexpr);

    if (step.kind == Step::SELF)
        return continueFrom(node, rest);
    if (step.kind == Step::PARENT) {
        cXMLElement* parent = node->getParentNode();
        // Climbing to the document node counts as no match, so ".." from the root element gives
        // null when root is set.
        return parent && parent != root ? continueFrom(parent, rest) : nullptr;
    }
    int position = 0;
    for (cXMLElement* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (!selects(step, child))
            continue;
        if (step.index >= 0) {
            // position counts only children that passed selects(). Among b, c, b, the step "b[1]"
            // skips c and takes the third child. The choice is final: if the rest fails there, no
            // other sibling is tried.
            if (position++ == step.index)
                return continueFrom(child, rest);
            continue;
        }
        // Without an index the search backtracks: for "a/b" with two a elements, a first one
        // lacking b leads on to the second.
        if (cXMLElement* res = continueFrom(child, rest))
            return res;
    }
    return nullptr;
}

cXMLElement* MiniXPath::matchPathExpression(cXMLElement* contextnode, const char* pathexpr)
{
    if (pathexpr[0] == '/') {
        if (!root)
            throw new cRuntimeError("Mini XPath engine: cannot evaluate a path starting with '/' if the "
                                    "documentNode optional parameter is not supplied");
        // Drops leading "." steps while keeping the slash, so "/././a" becomes "/a" and the checks
        // below see the plain form.
        while (pathexpr[1] == '.' && pathexpr[2] == '/')
            pathexpr += 2;
        if (strcmp(pathexpr, "/") == 0 || strcmp(pathexpr, "/.") == 0)
            return nullptr;
        return matchSeparatorAndStep(root, pathexpr);
    }
    // ".//a" is left whole, because cutting "./" would leave "/a" and lose the subtree search.
    // "./" alone becomes empty and selects nothing.
    while (pathexpr[0] == '.' && pathexpr[1] == '/' && pathexpr[2] != '/')
        pathexpr += 2;
    if (!*pathexpr)
        return nullptr;
    if (strcmp(pathexpr, ".") == 0)
        return contextnode;
    return matchStep(contextnode, pathexpr);
}

} // namespace

cXMLElement::cXMLElement(const char* tagname, const char* srclocation, cXMLElement* parent)
    : ename(orEmpty(tagname)), srcloc(orEmpty(srclocation))
{
    if (parent)
        parent->appendChild(this);
}

cXMLElement::~cXMLElement()
{
    // Leaves the parent's list first, so the parent keeps no pointer to a deleted child.
    if (parent)
        parent->unlinkChild(this);
    while (firstChild) {
        cXMLElement* child = firstChild;
        // Unlinking moves firstChild on, which ends the loop, and clears the child's parent, so
        // its destructor does not touch this element's list.
        unlinkChild(child);
        delete child;
    }
}

// s must not point into this element's own text, which is cleared before the copy. A null s or a
// length of zero or less leaves the value empty.
void cXMLElement::setNodeValue(const char* s, int len)
{
    value.clear();
    appendNodeValue(s, len);
}

void cXMLElement::appendNodeValue(const char* s, int len)
{
    if (s && len > 0)
        value.append(s, static_cast<size_t>(len));
}

void cXMLElement::setAttribute(const char* attr, const char* value)
{
    attrs[orEmpty(attr)] = orEmpty(value);
}

void cXMLElement::unlinkChild(cXMLElement* node)
{
    if (node->prevSibling)
        node->prevSibling->nextSibling = node->nextSibling;
    else
        firstChild = node->nextSibling;
    if (node->nextSibling)
        node->nextSibling->prevSibling = node->prevSibling;
    else
        lastChild = node->prevSibling;
    // appendChild() relies on these nulls: it does not set nextSibling itself.
    node->parent = node->prevSibling = node->nextSibling = nullptr;
}

// node must not be null, this element or one of its ancestors. A node that is already a child here
// moves to the end.
void cXMLElement::appendChild(cXMLElement* node)
{
    // Has to come before lastChild is read; otherwise appending the current last child would link
    // it to itself.
    if (node->parent)
        node->parent->unlinkChild(node);
    node->parent = this;
    node->prevSibling = lastChild;
    if (lastChild)
        lastChild->nextSibling = node;
    else
        firstChild = node;
    lastChild = node;
}

void cXMLElement::insertChildBefore(cXMLElement* where, cXMLElement* node)
{
    if (!where || where->parent != this)
        throw new cRuntimeError("cXMLElement::insertChildBefore(): the reference element is not a child of <%s>",
                                getTagName());
    // Unlinking node would also clear the links of where, which the code below needs.
    if (where == node)
        return;
    if (node->parent)
        node->parent->unlinkChild(node);
    node->parent = this;
    node->nextSibling = where;
    // Read after the unlinking, since node may have stood just before where. lastChild needs no
    // update, as where still follows node.
    node->prevSibling = where->prevSibling;
    if (where->prevSibling)
        where->prevSibling->nextSibling = node;
    else
        firstChild = node;
    where->prevSibling = node;
}

cXMLElement* cXMLElement::removeChild(cXMLElement* node)
{
    if (!node || node->parent != this)
        throw new cRuntimeError("cXMLElement::removeChild(): the element is not a child of <%s>", getTagName());
    unlinkChild(node);
    return node;
}

// Unlike tags, attribute names are case-sensitive. The pointer refers to the stored text, so it
// lasts only until that attribute is changed or the element is deleted.
const char* cXMLElement::getAttribute(const char* attr) const
{
    auto it = attrs.find(orEmpty(attr));
    return it == attrs.end() ? nullptr : it->second.c_str();
}

cXMLElement* cXMLElement::getFirstChildWithTag(const char* tagname) const
{
    for (cXMLElement* child = firstChild; child; child = child->nextSibling)
        if (tagMatches(child, tagname))
            return child;
    return nullptr;
}

cXMLElement* cXMLElement::getNextSiblingWithTag(const char* tagname) const
{
    for (cXMLElement* node = nextSibling; node; node = node->nextSibling)
        if (tagMatches(node, tagname))
            return node;
    return nullptr;
}

// The list is a snapshot of pointers, so a caller can move or remove children while going through
// it.
cXMLElementList cXMLElement::getChildren() const
{
    cXMLElementList list;
    for (cXMLElement* child = firstChild; child; child = child->nextSibling)
        list.push_back(child);
    return list;
}

cXMLElementList cXMLElement::getChildrenByTagName(const char* tagname) const
{
    cXMLElementList list;
    for (cXMLElement* child = firstChild; child; child = child->nextSibling)
        if (tagMatches(child, tagname))
            list.push_back(child);
    return list;
}

cXMLElementList cXMLElement::getElementsByTagName(const char* tagname) const
{
    cXMLElementList list;
    collectElementsByTagName(this, tagname, list);
    return list;
}

cXMLElement* cXMLElement::getFirstChildWithAttribute(const char* tagname, const char* attr, const char* attrvalue) const
{
    for (cXMLElement* child = firstChild; child; child = child->nextSibling) {
        if (tagname && !tagMatches(child, tagname))
            continue;
        const char* v = child->getAttribute(attr);
        if (v && (!attrvalue || strcmp(v, attrvalue) == 0))
            return child;
    }
    return nullptr;
}

cXMLElement* cXMLElement::getElementById(const char* idattrvalue) const
{
    const char* id = getAttribute("id");
    if (id && strcmp(id, orEmpty(idattrvalue)) == 0)
        return const_cast<cXMLElement*>(this);
    for (cXMLElement* child = firstChild; child; child = child->nextSibling)
        if (cXMLElement* res = child->getElementById(idattrvalue))
            return res;
    return nullptr;
}

cXMLElement* cXMLElement::getElementByPath(const char* pathexpression, cXMLElement* root, ParamResolver* resolver) const
{
    const char* path = orEmpty(pathexpression);
    if (path[0] == '/' && !root)
        throw new cRuntimeError("cXMLElement::getElementByPath(): absolute path expression (that begins with  '/') "
                                "can only be used if root node is also specified (path expression: `%s')",
                                path);
    // Checked for relative paths too: root serves only to reach the document node above it.
    if (root && !root->getParentNode())
        throw new cRuntimeError("cXMLElement::getElementByPath(): root element must have a parent node, the "
                                "\"document node\" (path expression: `%s')",
                                path);
    MiniXPath xpath(root ? root->getParentNode() : nullptr, resolver);
    return xpath.matchPathExpression(const_cast<cXMLElement*>(this), path);
}

// The document node is also the context, so "a/b" and "/a/b" both start by matching the root
// element against a.
cXMLElement* cXMLElement::getDocumentElementByPath(cXMLElement* documentnode, const char* pathexpression,
                                                   ParamResolver* resolver)
{
    MiniXPath xpath(documentnode, resolver);
    return xpath.matchPathExpression(documentnode, orEmpty(pathexpression));
}

void cXMLElement::dumpTo(std::string& out, int depth) const
{
    std::string indent(2 * static_cast<size_t>(depth > 0 ? depth : 0), ' ');
    out += indent + "<" + ename;
    for (const auto& a : attrs)
        out += " " + a.first + "=\"" + a.second + "\"";
    // An element with neither text nor children closes itself. Otherwise text follows the start
    // tag directly, and the end tag is indented only after children: text x and an empty child b
    // in a give "<a>x", "  <b/>" and "</a>" on three lines.
    if (value.empty() && !firstChild) {
        out += "/>\n";
        return;
    }
    out += ">" + value;
    if (firstChild) {
        out += "\n";
        for (cXMLElement* child = firstChild; child; child = child->nextSibling)
            child->dumpTo(out, depth + 1);
        out += indent;
    }
    out += "</" + ename + ">\n";
}

void cXMLElement::debugDump(int depth) const
{
    std::string out;
    dumpTo(out, depth);
    ev.puts(out.c_str());
}

bool ModNameParamResolver::resolve(const char* paramname, std::string& value)
{
    if (!mod || !paramname)
        return false;
    static const char* const prefixes[] = {"MODULE_", "PARENTMODULE_", "GRANDPARENTMODULE_"};
    cModule* m = mod;
    // m climbs one level per prefix, so each prefix is tested against its own module. For
    // "PARENTMODULE_INDEX" the first pass fails and moves m to the parent, and the second matches
    // with "INDEX" left over. If that ancestor does not exist, m is null and the name stays
    // unresolved.
    for (const char* prefix : prefixes) {
        size_t n = strlen(prefix);
        if (m && strncmp(paramname, prefix, n) == 0) {
            const char* what = paramname + n;
            if (strcmp(what, "FULLPATH") == 0)
                value = m->fullPath();
            else if (strcmp(what, "FULLNAME") == 0)
                value = m->fullName();
            else if (strcmp(what, "NAME") == 0)
                value = m->name();
            else if (strcmp(what, "INDEX") == 0)
                value = std::to_string(m->index());
            else if (strcmp(what, "ID") == 0)
                value = std::to_string(m->id());
            else
                return false;
            return true;
        }
        m = m ? m->parentModule() : nullptr;
    }
    return false;
}

// value is written only when the name is found; a null name is looked up as the empty string.
bool StringMapParamResolver::resolve(const char* paramname, std::string& value)
{
    auto it = params.find(orEmpty(paramname));
    if (it == params.end())
        return false;
    value = it->second;
    return true;
}
