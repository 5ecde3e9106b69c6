#include "kernel/carray.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

namespace {

// Objects read for an array that then rejected the data; they are still in the default owner.
void deleteUnpacked(const std::vector<cObject*>& objs)
{
    for (cObject* obj : objs)
        delete obj;
}

} // namespace

cArray::cArray(const char* name, int capacity, int delta)
    : cObject(name), tkownership(true), vect(capacity > 0 ? capacity : 0, nullptr), delta(delta > 0 ? delta : 1),
      firstfree(0), lastused(-1)
{
}

cArray::cArray(const cArray& other) : cObject(other), tkownership(true), delta(10), firstfree(0), lastused(-1)
{
    *this = other;
}

cArray::~cArray() noexcept(false)
{
    clear();
}

cArray& cArray::operator=(const cArray& other)
{
    if (this == &other)
        return *this;
    std::vector<cObject*> copies = copySlotsOf(other);
    clear();
    tkownership = other.tkownership;
    delta = other.delta;
    firstfree = other.firstfree;
    lastused = other.lastused;
    vect.swap(copies);
    for (int32_t m = 0; m <= lastused; m++)
        if (vect[m] && vect[m] != other.vect[m])
            take(vect[m]);
    return *this;
}

// The other array's slots with the objects it owns duplicated; on failure no duplicate survives.
std::vector<cObject*> cArray::copySlotsOf(const cArray& other) const
{
    std::vector<cObject*> copies(other.vect.size(), nullptr);
    try {
        for (int32_t m = 0; m <= other.lastused; m++) {
            cObject* obj = other.vect[m];
            copies[m] = obj && obj->owner() == &other ? static_cast<cObject*>(obj->dup()) : obj;
        }
    }
    catch (...) {
        for (size_t m = 0; m < copies.size(); m++)
            if (copies[m] != other.vect[m])
                delete copies[m];
        throw;
    }
    return copies;
}

void cArray::checkInsertable(cObject* obj) const
{
    if (!obj)
        throw new cRuntimeError(this, "cannot insert NULL pointer");
}

// New storage of `wanted` slots holding the current ones, or an empty vector when slot m already
// exists. Built aside so that a refused insertion leaves the array as it was.
std::vector<cObject*> cArray::grownStorageFor(int32_t m, int64_t wanted) const
{
    if (m < capacity())
        return {};
    int32_t newcap = wanted > INT32_MAX ? INT32_MAX : (int32_t)wanted;
    if (m >= newcap)
        throw new cRuntimeError(this, "cannot grow beyond %d slots", (int)INT32_MAX);
    std::vector<cObject*> grown(newcap, nullptr);
    std::copy(vect.begin(), vect.end(), grown.begin());
    return grown;
}

void cArray::store(int32_t m, cObject* obj)
{
    vect[m] = obj;
    if (m > lastused)
        lastused = m;
    if (m != firstfree)
        return;
    do
        firstfree++;
    while (firstfree <= lastused && vect[firstfree]);
}

void cArray::forget(int32_t m)
{
    vect[m] = nullptr;
    if (m < firstfree)
        firstfree = m;
    if (m != lastused)
        return;
    while (lastused >= 0 && !vect[lastused])
        lastused--;
}

// Stores obj at slot m, growing the storage to `wanted` slots when m lies beyond it. Growing and
// taking the object may be refused; both come before anything changes.
int cArray::growAndStore(int32_t m, cObject* obj, int64_t wanted)
{
    std::vector<cObject*> grown = grownStorageFor(m, wanted);
    if (tkownership)
        take(obj);
    if (!grown.empty())
        vect.swap(grown);
    store(m, obj);
    return m;
}

int cArray::add(cObject* obj)
{
    checkInsertable(obj);
    return growAndStore(firstfree, obj, (int64_t)capacity() + delta);
}

int cArray::addAt(int m, cObject* obj)
{
    checkInsertable(obj);
    if (m < 0)
        throw new cRuntimeError(this, "addAt(): negative position %d", m);
    if (m < capacity() && vect[m])
        throw new cRuntimeError(this, "addAt(): position %d already used", m);
    return growAndStore(m, obj, (int64_t)m + delta);
}

int cArray::set(cObject* obj)
{
    checkInsertable(obj);
    int m = find(obj->name());
    if (m < 0)
        return add(obj);
    if (vect[m] == obj)
        return m; // already stored under its name: replacing it would delete it
    if (tkownership)
        take(obj);
    cObject* old = vect[m];
    vect[m] = obj;
    if (old->owner() == this)
        dropAndDelete(old);
    return m;
}

