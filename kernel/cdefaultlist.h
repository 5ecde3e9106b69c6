// cDefaultList: a soft owner. It keeps the objects it owns in an array, lets other owners take
// them away and lets them be deleted directly. Modules derive from it; the global defaultList
// is the root of the ownership tree.
#ifndef ZRX_KERNEL_CDEFAULTLIST_H
#define ZRX_KERNEL_CDEFAULTLIST_H

#include "kernel/cobject.h"

class cDefaultList : public cObject {
    friend class cObject;

    cObject** vect;
    int32_t capacity;
    int32_t count;

    void doInsert(cObject* obj);
    void removeEntry(cObject* obj);

protected:
    void ownedObjectDeleted(cObject* obj) override;
    void yieldOwnership(cObject* obj, cObject* newowner) override;

public:
    // Set from the configuration key "perform-gc": delete survivors instead of reporting them.
    static bool doGC;

    // The root list: constant-initialised so objects constructed statically before it can insert.
    constexpr explicit cDefaultList(GlobalTag tag) : cObject(tag), vect(nullptr), capacity(0), count(0) {}
    explicit cDefaultList(const char* name = nullptr);
    cDefaultList(const cDefaultList& other);
    ~cDefaultList() noexcept(false) override;
    cDefaultList& operator=(const cDefaultList& other);
    cPolymorphic* dup() const override;

    std::string info() const override;
    bool isSoftOwner() const override { return true; }
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;
    void forEachChild(cVisitor* v) override;

    void take(cObject* obj) override;
    void drop(cObject* obj) override;
    void takeAllObjectsFrom(cDefaultList& other);

    int defaultListItems() const { return count; }
    // Where the next object taken will be kept, for a caller that fetches it ahead (nothing is
    // read there).
    const void* nextSlot() const { return vect + count; }
    cObject* defaultListGet(int k) const { return k >= 0 && k < count ? vect[k] : nullptr; }
    bool defaultListContains(cObject* obj) const { return obj && obj->owner() == this; }

    // Array capacity, for tests of the growth rule.
    int32_t defaultListCapacity() const { return capacity; }
};

extern cDefaultList defaultList;

#endif
