// cXMLDocCache: the XML documents that parameters name, each read once per program run and kept
// as a cXMLElement tree under its file name (compared as given: a relative and an absolute name
// of one file are two entries). The cache owns the documents; callers must not change or delete
// them. A document that fails to parse is not kept, so asking again reads the file again.
#ifndef ZRX_ENVIRONMENT_CXMLDOCCACHE_H
#define ZRX_ENVIRONMENT_CXMLDOCCACHE_H

#include <map>
#include <string>

#include "kernel/cpolymorphic.h"

class cXMLElement;

class cXMLDocCache : public cPolymorphic {
    std::map<std::string, cXMLElement*> documents;

protected:
    // Reads the file into a new document; raises "Error reading `%s': %s" when it cannot.
    cXMLElement* parseDocument(const char* filename);

public:
    cXMLDocCache() = default;
    cXMLDocCache(const cXMLDocCache&) = delete;
    cXMLDocCache& operator=(const cXMLDocCache&) = delete;
    ~cXMLDocCache() override;

    // The document node ("/") of the file, read on first use.
    virtual cXMLElement* getDocument(const char* filename);
};

// What the user interface answers for an XML parameter: the file's root element without a path,
// else the element the path selects in the document (null when none does), with the module-name
// values of the simulation's context module available to the path as "$MODULE_NAME" and so on.
cXMLElement* getXMLDocumentFromCache(cXMLDocCache* cache, const char* filename, const char* path);

#endif
