/*
 * Keeps the children of an element in a doubly linked list and builds attribute access by name on
 * the by-index virtuals that the concrete classes supply. Nodes enter through appendChild() or
 * insertChildBefore(), which first take them from their old parent, and leave through
 * unlinkChild(), which checks nothing; removeChild() is the checked way to it. A change of links
 * must keep parent, both sibling pointers, firstchild and lastchild in step, because searching,
 * counting and deletion walk them. The static conversions at the end throw a heap-allocated
 * NEDException that the catcher deletes.
 */
#include "ned/nedelement.h"

#include <cstring>
#include <vector>

#include "ned/nederror.h"

namespace {

// Ids are never reused within a run; the first element gets 1.
int lastid = 0;

} // namespace

NEDElement::NEDElement() : id(++lastid) {}

// The derived part does not exist yet at this point, so the call below runs NEDElement's own
// appendChild() even if a subclass overrides it. That works because a new node has no parent to
// leave and no tag name is asked for.
NEDElement::NEDElement(NEDElement* parent) : NEDElement()
{
    if (parent)
        parent->appendChild(this);
}

NEDElement::~NEDElement()
{
    // Leaving the parent's list first lets a caller delete a single child directly without a
    // dangling pointer staying behind. Elements deleted by destroyChildren() are unlinked already
    // and skip this.
    if (parent)
        parent->unlinkChild(this);
    delete userdata;
    destroyChildren();
}

// Deletes the children first to last, each with its subtree, an element's user data before its
// children. An explicit stack replaces recursion: a long left-associative expression nests far
// deeper than the call stack allows.
void NEDElement::destroyChildren()
{
    std::vector<NEDElement*> open; // elements whose children are being deleted, innermost last
    NEDElement* node = this;
    for (;;) {
        // With children b (holding c) and d, the loop unlinks b and steps into it, deletes c,
        // comes back and deletes b, then deletes d.
        if (NEDElement* child = node->firstchild) {
            node->unlinkChild(child);
            delete child->userdata;
            // Without the null, the child's own destructor would delete the same object again.
            child->userdata = nullptr;
            if (!child->firstchild) {
                delete child;
                continue;
            }
            open.push_back(node);
            node = child;
            continue;
        }
        if (node == this)
            return;
        // This element has no children left, so its destructor finds nothing to descend into. The
        // parent is taken from the stack before the delete and becomes the current node again.
        NEDElement* emptied = node;
        node = open.back();
        open.pop_back();
        delete emptied;
    }
}

int NEDElement::getId() const
{
    return id;
}

void NEDElement::setId(int newid)
{
    id = newid;
}

const char* NEDElement::getSourceLocation() const
{
    return srcloc.c_str();
}

void NEDElement::setSourceLocation(const char* loc)
{
    // Null is stored as the empty text, which NEDError takes as having no location.
    srcloc = loc ? loc : "";
}

void NEDElement::applyDefaults()
{
    int n = getNumAttributes();
    for (int k = 0; k < n; k++) {
        // Attributes with a null or empty default keep the value they have; on an element already
        // filled in, the others are overwritten.
        const char* defaultval = getAttributeDefault(k);
        if (defaultval && defaultval[0])
            setAttribute(k, defaultval);
    }
}

// Gives -1 for a null or unknown name. The by-name accessors below pass that on to the index
// versions, which read it as null and ignore it when setting.
int NEDElement::lookupAttribute(const char* attr) const
{
    if (!attr)
        return -1;
    int n = getNumAttributes();
    for (int k = 0; k < n; k++) {
        const char* name = getAttributeName(k);
        // Comparing the first characters saves most strcmp() calls. Two empty names still match,
        // since both start with the terminating zero.
        if (name[0] == attr[0] && strcmp(name, attr) == 0)
            return k;
    }
    return -1;
}

const char* NEDElement::getAttribute(const char* attr) const
{
    return getAttribute(lookupAttribute(attr));
}

void NEDElement::setAttribute(const char* attr, const char* value)
{
    setAttribute(lookupAttribute(attr), value);
}

const char* NEDElement::getAttributeDefault(const char* attr) const
{
    return getAttributeDefault(lookupAttribute(attr));
}

NEDElement* NEDElement::getParent() const
{
    return parent;
}

NEDElement* NEDElement::getFirstChild() const
{
    return firstchild;
}

NEDElement* NEDElement::getLastChild() const
{
    return lastchild;
}

NEDElement* NEDElement::getNextSibling() const
{
    return nextsibling;
}

NEDElement* NEDElement::getPreviousSibling() const
{
    return prevsibling;
}

void NEDElement::appendChild(NEDElement* node)
{
    // Must come before lastchild is read: if node is already the last child here, it would
    // otherwise be linked to itself. Appending a to the children a, b therefore gives b, a.
    if (node->parent)
        node->parent->removeChild(node);
    node->parent = this;
    node->prevsibling = lastchild;
    node->nextsibling = nullptr;
    if (lastchild)
        lastchild->nextsibling = node;
    else
        firstchild = node;
    lastchild = node;
}

