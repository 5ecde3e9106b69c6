/*
 * Walks the object tree through forEachChild(), which hands the children back to visit(), so each
 * visitor steers the walk by choosing whether to descend. The collectors append to one shared
 * vector through add(), which can end the whole walk early. Searching by name takes two steps: the
 * walk gathers the matches, and openInspectors() runs after it.
 */
#include "gui/inspectorvisitors.h"

#include "environment/cpatternmatcher.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/cchannel.h"
#include "kernel/cfsm.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodpar.h"
#include "kernel/cmodule.h"
#include "kernel/cmsgheap.h"
#include "kernel/cqueue.h"
#include "kernel/cwatch.h"
#include "stats/coutvector.h"
#include "stats/cstatistic.h"

void cCollectObjectsVisitor::add(cObject* obj)
{
    // Throwing ends the whole recursion at once. It happens when one object more than the limit
    // turns up: with a limit of 2 the third add() throws, and the two objects already collected
    // stay in the vector.
    if (sizelimit > 0 && (int)objects.size() == sizelimit)
        throw EndTraversalException();
    objects.push_back(obj);
}

void cCollectObjectsVisitor::visit(cObject* obj)
{
    add(obj);
    obj->forEachChild(this);
}

cFilteredCollectObjectsVisitor::cFilteredCollectObjectsVisitor() = default;
cFilteredCollectObjectsVisitor::~cFilteredCollectObjectsVisitor() = default;

void cFilteredCollectObjectsVisitor::setFilterPars(int cat, const char* classNamePattern,
                                                   const char* objFullPathPattern)
{
    category = cat;
    classnamepattern.reset();
    objfullpathpattern.reset();
    if (classNamePattern && *classNamePattern) {
        classnamepattern.reset(new cPatternMatcher());
        classnamepattern->setPattern(classNamePattern, false, true, false);
    }
    if (objFullPathPattern && *objFullPathPattern) {
        objfullpathpattern.reset(new cPatternMatcher());
        objfullpathpattern->setPattern(objFullPathPattern, false, true, false);
    }
}

bool cFilteredCollectObjectsVisitor::inCategories(cObject* obj, int cat)
{
    if (cat == CATEGORY_ALL)
        return true;
    bool module = dynamic_cast<cModule*>(obj) != nullptr;
    bool queue = dynamic_cast<cQueue*>(obj) != nullptr;
    bool watch = dynamic_cast<cWatchBase*>(obj) != nullptr;
    bool vector = dynamic_cast<cOutVector*>(obj) != nullptr;
    bool statistic = dynamic_cast<cStatistic*>(obj) != nullptr;
    bool message = dynamic_cast<cMessage*>(obj) != nullptr;
    bool fsm = dynamic_cast<cFSM*>(obj) != nullptr;
    bool modpar = dynamic_cast<cModulePar*>(obj) != nullptr;
    bool chanOrGate = dynamic_cast<cChannel*>(obj) != nullptr || dynamic_cast<cGate*>(obj) != nullptr;
    bool other = !module && !message && !queue && !watch && !fsm && !vector && !statistic && !modpar && !chanOrGate;
    // The categories overlap: a watch counts under both CATEGORY_STATISTICS and
    // CATEGORY_VARIABLES. CATEGORY_OTHERS takes what none of the casts above recognised.
    return ((cat & CATEGORY_MODULES) && module) || ((cat & CATEGORY_QUEUES) && queue) ||
           ((cat & CATEGORY_STATISTICS) && (vector || watch || statistic)) || ((cat & CATEGORY_MESSAGES) && message) ||
           ((cat & CATEGORY_VARIABLES) && (watch || fsm)) || ((cat & CATEGORY_MODPARAMS) && modpar) ||
           ((cat & CATEGORY_CHANSGATES) && chanOrGate) || ((cat & CATEGORY_OTHERS) && other);
}

void cFilteredCollectObjectsVisitor::visit(cObject* obj)
{
    // The category is tested first, so the full path is built only for objects that pass it. A
    // rejected object is still entered below, since its children may match.
    bool ok = inCategories(obj, category) &&
              (!objfullpathpattern || objfullpathpattern->matches(obj->fullPath().c_str())) &&
              (!classnamepattern || classnamepattern->matches(obj->className()));
    if (ok)
        add(obj);
    obj->forEachChild(this);
}

void cCollectChildrenVisitor::visit(cObject* obj)
{
    if (obj == parent)
        obj->forEachChild(this);
    else
        add(obj);
}

void cCountChildrenVisitor::visit(cObject* obj)
{
    if (obj == parent)
        obj->forEachChild(this);
    else
        count++;
}

cInspectByNameVisitor::cInspectByNameVisitor(const char* fullPath, const char* className, int typ, const char* geom)
    : fullpath(fullPath ? fullPath : ""), classname(className ? className : ""), type(typ), geometry(geom ? geom : "")
{
}

void cInspectByNameVisitor::visit(cObject* obj)
{
    // The prefix test compares plain text: a search for "net.ab.q" enters "net.ab" and also
    // "net.a", where it then finds nothing.
    std::string path = obj->fullPath();
    // Only the modules and the event set on the way to the searched path are worth entering.
    if ((dynamic_cast<cModule*>(obj) || dynamic_cast<cMessageHeap*>(obj)) &&
        fullpath.compare(0, path.size(), path) != 0)
        return;
    // A match is not entered, so nothing below it is searched.
    if (path != fullpath || classname != obj->className()) {
        obj->forEachChild(this);
        return;
    }
    registerObjectReference(obj);
    found.push_back(obj);
}

void cInspectByNameVisitor::openInspectors()
{
    // Existence is tested anew for each object, because opening the previous inspector may have
    // deleted this one.
    TZorvaTkApp* app = getTkApplication();
    for (cObject* obj : found)
        if (app && isLiveObject(obj) && !app->findInspector(obj, type))
            app->inspect(obj, type, geometry.c_str(), nullptr);
}
