/*
 * Creates elements through the nedElementKinds table, indexed directly by tag code or searched
 * from the start by tag name.
 */
#include "ned/nedelementfactory.h"

#include <cstring>

#include "ned/nederror.h"
#include "nedelements.h"

NEDElementFactory* NEDElementFactory::getInstance()
{
    static NEDElementFactory instance;
    return &instance;
}

NEDElement* NEDElementFactory::createElement(int tagcode)
{
    // The code is an index into the table, so it is checked before use.
    if (tagcode < 0 || tagcode >= NED_NUM_TAG_CODES)
        throw new NEDException("unknown tag code %d, cannot create object to represent it", tagcode);
    return nedElementKinds[tagcode].create();
}

NEDElement* NEDElementFactory::createElement(const char* tagname)
{
    // Null becomes the empty name, so neither strcmp() nor the message gets a null pointer.
    const char* name = tagname ? tagname : "";
    for (const NEDElementKind& kind : nedElementKinds)
        if (kind.tagName[0] == name[0] && strcmp(kind.tagName, name) == 0)
            return kind.create();
    throw new NEDException("unknown tag '%s', cannot create object to represent it", name);
}