int cArray::find(cObject* obj) const
{
    if (!obj)
        return -1;
    for (int32_t m = 0; m <= lastused; m++)
        if (vect[m] == obj)
            return m;
    return -1;
}

int cArray::find(const char* name) const
{
    for (int32_t m = 0; m <= lastused; m++)
        if (vect[m] && zrx_strcmp(vect[m]->name(), name) == 0)
            return m;
    return -1;
}

cObject* cArray::get(int m) const
{
    return m >= 0 && m <= lastused ? vect[m] : nullptr;
}

cObject* cArray::get(const char* name) const
{
    return get(find(name));
}

cObject* cArray::remove(int m)
{
    cObject* obj = get(m);
    if (!obj)
        return nullptr;
    forget(m);
    if (obj->owner() == this)
        drop(obj);
    return obj;
}

cObject* cArray::remove(const char* name)
{
    return remove(find(name));
}

cObject* cArray::remove(cObject* obj)
{
    return remove(find(obj));
}

void cArray::ownedObjectDeleted(cObject* obj)
{
    int m = find(obj);
    if (m >= 0)
        forget(m);
    cObject::ownedObjectDeleted(obj);
}

void cArray::clear()
{
    int32_t last = lastused;
    firstfree = 0;
    lastused = -1;
    for (int32_t m = 0; m <= last; m++) {
        cObject* obj = vect[m];
        vect[m] = nullptr;
        if (obj && obj->owner() == this)
            dropAndDelete(obj);
    }
}

std::string cArray::info() const
{
    if (lastused < 0)
        return "empty";
    return "size=" + std::to_string(lastused + 1);
}

void cArray::forEachChild(cVisitor* v)
{
    for (int32_t m = 0; m <= lastused; m++)
        if (vect[m])
            v->visit(vect[m]);
}

void cArray::netPack(cCommBuffer* buffer)
{
    cObject::netPack(buffer);
    buffer->pack(capacity());
    buffer->pack(delta);
    buffer->pack(firstfree);
    buffer->pack(lastused);
    for (int32_t m = 0; m <= lastused; m++) {
        if (!buffer->packFlag(vect[m] != nullptr))
            continue;
        if (vect[m]->owner() != this)
            throw new cRuntimeError(this, "netPack(): cannot transmit pointer to \"external\" object");
        buffer->packObject(vect[m]);
    }
}

// The counts come from another process: they are checked, and slots are read one by one, so
// a corrupt count ends in an error instead of a huge allocation. Slots above the last used one
// carry no data and are not allocated: the received array grows again from its last used slot.
void cArray::netUnpack(cCommBuffer* buffer)
{
    if (lastused >= 0)
        throw new cRuntimeError(this, "netUnpack(): can only unpack into empty object");
    zrx_string newname;
    buffer->unpack(newname);
    int cap, dlt, ff, lu;
    buffer->unpack(cap);
    buffer->unpack(dlt);
    buffer->unpack(ff);
    buffer->unpack(lu);
    if (cap < 0 || dlt < 1 || lu < -1 || lu >= cap || ff < 0 || ff > lu + 1)
        throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");

    std::vector<cObject*> slots;
    try {
        for (int m = 0; m <= lu; m++) {
            slots.push_back(nullptr);
            if (buffer->checkFlag())
                slots.back() = buffer->unpackObject();
        }
        // First free must name a free slot and last used an occupied one, or add() would
        // overwrite an object.
        if ((lu >= 0 && !slots[lu]) || (ff <= lu && slots[ff]))
            throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");
    }
    catch (...) {
        deleteUnpacked(slots);
        throw;
    }

    setName(newname.data());
    delta = dlt;
    firstfree = ff;
    lastused = lu;
    vect.swap(slots);
    for (cObject* obj : vect)
        if (obj)
            take(obj);
}

void cArrayIterator::init(const cArray& a, bool athead)
{
    array = &a;
    if (athead) {
        k = 0;
        while (k <= a.lastused && !a.vect[k])
            k++;
        return;
    }
    k = a.lastused;
    while (k >= 0 && !a.vect[k])
        k--;
}

cObject* cArrayIterator::operator++(int)
{
    if (end())
        return nullptr;
    cObject* obj = array->vect[k];
    do
        k++;
    while (k <= array->lastused && !array->vect[k]);
    return obj;
}

cObject* cArrayIterator::operator--(int)
{
    if (end())
        return nullptr;
    cObject* obj = array->vect[k];
    do
        k--;
    while (k >= 0 && !array->vect[k]);
    return obj;
}
