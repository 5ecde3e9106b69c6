// cMessage: the only kind of object the simulation schedules (timers, messages between modules,
// start messages, null messages of parallel runs). It carries the user's data and the kernel's
// bookkeeping: sender and arrival, times, its place in the future event set. It owns its
// parameter list, its control info and its encapsulated message; an encapsulated message is
// shared (not copied) when the message is copied, and copied privately before it is handed out.
// cPacket adds a protocol number and a PDU type.
#ifndef ZRX_KERNEL_CMESSAGE_H
#define ZRX_KERNEL_CMESSAGE_H

#include <cstdint>
#include <ostream>
#include <string>

#include "kernel/cobject.h"

class cGate;
class cPar;
class cMessageHeap;

class cMessage : public cObject {
    friend class cMessageHeap;

    // The future event set reads these: kept together in one cache line.
    simtime_t delivd; // arrival time
    int prior;
    int heaphandle; // handle in the future event set, which maps it to a position; -1 when not scheduled
    uint64_t insertordr;

    // Written at every send and read at delivery: next, so that an event touches the first two
    // lines of a message and not the rest.
    int frommod, fromgate;
    int tomod, togate;
    simtime_t sent;
    simtime_t created;
    simtime_t tstamp;

    int msgkind;
    int32_t len;
    uint8_t error : 1;
    uint8_t sharecount : 7; // further messages sharing this one as their encapsulated message
    short srcprocid;
    cArray* parlistp;
    cMessage* encapmsg;
    cPolymorphic* ctrlp;
    void* contextptr;

    static long total_msgs;
    static long live_msgs;

    enum { MAX_SHARECOUNT = 127 };

    int32_t checkedLength(const char* func, long l) const;
    void releaseEncapMsg(cMessage* msg);
    void shareEncapMsgOf(const cMessage& other);
    void detachEncapMsg();
    void checkEncapsulatable(cMessage* msg) const;
    void deleteControlInfo();
    std::string destinationInfo() const;

protected:
    // Forgets a child that is deleted behind its back before refusing, so no pointer to freed
    // memory stays.
    void ownedObjectDeleted(cObject* obj) override;

public:
    explicit cMessage(const char* name = nullptr, int kind = 0, long length = 0, int priority = 0, bool error = false);
    cMessage(const cMessage& other);
    ~cMessage() noexcept(false) override;
    // Copies the data and shares the other's encapsulated message; refused on a shared message.
    cMessage& operator=(const cMessage& other);
    cPolymorphic* dup() const override { return new cMessage(*this); }

    std::string info() const override;
    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;
    void forEachChild(cVisitor* v) override;

    // Kernel bookkeeping, set when the message is sent or delivered.
    virtual void setSentFrom(cModule* module, int gateId, simtime_t t);
    virtual void setArrival(cModule* module, int gateId, simtime_t t);
    virtual void setArrival(cModule* module, int gateId);
    virtual void setArrivalTime(simtime_t t) { delivd = t; }
    virtual const char* displayString() const { return ""; }

    int kind() const { return msgkind; }
    void setKind(int k) { msgkind = k; }
    int priority() const { return prior; }
    void setPriority(int p) { prior = p; }
    bool hasBitError() const { return error; }
    void setBitError(bool e) { error = e; }
    simtime_t timestamp() const { return tstamp; }
    void setTimestamp();
    void setTimestamp(simtime_t t) { tstamp = t; }
    void* contextPointer() const { return contextptr; }
    void setContextPointer(void* p) { contextptr = p; }
    short srcProcId() const { return srcprocid; }
    void setSrcProcId(short procId) { srcprocid = procId; }

    // Length in bits: never negative, always within 32 bits. A refused change stores nothing.
    long length() const { return len; }
    void setLength(long l);
    void addLength(long delta);
    long byteLength() const { return ((long)len + 7) / 8; }
    void setByteLength(long bytes);
    void addByteLength(long bytes);

    simtime_t creationTime() const { return created; }
    simtime_t sendingTime() const { return sent; }
    simtime_t arrivalTime() const { return delivd; }
    // The end of what scheduling, sending and delivering read and write, from the start of the
    // object: for a caller that fetches it ahead.
    const void* eventDataEnd() const { return &sent + 1; }
    int senderModuleId() const { return frommod; }
    int senderGateId() const { return fromgate; }
    int arrivalModuleId() const { return tomod; }
    int arrivalGateId() const { return togate; }
    // Looked up by id: null when the module or gate is gone.
    cModule* senderModule() const;
    cGate* senderGate() const;
    cGate* arrivalGate() const;
    bool isSelfMessage() const { return togate == -1; }
    bool isScheduled() const { return heaphandle != -1; }
    bool arrivedOn(int gateId) const { return togate == gateId; }
    bool arrivedOn(const char* gateName) const;
    bool arrivedOn(const char* gateName, int index) const;

    uint64_t insertOrder() const { return insertordr; }
    int shareCount() const { return sharecount; }

    // Parameters and objects attached to the message, in a list created on first use.
    cArray& parList();
    cPar& addPar(const char* name);
    cPar& addPar(cPar* par);
    cPar& addPar(cPar& par) { return addPar(&par); }
    cPar& par(int index);
    cPar& par(const char* name);
    int findPar(const char* name) const;
    bool hasPar(const char* name) const { return findPar(name) >= 0; }
    cObject* addObject(cObject* obj);
    cObject* getObject(const char* name);
    bool hasObject(const char* name) const;
    cObject* removeObject(const char* name);
    cObject* removeObject(cObject* obj);

    // Control info travels between protocol layers; the message owns it until removed.
    void setControlInfo(cPolymorphic* p);
    cPolymorphic* removeControlInfo();
    cPolymorphic* controlInfo() const { return ctrlp; }

    // The caller must own msg; its length is added to this message's length.
    void encapsulate(cMessage* msg);
    // The encapsulated message (a private copy when it was shared), handed to the default
    // owner; its length is subtracted. Null when nothing is encapsulated.
    cMessage* decapsulate();
    // The encapsulated message, made private first so that the caller may change it.
    cMessage* encapsulatedMsg();

    // Ordering functions for cQueue.
    static int cmpbydelivtime(cObject* a, cObject* b);
    static int cmpbypriority(cObject* a, cObject* b);

    static long totalMessageCount() { return total_msgs; }
    static long liveMessageCount() { return live_msgs; }
    static void resetMessageCounters() { total_msgs = live_msgs = 0; }
};

class cPacket : public cMessage {
    short protocol_;
    short pdu_;

public:
    explicit cPacket(const char* name = nullptr, short protocol = 0, short pdu = 0)
        : cMessage(name, -3), protocol_(protocol), pdu_(pdu)
    {
    }
    cPacket(const cPacket& other) : cMessage(other), protocol_(other.protocol_), pdu_(other.pdu_) {}
    cPacket& operator=(const cPacket& other);
    cPolymorphic* dup() const override { return new cPacket(*this); }

    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    short protocol() const { return protocol_; }
    short pdu() const { return pdu_; }
    void setProtocol(short p) { protocol_ = p; }
    void setPdu(short p) { pdu_ = p; }
};

#endif
