// NEDElementFactory: creates an element of the right class from a tag name (as the XML reader
// needs) or a tag code (as the parser needs). One instance per process; the caller owns what
// it creates.
#ifndef ZRX_NED_NEDELEMENTFACTORY_H
#define ZRX_NED_NEDELEMENTFACTORY_H

class NEDElement;

class NEDElementFactory {
protected:
    NEDElementFactory() = default;

public:
    NEDElementFactory(const NEDElementFactory&) = delete;
    NEDElementFactory& operator=(const NEDElementFactory&) = delete;
    virtual ~NEDElementFactory() = default;

    static NEDElementFactory* getInstance();

    // A new detached element with its defaults; throws NEDException* for an unknown tag.
    virtual NEDElement* createElement(int tagcode);
    virtual NEDElement* createElement(const char* tagname);
};

#endif
