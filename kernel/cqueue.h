// cQueue: a doubly linked queue of objects. Without an ordering function new objects go to the
// head and pop() takes the tail (first in, first out); with one the list is kept sorted and
// equal objects leave in insertion order. It owns its elements, and it is a hard owner of the
// objects: while takeOwnership() is set it takes the objects inserted, deletes the ones it owns
// on clear() and refuses to let them be taken away or deleted other than through its interface.
// cQueueIterator walks the elements.
#ifndef ZRX_KERNEL_CQUEUE_H
#define ZRX_KERNEL_CQUEUE_H

#include <cstdint>

#include "kernel/cobject.h"

class cQueue : public cObject {
    friend class cQueueIterator;

public:
    // Negative, zero or positive, like a comparison.
    typedef int (*CompareFunc)(cObject*, cObject*);

    struct QElem {
        cObject* obj;
        QElem* prev; // toward the head
        QElem* next; // toward the tail
    };

private:
    bool tkownership;
    QElem* headp;
    QElem* tailp;
    int32_t n;
    CompareFunc compare;
    bool asc;

    void adopt(cObject* obj);
    void link(QElem* e);
    void unlink(QElem* e);
    QElem* findInsertionPoint(cObject* obj) const;
    void copyFrom(const cQueue& other);

protected:
    QElem* find_qelem(cObject* obj) const;
    // Link a new element next to e; a null e stands for the end beyond the tail (before) or
    // beyond the head (after), so an empty queue takes either.
    void insbefore_qelem(QElem* e, cObject* obj);
    void insafter_qelem(QElem* e, cObject* obj);
    cObject* remove_qelem(QElem* e);
    // Forgets the object before refusing, so the queue never keeps a pointer to freed memory.
    void ownedObjectDeleted(cObject* obj) override;

public:
    explicit cQueue(const char* name = nullptr, CompareFunc cmp = nullptr, bool ascending = false);
    cQueue(const cQueue& other);
    ~cQueue() noexcept(false) override;
    cQueue& operator=(const cQueue& other);
    cPolymorphic* dup() const override { return new cQueue(*this); }

    std::string info() const override;
    void forEachChild(cVisitor* v) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    virtual void setup(CompareFunc cmp, bool ascending = false);
    virtual void insert(cObject* obj);
    virtual void insertBefore(cObject* where, cObject* obj);
    virtual void insertAfter(cObject* where, cObject* obj);
    virtual cObject* remove(cObject* obj);
    virtual cObject* pop();
    virtual void clear();
    virtual cObject* head() const { return headp ? headp->obj : nullptr; }
    virtual cObject* tail() const { return tailp ? tailp->obj : nullptr; }
    virtual int length() const { return n; }
    virtual bool contains(cObject* obj) const { return find_qelem(obj) != nullptr; }

    bool empty() const { return n == 0; }
    void takeOwnership(bool tk) { tkownership = tk; }
    bool takeOwnership() const { return tkownership; }
};

class cQueueIterator {
    cQueue::QElem* p = nullptr;

public:
    cQueueIterator(const cQueue& q, bool athead) { init(q, athead); }
    // Places the iterator on the head or the tail element.
    void init(const cQueue& q, bool athead) { p = athead ? q.headp : q.tailp; }
    cObject* operator()() const { return p ? p->obj : nullptr; }
    bool end() const { return p == nullptr; }
    // Return the current object and move one element toward the head (++) or the tail (--).
    cObject* operator++(int);
    cObject* operator--(int);
};

#endif
