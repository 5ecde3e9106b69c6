/*
 * Implements simulation messages: copying, length accounting, attachments, encapsulation,
 * ordering, display texts and transfer between processes. Copies of a message share one
 * encapsulated message, and its sharecount tells how many holders exist beyond the first. Code
 * that hands the inner message out goes through detachEncapMsg() or decapsulate(), which duplicate
 * it while others still hold it. Modules and gates are remembered by id and looked up in the
 * global simulation object on demand. Operations that can be refused mostly check and build their
 * new parts first and change the message afterwards, so that a thrown error leaves it as it was.
 */
#include "kernel/cmessage.h"

#include <climits>
#include <memory>

#include "kernel/carray.h"
#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

Register_Class(cMessage);
Register_Class(cPacket);

long cMessage::total_msgs = 0;
// Raised by both constructors and lowered by the destructor. It is signed because
// resetMessageCounters() can zero it while messages still exist, and their later deletion then
// takes it below zero.
long cMessage::live_msgs = 0;

namespace {

// Room for one time text of simtimeToStr() or simtimeToStrShort(), which write at most 48.
const int TIMEBUF_SIZE = 64;

// A negative id means the field was not set, so no lookup is made. The result is also null when
// the module has been deleted since the ids were stored.
cGate* gateOf(int moduleId, int gateId)
{
    if (moduleId < 0 || gateId < 0)
        return nullptr;
    cModule* mod = simulation.module(moduleId);
    return mod ? mod->gate(gateId) : nullptr;
}

std::string modulePath(int id)
{
    cModule* mod = simulation.module(id);
    return mod ? mod->fullPath() : "<deleted module>";
}

// "<prefix><path of module id> (id=<id>) "
std::string moduleRef(const char* prefix, int id)
{
    return prefix + modulePath(id) + " (id=" + std::to_string(id) + ") ";
}

// Reads an object that must be of class T; anything else is deleted and refused.
template <class T>
std::unique_ptr<T> unpackChecked(cMessage* msg, cCommBuffer* buffer, const char* what, const char* expected)
{
    // Holds the object until its class is proven, so the throw below deletes it. A null object
    // fails the cast too and is refused like a wrong type.
    std::unique_ptr<cObject> obj(buffer->unpackObject());
    T* typed = dynamic_cast<T*>(obj.get());
    if (!typed)
        throw new cRuntimeError(msg, "netUnpack(): %s in buffer is of type %s, not %s", what,
                                obj ? obj->className() : "NULL", expected);
    // Ownership moves to the typed pointer; without the release both pointers would delete the
    // same object.
    obj.release();
    return std::unique_ptr<T>(typed);
}

// 8 * bytes, clamped so that the product does not overflow; out-of-range results are refused
// by the length setters anyway.
long bitsOf(long bytes)
{
    if (bytes > LONG_MAX / 8)
        return LONG_MAX;
    if (bytes < LONG_MIN / 8)
        return LONG_MIN;
    return bytes * 8;
}

} // namespace

// A new message has -1 in all address ids and in the heap handle, meaning not sent and not
// scheduled. Its creation time is the current simulation time.
cMessage::cMessage(const char* name, int kind, long length, int priority, bool err)
    : cObject(name), delivd(0), prior(priority), heaphandle(-1), insertordr(0), frommod(-1), fromgate(-1), tomod(-1),
      togate(-1), sent(0), created(simulation.simTime()), tstamp(0), msgkind(kind), len(0), error(err), sharecount(0),
      srcprocid(-1), parlistp(nullptr), encapmsg(nullptr), ctrlp(nullptr), contextptr(nullptr)
{
    len = checkedLength("setLength()", length); // first: a refused message is never counted
    total_msgs++;
    live_msgs++;
}

// Starts from an empty, unshared, unscheduled state, because the assignment at the end releases
// whatever the pointers hold and refuses a message with a nonzero share count.
cMessage::cMessage(const cMessage& other)
    : cObject(other), delivd(0), prior(0), heaphandle(-1), insertordr(0), frommod(-1), fromgate(-1), tomod(-1),
      togate(-1), sent(0), created(0), tstamp(0), msgkind(0), len(0), error(false), sharecount(0), srcprocid(-1),
      parlistp(nullptr), encapmsg(nullptr), ctrlp(nullptr), contextptr(nullptr)
{
    total_msgs++;
    live_msgs++;
    *this = other;
}

