// cEnum: the names of the values of an enumeration, both ways. The pairs live in an
// open-addressing hash table (linear probing from |value| modulo the size) that grows through a
// fixed list of sizes before it gets more than two thirds full. The enum owns its names.
// Registered enums live in the list `enums` and are found with findEnum() (kernel/ctypes.h).
#ifndef ZRX_KERNEL_CENUM_H
#define ZRX_KERNEL_CENUM_H

#include <cstdint>
#include <string>

#include "kernel/cobject.h"

class cEnum : public cObject {
    struct Pair {
        int32_t value;
        char* name; // null: the slot is free
    };
    Pair* table = nullptr;
    int32_t tablesize = 0;
    int32_t nitems = 0;

    int32_t homeSlot(int32_t value) const;
    // The slot holding value, or -1.
    int32_t findSlot(int32_t value) const;
    void placeNew(int32_t value, char* name);
    void grow();
    void freeTable();

public:
    explicit cEnum(const char* name = nullptr, int size = 17);
    cEnum(const cEnum& other);
    ~cEnum() noexcept(false) override;
    cEnum& operator=(const cEnum& other);
    cPolymorphic* dup() const override { return new cEnum(*this); }

    std::string info() const override;

    // Adds a pair; the same pair again is accepted, the value under another name is an error.
    void insert(int value, const char* name);
    // The name of a value, or null.
    const char* stringFor(int value) const;
    // The value of a name, or fallback.
    int lookup(const char* name, int fallback) const;

    int tableSize() const { return tablesize; }
    int items() const { return nitems; }
};

#endif
