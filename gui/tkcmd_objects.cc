// Objects as the script sees them: names, classes, fields, children, searches, parameters and
// the future event set.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "environment/cpatternmatcher.h"
#include "gui/inspectorvisitors.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkcmd.h"
#include "kernel/carray.h"
#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cdispstr.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cmsgheap.h"
#include "kernel/cpar.h"
#include "kernel/cqueue.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/cwatch.h"
#include "kernel/zrxutil.h"
#include "stats/coutvector.h"
#include "stats/cstatistic.h"

namespace tkcmd {

int getObjectFullName_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, obj->fullName());
}

int getObjectFullPath_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, obj->fullPath());
}

int getObjectClassName_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return ok(interp, obj->className());
}

int getObjectBaseClass_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    // The first cast that succeeds decides, so a class must stand before any class it derives
    // from. An object of a user's class derived from cQueue reports "cQueue", while
    // getObjectClassName_cmd reports the user's class. An object that matches none of the casts
    // reports its own class name.
    const char* base = dynamic_cast<cSimpleModule*>(obj)     ? "cSimpleModule"
                       : dynamic_cast<cCompoundModule*>(obj) ? "cCompoundModule"
                       : dynamic_cast<cMessage*>(obj)        ? "cMessage"
                       : dynamic_cast<cArray*>(obj)          ? "cArray"
                       : dynamic_cast<cQueue*>(obj)          ? "cQueue"
                       : dynamic_cast<cGate*>(obj)           ? "cGate"
                       : dynamic_cast<cPar*>(obj)            ? "cPar"
                       : dynamic_cast<cChannel*>(obj)        ? "cChannel"
                       : dynamic_cast<cOutVector*>(obj)      ? "cOutVector"
                       : dynamic_cast<cStatistic*>(obj)      ? "cStatistic"
                       : dynamic_cast<cMessageHeap*>(obj)    ? "cMessageHeap"
                       : dynamic_cast<cWatchBase*>(obj)      ? "cWatchBase"
                                                             : obj->className();
    return ok(interp, base);
}

int getObjectId_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    cModule* mod = dynamic_cast<cModule*>(obj);
    // Only modules have an id here; other objects give an empty string and no error, so one call
    // suits an object of any kind.
    return ok(interp, mod ? std::to_string(mod->id()) : std::string());
}

int getObjectInfoString_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    return guarded(interp, [&] { return ok(interp, obj->info()); });
}

// An object list: each reference followed by a blank.
std::string objectList(const std::vector<cObject*>& objects)
{
    std::string list;
    char ref[48];
    // Twenty characters per reference is only an estimate that saves reallocations; longer
    // references still fit, as the string grows.
    list.reserve(objects.size() * 20);
    for (cObject* o : objects) {
        // The one buffer is reused for each object, so its text has to be appended before the next
        // pass overwrites it. The blank after the last reference stays, and an empty vector gives
        // an empty string.
        list += ptrToStr(o, ref);
        list += ' ';
    }
    return list;
}

int getChildObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    // The object is given twice: to the visitor as the parent whose children are wanted, and to
    // process() as the place where the walk starts.
    cCollectChildrenVisitor visitor(obj);
    visitor.process(obj);
    return ok(interp, objectList(visitor.getObjects()));
}

int getNumChildObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    cCountChildrenVisitor visitor(obj);
    visitor.process(obj);
    return ok(interp, std::to_string(visitor.getCount()));
}

// Stops at the first child.
class FirstChildVisitor : public cVisitor {
    // Borrowed, and used only for comparing addresses, to tell the start of the walk from its
    // children.
    cObject* parent;

public:
    bool found = false;
    explicit FirstChildVisitor(cObject* p) : parent(p) {}
    void visit(cObject* obj) override
    {
        // The walk begins with the parent itself, which is not a child: it only passes the visitor
        // on to its children. If there are none, forEachChild() comes back without another visit
        // and found stays false.
        if (obj == parent) {
            obj->forEachChild(this);
            return;
        }
        found = true;
        // The exception cuts the walk short, so an object with thousands of children costs one
        // visit. found must be set before the throw. hasChildObjects_cmd has no handler, so it
        // relies on process() to end the exception.
        throw EndTraversalException();
    }
};

int hasChildObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    FirstChildVisitor visitor(obj);
    visitor.process(obj);
    return ok(interp, visitor.found ? "1" : "0");
}

// Shared by unknown field names and by known fields that the object's class does not have, so a
// script cannot tell the two cases apart by the text.
const char* const NO_SUCH_FIELD = "no such field in this object";

int getObjectField_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    OBJECT_ARG(obj, argv[1]);
    const char* field = argv[2];
    // Each cast gives null when the object is of another kind. The branches below test these
    // pointers to decide whether a field exists for this object.
    cModule* mod = dynamic_cast<cModule*>(obj);
    cMessage* msg = dynamic_cast<cMessage*>(obj);
    cGate* gate = dynamic_cast<cGate*>(obj);
    cQueue* queue = dynamic_cast<cQueue*>(obj);
    return guarded(interp, [&] {
        if (strcmp(field, "fullName") == 0)
            return ok(interp, obj->fullName());
        if (strcmp(field, "fullPath") == 0)
            return ok(interp, obj->fullPath());
        if (strcmp(field, "className") == 0)
            return ok(interp, obj->className());
        if (strcmp(field, "info") == 0)
            return ok(interp, obj->info());
        if (strcmp(field, "detailedInfo") == 0)
            return ok(interp, obj->detailedInfo());
        if (strcmp(field, "displayString") == 0) {
            // An object without a display string yields an empty text, not an error. The error
            // below is kept for kinds of objects that have no such field.
            if (mod)
                return ok(interp, mod->hasDisplayString() ? mod->displayString().getString() : "");
            if (msg)
                return ok(interp, msg->displayString());
            if (gate)
                return ok(interp, gate->hasDisplayString() ? gate->displayString().getString() : "");
            return error(interp, NO_SUCH_FIELD);
        }
        if (strcmp(field, "backgroundDisplayString") == 0) {
            if (!mod)
                return error(interp, NO_SUCH_FIELD);
            return ok(interp, mod->hasBackgroundDisplayString() ? mod->backgroundDisplayString().getString() : "");
        }
        if (strcmp(field, "kind") == 0) {
            if (!msg)
                return error(interp, NO_SUCH_FIELD);
            return ok(interp, std::to_string(msg->kind()));
        }
        // One field name serves two kinds of objects: a message gives its own length and a queue
        // gives the queue's length.
        if (strcmp(field, "length") == 0) {
            if (msg)
                return ok(interp, std::to_string(msg->length()));
            if (queue)
                return ok(interp, std::to_string(queue->length()));
            return error(interp, NO_SUCH_FIELD);
        }
        return error(interp, NO_SUCH_FIELD);
    });
}

int moduleByPath_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    // Should no module be found and the pointer be null, the script gets the same text as from
    // objectNullPointer_cmd and can compare the two.
    return guarded(interp, [&] { return ok(interp, ptrToStr(simulation.moduleByPath(argv[1]))); });
}

