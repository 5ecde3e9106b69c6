#include "ned/saxparser.h"

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <strings.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ned/saxhandler.h"

namespace {

// Entities are substituted, DTD defaults applied, a declared DTD validated against, blank text
// dropped and CDATA read as text; nothing is fetched from the network, libxml2 prints nothing,
// and line numbers are kept beyond 65535. XML_PARSE_HUGE stays off, so libxml2's limits on
// entity expansion and nesting depth hold.
const int PARSE_OPTIONS = XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_NOERROR |
                          XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOCDATA |
                          XML_PARSE_BIG_LINES;

int currentLineNumber = 0;

void silentErrorHandler(void*, xmlErrorPtr) {}

const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// "file:" URLs as libxml2's file opener reads them; other texts are returned unchanged.
std::string stripFileScheme(const char* url)
{
    static const char* const prefixes[] = {"file://localhost/", "file:///", "file:/"};
    for (const char* prefix : prefixes) {
        size_t n = strlen(prefix);
        if (strncasecmp(url, prefix, n) == 0)
            return std::string("/") + (url + n);
    }
    return url;
}

bool hasScheme(const std::string& url)
{
    if (url.empty() || !isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (char c : url) {
        if (c == ':')
            return true;
        if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

bool resolvePath(const std::string& path, std::string& resolved)
{
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        return false;
    resolved = buf;
    return true;
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Keeps a parse's external entities (its DTD among them) inside the directory of its document,
// read from local files only: no network, and no catalog that could point elsewhere. The loader is
// global in libxml2, so the parse installs it, with a silent error handler, for its own duration
// and puts the previous ones back.
class EntityGuard {
    static EntityGuard* active;

    xmlParserCtxtPtr ctxt;
    std::string docdir; // resolved, empty when the document's directory does not exist
    int loads = 0;
    xmlExternalEntityLoader previousLoader;
    xmlStructuredErrorFunc previousHandler;
    void* previousHandlerContext;

    static xmlParserInputPtr load(const char* url, const char* id, xmlParserCtxtPtr entityctxt);
    xmlParserInputPtr loadEntity(const char* url, xmlParserCtxtPtr entityctxt);
    void refuse(const std::string& message);

public:
    std::string refusal;
    std::string refusalFile;
    int refusalLine = 0;

    EntityGuard(xmlParserCtxtPtr ctxt, const char* filename)
        : ctxt(ctxt), previousLoader(xmlGetExternalEntityLoader()), previousHandler(xmlStructuredError),
          previousHandlerContext(xmlStructuredErrorContext)
    {
        std::string dir;
        if (resolvePath(directoryOf(stripFileScheme(filename)), dir))
            docdir = dir;
        active = this;
        xmlSetExternalEntityLoader(load);
        xmlSetStructuredErrorFunc(nullptr, silentErrorHandler);
    }
    ~EntityGuard()
    {
        xmlSetStructuredErrorFunc(previousHandlerContext, previousHandler);
        xmlSetExternalEntityLoader(previousLoader);
        active = nullptr;
    }
    EntityGuard(const EntityGuard&) = delete;
    EntityGuard& operator=(const EntityGuard&) = delete;
};

EntityGuard* EntityGuard::active = nullptr;

xmlParserInputPtr EntityGuard::load(const char* url, const char* id, xmlParserCtxtPtr entityctxt)
{
    EntityGuard* guard = active;
    // The first load of a parse is the document itself.
    if (!guard || guard->loads++ == 0)
        return xmlNoNetExternalEntityLoader(url, id, entityctxt);
    return guard->loadEntity(orEmpty(url), entityctxt);
}

// Opens the resolved name, which is the one that was checked: plain or %-escaped, as libxml2
// would try it.
xmlParserInputPtr EntityGuard::loadEntity(const char* url, xmlParserCtxtPtr entityctxt)
{
    std::string outside =
        std::string("refused to load external entity \"") + url + "\": it is outside the document's directory";
    std::string name = stripFileScheme(url);
    if (hasScheme(name)) {
        refuse(outside);
        return nullptr;
    }
    std::string resolved;
    if (!resolvePath(name, resolved)) {
        char* unescaped = xmlURIUnescapeString(name.c_str(), 0, nullptr);
        bool found = unescaped && resolvePath(unescaped, resolved);
        xmlFree(unescaped);
        if (!found) {
            refuse(std::string("failed to load external entity \"") + url + "\"");
            return nullptr;
        }
    }
    std::string prefix = docdir == "/" ? docdir : docdir + "/";
    if (docdir.empty() || resolved.compare(0, prefix.size(), prefix) != 0) {
        refuse(outside);
        return nullptr;
    }
    return xmlNewInputFromFile(entityctxt, resolved.c_str());
}

// Keeps the first refusal, located where the document referred to the entity.
void EntityGuard::refuse(const std::string& message)
{
    if (!refusal.empty())
        return;
    refusal = message;
    xmlParserInputPtr input = ctxt->input;
    refusalFile = input && input->filename ? input->filename : "";
    refusalLine = input ? input->line : 0;
}

// Element lines beyond 65535 do not fit the node; libxml2 keeps them for text nodes only, so the
// start of each element stores its own in the otherwise unused psvi field.
void startElementKeepingLine(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                             const xmlChar** attributes)
{
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
    xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (ctxt->node && ctxt->input && ctxt->input->line >= 65535)
        ctxt->node->psvi = reinterpret_cast<void*>(static_cast<ptrdiff_t>(ctxt->input->line));
}

int lineOf(xmlNodePtr node)
{
    if (node->type == XML_ELEMENT_NODE && node->line == 65535 && node->psvi)
        return static_cast<int>(reinterpret_cast<ptrdiff_t>(node->psvi));
    long line = xmlGetLineNo(node);
    return line < 0 || line > INT_MAX ? 0 : static_cast<int>(line);
}

std::string qualifiedName(const xmlChar* name, xmlNsPtr ns)
{
    std::string result;
    if (ns && ns->prefix)
        result = std::string(reinterpret_cast<const char*>(ns->prefix)) + ":";
    return result + orEmpty(reinterpret_cast<const char*>(name));
}

const char* text(const xmlChar* s)
{
    return orEmpty(reinterpret_cast<const char*>(s));
}

void generateSAXEvents(xmlNodePtr node, SAXHandler* handler)
{
    currentLineNumber = lineOf(node);
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        std::string name = qualifiedName(node->name, node->ns);
        std::vector<std::string> texts;
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
            texts.push_back(qualifiedName(attr->name, attr->ns));
            xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
            texts.push_back(text(value));
            xmlFree(value);
        }
        std::vector<const char*> attrs;
        for (const std::string& s : texts)
            attrs.push_back(s.c_str());
        attrs.push_back(nullptr);
        attrs.push_back(nullptr);
        handler->startElement(name.c_str(), attrs.data());
        for (xmlNodePtr child = node->children; child; child = child->next)
            generateSAXEvents(child, handler);
        handler->endElement(name.c_str());
        break;
    }
    case XML_TEXT_NODE: {
        const char* s = text(node->content);
        handler->characterData(s, static_cast<int>(strlen(s)));
        break;
    }
    case XML_COMMENT_NODE:
        handler->comment(text(node->content));
        break;
    case XML_ATTRIBUTE_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_ENTITY_NODE:
    case XML_XINCLUDE_START:
    case XML_XINCLUDE_END:
        fprintf(stderr, "ERROR: libxml wrapper: generateSAXEvents(): node type %d unexpected\n",
                static_cast<int>(node->type));
        break;
    default:
        break;
    }
}

bool declaresDTD(xmlDocPtr doc)
{
    for (xmlNodePtr node = doc->children; node; node = node->next)
        if (node->type == XML_DTD_NODE)
            return true;
    return false;
}

// libxml2 ends its messages with a line feed.
std::string messageOf(const xmlError* err)
{
    std::string msg = err && err->message ? err->message : "unknown error";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' '))
        msg.pop_back();
    return msg;
}

