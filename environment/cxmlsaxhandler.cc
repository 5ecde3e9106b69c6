/*
 * Builds a cXMLElement tree from SAX events: a start event adds a node under the current one and
 * descends into it, an end event climbs back to the parent, and text goes to whichever node is
 * current.
 */
#include "environment/cxmlsaxhandler.h"

#include <string>

#include "kernel/cxmlelement.h"
#include "ned/saxparser.h"

cXMLSAXHandler::cXMLSAXHandler(const char* sourcefilename)
    : root(new cXMLElement("/", "", nullptr)), current(root), sourcefilename(sourcefilename ? sourcefilename : "")
{
}

cXMLSAXHandler::~cXMLSAXHandler()
{
    delete root;
}

void cXMLSAXHandler::startElement(const char* name, const char** attributes)
{
    int line = parser ? parser->getCurrentLineNumber() : 0;
    std::string location = std::string(sourcefilename) + ":" + std::to_string(line);
    cXMLElement* node = new cXMLElement(name, location.c_str(), current);
    for (const char** att = attributes; att && att[0]; att += 2)
        node->setAttribute(att[0], att[1]);
    current = node;
}

void cXMLSAXHandler::endElement(const char*)
{
    // The document node never ends: an unbalanced end event leaves it current.
    if (current != root)
        current = current->getParentNode();
}

void cXMLSAXHandler::characterData(const char* text, int length)
{
    current->appendNodeValue(text, length);
}

cXMLElement* cXMLSAXHandler::getTree()
{
    cXMLElement* tree = root;
    // A fresh document node takes the old one's place, so the destructor never deletes the tree
    // handed out, which now belongs to the caller.
    root = current = new cXMLElement("/", "", nullptr);
    return tree;
}