int fesMsgs_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    int n = atoi(argv[1]);
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    // The list ends at whichever comes first, the requested count or the end of the queue: 5
    // requested with 3 queued gives 3. Zero, a negative count or text that is not a number gives
    // an empty list. The queue is read in its present order; sorting it is left to
    // sortFesAndGetRange_cmd.
    for (int i = 0; i < n && i < simulation.msgQueue.length(); i++)
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(ptrToStr(simulation.msgQueue.peek(i)), -1));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int sortFesAndGetRange_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    ARGCOUNT(argc == 1);
    cMessageHeap& fes = simulation.msgQueue;
    // Sorting must come first: the code below takes the first later arrival as the nearest one and
    // the last entry as the farthest. The order stays behind in the queue for commands that read
    // it afterwards.
    fes.sort();
    // An empty queue has to leave here, since the last entry is read below at length() - 1.
    if (fes.length() == 0)
        return ok(interp, "0 0");
    simtime_t now = simulation.simTime();
    // This value stands if every message arrives at the present time, which makes the first offset
    // 0.
    simtime_t first = now;
    for (int i = 0; i < fes.length(); i++) {
        // Messages due right now are passed over, so the first offset is the smallest one that
        // differs from 0. With the time at 10 and arrivals at 10, 10, 12 and 30, the result is 2
        // and 20.
        if (fes.peek(i)->arrivalTime() != now) {
            first = fes.peek(i)->arrivalTime();
            break;
        }
    }
    simtime_t last = fes.peek(fes.length() - 1)->arrivalTime();
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(interp, list, Tcl_NewDoubleObj(first - now));
    Tcl_ListObjAppendElement(interp, list, Tcl_NewDoubleObj(last - now));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int msgArrTimeFromNow_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    OBJECT_ARG(obj, argv[1]);
    cMessage* msg = dynamic_cast<cMessage*>(obj);
    if (!msg)
        return error(interp, "object is not a message");
    // The offset is relative to the present simulation time, so it is negative for a message whose
    // arrival time has passed.
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(msg->arrivalTime() - simulation.simTime()));
    return TCL_OK;
}

// Common body of the commands below that take no arguments and return one fixed object. The
// argument count is checked here, which is why they pass argc on. A null object is allowed and
// gives the null reference.
int objectResult(Tcl_Interp* interp, int argc, cObject* obj)
{
    ARGCOUNT(argc == 1);
    return ok(interp, ptrToStr(obj));
}

int objectNullPointer_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, nullptr);
}
int objectSimulation_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, &simulation);
}
int objectSystemModule_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, simulation.systemModule());
}
int objectMessageQueue_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, &simulation.msgQueue);
}
// This command and the four after it return the global registries as ordinary object references,
// so a script can hand them to the commands that take an object, such as getChildObjects_cmd.
int objectNetworks_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, networks.instance());
}
int objectModuleTypes_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, modtypes.instance());
}
int objectChannelTypes_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, channeltypes.instance());
}
int objectFunctions_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, functions.instance());
}
int objectClasses_cmd(ClientData, Tcl_Interp* interp, int argc, const char**)
{
    return objectResult(interp, argc, classes.instance());
}

int getSubObjects_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    OBJECT_ARG(obj, argv[1]);
    int maxCount = atoi(argv[2]);
    // atoi also returns 0 for text that is not a number, so this test refuses both.
    if (maxCount == 0)
        return error(interp, "maxcount must be a nonzero integer");
    cCollectObjectsVisitor visitor;
    // A negative count reaches the visitor as limit 0, which is why a plain 0 from the script is
    // refused above: -1 becomes 0, and 50 stays 50.
    visitor.setSizeLimit(maxCount < 0 ? 0 : maxCount);
    visitor.process(obj);
    return ok(interp, objectList(visitor.getObjects()));
}

// The letters of the search dialog's categories; "a" stands for all of them.
int categoriesArg(const char* text)
{
    // One "a" anywhere in the text is enough, whatever other letters stand beside it.
    if (strchr(text, 'a'))
        return CATEGORY_ALL;
    static const struct {
        char letter;
        int bit;
    } letters[] = {{'m', CATEGORY_MODULES},    {'q', CATEGORY_QUEUES},    {'s', CATEGORY_STATISTICS},
                   {'g', CATEGORY_MESSAGES},   {'v', CATEGORY_VARIABLES}, {'p', CATEGORY_MODPARAMS},
                   {'c', CATEGORY_CHANSGATES}, {'o', CATEGORY_OTHERS}};
    int mask = 0;
    // Each letter adds its bit, so order and repetition make no difference: "mq" and "qmq" both
    // give modules and queues. Letters that are not in the table are ignored, and an empty text
    // gives 0.
    for (const char* c = text; *c; c++)
        for (const auto& l : letters)
            if (*c == l.letter)
                mask |= l.bit;
    return mask;
}

