// NEDElement: one element of a NED description held in memory, the abstract base of the element
// classes generated into nedelements.h. An element has an id, a source location, links to its
// parent, children and siblings, and text access to its attributes by index and by name; the
// concrete class supplies the tag and stores the attributes. An element owns its children
// (deleting it deletes the whole subtree) and its user data object.
#ifndef ZRX_NED_NEDELEMENT_H
#define ZRX_NED_NEDELEMENT_H

#include <string>

// Data a program hangs on an element; the element deletes it.
class NEDUserData {
public:
    virtual ~NEDUserData() = default;
};

// The code an enumerated attribute holds until something sets it; it reads back as the empty text.
enum { NED_UNSET = -1 };

class NEDElement {
    int id;
    std::string srcloc;
    NEDElement* parent = nullptr;
    NEDElement* firstchild = nullptr;
    NEDElement* lastchild = nullptr;
    NEDElement* prevsibling = nullptr;
    NEDElement* nextsibling = nullptr;
    NEDUserData* userdata = nullptr;

    // Takes a known child out of the list; never throws, so destructors can use it.
    void unlinkChild(NEDElement* node);
    void destroyChildren();

public:
    NEDElement();
    // Creates the element and appends it to parent (when given).
    explicit NEDElement(NEDElement* parent);
    NEDElement(const NEDElement&) = delete;
    NEDElement& operator=(const NEDElement&) = delete;
    virtual ~NEDElement();

    virtual const char* getTagName() const = 0;
    virtual int getTagCode() const = 0;
    virtual int getId() const;
    virtual void setId(int id);
    virtual const char* getSourceLocation() const;
    virtual void setSourceLocation(const char* loc);
    // Sets every attribute whose default is not empty to its default.
    virtual void applyDefaults();

    // Attributes by index 0..n-1 and by name; an unknown name or index reads as null and
    // is ignored when set. Bool and enumerated attributes throw NEDException* on a bad text.
    virtual int getNumAttributes() const = 0;
    virtual const char* getAttributeName(int k) const = 0;
    virtual int lookupAttribute(const char* attr) const;
    virtual const char* getAttribute(const char* attr) const;
    virtual const char* getAttribute(int k) const = 0;
    virtual void setAttribute(const char* attr, const char* value);
    virtual void setAttribute(int k, const char* value) = 0;
    virtual const char* getAttributeDefault(const char* attr) const;
    virtual const char* getAttributeDefault(int k) const = 0;

    virtual NEDElement* getParent() const;
    virtual NEDElement* getFirstChild() const;
    virtual NEDElement* getLastChild() const;
    virtual NEDElement* getNextSibling() const;
    virtual NEDElement* getPreviousSibling() const;
    // Both take node away from its current parent first. where must be a child of this element
    // (null appends); node must not be this element or one of its ancestors.
    virtual void appendChild(NEDElement* node);
    virtual void insertChildBefore(NEDElement* where, NEDElement* node);
    // Detaches a child without deleting it; the caller owns it afterwards.
    virtual NEDElement* removeChild(NEDElement* node);
    virtual NEDElement* getFirstChildWithTag(int tagcode) const;
    virtual NEDElement* getNextSiblingWithTag(int tagcode) const;
    virtual int getNumChildren() const;
    virtual int getNumChildrenWithTag(int tagcode) const;
    // Takes ownership of data; deletes the previous user data object.
    virtual void setUserData(NEDUserData* data);
    virtual NEDUserData* getUserData() const;

    // The first child with that tag whose attribute attr equals value.
    NEDElement* getFirstChildWithAttribute(int tagcode, const char* attr, const char* value) const;
    // The nearest ancestor (never this element) with that tag.
    NEDElement* getParentWithTag(int tagcode) const;

    // Conversions of the attribute texts; they throw NEDException* on a bad input.
    static bool stringToBool(const char* s);
    static const char* boolToString(bool b);
    static int stringToEnum(const char* s, const char* const names[], const int vals[], int n);
    static const char* enumToString(int b, const char* const names[], const int vals[], int n);
};

#endif
