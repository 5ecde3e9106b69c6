/*
 * Keeps the ownership tree and the names of its objects. The ordinary constructors hand a new
 * object to the default owner, take() and drop() move it between owners, and the destructor tells
 * the owner it had. The owner decides on both events: yieldOwnership() is asked before an object
 * leaves, ownedObjectDeleted() when it is destroyed, and the versions here refuse by throwing.
 * Errors are thrown as pointers, so whoever catches one must delete it. Full paths are built by
 * recursion along the owner links.
 */
#include "kernel/cobject.h"

#include <cstring>
#include <exception>

#include "kernel/ccommbuffer.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

// Points at the root list from before any constructor runs.
cDefaultList* cObject::defaultowner = &defaultList;
char cObject::fullpathbuf[1024];
int32_t cObject::total_objs = 0;
int32_t cObject::live_objs = 0;
bool cMainRunningFlag::flag = false;

void cObject::insertIntoDefaultOwner()
{
    total_objs++;
    live_objs++;
    defaultowner->doInsert(this);
}

cObject::cObject() : namestore{}, ownerp(nullptr), ownerindex(0)
{
    insertIntoDefaultOwner();
}

cObject::cObject(const char* name) : namestore{}, ownerp(nullptr), ownerindex(0)
{
    setName(name);
    insertIntoDefaultOwner();
}

// The copy gets the name but not the owner: it starts with the current default owner, wherever the
// original sits.
cObject::cObject(const cObject& other) : cPolymorphic(other), namestore{}, ownerp(nullptr), ownerindex(0)
{
    setName(other.name());
    insertIntoDefaultOwner();
}

cObject::~cObject() noexcept(false)
{
    // The owner is told while the name still exists, because the refusal's text contains it. An
    // exception is held back until the name is freed and the count lowered, so a refused deletion
    // still gets that far.
    cException* refusal = nullptr;
    if (ownerp) {
        try {
            ownerp->ownedObjectDeleted(this);
        }
        catch (cException* e) {
            refusal = e; // a hard owner refused; it has already forgotten this object
        }
    }
    ev.objectDeleted(this);
    freeName();
    live_objs--;
    if (refusal) {
        if (std::uncaught_exceptions() > 0) {
            // Throwing now would terminate the process: report instead.
            ev.printfmsg("%s", refusal->message());
            delete refusal;
            return;
        }
        throw refusal;
    }
}

void cObject::freeName()
{
    if (nameOnHeap())
        delete[] namestore.heap;
    // All zeros is a valid empty inline name, flag included, so setName() can build on it.
    memset(&namestore, 0, sizeof(namestore));
}

void cObject::setName(const char* s)
{
    // Copy before freeing: s may point into the current name.
    size_t len = zrx_strlen(s);
    // Eleven characters still fit inline: their terminating zero lands on byte 11, the flag byte,
    // and so reads as "not on the heap". A twelfth character would set the flag by accident.
    if (len > (size_t)INLINE_NAME_MAX) {
        char* copy = zrx_strdup(s);
        freeName();
        namestore.heap = copy;
        namestore.inl[HEAP_FLAG] = 1;
    }
    else {
        char tmp[INLINE_NAME_MAX + 1];
        memcpy(tmp, s ? s : "", len + 1);
        freeName();
        memcpy(namestore.inl, tmp, len + 1);
    }
}

bool cObject::isName(const char* s) const
{
    return s && zrx_strcmp(name(), s) == 0;
}

int cObject::cmpbyname(cObject* a, cObject* b)
{
    return zrx_strcmp(a->name(), b->name());
}

// Use the returned pointer, not buf: when the buffer is missing or under 4 bytes, the result is a
// fixed message.
const char* cObject::composeFullPath(const cObject* parent, const char* name, char* buf, int bufsize)
{
    if (!buf || bufsize < 4) {
        if (buf && bufsize > 0)
            buf[0] = '\0';
        return "(fullPath(): no buffer or buffer too small)";
    }
    buf[0] = '\0';
    if (parent) {
        parent->fullPath(buf, bufsize);
        size_t len = strlen(buf);
        if ((int)len + 1 < bufsize) {
            buf[len] = '.';
            buf[len + 1] = '\0';
        }
    }
    size_t len = strlen(buf);
    // With bufsize 8 and parent path "net", the dot makes len 4 and room 4, so the name may use 3
    // characters and the last byte is left for the terminator.
    int room = bufsize - (int)len;
    if (room > 1)
        zrx_strprettytrunc(buf + len, name, room - 1);
    return buf;
}

