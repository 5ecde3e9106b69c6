#include "kernel/cbag.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/zrxutil.h"

namespace {

// Storage travels in pieces of this size, so that an unpacked bag grows only as bytes arrive.
const size_t CHUNK = 4096;

} // namespace

cBag::cBag(const char* name, int esize, int capacity, int delta)
    : cObject(name), elemsize(1), delta(1), lastused(-1), firstfree(0)
{
    setup(esize, capacity, delta);
}

cBag::cBag(const cBag& other) : cObject(other), elemsize(1), delta(1), lastused(-1), firstfree(0)
{
    *this = other;
}

cBag& cBag::operator=(const cBag& other)
{
    if (this == &other)
        return *this;
    std::vector<char> copy(other.vect);
    vect.swap(copy);
    elemsize = other.elemsize;
    delta = other.delta;
    lastused = other.lastused;
    firstfree = other.firstfree;
    return *this;
}

void cBag::setup(int esize, int capacity, int delta)
{
    int32_t elementsize = esize > 0 ? esize : 1;
    std::vector<char> fresh((size_t)(capacity > 0 ? capacity : 0) * ((size_t)elementsize + 1), 0);
    vect.swap(fresh);
    elemsize = elementsize;
    this->delta = delta > 0 ? delta : 1;
    lastused = -1;
    firstfree = 0;
}

void cBag::clear()
{
    std::vector<char>().swap(vect);
    lastused = -1;
    firstfree = 0;
}

void cBag::checkItem(const void* item) const
{
    if (!item)
        throw new cRuntimeError(this, "cannot insert NULL pointer");
}

// New storage of `wanted` slots holding the current ones, or an empty vector when slot m
// already exists. The old storage must outlive the copy of the item: it may point into it.
std::vector<char> cBag::grownStorageFor(int32_t m, int64_t wanted) const
{
    if (m < capacity())
        return {};
    int32_t newcap = wanted > INT32_MAX ? INT32_MAX : (int32_t)wanted;
    if (m >= newcap)
        throw new cRuntimeError(this, "cannot grow beyond %d slots", (int)INT32_MAX);
    std::vector<char> grown((size_t)newcap * slotSize(), 0);
    std::copy(vect.begin(), vect.end(), grown.begin());
    return grown;
}

void cBag::store(int32_t m, const void* item)
{
    char* s = slot(m);
    memmove(s + 1, item, elemsize); // the item may be this very slot
    s[0] = 1;
    if (m > lastused)
        lastused = m;
    if (m != firstfree)
        return;
    do
        firstfree++;
    while (isUsed(firstfree));
}

int cBag::add(const void* item)
{
    checkItem(item);
    int32_t m = firstfree;
    std::vector<char> grown = grownStorageFor(m, (int64_t)capacity() + delta);
    if (!grown.empty())
        vect.swap(grown); // grown now keeps the old storage alive while the item is copied
    store(m, item);
    return m;
}

int cBag::addAt(int m, const void* item)
{
    checkItem(item);
    if (m < 0)
        throw new cRuntimeError(this, "addAt(): negative position %d", m);
    std::vector<char> grown = grownStorageFor(m, std::max((int64_t)m + 1, (int64_t)capacity() + delta));
    if (!grown.empty())
        vect.swap(grown); // grown now keeps the old storage alive while the item is copied
    store(m, item);
    return m;
}

int cBag::find(const void* item) const
{
    if (!item)
        return -1;
    for (int32_t m = 0; m <= lastused; m++)
        if (isUsed(m) && memcmp(slot(m) + 1, item, elemsize) == 0)
            return m;
    return -1;
}

void* cBag::remove(int m)
{
    if (!isUsed(m))
        return nullptr;
    char* s = slot(m);
    s[0] = 0;
    if (m < firstfree)
        firstfree = m;
    if (m == lastused)
        while (lastused >= 0 && !slot(lastused)[0])
            lastused--;
    return s + 1;
}

std::string cBag::info() const
{
    if (lastused < 0)
        return "empty";
    return "size=" + std::to_string(lastused + 1);
}

void cBag::netPack(cCommBuffer* buffer)
{
    cObject::netPack(buffer);
    buffer->pack(elemsize);
    buffer->pack(capacity());
    buffer->pack(delta);
    buffer->pack(lastused);
    buffer->pack(firstfree);
    for (size_t pos = 0; pos < vect.size(); pos += CHUNK)
        buffer->pack(vect.data() + pos, (int)std::min(CHUNK, vect.size() - pos));
}

// The counts come from another process: they are checked, and the storage is read in pieces,
// so a corrupt capacity ends in an error from the buffer instead of a huge allocation.
void cBag::netUnpack(cCommBuffer* buffer)
{
    if (lastused >= 0)
        throw new cRuntimeError(this, "netUnpack(): can only unpack into empty object");
    zrx_string newname;
    buffer->unpack(newname);
    int esize, cap, dlt, lu, ff;
    buffer->unpack(esize);
    buffer->unpack(cap);
    buffer->unpack(dlt);
    buffer->unpack(lu);
    buffer->unpack(ff);
    if (esize < 1 || cap < 0 || dlt < 1 || lu < -1 || lu >= cap || ff < 0 || ff > lu + 1)
        throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");

    size_t slotsize = (size_t)esize + 1;
    size_t total = slotsize * (size_t)cap;
    std::vector<char> data;
    for (size_t pos = 0; pos < total; pos += CHUNK) {
        size_t len = std::min(CHUNK, total - pos);
        data.resize(pos + len);
        buffer->unpack(data.data() + pos, (int)len);
    }
    // First free must name a free slot and last used a used one, or add() would overwrite.
    if ((lu >= 0 && !data[lu * slotsize]) || (ff <= lu && data[ff * slotsize]))
        throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");

    setName(newname.data());
    vect.swap(data);
    elemsize = esize;
    delta = dlt;
    lastused = lu;
    firstfree = ff;
}
