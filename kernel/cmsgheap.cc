#include "kernel/cmsgheap.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

Register_Class(cMessageHeap);

cMessageHeap::cMessageHeap(const char* name, int capacity)
    : cObject(name), n(0), usedhandles(0), freehandle(0), capacity(capacity > 0 ? capacity : 0), insertcntr(0)
{
}

cMessageHeap::cMessageHeap(const cMessageHeap& other)
    : cObject(other), n(0), usedhandles(0), freehandle(0), capacity(0), insertcntr(0)
{
    *this = other;
}

cMessageHeap::~cMessageHeap() noexcept(false)
{
    clear();
}

// The duplicates are made before anything changes, so a failure leaves this set as it was. They
// keep their originals' insertion order, so the copy hands out equal events in the same order.
cMessageHeap& cMessageHeap::operator=(const cMessageHeap& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<Entry[]> newh(other.n > 0 ? new Entry[other.capacity + 1] : nullptr);
    std::unique_ptr<int[]> newwhere(other.n > 0 ? new int[other.capacity + 1] : nullptr);
    int k = 1;
    try {
        for (; k <= other.n; k++) {
            cMessage* copy = static_cast<cMessage*>(other.h[k].msg->dup());
            copy->insertordr = other.h[k].msg->insertordr;
            newh[k] = {other.h[k].t, copy, k, other.h[k].tomod};
            newwhere[k] = k;
        }
    }
    catch (...) {
        for (int i = 1; i < k; i++)
            delete newh[i].msg;
        throw;
    }
    clear();
    cObject::operator=(other);
    h = std::move(newh);
    where = std::move(newwhere);
    n = other.n;
    usedhandles = n;
    freehandle = 0;
    capacity = other.capacity;
    insertcntr = std::max(insertcntr, other.insertcntr);
    for (int i = 1; i <= n; i++) {
        take(h[i].msg);
        h[i].msg->heaphandle = i;
    }
    return *this;
}

// The arrival time as an integer that orders as the times do (all but NaN, which has no order),
// so that a step down or up the heap compares integers: on the dependent path from one level to
// the next, that is several cycles shorter than a floating-point comparison.
inline int64_t cMessageHeap::orderKey(simtime_t t)
{
    t += 0.0; // -0 becomes +0, so that equal times stay equal
    int64_t bits;
    memcpy(&bits, &t, sizeof bits);
    // Negative times order backwards as bit patterns: all bits but the sign are turned over.
    return bits ^ ((bits >> 63) & INT64_MAX);
}

inline bool cMessageHeap::precedes(const Entry& a, const Entry& b)
{
    if (a.t != b.t)
        return a.t < b.t;
    if (a.msg->prior != b.msg->prior)
        return a.msg->prior < b.msg->prior;
    return a.msg->insertordr < b.msg->insertordr;
}

// Room for one more message. A set made with capacity 0 starts at 1; the arrays are allocated
// on first use.
void cMessageHeap::grow()
{
    int newcap = capacity;
    if (n >= capacity) {
        if (capacity > INT_MAX / 2 - 1)
            throw new cRuntimeError(this, "insert(): cannot hold more than %d messages", capacity);
        newcap = capacity > 0 ? 2 * capacity : 1;
    }
    std::unique_ptr<Entry[]> newh(new Entry[newcap + 1]);
    std::unique_ptr<int[]> newwhere(new int[newcap + 1]);
    if (n > 0)
        std::copy(&h[1], &h[n] + 1, &newh[1]);
    if (usedhandles > 0)
        std::copy(&where[1], &where[usedhandles] + 1, &newwhere[1]);
    h = std::move(newh);
    where = std::move(newwhere);
    capacity = newcap;
}

inline void cMessageHeap::place(int pos, const Entry& e)
{
    h[pos] = e;
    where[e.handle] = pos;
}

// Places e at the hole pos or above it, moving later parents down.
inline void cMessageHeap::siftUp(int pos, const Entry& e)
{
    while (pos > 1 && precedes(e, h[pos / 2])) {
        place(pos, h[pos / 2]);
        pos /= 2;
    }
    place(pos, e);
    // Where the entry settled: no child precedes it, it does not precede its parent, and the
    // handle leads back to it.
    ZRX_INVARIANT(pos == 1 || !precedes(h[pos], h[pos / 2]));
    ZRX_INVARIANT(2 * pos > n || !precedes(h[2 * pos], h[pos]));
    ZRX_INVARIANT(2 * pos + 1 > n || !precedes(h[2 * pos + 1], h[pos]));
    ZRX_INVARIANT(where[e.handle] == pos && e.msg->heaphandle == e.handle);
}

