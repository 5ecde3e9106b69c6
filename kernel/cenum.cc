#include "kernel/cenum.h"

#include <cstring>

#include "kernel/cexception.h"
#include "kernel/ctypes.h"

Register_Class(cEnum);

namespace {

const int32_t growthSizes[] = {8, 16, 32, 64, 128, 256, 512, 2048, 4096, 8192, 16384, 32768, 65536};

// Names are never null in a used slot: null marks the free ones.
char* copyName(const char* s)
{
    size_t len = s ? strlen(s) : 0;
    char* copy = new char[len + 1];
    memcpy(copy, s ? s : "", len);
    copy[len] = '\0';
    return copy;
}

int32_t nextSize(int32_t size)
{
    for (int32_t s : growthSizes)
        if (s > size)
            return s;
    // Past the list: keep doubling while that stays representable.
    return size <= INT32_MAX / 2 ? size * 2 : INT32_MAX;
}

} // namespace

cEnum::cEnum(const char* name, int size) : cObject(name)
{
    tablesize = size < 0 ? 0 : size;
    table = new Pair[tablesize]();
}

cEnum::cEnum(const cEnum& other) : cObject()
{
    setName(other.name());
    operator=(other);
}

cEnum::~cEnum() noexcept(false)
{
    freeTable();
}

void cEnum::freeTable()
{
    for (int32_t i = 0; i < tablesize; i++)
        delete[] table[i].name;
    delete[] table;
    table = nullptr;
    tablesize = nitems = 0;
}

cEnum& cEnum::operator=(const cEnum& other)
{
    if (this == &other)
        return *this;
    // Copy first, so that running out of memory leaves this enum as it was.
    Pair* copy = new Pair[other.tablesize]();
    for (int32_t i = 0; i < other.tablesize; i++) {
        copy[i].value = other.table[i].value;
        copy[i].name = other.table[i].name ? copyName(other.table[i].name) : nullptr;
    }
    freeTable();
    table = copy;
    tablesize = other.tablesize;
    nitems = other.nitems;
    return *this;
}

std::string cEnum::info() const
{
    if (nitems == 0)
        return "empty";
    return std::to_string(nitems) + " values";
}

int32_t cEnum::homeSlot(int32_t value) const
{
    // In unsigned arithmetic, so that the most negative value has an absolute value too.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    return (int32_t)(magnitude % (uint32_t)tablesize);
}

int32_t cEnum::findSlot(int32_t value) const
{
    if (tablesize == 0)
        return -1;
    // At most one round: a small table can be full, and then no free slot ends the search.
    int32_t i = homeSlot(value);
    for (int32_t n = 0; n < tablesize && table[i].name; n++, i = (i + 1) % tablesize)
        if (table[i].value == value)
            return i;
    return -1;
}

// Only called with a free slot in the table.
void cEnum::placeNew(int32_t value, char* name)
{
    int32_t i = homeSlot(value);
    while (table[i].name)
        i = (i + 1) % tablesize;
    table[i].value = value;
    table[i].name = name;
    nitems++;
}

void cEnum::grow()
{
    int32_t newsize = nextSize(tablesize);
    Pair* old = table;
    int32_t oldsize = tablesize;
    table = new Pair[newsize]();
    tablesize = newsize;
    nitems = 0;
    for (int32_t i = 0; i < oldsize; i++)
        if (old[i].name)
            placeNew(old[i].value, old[i].name);
    delete[] old;
}

void cEnum::insert(int value, const char* name)
{
    // Checked before growing, so that a refused pair leaves the table exactly as it was.
    int32_t found = findSlot(value);
    if (found >= 0) {
        const char* stored = table[found].name;
        if (strcmp(stored, name ? name : "") != 0)
            throw new cRuntimeError("Key mismatch for enum %s: %s and %s have the same value (%d)", this->name(),
                                    stored, name ? name : "", value);
        return;
    }
    // A table without a free slot must grow too, whatever its size.
    if (nitems > 2 * (int64_t)tablesize / 3 || nitems >= tablesize)
        grow();
    placeNew(value, copyName(name));
}

const char* cEnum::stringFor(int value) const
{
    int32_t i = findSlot(value);
    return i >= 0 ? table[i].name : nullptr;
}

int cEnum::lookup(const char* name, int fallback) const
{
    if (!name)
        return fallback;
    for (int32_t i = 0; i < tablesize; i++)
        if (table[i].name && strcmp(table[i].name, name) == 0)
            return table[i].value;
    return fallback;
}
