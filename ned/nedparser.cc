/*
 * Runs one parse from start to end: drops the old tree, loads the source into a NEDSourceBuffer,
 * creates the root element and lets the grammar fill it. parseFile() and parseText() differ in how
 * they load the text and name the source, and share runParse() for the rest.
 */
#include "ned/nedparser.h"

#include <algorithm>
#include <cstdlib>

#include "ned/nederror.h"
#include "ned/nedparsercontext.h"
#include "ned/nedsourcebuffer.h"
#include "ned/nedyylexer.h"
#include "nedelements.h"
#include "nedgrammar.h"

namespace {

// A leading "~" stands for the home directory. Without a usable HOME nothing is opened: the
// literal name would be a different file.
bool expandHome(const std::string& name, std::string& path)
{
    if (name.empty() || name[0] != '~') {
        path = name;
        return true;
    }
    const char* home = getenv("HOME");
    if (!home || !*home)
        return false;
    // With HOME set to /home/u, "~/x.ned" becomes "/home/u/x.ned".
    path = home + name.substr(1);
    return true;
}

// Gives the scanner its input for the length of one parse.
class ScannerInput {
    bool ok;

public:
    explicit ScannerInput(const std::string& text) : ok(nedLexerStart(text.data(), text.size())) {}
    ScannerInput(const ScannerInput&) = delete;
    ScannerInput& operator=(const ScannerInput&) = delete;
    // Runs on each way out of the parse, including an exception and a failed start.
    ~ScannerInput() { nedLexerFinish(); }
    bool started() const { return ok; }
};

} // namespace

NEDParser::~NEDParser()
{
    delete tree;
}

void NEDParser::startParse(const char* name)
{
    delete tree;
    tree = nullptr;
    numErrors = 0;
    filename = name;
}

void NEDParser::createTree(const NEDSourceBuffer& buffer)
{
    // The root exists before the grammar runs, so even a parse that stops early leaves a tree to
    // take.
    NedFileNode* root = new NedFileNode();
    root->setBannerComment(buffer.fileComment().c_str());
    tree = root;
}

bool NEDParser::parseFile(const char* fileName)
{
    startParse(fileName ? fileName : "");
    NEDSourceBuffer buffer;
    std::string path;
    if (!expandHome(filename, path) || !buffer.loadFile(path.c_str())) {
        NEDError(nullptr, "cannot read %s", filename.c_str());
        return false;
    }
    createTree(buffer);
    std::string slashed = filename;
    // Only the name stored in the root gets forward slashes; messages keep the name as the caller
    // gave it, with any "~" unexpanded.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    static_cast<NedFileNode*>(tree)->setFilename(slashed.c_str());
    if (!runParse(buffer, filename.c_str())) {
        NEDError(nullptr, "cannot read %s", filename.c_str());
        return false;
    }
    return true;
}

bool NEDParser::parseText(const char* text)
{
    startParse("buffer");
    NEDSourceBuffer buffer;
    if (!buffer.loadText(text)) {
        NEDError(nullptr, "unable to allocate work memory");
        return false;
    }
    createTree(buffer);
    if (!runParse(buffer, "generated-code")) {
        NEDError(nullptr, "unable to allocate work memory");
        return false;
    }
    return true;
}

bool NEDParser::runParse(const NEDSourceBuffer& buffer, const char* sourceName)
{
    // The scanner reads the buffer's normalised text, so both count the same lines.
    std::string input = buffer.fullText();
    // Declared after input, so the scanner is finished before the text it was started on is
    // destroyed.
    ScannerInput scannerInput(input);
    if (!scannerInput.started())
        return false;
    if (storesrc)
        tree->setAttribute("source-code", input.c_str());
    try {
        // When an exception leaves this block, the context is destroyed before the handler runs
        // and deletes its unattached operands; the tree built so far stays.
        NEDParserContext context(*this, buffer, tree, sourceName);
        nedyyparse(context);
    }
    catch (NEDException* e) {
        // The result is still true because the input was read; the caller learns of the failure
        // from errorsOccurred().
        NEDError(nullptr, "internal error while parsing: %s", e->errorMessage());
        delete e;
    }
    return true;
}

NEDElement* NEDParser::getTree()
{
    NEDElement* root = tree;
    // Cleared so that neither the destructor nor the next parse deletes a tree the caller now
    // owns.
    tree = nullptr;
    return root;
}

void NEDParser::error(const char* msg, int line)
{
    NEDError(nullptr, "%s:%d: %s", filename.c_str(), line, msg);
    numErrors++;
}