cMessage::~cMessage() noexcept(false)
{
    if (parlistp)
        dropAndDelete(parlistp);
    // Deletes the inner message only when this was its last holder; otherwise it just gives up one
    // share.
    releaseEncapMsg(encapmsg);
    encapmsg = nullptr;
    deleteControlInfo();
    live_msgs--;
}

void cMessage::deleteControlInfo()
{
    cPolymorphic* p = ctrlp;
    // Cleared before the deletion, so that the message does not point to a half-destroyed object
    // while the deletion runs.
    ctrlp = nullptr;
    cObject* obj = dynamic_cast<cObject*>(p);
    // An object owned by this message has to be dropped before it is deleted. Control info that is
    // not a cObject has no owner and is deleted directly, and a null pointer ends up there
    // harmlessly.
    if (obj && obj->owner() == this)
        dropAndDelete(obj);
    else
        delete p;
}

void cMessage::ownedObjectDeleted(cObject* obj)
{
    if (obj == parlistp)
        parlistp = nullptr;
    else if (obj == encapmsg)
        encapmsg = nullptr;
    else if (obj == ctrlp)
        ctrlp = nullptr;
    cObject::ownedObjectDeleted(obj);
}

// Everything is read from the other message before anything is released: the other one may
// live inside this message (its encapsulated message or in its parameter list).
cMessage& cMessage::operator=(const cMessage& other)
{
    if (this == &other)
        return *this;
    // The holders of a shared message all see the same object, so assigning to it would change the
    // content of every one of them.
    if (sharecount != 0)
        throw new cRuntimeError(this, "operator=(): this message is refcounted (shared between several messages), "
                                      "it is forbidden to change it");
    // Duplicated before any field changes: if dup() throws, this message is still whole and the
    // new list is not leaked.
    std::unique_ptr<cArray> newparlist(other.parlistp ? static_cast<cArray*>(other.parlistp->dup()) : nullptr);

    // The heap handle, insertion order, share count and control info are left out of the copying
    // below. A copy is therefore not scheduled, and control info stays with the message it was
    // attached to.
    cObject::operator=(other);
    msgkind = other.msgkind;
    prior = other.prior;
    len = other.len;
    error = other.error;
    tstamp = other.tstamp;
    srcprocid = other.srcprocid;
    created = other.created;
    contextptr = other.contextptr;
    frommod = other.frommod;
    fromgate = other.fromgate;
    tomod = other.tomod;
    togate = other.togate;
    sent = other.sent;
    delivd = other.delivd;

    cMessage* oldencap = encapmsg;
    encapmsg = nullptr;
    shareEncapMsgOf(other);
    cArray* oldparlist = parlistp;
    parlistp = newparlist.release();
    if (parlistp)
        take(parlistp);
    if (oldparlist)
        dropAndDelete(oldparlist);
    // Releasing comes last because it may delete the other message. It also works when both
    // messages already shared one inner message: a count of 1 rises to 2 above and returns to 1
    // here.
    releaseEncapMsg(oldencap);
    return *this;
}

void cMessage::shareEncapMsgOf(const cMessage& other)
{
    cMessage* msg = other.encapmsg;
    if (!msg)
        return;
    // The count has 7 bits, so 127 is its limit and one more would wrap to 0, which means
    // unshared. One message thus serves at most 128 holders; the next one gets its own duplicate.
    // Sharing leaves the owner unchanged.
    if (msg->sharecount < MAX_SHARECOUNT) {
        msg->sharecount++;
        encapmsg = msg;
        return;
    }
    encapmsg = static_cast<cMessage*>(msg->dup());
    take(encapmsg);
}

void cMessage::releaseEncapMsg(cMessage* msg)
{
    if (!msg)
        return;
    // Zero means that no other message holds it, so this one must delete it.
    if (msg->sharecount == 0) {
        setOwnerOf(msg, nullptr);
        delete msg;
        return;
    }
    msg->sharecount--;
    // The remaining holders keep the message, but it must not name a holder that has let go as its
    // owner. It stays without an owner until the last holder adopts it in detachEncapMsg() or
    // decapsulate().
    if (msg->owner() == this)
        setOwnerOf(msg, nullptr);
}

