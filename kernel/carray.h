// cArray: an array of objects addressed by index and by name. Freed slots are reused, lowest
// first; the array grows by a fixed step and never shrinks. It is a hard owner: while
// takeOwnership() is set it takes the objects stored in it, deletes the ones it owns on clear()
// and refuses to let them be taken away or deleted other than through its own interface.
// cArrayIterator walks its occupied slots in either direction.
#ifndef ZRX_KERNEL_CARRAY_H
#define ZRX_KERNEL_CARRAY_H

#include <cstdint>
#include <vector>

#include "kernel/cobject.h"

class cArray : public cObject {
    friend class cArrayIterator;

    bool tkownership;
    std::vector<cObject*> vect; // its size is the capacity; a null slot is free
    int32_t delta;
    int32_t firstfree;
    int32_t lastused;

    void checkInsertable(cObject* obj) const;
    std::vector<cObject*> grownStorageFor(int32_t m, int64_t wanted) const;
    std::vector<cObject*> copySlotsOf(const cArray& other) const;
    void store(int32_t m, cObject* obj);
    int growAndStore(int32_t m, cObject* obj, int64_t wanted);
    void forget(int32_t m);

protected:
    // Forgets the object before refusing, so the array never keeps a pointer to freed memory.
    void ownedObjectDeleted(cObject* obj) override;

public:
    explicit cArray(const char* name = nullptr, int capacity = 0, int delta = 10);
    cArray(const cArray& other);
    ~cArray() noexcept(false) override;
    cArray& operator=(const cArray& other);
    cPolymorphic* dup() const override { return new cArray(*this); }

    std::string info() const override;
    void forEachChild(cVisitor* v) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    int add(cObject* obj);
    int addAt(int m, cObject* obj);
    int set(cObject* obj);
    int find(cObject* obj) const;
    int find(const char* name) const;
    cObject* get(int m) const;
    cObject* get(const char* name) const;
    cObject* operator[](int m) const { return get(m); }
    cObject* operator[](const char* name) const { return get(name); }
    bool exist(int m) const { return get(m) != nullptr; }
    bool exist(const char* name) const { return find(name) >= 0; }
    cObject* remove(int m);
    cObject* remove(const char* name);
    cObject* remove(cObject* obj);
    void clear();

    int items() const { return lastused + 1; }
    // Number of slots, for tests of the growth rule.
    int capacity() const { return (int)vect.size(); }
    void takeOwnership(bool tk) { tkownership = tk; }
    bool takeOwnership() const { return tkownership; }
};

class cArrayIterator {
    const cArray* array = nullptr;
    int k = -1;

public:
    explicit cArrayIterator(const cArray& a, bool athead = true) { init(a, athead); }
    // Places the iterator on the first (athead) or last occupied slot.
    void init(const cArray& a, bool athead = true);
    cObject* operator()() const { return array->get(k); }
    bool end() const { return k < 0 || k > array->lastused; }
    // Return the current object and move to the next (++) or previous (--) occupied slot.
    cObject* operator++(int);
    cObject* operator--(int);
};

#endif
