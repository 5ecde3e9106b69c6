// cXMLSAXHandler: builds a cXMLElement tree from the events of SAXParser. The tree is a document
// node (tag "/", empty location) whose child is the file's root element; every element records
// the file name and line of its start tag, and the text of all its character events joined.
// Comments and processing instructions are dropped. The handler owns the tree until getTree.
#ifndef ZRX_ENVIRONMENT_CXMLSAXHANDLER_H
#define ZRX_ENVIRONMENT_CXMLSAXHANDLER_H

#include "ned/saxhandler.h"

class cXMLElement;

class cXMLSAXHandler : public SAXHandler {
    cXMLElement* root;
    cXMLElement* current;
    const char* sourcefilename;

public:
    // The file name is not copied: it must outlive the handler (null reads as empty).
    explicit cXMLSAXHandler(const char* sourcefilename);
    ~cXMLSAXHandler() override;

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    void characterData(const char* text, int length) override;

    // Hands over the document built so far and starts a new empty one.
    virtual cXMLElement* getTree();
};

#endif