// After this the encapsulated message belongs to this message alone.
void cMessage::detachEncapMsg()
{
    cMessage* msg = encapmsg;
    if (!msg)
        return;
    if (msg->sharecount == 0) {
        // The other holders may have gone and left the message ownerless or under another owner,
        // so the sole holder claims it here.
        setOwnerOf(msg, this);
        return;
    }
    // Duplicated before the count drops, so a failing dup() leaves the sharing intact. The copy
    // shares any message nested deeper; only this one level becomes private.
    cMessage* copy = static_cast<cMessage*>(msg->dup());
    msg->sharecount--;
    if (msg->owner() == this)
        setOwnerOf(msg, nullptr);
    encapmsg = copy;
    take(copy);
}

//--- length ---

int32_t cMessage::checkedLength(const char* func, long l) const
{
    if (l < 0)
        throw new cRuntimeError(this, "%s: negative length %ld", func, l);
    if (l > INT32_MAX)
        throw new cRuntimeError(this, "%s: length %ld does not fit in 32 bits", func, l);
    return (int32_t)l;
}

void cMessage::setLength(long l)
{
    len = checkedLength("setLength()", l);
}

void cMessage::addLength(long delta)
{
    // len is never negative, so only a huge positive delta can overflow 64 bits.
    int64_t sum = delta > INT64_MAX - len ? INT64_MAX : len + (int64_t)delta;
    // With a length of 100, adding -150 gives -50 and is refused; adding -100 gives 0 and is
    // accepted.
    if (sum < 0)
        throw new cRuntimeError(this, "addLength(): length became negative (%lld) after adding %ld", (long long)sum,
                                delta);
    if (sum > INT32_MAX)
        throw new cRuntimeError(this, "addLength(): length became too large (%lld) after adding %ld", (long long)sum,
                                delta);
    len = (int32_t)sum;
}

// Lengths are stored in bits, so 1500 bytes become 12000. The largest accepted value is 268435455
// bytes, which is 2147483640 bits.
void cMessage::setByteLength(long bytes)
{
    setLength(bitsOf(bytes));
}

void cMessage::addByteLength(long bytes)
{
    addLength(bitsOf(bytes));
}

//--- bookkeeping ---

void cMessage::setSentFrom(cModule* module, int gateId, simtime_t t)
{
    frommod = module ? module->id() : -1;
    fromgate = gateId;
    sent = t;
}

// Goes through the virtual two-argument overload, so a subclass that overrides that one also sees
// timed arrivals.
void cMessage::setArrival(cModule* module, int gateId, simtime_t t)
{
    setArrival(module, gateId);
    delivd = t;
}

void cMessage::setArrival(cModule* module, int gateId)
{
    tomod = module ? module->id() : -1;
    togate = gateId;
}

void cMessage::setTimestamp()
{
    tstamp = simulation.simTime();
}

cModule* cMessage::senderModule() const
{
    return simulation.module(frommod);
}

cGate* cMessage::senderGate() const
{
    return gateOf(frommod, fromgate);
}

cGate* cMessage::arrivalGate() const
{
    return gateOf(tomod, togate);
}

// Compares the name without the index, so any gate of a vector with that name matches. False when
// the arrival gate can no longer be found.
bool cMessage::arrivedOn(const char* gateName) const
{
    cGate* g = arrivalGate();
    return g && zrx_strcmp(g->name(), gateName) == 0;
}

bool cMessage::arrivedOn(const char* gateName, int index) const
{
    cGate* g = arrivalGate();
    return g && zrx_strcmp(g->name(), gateName) == 0 && g->index() == index;
}

//--- parameter list ---

cArray& cMessage::parList()
{
    // Created on first use so that messages without attachments carry only a null pointer. Callers
    // that merely look, such as findPar() and hasObject(), test the pointer themselves to avoid
    // creating a list.
    if (!parlistp) {
        parlistp = new cArray("parameters", 5, 5);
        take(parlistp);
    }
    return *parlistp;
}

cPar& cMessage::addPar(const char* name)
{
    return addPar(new cPar(name));
}

cPar& cMessage::addPar(cPar* par)
{
    parList().add(par);
    return *par;
}

cPar& cMessage::par(int index)
{
    cObject* obj = parlistp ? parlistp->get(index) : nullptr;
    if (!obj)
        throw new cRuntimeError(this, "par(int): has no parameter #%d", index);
    cPar* p = dynamic_cast<cPar*>(obj);
    // Objects added with addObject() are in the same list and share its index range, so an entry
    // need not be a cPar.
    if (!p)
        throw new cRuntimeError(this, "par(int): parameter #%d is of type %s, not cPar", index, obj->className());
    return *p;
}

