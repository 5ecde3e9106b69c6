// Visitors that collect objects for the script's lists and searches, count children, and open
// inspectors for objects found by full path and class name.
#ifndef ZRX_GUI_INSPECTORVISITORS_H
#define ZRX_GUI_INSPECTORVISITORS_H

#include <memory>
#include <string>
#include <vector>

#include "kernel/cvisitor.h"

class cObject;
class cPatternMatcher;

// The object itself, then everything below it depth first, up to a size limit (0: none).
class cCollectObjectsVisitor : public cVisitor {
protected:
    std::vector<cObject*> objects;
    int sizelimit = 0;

    void add(cObject* obj);

public:
    cCollectObjectsVisitor() { objects.reserve(16); }
    void setSizeLimit(int limit) { sizelimit = limit; }
    void visit(cObject* obj) override;
    cObject** getArray() { return objects.data(); }
    int getArraySize() const { return (int)objects.size(); }
    const std::vector<cObject*>& getObjects() const { return objects; }
};

// Categories of cFilteredCollectObjectsVisitor, by bit.
enum {
    CATEGORY_MODULES = 1,
    CATEGORY_QUEUES = 2,
    CATEGORY_STATISTICS = 4,
    CATEGORY_MESSAGES = 8,
    CATEGORY_VARIABLES = 16,
    CATEGORY_MODPARAMS = 32,
    CATEGORY_CHANSGATES = 64,
    CATEGORY_OTHERS = 128,
    CATEGORY_ALL = -1
};

// Collects the objects of the selected categories whose full path and class name match the
// patterns (case-insensitive, whole text); descends into every object.
class cFilteredCollectObjectsVisitor : public cCollectObjectsVisitor {
    int category = CATEGORY_ALL;
    std::unique_ptr<cPatternMatcher> classnamepattern;
    std::unique_ptr<cPatternMatcher> objfullpathpattern;

public:
    cFilteredCollectObjectsVisitor();
    ~cFilteredCollectObjectsVisitor() override;
    // An empty pattern matches everything; a pattern syntax error is thrown to the caller.
    void setFilterPars(int category, const char* classNamePattern, const char* objFullPathPattern);
    void visit(cObject* obj) override;
    // Whether the object falls into one of the categories of the mask.
    static bool inCategories(cObject* obj, int category);
};

// Exactly the direct children of the parent.
class cCollectChildrenVisitor : public cCollectObjectsVisitor {
    cObject* parent;

public:
    explicit cCollectChildrenVisitor(cObject* parent) : parent(parent) {}
    void visit(cObject* obj) override;
};

class cCountChildrenVisitor : public cVisitor {
    cObject* parent;
    int count = 0;

public:
    explicit cCountChildrenVisitor(cObject* parent) : parent(parent) {}
    void visit(cObject* obj) override;
    int getCount() const { return count; }
};

// Finds the objects of the given full path and class name, only walking down modules and the
// event set along the searched path; openInspectors() then opens an inspector of the given type
// for each of them that has none. Opening waits until the walk is over: it may show a message
// box, which lets other commands run, and they may delete objects that the walk stands on.
class cInspectByNameVisitor : public cVisitor {
    std::string fullpath;
    std::string classname;
    int type;
    std::string geometry;
    std::vector<cObject*> found;

public:
    cInspectByNameVisitor(const char* fullPath, const char* className, int type, const char* geometry);
    void visit(cObject* obj) override;
    // Skips the objects found that no longer exist.
    void openInspectors();
};

#endif
