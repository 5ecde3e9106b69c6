// Inspector factories: one per inspector class, registered in "inspectorfactories" at a fixed
// place each, and chosen for an object by the highest quality (the earlier factory on a tie).
#ifndef ZRX_GUI_INSPECTORFACTORY_H
#define ZRX_GUI_INSPECTORFACTORY_H

#include "kernel/carray.h"
#include "kernel/cobject.h"
#include "kernel/onstartup.h"

class TInspector;

class cInspectorFactory : public cObject {
public:
    explicit cInspectorFactory(const char* name) : cObject(name) {}
    cInspectorFactory(const cInspectorFactory& other) : cObject(other) { copyNotSupported(); }
    cInspectorFactory& operator=(const cInspectorFactory&)
    {
        copyNotSupported();
        return *this;
    }
    cPolymorphic* dup() const override
    {
        copyNotSupported();
        return nullptr;
    }

    virtual bool supportsObject(cObject* obj) = 0;
    virtual int inspectorType() = 0;
    virtual double qualityAsDefault(cObject* obj) = 0;
    virtual TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) = 0;
};

extern cSingleton<cArray> inspectorfactories; // cInspectorFactory

// The factory that shows the object best with the given type (0: any type), or null.
cInspectorFactory* findInspectorFactoryFor(cObject* obj, int type);

// The places of the factories in "inspectorfactories": the order in which they are tried.
enum {
    INSPFACTORY_PAR = 0,
    INSPFACTORY_WATCH,
    INSPFACTORY_MESSAGE,
    INSPFACTORY_CONTAINER,
    INSPFACTORY_OBJ,
    INSPFACTORY_GRAPHICALGATE,
    INSPFACTORY_GATE,
    INSPFACTORY_SIMPLEMOD,
    INSPFACTORY_COMPOUNDMOD,
    INSPFACTORY_GRAPHICALMOD,
    INSPFACTORY_MODULEWINDOW,
    INSPFACTORY_OUTVECTOR,
    INSPFACTORY_HISTOGRAM,
    INSPFACTORY_STATISTIC
};

// Registers a factory of class CLASSNAME (default-constructible) at its place PLACE, one of the
// INSPFACTORY_ values, so that the order of the list does not depend on the order of start-up.
#define Register_InspectorFactory(CLASSNAME, PLACE)                                                                    \
    EXECUTE_ON_STARTUP(inspectorfactories.instance()->addAt(PLACE, new CLASSNAME(#CLASSNAME)))

#endif