cPar& cMessage::par(const char* name)
{
    cObject* obj = parlistp ? parlistp->get(name) : nullptr;
    if (!obj)
        throw new cRuntimeError(this, "par(const char *): has no parameter called `%s'", name ? name : "");
    cPar* p = dynamic_cast<cPar*>(obj);
    if (!p)
        throw new cRuntimeError(this, "par(const char *): parameter `%s' is of type %s, not cPar", name ? name : "",
                                obj->className());
    return *p;
}

// Finds an attached object of any class by name, not just a cPar; -1 when there is no list.
int cMessage::findPar(const char* name) const
{
    return parlistp ? parlistp->find(name) : -1;
}

cObject* cMessage::addObject(cObject* obj)
{
    parList().add(obj);
    return obj;
}

cObject* cMessage::getObject(const char* name)
{
    return parList().get(name);
}

bool cMessage::hasObject(const char* name) const
{
    return parlistp && parlistp->find(name) >= 0;
}

cObject* cMessage::removeObject(const char* name)
{
    return parList().remove(name);
}

cObject* cMessage::removeObject(cObject* obj)
{
    return parList().remove(obj);
}

//--- control info ---

void cMessage::setControlInfo(cPolymorphic* p)
{
    if (!p)
        throw new cRuntimeError(this, "setControlInfo(): pointer is NULL");
    // Control info is not replaced silently: the old one must be taken off with
    // removeControlInfo() first.
    if (ctrlp)
        throw new cRuntimeError(this, "setControlInfo(): message already has control info attached");
    // Only a cObject can have an owner. Other control info is held by the bare pointer, which
    // deleteControlInfo() later deletes.
    if (cObject* obj = dynamic_cast<cObject*>(p))
        take(obj);
    ctrlp = p;
}

cPolymorphic* cMessage::removeControlInfo()
{
    cPolymorphic* p = ctrlp;
    ctrlp = nullptr;
    cObject* obj = dynamic_cast<cObject*>(p);
    // Ownership is given up only if it is still held here; the caller becomes responsible for the
    // returned object.
    if (obj && obj->owner() == this)
        drop(obj);
    return p;
}

//--- encapsulation ---

// The caller (the simple module in context) must own the message, and the message must not hold
// this one: a message inside itself would never be freed.
void cMessage::checkEncapsulatable(cMessage* msg) const
{
    cObject* owner = msg->owner();
    cModule* ctx = simulation.contextModule();
    // The test order matters: once a non-null owner equals the context module, that module cannot
    // be null and isSimple() may be called.
    if (!owner || owner != static_cast<cObject*>(ctx) || !ctx->isSimple()) {
        std::string ownerpath = owner ? owner->fullPath() : std::string();
        throw new cRuntimeError(this, "encapsulate(): not owner of message (%s)%s, owner is (%s)%s", msg->className(),
                                msg->fullName(), owner ? owner->className() : "", ownerpath.c_str());
    }
    // Starts at this message itself, which catches self-encapsulation, then climbs through the
    // owners to find an enclosing message.
    for (const cObject* o = this; o; o = o->owner())
        if (o == msg)
            throw new cRuntimeError(this, "encapsulate(): message (%s)%s is this message or contains it",
                                    msg->className(), msg->fullName());
    // Summed in 64 bits, so the later 32-bit addition in encapsulate() cannot overflow.
    int64_t sum = (int64_t)len + msg->len;
    if (sum > INT32_MAX)
        throw new cRuntimeError(this, "encapsulate(): length became too large (%lld) after adding %ld", (long long)sum,
                                (long)msg->len);
}

void cMessage::encapsulate(cMessage* msg)
{
    if (encapmsg)
        throw new cRuntimeError(this, "encapsulate(): another message already encapsulated");
    if (!msg)
        return;
    // Every check runs before ownership moves, so a refused message stays with its module. A null
    // message is ignored, though only if nothing is encapsulated yet.
    checkEncapsulatable(msg);
    take(msg);
    encapmsg = msg;
    len += msg->len;
}

