// Fuzzes the XML reader: the input is written to "fuzz.xml" in a private scratch directory that
// also holds a DTD and an external entity to refer to, then read the two ways the program reads
// XML: into a cXMLElement document (as the document cache does), whose attribute values are then
// tried as path expressions and ids, and into a NED tree (as the loader's XML branch does), which
// goes through both validators when it reads cleanly. Entities outside the scratch directory are
// refused by the reader itself. Reading may fail and queries may raise their errors; nothing may
// crash, leak, hang or end the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "environment/cxmlsaxhandler.h"
#include "fuzzmain.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cxmlelement.h"
#include "ned/nedbasicvalidator.h"
#include "ned/neddtdvalidator.h"
#include "ned/nedelement.h"
#include "ned/nederror.h"
#include "ned/nedsaxhandler.h"
#include "ned/saxparser.h"

namespace {

char scratch[] = "/tmp/zrxfuzzXXXXXX";
const char* const scratchFiles[] = {"doc.dtd", "part.ent", "fuzz.xml"};

void removeScratch()
{
    for (const char* name : scratchFiles)
        unlink((std::string(scratch) + "/" + name).c_str());
    rmdir(scratch);
}

// The first elements of the tree in document order; enough to reach every query, few enough
// that one input stays quick.
std::vector<cXMLElement*> someElements(cXMLElement* doc)
{
    std::vector<cXMLElement*> found;
    std::vector<cXMLElement*> todo{doc};
    while (!todo.empty() && found.size() < 32) {
        cXMLElement* node = todo.back();
        todo.pop_back();
        found.push_back(node);
        for (cXMLElement* child = node->getLastChild(); child; child = child->getPreviousSibling())
            todo.push_back(child);
    }
    return found;
}

void queryDocument(cXMLElement* doc)
{
    StringMapParamResolver resolver({{"A", "a"}, {"NAME", "host"}, {"EMPTY", ""}});
    cXMLElement* root = doc->getFirstChild();
    doc->debugDump();
    for (cXMLElement* node : someElements(doc)) {
        node->getElementsByTagName(node->getTagName());
        int n = 0;
        for (const auto& attr : node->getAttributes()) {
            if (n++ == 4)
                break;
            const char* text = attr.second.c_str();
            doc->getElementById(text);
            try {
                cXMLElement::getDocumentElementByPath(doc, text, &resolver);
            }
            catch (cException* e) {
                delete e;
            }
            try {
                if (root)
                    node->getElementByPath(text, root, n == 1 ? &resolver : nullptr);
            }
            catch (cException* e) {
                delete e;
            }
        }
    }
}

void readAsDocument()
{
    cXMLSAXHandler handler("fuzz.xml");
    SAXParser parser;
    parser.setHandler(&handler);
    if (!parser.parse("fuzz.xml"))
        return;
    std::unique_ptr<cXMLElement> doc(handler.getTree());
    queryDocument(doc.get());
}

void readAsNed()
{
    clearErrors();
    std::unique_ptr<NEDElement> tree(parseXmlNedFile("fuzz.xml"));
    if (tree && !errorsOccurred())
        NEDDTDValidator().validate(tree.get());
    if (tree && !errorsOccurred())
        NEDBasicValidator(true).validate(tree.get());
    clearErrors();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zrx_fuzzInit();
    ev.disable_tracing = true; // debugDump writes to ev
    if (!mkdtemp(scratch) || chdir(scratch) != 0)
        abort();
    atexit(removeScratch);
    const char dtd[] = "<!ELEMENT config (host|router)*>\n"
                       "<!ELEMENT host (#PCDATA)>\n"
                       "<!ATTLIST host name CDATA #REQUIRED kind (a|b) \"a\">\n"
                       "<!ELEMENT router EMPTY>\n"
                       "<!ENTITY greeting \"hello\">\n";
    zrx_fuzzWriteFile("doc.dtd", dtd, sizeof(dtd) - 1);
    const char part[] = "<host name=\"from-entity\">text</host>";
    zrx_fuzzWriteFile("part.ent", part, sizeof(part) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zrx_fuzzWriteFile("fuzz.xml", data, size);
    try {
        readAsDocument();
        readAsNed();
    }
    catch (cException* e) {
        delete e;
    }
    return 0;
}
