// cXMLElement: one element of an XML document held in memory, as the document cache builds it for
// XML-typed parameters. An element has a tag, the source location of its start tag, its text,
// its attributes and its place among its siblings; it owns its children, so deleting a document
// (the element tagged "/" whose child is the file's root element) deletes the whole tree.
// Elements are not cObjects and are never copied. Path queries (getElementByPath) may name
// values through a ParamResolver; ModNameParamResolver and StringMapParamResolver are the two
// the framework supplies.
#ifndef ZRX_KERNEL_CXMLELEMENT_H
#define ZRX_KERNEL_CXMLELEMENT_H

#include <map>
#include <string>
#include <vector>

#include "kernel/defs.h"

class cXMLElement;

typedef std::vector<cXMLElement*> cXMLElementList;
typedef std::map<std::string, std::string> cXMLAttributeMap;

class cXMLElement {
public:
    // Supplies the value of a "$name" constant in a path expression; false when it has none.
    class ParamResolver {
    public:
        virtual bool resolve(const char* paramname, std::string& value) = 0;
        virtual ~ParamResolver() = default;
    };

private:
    std::string ename;
    std::string srcloc;
    std::string value;
    cXMLAttributeMap attrs;
    cXMLElement* parent = nullptr;
    cXMLElement* firstChild = nullptr;
    cXMLElement* lastChild = nullptr;
    cXMLElement* prevSibling = nullptr;
    cXMLElement* nextSibling = nullptr;

    // Unlinks a known child; never throws, so the destructor can use it.
    void unlinkChild(cXMLElement* node);
    void dumpTo(std::string& out, int depth) const;

public:
    // Null texts read as empty. With a parent, the new element becomes its last child.
    cXMLElement(const char* tagname, const char* srclocation, cXMLElement* parent);
    cXMLElement(const cXMLElement&) = delete;
    cXMLElement& operator=(const cXMLElement&) = delete;

    virtual void setNodeValue(const char* s, int len);
    virtual void appendNodeValue(const char* s, int len);
    virtual ~cXMLElement();
    virtual void setAttribute(const char* attr, const char* value);
    // Both take node away from its current parent first. where must be a child of this element.
    virtual void appendChild(cXMLElement* node);
    virtual void insertChildBefore(cXMLElement* where, cXMLElement* node);
    // Detaches a child without deleting it; the caller owns it afterwards.
    virtual cXMLElement* removeChild(cXMLElement* node);

    virtual const char* getTagName() const { return ename.c_str(); }
    virtual const char* getSourceLocation() const { return srcloc.c_str(); }
    virtual const char* getNodeValue() const { return value.c_str(); }
    // Null when the element has no such attribute.
    virtual const char* getAttribute(const char* attr) const;
    virtual bool hasAttributes() const { return !attrs.empty(); }
    virtual const cXMLAttributeMap& getAttributes() const { return attrs; }
    virtual cXMLElement* getParentNode() const { return parent; }
    virtual bool hasChildren() const { return firstChild != nullptr; }
    virtual cXMLElement* getFirstChild() const { return firstChild; }
    virtual cXMLElement* getLastChild() const { return lastChild; }
    virtual cXMLElement* getNextSibling() const { return nextSibling; }
    virtual cXMLElement* getPreviousSibling() const { return prevSibling; }
    // Tags compare ignoring letter case in these queries.
    virtual cXMLElement* getFirstChildWithTag(const char* tagname) const;
    virtual cXMLElement* getNextSiblingWithTag(const char* tagname) const;
    virtual cXMLElementList getChildren() const;
    virtual cXMLElementList getChildrenByTagName(const char* tagname) const;
    // This element when it matches, then the matching descendants in document order.
    virtual cXMLElementList getElementsByTagName(const char* tagname) const;

    // The first child with that tag (any tag when null) that has the attribute, with exactly
    // that value unless value is null.
    cXMLElement* getFirstChildWithAttribute(const char* tagname, const char* attr,
                                            const char* attrvalue = nullptr) const;
    // This element or the first descendant, depth first, whose "id" attribute equals id.
    cXMLElement* getElementById(const char* idattrvalue) const;
    // The first element that the path expression selects with this element as the context, or
    // null. An absolute path needs root, whose parent (the document node) must exist.
    cXMLElement* getElementByPath(const char* pathexpression, cXMLElement* root = nullptr,
                                  ParamResolver* resolver = nullptr) const;
    static cXMLElement* getDocumentElementByPath(cXMLElement* documentnode, const char* pathexpression,
                                                 ParamResolver* resolver = nullptr);

    // Writes the subtree to ev, indented two blanks per level starting at depth.
    void debugDump(int depth = 0) const;
};

// Resolves the names of the module, its parent and its grandparent ("MODULE_FULLPATH",
// "PARENTMODULE_INDEX", "GRANDPARENTMODULE_ID", ...).
class ModNameParamResolver : public cXMLElement::ParamResolver {
protected:
    cModule* mod;

public:
    explicit ModNameParamResolver(cModule* mod) : mod(mod) {}
    bool resolve(const char* paramname, std::string& value) override;
};

// Resolves names from a map of texts.
class StringMapParamResolver : public cXMLElement::ParamResolver {
public:
    typedef std::map<std::string, std::string> StringMap;

protected:
    StringMap params;

public:
    explicit StringMapParamResolver(const StringMap& m) : params(m) {}
    bool resolve(const char* paramname, std::string& value) override;
};

#endif