cMessage* cMessage::decapsulate()
{
    cMessage* msg = encapmsg;
    if (!msg)
        return nullptr;
    // A length of 0 is let through and stays 0. With an inner length of 1000, an outer length of
    // 1064 goes back to 64, while an outer length of 500 is refused.
    if (len > 0 && len < msg->len)
        throw new cRuntimeError(this, "decapsulate(): msg length is smaller than encapsulated msg length");
    // Any duplicate is made before the length and the pointer change, so a failing dup() leaves
    // the message encapsulated.
    cMessage* result = msg->sharecount == 0 ? msg : static_cast<cMessage*>(msg->dup());
    if (len > 0)
        len -= msg->len;
    encapmsg = nullptr;
    if (result == msg) {
        // The last holder may not be the recorded owner, so it claims the message before drop()
        // passes it on.
        setOwnerOf(msg, this);
        drop(msg);
        return msg;
    }
    // The original stays with the other holders; this message gives up its share and hands out the
    // duplicate.
    msg->sharecount--;
    if (msg->owner() == this)
        setOwnerOf(msg, nullptr);
    return result;
}

// May replace a shared inner message by a copy, so a pointer read earlier from a sharing message
// can refer to a different object. writeContents() and forEachChild() have this effect as well,
// since they call it.
cMessage* cMessage::encapsulatedMsg()
{
    detachEncapMsg();
    return encapmsg;
}

//--- ordering ---

int cMessage::cmpbydelivtime(cObject* a, cObject* b)
{
    const cMessage* ma = static_cast<const cMessage*>(a);
    const cMessage* mb = static_cast<const cMessage*>(b);
    // The earlier arrival sorts first, then the smaller priority number. Equal time and priority
    // compare as 0; the insertion order is not consulted.
    if (ma->delivd != mb->delivd)
        return ma->delivd < mb->delivd ? -1 : 1;
    // The difference, clamped: a plain int subtraction overflows for extreme priorities.
    long long d = (long long)ma->prior - mb->prior;
    // Priorities 2000000000 and -2000000000 differ by 4000000000, which is returned as INT_MAX; a
    // cast alone would lose the sign.
    return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : (int)d;
}

int cMessage::cmpbypriority(cObject* a, cObject* b)
{
    int pa = static_cast<const cMessage*>(a)->prior;
    int pb = static_cast<const cMessage*>(b)->prior;
    // Gives -1, 0 or 1 without subtracting: 3 against 7 is 0 - 1, so the smaller number sorts
    // first.
    return (pa > pb) - (pa < pb);
}

//--- texts ---

std::string cMessage::destinationInfo() const
{
    if (msgkind == -1)
        return moduleRef("starter for ", tomod);
    if (msgkind == -2)
        return moduleRef("timeoutmsg for ", tomod);
    // Equal sender and destination modules count as a self-message here, whereas isSelfMessage()
    // looks at the arrival gate id.
    if (frommod == tomod)
        return moduleRef("selfmsg for ", tomod);
    return moduleRef("src=", frommod) + moduleRef(" dest=", tomod);
}

std::string cMessage::info() const
{
    if (tomod < 0)
        return "(new msg)";
    simtime_t now = simulation.simTime();
    // Times are shown only for arrivals still ahead: at time 3, a message due at 5 has a dt of 2.
    if (delivd <= now)
        return destinationInfo();
    // Two buffers are needed because both texts are used in one expression; a shared one would be
    // overwritten.
    char t[TIMEBUF_SIZE], dt[TIMEBUF_SIZE];
    return std::string("at T=") + simtimeToStrShort(delivd, t) + ", in dt=" + simtimeToStrShort(delivd - now, dt) +
           "; " + destinationInfo();
}

void cMessage::writeContents(std::ostream& os)
{
    char buf[TIMEBUF_SIZE];
    os << "  sender:    id=" << frommod << "\n";
    os << "  dest.:     id=" << tomod << "\n";
    os << "  sent:      " << simtimeToStr(sent, buf) << "\n";
    os << "  arrived:   " << simtimeToStr(delivd, buf) << "\n";
    os << "  length:    " << len << "\n";
    os << "  kind:      " << msgkind << "\n";
    os << "  priority:  " << prior << "\n";
    os << "  error:     " << (error ? "true" : "false") << "\n";
    os << "  timestamp: " << tstamp << "\n";
    if (parlistp) {
        os << "  parameter list:\n";
        parlistp->writeContents(os);
    }
    else {
        os << "  no parameter list\n";
    }
    if (cMessage* msg = encapsulatedMsg()) {
        os << "  encapsulated message:\n";
        msg->writeContents(os);
    }
    if (ctrlp)
        os << "  control info: (" << ctrlp->className() << ") " << ctrlp->detailedInfo() << "\n";
}

void cMessage::forEachChild(cVisitor* v)
{
    if (parlistp)
        v->visit(parlistp);
    if (cMessage* msg = encapsulatedMsg())
        v->visit(msg);
}

