/*
 * Keeps the owned objects in a gapless array, while each object stores its owner and its slot, so
 * removal needs no search. Objects enter through doInsert and leave through removeEntry, which
 * keep slot and stored index in step. Any removal may move another object, so positions hold only
 * until the next one.
 */
#include "kernel/cdefaultlist.h"

#include <cstring>

#include "kernel/ccommbuffer.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cvisitor.h"
#include "kernel/cwatch.h"

cDefaultList defaultList{cObject::GlobalTag{}};
bool cDefaultList::doGC = false;

cDefaultList::cDefaultList(const char* name) : cObject(name), vect(new cObject*[2]()), capacity(2), count(0)
{
    // Outside main only global lists are made; they stay out of the ownership tree.
    if (!cMainRunningFlag::isMainRunning())
        removeFromOwnershipTree();
}

cDefaultList::cDefaultList(const cDefaultList& other) : cObject(other), vect(nullptr), capacity(0), count(0)
{
    copyNotSupported();
}

cDefaultList& cDefaultList::operator=(const cDefaultList&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cDefaultList::dup() const
{
    copyNotSupported();
    return nullptr;
}

cDefaultList::~cDefaultList() noexcept(false)
{
    if (doGC) {
        // Each deletion takes the object out of the list and moves the last one to the front: A B
        // C D go in the order A, D, C, B.
        while (count > 0)
            delete vect[0];
    }
    else {
        for (int i = 0; i < count;) {
            if (dynamic_cast<cWatchBase*>(vect[i])) {
                delete vect[i]; // removes itself: examine the same position again
                continue;
            }
            ev.undisposedObject(vect[i]);
            i++;
        }
        // The survivors must not point at this list once it is gone.
        for (int i = 0; i < count; i++)
            setOwnerOf(vect[i], nullptr);
        count = 0;
    }
    delete[] vect;
    vect = nullptr;
    capacity = 0;
}

void cDefaultList::doInsert(cObject* obj)
{
    if (count == capacity) {
        // Capacity grows 0, 2, 4, 6, 8, 10, 12, 15: by two at first, then by a quarter.
        int32_t newcap = capacity == 0 ? 2 : capacity <= 7 ? capacity + 2 : capacity + capacity / 4;
        cObject** newvect = new cObject*[newcap]();
        if (count > 0)
            memcpy(newvect, vect, count * sizeof(cObject*));
        delete[] vect;
        vect = newvect;
        capacity = newcap;
    }
    obj->ownerp = this;
    obj->ownerindex = count;
    vect[count++] = obj;
}

void cDefaultList::removeEntry(cObject* obj)
{
    // The last object fills the gap. If obj is itself the last, it is written back to its own slot
    // and then cleared, so the clearing must come last. The owner pointer of obj is left for the
    // caller to set.
    int32_t k = obj->ownerindex;
    cObject* last = vect[--count];
    vect[k] = last;
    last->ownerindex = k;
    vect[count] = nullptr;
}

void cDefaultList::ownedObjectDeleted(cObject* obj)
{
    removeEntry(obj);
}

void cDefaultList::yieldOwnership(cObject* obj, cObject* newowner)
{
    // Only the pointer is set here; entering obj in the new owner's own records is up to the
    // caller, as take and drop do with doInsert.
    removeEntry(obj);
    obj->ownerp = newowner;
}

void cDefaultList::take(cObject* obj)
{
    if (obj->ownerp)
        obj->ownerp->yieldOwnership(obj, this);
    doInsert(obj);
}

void cDefaultList::drop(cObject* obj)
{
    if (obj->ownerp != this)
        throw new cRuntimeError(this, "drop(): not owner of object (%s)%s", obj->className(), obj->fullPath().c_str());
    yieldOwnership(obj, defaultowner);
    defaultowner->doInsert(obj);
}

void cDefaultList::takeAllObjectsFrom(cDefaultList& other)
{
    // Each take shrinks the other list, so slot 0 is always the next candidate; A B C arrive as A,
    // C, B.
    while (other.count > 0)
        take(other.vect[0]);
}

std::string cDefaultList::info() const
{
    return "n=" + std::to_string(count);
}

void cDefaultList::netPack(cCommBuffer* buffer)
{
    cObject::netPack(buffer);
    if (count > 0)
        throw new cRuntimeError(this, "netPack() not supported (makes no sense)");
}

void cDefaultList::netUnpack(cCommBuffer* buffer)
{
    cObject::netUnpack(buffer);
    if (count > 0)
        throw new cRuntimeError(this, "netUnpack(): can only unpack into empty object");
}

void cDefaultList::forEachChild(cVisitor* v)
{
    for (int i = 0; i < count; i++)
        v->visit(vect[i]);
}
