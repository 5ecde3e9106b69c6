/*
 * Keeps objects in a doubly linked list that unordered insertions enter at the head and pop()
 * leaves at the tail. Elements are attached and detached through link() and unlink(), which keep
 * both end pointers and the count in step; clear() instead resets these at once. Ownership is
 * judged per object by comparing its owner with the queue, so one list can mix owned objects with
 * merely referenced ones. Copying and packing run from tail to head, so that inserting at the head
 * again rebuilds the same order.
 */
#include "kernel/cqueue.h"

#include <string>
#include <utility>
#include <vector>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

cQueue::cQueue(const char* name, CompareFunc cmp, bool ascending)
    : cObject(name), tkownership(true), headp(nullptr), tailp(nullptr), n(0), compare(cmp), asc(ascending)
{
}

// The list must start out empty because copyFrom() calls clear(), which walks it from headp.
cQueue::cQueue(const cQueue& other)
    : cObject(other), tkownership(true), headp(nullptr), tailp(nullptr), n(0), compare(nullptr), asc(false)
{
    copyFrom(other);
}

cQueue::~cQueue() noexcept(false)
{
    cQueue::clear();
}

cQueue& cQueue::operator=(const cQueue& other)
{
    // Copying onto itself would replace each owned object by a duplicate and delete the original,
    // which other code may still point to.
    if (this != &other)
        copyFrom(other);
    return *this;
}

// The copies are made before anything changes, so a failing dup() leaves this queue as it was.
void cQueue::copyFrom(const cQueue& other)
{
    std::vector<std::pair<cObject*, bool>> copies; // tail first; true for a duplicate
    try {
        for (QElem* e = other.tailp; e; e = e->prev) {
            bool owned = e->obj->owner() == &other;
            // The slot exists before dup() runs, so a failing allocation in the vector cannot leak
            // a duplicate. If dup() throws, the slot is still null and deleting it does nothing.
            copies.emplace_back(nullptr, owned);
            copies.back().first = owned ? static_cast<cObject*>(e->obj->dup()) : e->obj;
        }
    }
    catch (...) {
        for (auto& c : copies)
            if (c.second)
                delete c.first;
        throw;
    }
    clear();
    compare = other.compare;
    asc = other.asc;
    tkownership = other.tkownership;
    for (auto& c : copies) {
        // Duplicates are taken directly rather than through adopt(): nobody else would own them,
        // even when the source has takeOwnership() off.
        if (c.second)
            take(c.first);
        // For a source A, B, C from head to tail, the copies arrive as C, B, A, and each goes
        // before the current head, giving A, B, C.
        insbefore_qelem(headp, c.first);
    }
}

void cQueue::adopt(cObject* obj)
{
    if (tkownership)
        take(obj);
}

// The element's own prev and next must already be set. A null neighbour means the element becomes
// that end of the list.
void cQueue::link(QElem* e)
{
    if (e->prev)
        e->prev->next = e;
    else
        headp = e;
    if (e->next)
        e->next->prev = e;
    else
        tailp = e;
    n++;
}

// Leaves the element allocated with its old pointers, so the caller must delete it.
void cQueue::unlink(QElem* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        headp = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        tailp = e->prev;
    n--;
}

cQueue::QElem* cQueue::find_qelem(cObject* obj) const
{
    for (QElem* e = headp; e; e = e->next)
        if (e->obj == obj)
            return e;
    return nullptr;
}

void cQueue::insbefore_qelem(QElem* e, cObject* obj)
{
    link(new QElem{obj, e ? e->prev : tailp, e});
}

void cQueue::insafter_qelem(QElem* e, cObject* obj)
{
    link(new QElem{obj, e, e ? e->next : headp});
}

cObject* cQueue::remove_qelem(QElem* e)
{
    unlink(e);
    cObject* obj = e->obj;
    delete e;
    // An object that is only referenced keeps its present owner; an owned one is released, and the
    // caller becomes responsible for it.
    if (obj->owner() == this)
        drop(obj);
    return obj;
}

void cQueue::ownedObjectDeleted(cObject* obj)
{
    QElem* e = find_qelem(obj);
    if (e) {
        unlink(e);
        delete e;
    }
    cObject::ownedObjectDeleted(obj);
}

void cQueue::setup(CompareFunc cmp, bool ascending)
{
    // findInsertionPoint() relies on the list being sorted by the current function, which a change
    // with elements present would break.
    if (n > 0)
        throw new cRuntimeError(this, "setup() can only be called when queue is empty");
    compare = cmp;
    asc = ascending;
}

// The element the object goes before (null: after the tail). Equal objects go toward the head,
// so the earliest of them stays nearest the tail and is popped first.
cQueue::QElem* cQueue::findInsertionPoint(cObject* obj) const
{
    for (QElem* e = headp; e; e = e->next) {
        int c = compare(obj, e->obj);
        // With ascending set and 1, 3, 5 from head to tail, a new 3 stops at the old 3 and goes
        // before it. Without it the list runs 5, 3, 1, so pop() returns the smallest.
        if (asc ? c <= 0 : c >= 0)
            return e;
    }
    return nullptr;
}