//--- packing ---

void cMessage::netPack(cCommBuffer* buffer)
{
    // Both are pointers into this process and mean nothing in another one. The check comes before
    // the first write, so a refusal leaves the buffer untouched.
    if (contextptr || ctrlp)
        throw new cRuntimeError(this, "netPack(): cannot pack object with contextPointer or controlInfo set");
    cObject::netPack(buffer);
    // The order and types from here on must match the reads in netUnpack(). The source process id
    // and the share count are not sent.
    buffer->pack(msgkind);
    buffer->pack(prior);
    buffer->pack((long)len);
    buffer->pack((bool)error);
    buffer->pack(tstamp);
    buffer->pack(frommod);
    buffer->pack(fromgate);
    buffer->pack(tomod);
    buffer->pack(togate);
    buffer->pack(created);
    buffer->pack(sent);
    buffer->pack(delivd);
    // The receiver reads this value and discards it, but it still takes up a place in the stream.
    buffer->pack(heaphandle);
    buffer->pack((unsigned long)insertordr);
    // A flag precedes each optional object, so the reader knows whether one follows.
    if (buffer->packFlag(parlistp != nullptr))
        buffer->packObject(parlistp);
    if (buffer->packFlag(encapmsg != nullptr))
        buffer->packObject(encapmsg);
}

// The buffer comes from another process: everything is read and checked before the message is
// changed, and the heap index stays this process's own.
void cMessage::netUnpack(cCommBuffer* buffer)
{
    zrx_string newname;
    buffer->unpack(newname);
    int kind, priority, from, fromg, to, tog, ignoredHeapIndex;
    long length;
    bool err;
    double ts, creation, sending, arrival;
    unsigned long order;
    buffer->unpack(kind);
    buffer->unpack(priority);
    buffer->unpack(length);
    buffer->unpack(err);
    buffer->unpack(ts);
    buffer->unpack(from);
    buffer->unpack(fromg);
    buffer->unpack(to);
    buffer->unpack(tog);
    buffer->unpack(creation);
    buffer->unpack(sending);
    buffer->unpack(arrival);
    buffer->unpack(ignoredHeapIndex);
    buffer->unpack(order);
    // Checked as a long, before the cast to 32 bits could turn an oversized value into a plausible
    // one.
    if (length < 0 || length > INT32_MAX)
        throw new cRuntimeError(this, "netUnpack(): invalid length %ld in buffer", length);
    // Until they are installed below, these pointers delete the unpacked objects if a later read
    // or check throws.
    std::unique_ptr<cArray> newparlist;
    if (buffer->checkFlag())
        newparlist = unpackChecked<cArray>(this, buffer, "parameter list", "cArray");
    std::unique_ptr<cMessage> newencap;
    if (buffer->checkFlag())
        newencap = unpackChecked<cMessage>(this, buffer, "encapsulated message", "cMessage");

    setName(newname.data());
    msgkind = kind;
    prior = priority;
    len = (int32_t)length;
    error = err;
    tstamp = ts;
    frommod = from;
    fromgate = fromg;
    tomod = to;
    togate = tog;
    created = creation;
    sent = sending;
    delivd = arrival;
    insertordr = order;
    // The old parts are set aside and released only after the new ones are installed and owned.
    cArray* oldparlist = parlistp;
    cMessage* oldencap = encapmsg;
    parlistp = newparlist.release();
    encapmsg = newencap.release();
    if (parlistp)
        take(parlistp);
    if (encapmsg)
        take(encapmsg);
    if (oldparlist)
        dropAndDelete(oldparlist);
    releaseEncapMsg(oldencap);
}

//--- cPacket ---

cPacket& cPacket::operator=(const cPacket& other)
{
    cMessage::operator=(other);
    protocol_ = other.protocol_;
    pdu_ = other.pdu_;
    return *this;
}

void cPacket::netPack(cCommBuffer* buffer)
{
    cMessage::netPack(buffer);
    // Appended after the base fields; netUnpack() must read them in the same order.
    buffer->pack(protocol_);
    buffer->pack(pdu_);
}

void cPacket::netUnpack(cCommBuffer* buffer)
{
    // Runs first because its fields lead the stream. If it refuses the data, the protocol and PDU
    // type keep their old values.
    cMessage::netUnpack(buffer);
    buffer->unpack(protocol_);
    buffer->unpack(pdu_);
}
