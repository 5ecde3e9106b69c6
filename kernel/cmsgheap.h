// cMessageHeap: the future event set, a binary min-heap of scheduled messages ordered by arrival
// time, then priority (smaller first), then insertion order. Every scheduled message holds a
// handle that the set maps to its current position, so a given message is found in constant and
// removed in logarithmic time. The set owns the messages in it and its arrays, which grow by
// doubling and never shrink. cMessageHeapIterator walks the positions.
#ifndef ZRX_KERNEL_CMSGHEAP_H
#define ZRX_KERNEL_CMSGHEAP_H

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/cmessage.h"

class cMessageHeap : public cObject {
    friend class cMessageHeapIterator;

    // A position keeps the message's arrival time and handle next to the pointer, so sifting
    // stays within the arrays and touches a message only at equal times. (Storing positions in
    // the messages themselves would write to a cold message at every step of a sift.) A
    // message's arrival time must not change while it is scheduled.
    struct Entry {
        int64_t t; // the arrival time as orderKey
        cMessage* msg;
        int handle;
        int tomod; // arrival module id at insertion: only a prefetch hint, so it may go stale
    };

    std::unique_ptr<Entry[]> h; // positions 1..n; slot 0 is unused; allocated on first insertion
    // where[k]: position of the message with handle k, for k in 1..usedhandles. A free handle
    // holds instead the negated next free handle (0 ends the chain), so that a removal frees its
    // handle without renumbering another, cold, message.
    std::unique_ptr<int[]> where;
    int n;
    int usedhandles;     // handles given out so far
    int freehandle;      // the first free handle, 0 when none
    int capacity;        // both arrays hold capacity + 1 slots
    uint64_t insertcntr; // never reset, so equal events keep their order across clear()

    // Up to this many messages, removal picks its way down the heap without branching on the
    // comparisons: while the entries stay near the first-level cache, that is faster than
    // guessing; beyond, guessing lets the processor fetch the next levels early (measured).
    static constexpr int BRANCHFREE_MAX = 4096;

    static int64_t orderKey(simtime_t t);
    static bool precedes(const Entry& a, const Entry& b);
    void grow();
    void place(int pos, const Entry& e);
    void siftUp(int pos, const Entry& e);
    void removeAt(int pos);

protected:
    // Forgets a message deleted while scheduled before refusing, so the heap never keeps a
    // pointer to freed memory.
    void ownedObjectDeleted(cObject* obj) override;

public:
    explicit cMessageHeap(const char* name = nullptr, int capacity = 128);
    // Constant-initialised, for a set that is a member of a global object; it has no name.
    constexpr explicit cMessageHeap(GlobalTag tag, int capacity = 128)
        : cObject(tag), h(), where(), n(0), usedhandles(0), freehandle(0), capacity(capacity > 0 ? capacity : 0),
          insertcntr(0)
    {
    }
    cMessageHeap(const cMessageHeap& other);
    ~cMessageHeap() noexcept(false) override;
    cMessageHeap& operator=(const cMessageHeap& other);
    cPolymorphic* dup() const override { return new cMessageHeap(*this); }

    std::string info() const override;
    void forEachChild(cVisitor* v) override;

    // The message's arrival time must be set; the set takes the message.
    void insert(cMessage* msg);
    cMessage* peekFirst() const { return n > 0 ? h[1].msg : nullptr; }
    // The arrival module id of the message at heap position i + 1 as of its insertion, -1 past
    // the end: for prefetching, without touching the message.
    int peekModuleId(int i) const { return i >= 0 && i < n ? h[i + 1].tomod : -1; }
    // Removal hands the message to the current default owner; null when there is none.
    cMessage* getFirst();
    cMessage* get(cMessage* msg);
    // The message at heap position i + 1 (event order only right after sort()).
    cMessage* peek(int i) const { return i >= 0 && i < n ? h[i + 1].msg : nullptr; }
    void sort();
    void clear();
    int length() const { return n; }
    bool empty() const { return n == 0; }
};

class cMessageHeapIterator {
    const cMessageHeap* q = nullptr;
    int pos = 1;

public:
    explicit cMessageHeapIterator(const cMessageHeap& mh) { init(mh); }
    void init(const cMessageHeap& mh)
    {
        q = &mh;
        pos = 1;
    }
    cMessage* operator()() const { return end() ? nullptr : q->h[pos].msg; }
    bool end() const { return pos > q->n; }
    // Moves to the next position and returns the message there, null past the end.
    cMessage* operator++(int)
    {
        if (end())
            return nullptr;
        pos++;
        return operator()();
    }
};

#endif