const char* cObject::fullPath(char* buf, int bufsize) const
{
    return composeFullPath(ownerp, fullName(), buf, bufsize);
}

std::string cObject::fullPath() const
{
    return fullPath(fullpathbuf, sizeof(fullpathbuf));
}

void cObject::take(cObject* obj)
{
    // The present owner may refuse by throwing, and then the link stays as it was. Only the link
    // is set here: the new owner must hold its own pointer to obj.
    if (obj->ownerp)
        obj->ownerp->yieldOwnership(obj, this);
    obj->ownerp = this;
}

void cObject::drop(cObject* obj)
{
    if (obj->ownerp != this)
        throw new cRuntimeError(this, "drop(): not owner of object (%s)%s", obj->className(), obj->fullPath().c_str());
    defaultowner->doInsert(obj);
}

void cObject::dropAndDelete(cObject* obj)
{
    if (!obj)
        return;
    if (obj->ownerp != this)
        throw new cRuntimeError(this, "dropAndDelete(): not owner of object (%s)%s", obj->className(),
                                obj->fullPath().c_str());
    // With the link cleared, the destructor finds no owner to tell, so ownedObjectDeleted() is not
    // called and cannot refuse.
    obj->ownerp = nullptr;
    delete obj;
}

void cObject::ownedObjectDeleted(cObject* obj)
{
    std::string path = fullPath();
    throw new cRuntimeError(
        "Object %s is currently in (%s)%s, it cannot be deleted. If this error occurs inside %s, it needs to be "
        "changed to call drop() before it can delete that object. If this error occurs inside %s's destructor and "
        "%s is a class member, %s needs to call drop() in the destructor",
        obj->fullName(), className(), path.c_str(), className(), className(), obj->fullName(), className());
}

// A null newowner means that the object is leaving the tree, as in removeFromOwnershipTree().
void cObject::yieldOwnership(cObject* obj, cObject* newowner)
{
    std::string path = fullPath();
    std::string newpath = newowner ? newowner->fullPath() : std::string();
    throw new cRuntimeError("(%s)%s is currently in (%s)%s, it cannot be inserted into (%s)%s", obj->className(),
                            obj->fullName(), className(), path.c_str(), newowner ? newowner->className() : "",
                            newpath.c_str());
}

void cObject::removeFromOwnershipTree()
{
    if (ownerp)
        ownerp->yieldOwnership(this, nullptr);
    ownerp = nullptr;
}

void cObject::copyNotSupported() const
{
    throw new cRuntimeError(this, eCANTCOPY);
}

void cObject::setDefaultOwner(cDefaultList* list)
{
    defaultowner = list;
}

void cObject::writeTo(std::ostream& os)
{
    os << "(" << className() << ") `" << fullPath() << "' begin\n";
    writeContents(os);
    os << "end\n\n";
}

void cObject::writeContents(std::ostream& os)
{
    os << detailedInfo() << "\n";
    os.flush();
    cPrintInfoVisitor v(os);
    v.processChildrenOf(this);
}

void cObject::netPack(cCommBuffer* buffer)
{
    buffer->pack(name());
}

void cObject::netUnpack(cCommBuffer* buffer)
{
    zrx_string s;
    buffer->unpack(s);
    setName(s.data());
}

void cObject::forEachChild(cVisitor*) {}

cObject* cObject::findObject(const char* name, bool deep)
{
    if (deep) {
        cRecursiveObjectFinderVisitor v(name);
        v.processChildrenOf(this);
        return v.result();
    }
    cChildObjectFinderVisitor v(name);
    v.processChildrenOf(this);
    return v.result();
}

std::ostream& operator<<(std::ostream& os, const cObject* p)
{
    if (!p)
        return os << "(NULL)";
    return os << "(" << p->className() << ")" << p->fullName();
}

std::ostream& operator<<(std::ostream& os, const cObject& o)
{
    return os << "(" << o.className() << ")" << o.fullName();
}
