// NEDSAXHandler: builds a NED element tree from the events of SAXParser, for NED files in XML
// form. Each XML element becomes the NED element of the same tag (an "unknown" element when the
// factory knows no such tag) with the XML attributes set on it; text and comments are dropped.
// Problems are reported through NEDError, and the events go on. The handler owns the tree until
// getTree hands it over.
#ifndef ZRX_NED_NEDSAXHANDLER_H
#define ZRX_NED_NEDSAXHANDLER_H

#include <string>

#include "ned/saxhandler.h"

class NEDElement;

class NEDSAXHandler : public SAXHandler {
    NEDElement* root = nullptr;
    NEDElement* current = nullptr;
    std::string sourcefilename;

public:
    // filename is used in the elements' source locations (null reads as empty).
    explicit NEDSAXHandler(const char* filename);
    ~NEDSAXHandler() override;
    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    // The root element; afterwards the handler holds no tree (a second call gives null).
    virtual NEDElement* getTree();
};

// Reads a NED file in XML form into a new tree (the caller owns it). A file that does not read
// is reported through NEDError as "Error reading `<file>': <the parser's error text>" and gives
// null; problems in the elements are reported the same way but the tree is still returned.
NEDElement* parseXmlNedFile(const char* filename);

#endif
