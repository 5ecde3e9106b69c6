// cDisplayString: how the graphical environment draws a module, a compound module's inside or a
// connection, kept as a list of tags "name=arg,arg;name=arg". It parses the text into tags, edits
// single tags and arguments, re-assembles the text when asked, and reports every change to ev
// according to the role it plays for its owner. It owns the parsed buffer, the tag records, the
// names and arguments set after parsing, and the text; the owner is only referred to.
#ifndef ZRX_KERNEL_CDISPSTR_H
#define ZRX_KERNEL_CDISPSTR_H

#include "kernel/defs.h"

class cGate;

class cDisplayString {
public:
    enum { MAXARGS = 16 };

private:
    enum { ROLE_NONE = 0, ROLE_CONNECTION = 1, ROLE_MODULE = 2, ROLE_MODULEBACKGROUND = 3 };

    // Names and arguments either point into buffer (from the last parse) or are owned copies.
    // Slots at and beyond numargs are always null.
    struct Tag {
        char* name;
        int numargs;
        char* args[MAXARGS];
    };

    char* buffer = nullptr;
    char* bufferend = nullptr;
    Tag* tags = nullptr;
    int numtags = 0;
    mutable char* dispstr = nullptr;
    mutable bool needsassemble = false;
    // Kept as the exact pointer handed over (a cGate* or a cModule*, by role) and only passed on.
    void* object = nullptr;
    int role = ROLE_NONE;

public:
    cDisplayString() = default;
    explicit cDisplayString(const char* text);
    // The copy has no role.
    cDisplayString(const cDisplayString& other);
    ~cDisplayString();
    cDisplayString& operator=(const cDisplayString& other);
    cDisplayString& operator=(const char* text);

    void setRoleToConnection(cGate* gate);
    void setRoleToModule(cModule* module);
    void setRoleToModuleBackground(cModule* module);

    // Replaces the content; false if a tag had more than MAXARGS arguments (the first ones stay).
    bool parse(const char* text);
    // The text, "" when empty.
    const char* getString() const;
    operator const char*() const { return getString(); }

    int getNumTags() const { return numtags; }
    // Null outside 0 .. getNumTags()-1.
    const char* getTagName(int k) const;
    // -1 for a missing tag.
    int getNumArgs(int k) const;
    int getNumArgs(const char* tagname) const;
    bool existsTag(const char* tagname) const { return findTag(tagname) >= 0; }
    // "" for a missing tag or argument.
    const char* getTagArg(int k, int i) const;
    const char* getTagArg(const char* tagname, int i) const;

    // Setting argument i beyond the count extends the tag with empty arguments.
    bool setTagArg(int k, int i, const char* value);
    // Inserts the tag at the front when it does not exist yet.
    bool setTagArg(const char* tagname, int i, const char* value);
    bool setTagArg(const char* tagname, int i, long value);
    // Returns the index of the tag, the existing one if there is already a tag of that name.
    int insertTag(const char* tagname, int atIndex = 0);
    bool removeTag(int k);
    bool removeTag(const char* tagname);

private:
    bool doParse(const char* text);
    void clearTags();
    void assemble() const;
    int findTag(const char* tagname) const;
    bool isInBuffer(const char* p) const;
    void freeIfOwned(char* p) const;
    void changed();
    void notify();
};

#endif