struct ContextDeleter {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct DocDeleter {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

} // namespace

SAXParser::SAXParser()
{
    errortext[0] = '\0';
}

void SAXParser::setHandler(SAXHandler* handler)
{
    saxhandler = handler;
    if (handler)
        handler->setParser(this);
}

int SAXParser::getCurrentLineNumber() const
{
    return currentLineNumber;
}

void SAXParser::setError(const char* kind, const char* message, const char* file, int line)
{
    snprintf(errortext, sizeof(errortext), "%s error: %s at line %s:%d", kind, message, file, line);
}

bool SAXParser::parse(const char* filename)
{
    const char* fname = orEmpty(filename);
    errortext[0] = '\0';
    currentLineNumber = 0;

    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        snprintf(errortext, sizeof(errortext), "Failed to allocate parser context");
        return false;
    }
    ctxt->sax->startElementNs = startElementKeepingLine;

    std::unique_ptr<xmlDoc, DocDeleter> doc;
    std::string refusal, refusalFile;
    int refusalLine = 0;
    {
        EntityGuard guard(ctxt.get(), fname);
        doc.reset(xmlCtxtReadFile(ctxt.get(), fname, nullptr, PARSE_OPTIONS));
        refusal = guard.refusal;
        refusalFile = guard.refusalFile;
        refusalLine = guard.refusalLine;
    }

    if (!refusal.empty()) {
        setError("Parse", refusal.c_str(), refusalFile.empty() ? fname : refusalFile.c_str(), refusalLine);
        return false;
    }
    const xmlError* err = &ctxt->lastError;
    const char* errfile = err->file ? err->file : fname;
    if (!doc) {
        setError("Parse", messageOf(err).c_str(), errfile, err->line);
        return false;
    }
    if (declaresDTD(doc.get()) && !ctxt->valid) {
        setError("Validation", messageOf(err).c_str(), errfile, err->line);
        return false;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (root && saxhandler)
        generateSAXEvents(root, saxhandler);
    return true;
}