// The arguments are the object, the category letters, two filter texts handed to the visitor, the
// maximum count and the sort criterion. Both the count and the criterion are checked before the
// search, which may be long, begins.
int getSubObjectsFilt_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 7);
    OBJECT_ARG(obj, argv[1]);
    int category = categoriesArg(argv[2]);
    int maxCount = atoi(argv[5]);
    if (maxCount == 0)
        return error(interp, "maxcount must be a nonzero integer");
    const char* orderBy = argv[6];
    enum { NONE, NAME, FULLNAME, CLASS } order = NONE;
    // The criteria are matched letter for letter, including the blank in "Full name". An empty
    // criterion is valid and leaves the objects in the order in which the visitor found them.
    if (strcmp(orderBy, "Name") == 0)
        order = NAME;
    else if (strcmp(orderBy, "Full name") == 0)
        order = FULLNAME;
    else if (strcmp(orderBy, "Class") == 0)
        order = CLASS;
    else if (*orderBy)
        return error(interp, "wrong sort criteria");
    return guarded(interp, [&] {
        cFilteredCollectObjectsVisitor visitor;
        // The limit applies while collecting and the sorting comes afterwards. A limited search
        // therefore returns the first objects found, put in order, and not the first ones of the
        // complete sorted list.
        visitor.setSizeLimit(maxCount < 0 ? 0 : maxCount);
        visitor.setFilterPars(category, argv[3], argv[4]);
        visitor.process(obj);
        // This is a copy, so sorting it does not disturb the visitor's own vector.
        std::vector<cObject*> found = visitor.getObjects();
        // std::sort rather than qsort: a search that finds nothing leaves an empty vector whose
        // data() may be null, which qsort must never be given.
        if (order == NAME)
            std::sort(found.begin(), found.end(),
                      [](cObject* x, cObject* y) { return zrx_strcmp(x->fullName(), y->fullName()) < 0; });
        else if (order == CLASS)
            std::sort(found.begin(), found.end(),
                      [](cObject* x, cObject* y) { return zrx_strcmp(x->className(), y->className()) < 0; });
        else if (order == FULLNAME) {
            // Each full path is built once and kept whole, however long it is.
            std::vector<std::pair<std::string, cObject*>> keyed;
            keyed.reserve(found.size());
            for (cObject* o : found)
                keyed.emplace_back(o->fullPath(), o);
            // Only the paths are compared. std::sort is not stable, so objects with equal keys may
            // come out in any order; the same holds for the two sorts above.
            std::sort(keyed.begin(), keyed.end(),
                      [](const std::pair<std::string, cObject*>& x, const std::pair<std::string, cObject*>& y) {
                          return zrx_strcmp(x.first.c_str(), y.first.c_str()) < 0;
                      });
            // The sorted pointers go back into found, so all the orders share the same return
            // below.
            for (size_t i = 0; i < keyed.size(); i++)
                found[i] = keyed[i].second;
        }
        return ok(interp, objectList(found));
    });
}

int patMatch_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    return guarded(interp, [&] {
        cPatternMatcher matcher;
        matcher.setPattern(argv[2], false, true, true);
        return ok(interp, matcher.matches(argv[1]) ? "1" : "0");
    });
}

// Gives null for an object that is not a module and sets no error; the callers do that themselves.
cModule* moduleArg(cObject* obj)
{
    return dynamic_cast<cModule*>(obj);
}

int getModulePar_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 3);
    OBJECT_ARG(obj, argv[1]);
    cModule* mod = moduleArg(obj);
    if (!mod)
        return error(interp, "object is not a module");
    return guarded(interp, [&] { return ok(interp, mod->par(argv[2]).getAsText()); });
}

int setModulePar_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 4);
    OBJECT_ARG(obj, argv[1]);
    cModule* mod = moduleArg(obj);
    if (!mod)
        return error(interp, "object is not a module");
    return guarded(interp, [&] {
        // The reference is to the module's own parameter, so the text set below changes the module
        // and not a copy.
        cPar& par = mod->par(argv[2]);
        par.setFromText(argv[3], '?');
        // The windows are told after the new value is in place, so that they show it. The result
        // is cleared only after that, because the scripts these windows evaluate may leave one of
        // their own.
        notifyWrittenBack(&par);
        Tcl_ResetResult(interp);
        return TCL_OK;
    });
}

} // namespace tkcmd
