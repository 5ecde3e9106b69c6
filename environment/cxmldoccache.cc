/*
 * Answers requests for XML documents from a map by file name, parsing a file only when its name is
 * not there yet. A document enters the map only after parseDocument() has returned, so a parse
 * error leaves no entry behind.
 */
#include "environment/cxmldoccache.h"

#include "environment/cxmlsaxhandler.h"
#include "kernel/cexception.h"
#include "kernel/csimul.h"
#include "kernel/cxmlelement.h"
#include "ned/saxparser.h"

cXMLDocCache::~cXMLDocCache()
{
    for (auto& entry : documents)
        delete entry.second;
}

cXMLElement* cXMLDocCache::parseDocument(const char* filename)
{
    cXMLSAXHandler handler(filename);
    SAXParser parser;
    parser.setHandler(&handler);
    if (!parser.parse(filename))
        throw new cRuntimeError("Error reading `%s': %s", filename, parser.getErrorMessage());
    // getTree() must be called before the handler goes out of scope, because its destructor
    // deletes the tree it still holds; on the error path that frees the partial one.
    return handler.getTree();
}

cXMLElement* cXMLDocCache::getDocument(const char* filename)
{
    std::string name = filename ? filename : "";
    auto it = documents.find(name);
    if (it != documents.end())
        return it->second;
    cXMLElement* doc = parseDocument(name.c_str());
    documents[name] = doc;
    return doc;
}

cXMLElement* getXMLDocumentFromCache(cXMLDocCache* cache, const char* filename, const char* path)
{
    cXMLElement* doc = cache->getDocument(filename);
    if (!path || !*path)
        return doc->getFirstChild();
    ModNameParamResolver resolver(simulation.contextModule());
    return cXMLElement::getDocumentElementByPath(doc, path, &resolver);
}
