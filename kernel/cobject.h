// cObject: a named object with an owner. All objects of a run form one ownership tree: a new
// object goes to the current default owner, and owners take and drop objects. Names of up to
// 11 characters are stored inline; longer ones as an owned heap copy.
#ifndef ZRX_KERNEL_COBJECT_H
#define ZRX_KERNEL_COBJECT_H

#include <cstdint>
#include <ostream>
#include <string>

#include "kernel/cpolymorphic.h"

class cObject : public cPolymorphic {
    friend class cDefaultList;

    // Name storage: inline text, or the heap pointer in the first bytes with the flag at the last.
    union NameStore {
        char inl[16];
        char* heap;
    } namestore;
    static const int INLINE_NAME_MAX = 11;
    static const int HEAP_FLAG = 11;

    cObject* ownerp;
    int32_t ownerindex;

    static cDefaultList* defaultowner;
    static char fullpathbuf[1024];
    static int32_t total_objs;
    static int32_t live_objs;

    bool nameOnHeap() const { return namestore.inl[HEAP_FLAG] != 0; }
    void freeName();
    void insertIntoDefaultOwner();

public:
    // Selects the constant-initialising constructors of the global objects.
    struct GlobalTag {};

protected:
    constexpr explicit cObject(GlobalTag) : namestore{}, ownerp(nullptr), ownerindex(0) {}
    constexpr cObject(GlobalTag, const char* shortname) : namestore{}, ownerp(nullptr), ownerindex(0)
    {
        for (int i = 0; i < INLINE_NAME_MAX && shortname[i]; i++)
            namestore.inl[i] = shortname[i];
    }

    virtual void ownedObjectDeleted(cObject* obj);
    virtual void yieldOwnership(cObject* obj, cObject* newowner);

    virtual void take(cObject* obj);
    virtual void drop(cObject* obj);
    void dropAndDelete(cObject* obj);
    void copyNotSupported() const;

    // Writes parent's path, a dot and name into buf, cut to fit; the common body of fullPath(buf, len).
    static const char* composeFullPath(const cObject* parent, const char* name, char* buf, int bufsize);

    // Used by owners: the raw owner link and index.
    static void setOwnerOf(cObject* obj, cObject* owner) { obj->ownerp = owner; }

public:
    cObject();
    explicit cObject(const char* name);
    cObject(const cObject& other);
    virtual ~cObject() noexcept(false);
    cObject& operator=(const cObject&) { return *this; }

    const char* name() const { return nameOnHeap() ? namestore.heap : namestore.inl; }
    bool isName(const char* s) const;
    virtual void setName(const char* s);
    static int cmpbyname(cObject* a, cObject* b);

    cObject* owner() const { return ownerp; }

    const char* fullName() const override { return name(); }
    std::string fullPath() const override;
    virtual const char* fullPath(char* buf, int bufsize) const;
    cPolymorphic* dup() const override { return new cObject(*this); }

    virtual void removeFromOwnershipTree();
    virtual void writeTo(std::ostream& os);
    virtual bool isSoftOwner() const { return false; }
    virtual void writeContents(std::ostream& os);
    virtual void netPack(cCommBuffer* buffer);
    virtual void netUnpack(cCommBuffer* buffer);
    virtual void forEachChild(cVisitor* v);

    cObject* findObject(const char* name, bool deep = true);

    static void setDefaultOwner(cDefaultList* list);
    static cDefaultList* defaultOwner() { return defaultowner; }
    static int32_t totalObjectCount() { return total_objs; }
    static int32_t liveObjectCount() { return live_objs; }
    static void resetMessageCounters() { total_objs = live_objs = 0; }
};

// Set exactly while main() runs; clear during static construction and destruction.
class cMainRunningFlag {
    static bool flag;

public:
    cMainRunningFlag() { flag = true; }
    ~cMainRunningFlag() { flag = false; }
    static bool isMainRunning() { return flag; }
};

std::ostream& operator<<(std::ostream& os, const cObject* p);
std::ostream& operator<<(std::ostream& os, const cObject& o);

#endif
