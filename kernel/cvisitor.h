// cVisitor: walks the children of an object through forEachChild(). A visitor ends the walk
// early by throwing EndTraversalException from visit().
#ifndef ZRX_KERNEL_CVISITOR_H
#define ZRX_KERNEL_CVISITOR_H

#include <ostream>

#include "kernel/defs.h"

class cVisitor {
public:
    class EndTraversalException {};

    virtual ~cVisitor() {}
    virtual bool process(cObject* obj);
    virtual bool processChildrenOf(cObject* obj);
    virtual void visit(cObject* obj) = 0;
};

// Writes one info() line per visited object.
class cPrintInfoVisitor : public cVisitor {
    std::ostream& os;

public:
    explicit cPrintInfoVisitor(std::ostream& os) : os(os) {}
    void visit(cObject* obj) override;
};

// Finds the first child of the given name.
class cChildObjectFinderVisitor : public cVisitor {
protected:
    const char* soughtname;
    cObject* found = nullptr;

public:
    explicit cChildObjectFinderVisitor(const char* name) : soughtname(name) {}
    void visit(cObject* obj) override;
    cObject* result() const { return found; }
};

// Finds the first object of the given name, depth first.
class cRecursiveObjectFinderVisitor : public cChildObjectFinderVisitor {
public:
    explicit cRecursiveObjectFinderVisitor(const char* name) : cChildObjectFinderVisitor(name) {}
    void visit(cObject* obj) override;
};

#endif
