/*
 * Turns start and end events into a tree without a stack of its own. The innermost open element is
 * current: a start event appends to it and moves down, an end event climbs back through getParent.
 * Once the root closes, current is null while root still holds the tree. A tree not taken with
 * getTree dies with the handler.
 */
#include "ned/nedsaxhandler.h"

#include "ned/nedelement.h"
#include "ned/nedelementfactory.h"
#include "ned/nederror.h"
#include "ned/saxparser.h"

NEDSAXHandler::NEDSAXHandler(const char* filename) : sourcefilename(filename ? filename : "") {}

NEDSAXHandler::~NEDSAXHandler()
{
    delete root;
}

void NEDSAXHandler::startElement(const char* name, const char** attributes)
{
    NEDElement* node;
    try {
        node = NEDElementFactory::getInstance()->createElement(name);
    }
    catch (NEDException* e) {
        // current is still the enclosing element here, or null when the root itself has the
        // unknown tag.
        NEDError(current, "error: %s", e->errorMessage());
        delete e;
        node = NEDElementFactory::getInstance()->createElement("unknown");
        node->setAttribute("element", name);
    }

    int line = parser ? parser->getCurrentLineNumber() : 0;
    node->setSourceLocation((sourcefilename + ":" + std::to_string(line)).c_str());

    // Names and values alternate, ended by a null name; a rejected attribute is reported and the
    // rest are still set.
    for (const char** att = attributes; att && att[0]; att += 2) {
        try {
            node->setAttribute(att[0], att[1] ? att[1] : "");
        }
        catch (NEDException* e) {
            NEDError(node, "error in attribute '%s': %s", att[0], e->errorMessage());
            delete e;
        }
    }

    if (!root)
        root = node;
    else if (current)
        current->appendChild(node);
    else
        // A second top-level element cannot come from one document; keep it rather than leak it.
        root->appendChild(node);
    current = node;
}

void NEDSAXHandler::endElement(const char*)
{
    if (current)
        current = current->getParent();
}

NEDElement* NEDSAXHandler::getTree()
{
    // Both pointers are cleared so that the destructor cannot delete the tree the caller now owns.
    NEDElement* tree = root;
    root = current = nullptr;
    return tree;
}

NEDElement* parseXmlNedFile(const char* filename)
{
    NEDSAXHandler handler(filename);
    SAXParser parser;
    parser.setHandler(&handler);
    if (!parser.parse(filename)) {
        NEDError(nullptr, "Error reading `%s': %s", filename ? filename : "", parser.getErrorMessage());
        // Leaving here destroys the handler together with any partly built tree.
        return nullptr;
    }
    return handler.getTree();
}
