/*
 * Runs a visitor over one object or its children, turning the exception that ends a walk early
 * into a false return value.
 */
#include "kernel/cvisitor.h"

#include "kernel/cobject.h"
#include "kernel/zrxutil.h"

bool cVisitor::process(cObject* obj)
{
    try {
        visit(obj);
    }
    catch (EndTraversalException&) {
        return false;
    }
    return true;
}

bool cVisitor::processChildrenOf(cObject* obj)
{
    try {
        obj->forEachChild(this);
    }
    catch (EndTraversalException&) {
        return false;
    }
    return true;
}

void cPrintInfoVisitor::visit(cObject* obj)
{
    os << obj->info() << "\n";
}

void cChildObjectFinderVisitor::visit(cObject* obj)
{
    if (zrx_strcmp(obj->name(), soughtname) == 0) {
        found = obj;
        throw EndTraversalException();
    }
}

// Tests the object before its children, so a parent is found ahead of a descendant with the same
// name.
void cRecursiveObjectFinderVisitor::visit(cObject* obj)
{
    if (zrx_strcmp(obj->name(), soughtname) == 0) {
        found = obj;
        throw EndTraversalException();
    }
    obj->forEachChild(this);
}
