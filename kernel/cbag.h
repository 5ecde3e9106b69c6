// cBag: an array of fixed-size untyped items copied in by value. Each slot is a used flag byte
// followed by the item's bytes; freed slots are reused, lowest first, and the bag grows by a
// fixed step. Item bytes are unaligned: copy them out with memcpy. It holds no objects: it owns
// only its storage, which clear() frees.
#ifndef ZRX_KERNEL_CBAG_H
#define ZRX_KERNEL_CBAG_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/cobject.h"

class cBag : public cObject {
    std::vector<char> vect; // capacity slots of elemsize + 1 bytes
    int32_t elemsize;
    int32_t delta;
    int32_t lastused;
    int32_t firstfree;

    size_t slotSize() const { return (size_t)elemsize + 1; }
    char* slot(int32_t m) { return vect.data() + (size_t)m * slotSize(); }
    const char* slot(int32_t m) const { return vect.data() + (size_t)m * slotSize(); }
    void checkItem(const void* item) const;
    std::vector<char> grownStorageFor(int32_t m, int64_t wanted) const;
    void store(int32_t m, const void* item);

public:
    explicit cBag(const char* name = nullptr, int esize = 4, int capacity = 0, int delta = 5);
    cBag(const cBag& other);
    cBag& operator=(const cBag& other);
    cPolymorphic* dup() const override { return new cBag(*this); }

    std::string info() const override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    void setup(int esize, int capacity, int delta);
    void clear();
    int add(const void* item);
    int addAt(int m, const void* item);
    int find(const void* item) const;
    void* get(int m) { return isUsed(m) ? slot(m) + 1 : nullptr; }
    const void* get(int m) const { return isUsed(m) ? slot(m) + 1 : nullptr; }
    void* operator[](int m) { return get(m); }
    const void* operator[](int m) const { return get(m); }
    bool isUsed(int m) const { return m >= 0 && m <= lastused && slot(m)[0]; }
    // The returned bytes stay valid until the slot is reused.
    void* remove(int m);

    int items() const { return lastused + 1; }
    // Number of slots, for tests of the growth rule.
    int capacity() const { return (int)(vect.size() / slotSize()); }
    int elementSize() const { return elemsize; }
};

#endif