void NEDElement::insertChildBefore(NEDElement* where, NEDElement* node)
{
    if (!where) {
        appendChild(node);
        return;
    }
    // Checked before anything changes: a foreign where would corrupt another element's list.
    if (where->parent != this)
        throw new NEDException("insertChildBefore(): <%s> is not a child of <%s>", where->getTagName(), getTagName());
    // The node is already in its place; going on would unlink where and then make it its own
    // neighbour.
    if (node == where)
        return;
    // Comes before where->prevsibling is read, because that link changes when node is the sibling
    // just ahead of where.
    if (node->parent)
        node->parent->removeChild(node);
    node->parent = this;
    node->prevsibling = where->prevsibling;
    node->nextsibling = where;
    if (where->prevsibling)
        where->prevsibling->nextsibling = node;
    else
        firstchild = node;
    where->prevsibling = node;
}

NEDElement* NEDElement::removeChild(NEDElement* node)
{
    // Checked before anything changes: unlinking a foreign node would corrupt another list.
    if (node->parent != this)
        throw new NEDException("removeChild(): <%s> is not a child of <%s>", node->getTagName(), getTagName());
    unlinkChild(node);
    return node;
}

// The node must be a child of this element. Its neighbours are joined across the gap, with
// firstchild or lastchild moved when it stood at an end, and its own links are cleared so that it
// can be appended elsewhere or deleted without touching this list again.
void NEDElement::unlinkChild(NEDElement* node)
{
    if (node->prevsibling)
        node->prevsibling->nextsibling = node->nextsibling;
    else
        firstchild = node->nextsibling;
    if (node->nextsibling)
        node->nextsibling->prevsibling = node->prevsibling;
    else
        lastchild = node->prevsibling;
    node->parent = nullptr;
    node->prevsibling = nullptr;
    node->nextsibling = nullptr;
}

NEDElement* NEDElement::getFirstChildWithTag(int tagcode) const
{
    for (NEDElement* child = firstchild; child; child = child->nextsibling)
        if (child->getTagCode() == tagcode)
            return child;
    return nullptr;
}

// The search starts after this element, so together with getFirstChildWithTag() it visits the
// children of one tag in order.
NEDElement* NEDElement::getNextSiblingWithTag(int tagcode) const
{
    for (NEDElement* sibling = nextsibling; sibling; sibling = sibling->nextsibling)
        if (sibling->getTagCode() == tagcode)
            return sibling;
    return nullptr;
}

// The count is not stored but taken by walking the list, so a loop over the children should not
// call this on each round.
int NEDElement::getNumChildren() const
{
    int n = 0;
    for (NEDElement* child = firstchild; child; child = child->nextsibling)
        n++;
    return n;
}

int NEDElement::getNumChildrenWithTag(int tagcode) const
{
    int n = 0;
    for (NEDElement* child = firstchild; child; child = child->nextsibling)
        if (child->getTagCode() == tagcode)
            n++;
    return n;
}

void NEDElement::setUserData(NEDUserData* data)
{
    // Setting the same object again must not delete it, or the element would keep a pointer to
    // freed memory. Passing null just drops the old object.
    if (data == userdata)
        return;
    delete userdata;
    userdata = data;
}

NEDUserData* NEDElement::getUserData() const
{
    return userdata;
}

NEDElement* NEDElement::getFirstChildWithAttribute(int tagcode, const char* attr, const char* value) const
{
    // A null value searches for an empty attribute. A child whose class does not know the
    // attribute reads as null and never matches.
    const char* wanted = value ? value : "";
    for (NEDElement* child = getFirstChildWithTag(tagcode); child; child = child->getNextSiblingWithTag(tagcode)) {
        const char* val = child->getAttribute(attr);
        if (val && strcmp(val, wanted) == 0)
            return child;
    }
    return nullptr;
}

NEDElement* NEDElement::getParentWithTag(int tagcode) const
{
    for (NEDElement* ancestor = parent; ancestor; ancestor = ancestor->parent)
        if (ancestor->getTagCode() == tagcode)
            return ancestor;
    return nullptr;
}

// Only the exact lower-case words are accepted; null and the empty text throw like any other word.
bool NEDElement::stringToBool(const char* s)
{
    if (s && strcmp(s, "true") == 0)
        return true;
    if (s && strcmp(s, "false") == 0)
        return false;
    throw new NEDException("invalid attribute value '%s': should be 'true' or 'false'", s ? s : "");
}

const char* NEDElement::boolToString(bool b)
{
    return b ? "true" : "false";
}

int NEDElement::stringToEnum(const char* s, const char* const names[], const int vals[], int n)
{
    // Tested first because the messages below quote names[0], which an empty table does not have.
    if (n <= 0)
        throw new NEDException("call to stringToEnum() with n=0");
    if (!s)
        throw new NEDException("attribute cannot be empty: should be one of the allowed words '%s', etc.", names[0]);
    for (int i = 0; i < n; i++)
        if (strcmp(s, names[i]) == 0)
            return vals[i];
    throw new NEDException("invalid attribute value '%s': should be one of the allowed words '%s', etc.", s, names[0]);
}

const char* NEDElement::enumToString(int b, const char* const names[], const int vals[], int n)
{
    if (n <= 0)
        throw new NEDException("call to enumToString() with n=0");
    // If two names share a code, the first in the table is returned. A code the table does not
    // list, NED_UNSET included, ends in the exception.
    for (int i = 0; i < n; i++)
        if (vals[i] == b)
            return names[i];
    throw new NEDException("invalid integer value %d for enum attribute (not one of '%s'=%d etc)", b, names[0],
                           vals[0]);
}
