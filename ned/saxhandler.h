// SAXHandler: the receiver of the events that SAXParser delivers while it replays an XML file.
// Every event does nothing here; handlers override the ones they need. The parser that drives a
// handler is set through setParser, so the handler can ask it for the current line number.
#ifndef ZRX_NED_SAXHANDLER_H
#define ZRX_NED_SAXHANDLER_H

class SAXParser;

class SAXHandler {
protected:
    SAXParser* parser = nullptr;

public:
    SAXHandler() = default;
    SAXHandler(const SAXHandler&) = delete;
    SAXHandler& operator=(const SAXHandler&) = delete;

    virtual void setParser(SAXParser* p) { parser = p; }
    virtual ~SAXHandler() = default;
    // attributes: name, value, name, value, ..., ended by a null name.
    virtual void startElement(const char* /*name*/, const char** /*attributes*/) {}
    virtual void endElement(const char* /*name*/) {}
    // text is not zero-terminated.
    virtual void characterData(const char* /*text*/, int /*length*/) {}
    virtual void processingInstruction(const char* /*target*/, const char* /*data*/) {}
    virtual void comment(const char* /*text*/) {}
    virtual void startCdata() {}
    virtual void endCdata() {}
};

#endif