// Unlinks the message at pos without touching it: it may be under destruction.
//
// The hole first goes down to a leaf along the earlier child, one comparison per level, and the
// last entry then rises from there: it mostly belongs near the bottom, so comparing it at every
// level on the way down (as a plain sift-down does) would mostly be wasted.
void cMessageHeap::removeAt(int pos)
{
    int freed = h[pos].handle;
    where[freed] = -freehandle;
    freehandle = freed;
    Entry filler = h[n--];
    int last = n; // a local: the compiler must otherwise reload n after every store to where
    if (pos > last)
        return;
    int child;
    if (last <= BRANCHFREE_MAX) {
        // Within the cache the comparison costs less than guessing its outcome wrong, which
        // happens at every other level: the next level is picked by arithmetic on it. Equal times
        // are rarer and take a branch.
        while ((child = 2 * pos) < last) {
            const Entry& right = h[child + 1];
            const Entry& left = h[child];
            if (__builtin_expect(right.t == left.t, 0))
                child += precedes(right, left);
            else
                child += right.t < left.t;
            place(pos, h[child]);
            pos = child;
        }
    }
    else {
        while ((child = 2 * pos) < last) {
            // A branch rather than arithmetic on the outcome: the processor can then fetch the
            // next level before the comparison is settled, which pays once the set is out of
            // the first-level cache.
            if (precedes(h[child + 1], h[child]))
                child++;
            place(pos, h[child]);
            pos = child;
        }
    }
    if (child == last) {
        place(pos, h[child]);
        pos = child;
    }
    siftUp(pos, filler);
}

void cMessageHeap::insert(cMessage* msg)
{
    if (!msg)
        throw new cRuntimeError(this, "insert(): cannot insert NULL pointer");
    if (n >= capacity || !h)
        grow();
    take(msg);
    msg->insertordr = insertcntr++;
    int k = freehandle;
    if (k > 0)
        freehandle = -where[k];
    else
        k = ++usedhandles;
    msg->heaphandle = k;
    siftUp(++n, Entry{orderKey(msg->delivd), msg, k, msg->tomod});
}

cMessage* cMessageHeap::getFirst()
{
    if (n < 1)
        return nullptr;
    cMessage* first = h[1].msg;
    removeAt(1);
    // The new first message is most likely the next event's: its fetch from memory then
    // overlaps with the handling of this one.
    if (n > 0)
        __builtin_prefetch(h[1].msg);
    first->heaphandle = -1;
    drop(first);
    return first;
}

cMessage* cMessageHeap::get(cMessage* msg)
{
    // The handle must lead to this very message: it may sit in another set.
    int k = msg ? msg->heaphandle : -1;
    if (k < 1 || k > usedhandles || where[k] < 1 || h[where[k]].msg != msg)
        return nullptr;
    removeAt(where[k]);
    msg->heaphandle = -1;
    drop(msg);
    return msg;
}

void cMessageHeap::ownedObjectDeleted(cObject* obj)
{
    for (int i = 1; i <= n; i++) {
        if (h[i].msg == obj) {
            removeAt(i);
            break;
        }
    }
    cObject::ownedObjectDeleted(obj);
}

void cMessageHeap::sort()
{
    if (n == 0)
        return;
    std::sort(&h[1], &h[n] + 1, precedes);
    for (int i = 1; i <= n; i++)
        where[h[i].handle] = i;
}

void cMessageHeap::clear()
{
    int count = n;
    n = 0;
    usedhandles = 0;
    freehandle = 0;
    for (int i = 1; i <= count; i++) {
        cMessage* msg = h[i].msg;
        msg->heaphandle = -1;
        dropAndDelete(msg);
    }
}

std::string cMessageHeap::info() const
{
    if (n == 0)
        return "empty";
    char buf[64]; // simtimeToStr writes at most 48
    return "length=" + std::to_string(n) + " Tmin=" + simtimeToStr(h[1].msg->arrivalTime(), buf);
}

void cMessageHeap::forEachChild(cVisitor* v)
{
    sort();
    for (int i = 1; i <= n; i++)
        v->visit(h[i].msg);
}
