/*
 * Keeps the list of inspector factories and scans it in order for the one claiming the highest
 * quality for an object.
 */
#include "gui/inspectorfactory.h"

cSingleton<cArray> inspectorfactories("inspectorfactories");

cInspectorFactory* findInspectorFactoryFor(cObject* obj, int type)
{
    if (!inspectorfactories.exists())
        return nullptr;
    cArray* list = inspectorfactories.instance();
    cInspectorFactory* best = nullptr;
    // Starting at 0 means that a factory answering 0 or less is not picked, even as the sole
    // match.
    double bestQuality = 0.0;
    for (int i = 0; i < list->items(); i++) {
        cInspectorFactory* factory = static_cast<cInspectorFactory*>(list->get(i));
        if (!factory || !factory->supportsObject(obj))
            continue;
        if (type != 0 && factory->inspectorType() != type)
            continue;
        double quality = factory->qualityAsDefault(obj);
        // Strictly greater: on a tie the earlier factory stays.
        if (quality > bestQuality) {
            bestQuality = quality;
            best = factory;
        }
    }
    return best;
}