void cQueue::insert(cObject* obj)
{
    if (!obj)
        throw new cRuntimeError(this, "cannot insert NULL pointer in queue");
    // Placed before taking: the ordering function is user code and may fail.
    QElem* where = compare ? findInsertionPoint(obj) : headp;
    adopt(obj);
    insbefore_qelem(where, obj);
}

// The ordering function is not consulted, so in a sorted queue the caller must pick a place that
// keeps the order. Both checks come before adopt(), so a refused call leaves the object's owner
// unchanged.
void cQueue::insertBefore(cObject* where, cObject* obj)
{
    if (!obj)
        throw new cRuntimeError(this, "cannot insert NULL pointer in queue");
    QElem* e = find_qelem(where);
    if (!e)
        throw new cRuntimeError(this, "insertBefore(w,o): object w=`%s' not in queue",
                                where ? where->name() : "(NULL)");
    adopt(obj);
    insbefore_qelem(e, obj);
}

void cQueue::insertAfter(cObject* where, cObject* obj)
{
    if (!obj)
        throw new cRuntimeError(this, "cannot insert NULL pointer in queue");
    QElem* e = find_qelem(where);
    if (!e)
        throw new cRuntimeError(this, "insertAfter(w,o): object w=`%s' not in queue", where ? where->name() : "(NULL)");
    adopt(obj);
    insafter_qelem(e, obj);
}

// Searches from the head, so the cost grows with the length. An object that is not in the queue
// gives null, not an error.
cObject* cQueue::remove(cObject* obj)
{
    QElem* e = find_qelem(obj);
    return e ? remove_qelem(e) : nullptr;
}

cObject* cQueue::pop()
{
    if (!tailp)
        throw new cRuntimeError(this, "pop(): queue empty");
    return remove_qelem(tailp);
}

void cQueue::clear()
{
    QElem* e = headp;
    // The queue is made to look empty before any object is deleted, so code run by a destructor
    // that reaches back into it does not meet freed elements.
    headp = tailp = nullptr;
    n = 0;
    while (e) {
        QElem* next = e->next;
        cObject* obj = e->obj;
        delete e;
        if (obj->owner() == this)
            dropAndDelete(obj);
        e = next;
    }
}

std::string cQueue::info() const
{
    if (n == 0)
        return "empty";
    return "length=" + std::to_string(n);
}

// Visits in the order pop() would return the objects. The link is read after the visit, so a
// visitor must not remove the object it is given.
void cQueue::forEachChild(cVisitor* v)
{
    for (QElem* e = tailp; e; e = e->prev)
        v->visit(e->obj);
}

// The count, the direction and the objects must be written in the order netUnpack() reads them. A
// function pointer means nothing in another process, so a queue with an ordering function is
// refused.
void cQueue::netPack(cCommBuffer* buffer)
{
    cObject::netPack(buffer);
    buffer->pack(n);
    buffer->pack(asc);
    if (compare)
        throw new cRuntimeError(this, "netPack(): cannot transmit compare function");
    for (QElem* e = tailp; e; e = e->prev) {
        if (e->obj->owner() != this)
            throw new cRuntimeError(this, "netPack(): cannot transmit pointer to \"external\" object");
        buffer->packObject(e->obj);
    }
}

// The count comes from another process: objects are read one at a time, so a corrupt count
// ends in an error from the buffer rather than a huge allocation. Nothing changes on failure.
void cQueue::netUnpack(cCommBuffer* buffer)
{
    if (n > 0)
        throw new cRuntimeError(this, "netUnpack(): can only unpack into empty object");
    zrx_string newname;
    buffer->unpack(newname);
    int count;
    bool ascending;
    buffer->unpack(count);
    buffer->unpack(ascending);
    if (count < 0)
        throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");

    std::vector<cObject*> objs;
    try {
        for (int i = 0; i < count; i++) {
            // The null slot is added first so that an object just unpacked cannot be lost if the
            // vector fails to grow.
            objs.push_back(nullptr);
            objs.back() = buffer->unpackObject();
            if (!objs.back())
                throw new cRuntimeError(this, "netUnpack(): inconsistent data in buffer");
        }
    }
    catch (...) {
        for (cObject* obj : objs)
            delete obj;
        throw;
    }

    setName(newname.data());
    asc = ascending;
    // The sender packed from the tail: without an ordering function insert() puts each at the
    // head, which restores the sender's order.
    for (cObject* obj : objs)
        insert(obj);
}

// Steps toward the head, so starting at the tail gives the order of pop(). The step reads the
// current element, so advance before removing its object from the queue.
cObject* cQueueIterator::operator++(int)
{
    if (!p)
        return nullptr;
    cObject* obj = p->obj;
    p = p->prev;
    return obj;
}

cObject* cQueueIterator::operator--(int)
{
    // Once past either end, both operators keep returning null; only init() puts the iterator back
    // on an element.
    if (!p)
        return nullptr;
    cObject* obj = p->obj;
    p = p->next;
    return obj;
}
