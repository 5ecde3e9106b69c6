// SAXParser: the program's reader of XML files. libxml2 reads a whole file into a document,
// validating it against its DTD when the file declares one, and the document is then replayed to
// the handler as element, text and comment events, as if the file were being parsed; the current
// line number tells where the node of the event stood. No network access is made, and external
// entities (a DTD among them) are loaded only from the document's directory and below it.
// Parsing uses process-wide state, so one parse runs at a time.
#ifndef ZRX_NED_SAXPARSER_H
#define ZRX_NED_SAXPARSER_H

class SAXHandler;

class SAXParser {
public:
    enum { ERRORTEXT_SIZE = 512 };

private:
    char errortext[ERRORTEXT_SIZE];
    SAXHandler* saxhandler = nullptr;

    void setError(const char* kind, const char* message, const char* file, int line);

public:
    SAXParser();
    SAXParser(const SAXParser&) = delete;
    SAXParser& operator=(const SAXParser&) = delete;

    // Stores the handler (not owned) and tells it about this parser.
    void setHandler(SAXHandler* handler);
    // Reads the file and delivers its events; false with the error text set on failure, in
    // which case no event was delivered.
    bool parse(const char* filename);
    // The error text of the last failed parse, cut to fit ERRORTEXT_SIZE.
    const char* getErrorMessage() const { return errortext; }
    // The source line of the node whose event is being delivered.
    int getCurrentLineNumber() const;
};

#endif
