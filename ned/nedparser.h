// NEDParser: reads a NED file, or NED text held in memory, into a tree of NED elements whose root
// is a "ned-file" element. The parser owns the tree of its last parse until getTree() hands it
// over (a new parse discards a tree that was not taken). Problems in the source are reported
// through NEDError; the parse stops at the first syntax error and keeps what it built until then.
// The scanner and the grammar are process-wide, so one parse runs at a time.
#ifndef ZRX_NED_NEDPARSER_H
#define ZRX_NED_NEDPARSER_H

#include <string>

class NEDElement;
class NEDSourceBuffer;

class NEDParser {
    NEDElement* tree = nullptr;
    bool parseexpr = true;
    bool storesrc = false;
    std::string filename;
    int numErrors = 0;

    void startParse(const char* name);
    void createTree(const NEDSourceBuffer& buffer);
    bool runParse(const NEDSourceBuffer& buffer, const char* sourceName);

public:
    NEDParser() = default;
    NEDParser(const NEDParser&) = delete;
    NEDParser& operator=(const NEDParser&) = delete;
    ~NEDParser();

    // Expressions become element trees (on by default) or stay source text in their attributes.
    void setParseExpressions(bool on) { parseexpr = on; }
    bool getParseExpressions() const { return parseexpr; }
    // Definitions keep their source text in "source-code", the root the whole file (off by default).
    void setStoreSource(bool on) { storesrc = on; }
    bool getStoreSource() const { return storesrc; }

    // Both return false only when the input could not be read or set up; whether the source had
    // errors is told by errorsOccurred() and getErrorCount().
    bool parseFile(const char* fileName);
    bool parseText(const char* text);

    // Hands the root over to the caller; null when there is none.
    NEDElement* getTree();

    // Reports a problem in the source at the given line of the file being parsed.
    void error(const char* msg, int line);
    int getErrorCount() const { return numErrors; }
};

#endif
