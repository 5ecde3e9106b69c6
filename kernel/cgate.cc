/*
 * Links gates into chains in which togatep points onward and fromgatep points back, and passes
 * messages along them. connectTo() and disconnect() change both pointers of a link together, and
 * the channel of a link belongs to the gate at its sending end. deliver() hands a message to that
 * channel or straight to the next gate, until a gate without a successor gives it to its module.
 * The queries about routes walk the same pointers, so they rely on connectTo() refusing loops.
 */
#include "kernel/cgate.h"

#include <cstdio>
#include <cstring>

#include "kernel/cchannel.h"
#include "kernel/cdispstr.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

namespace {

cGate* gateOf(cModule* mod, int gateid)
{
    if (!mod)
        throw new cRuntimeError("connect(): module pointer is NULL");
    cGate* g = mod->gate(gateid);
    if (!g)
        throw new cRuntimeError("connect(): module `%s' has no gate #%d", mod->fullPath().c_str(), gateid);
    return g;
}

// Both ends must be free on the side that the new link uses.
void checkConnectable(cGate* from, cGate* to)
{
    if (from->toGate())
        throw new cRuntimeError("connect(): gate %s already connected", from->fullPath().c_str());
    if (to->fromGate())
        throw new cRuntimeError("connect(): gate %s already connected", to->fullPath().c_str());
}

} // namespace

cGate::cGate(const char* name, char type) : cObject(name), gatetype(type) {}

// A copy would hold peers whose back pointers name the original gate, so copying raises an error.
cGate::cGate(const cGate& other) : cObject(other), gatetype(other.gatetype)
{
    throw new cRuntimeError(this, eCANTDUP);
}

// The peers must not keep pointing here; the channel and display string belong to this gate.
cGate::~cGate() noexcept(false)
{
    // Clears the peer's pointer only if it still names this gate. Unlike disconnect(), this sends
    // no notification to ev.
    if (togatep && togatep->fromgatep == this)
        togatep->fromgatep = nullptr;
    if (fromgatep && fromgatep->togatep == this)
        fromgatep->togatep = nullptr;
    if (channelp && channelp->owner() == this)
        dropAndDelete(channelp);
    delete dispstr;
    delete[] fullname;
}

cGate& cGate::operator=(const cGate&)
{
    throw new cRuntimeError(this, eCANTDUP);
}

cPolymorphic* cGate::dup() const
{
    throw new cRuntimeError(this, eCANTDUP);
}

// The cached text holds both name and index, so whatever changes either must call this.
void cGate::dropFullName()
{
    delete[] fullname;
    fullname = nullptr;
}

void cGate::setOwnerModule(cModule* mod, int id)
{
    omodp = mod;
    gateid = id;
}

void cGate::setIndex(int index, int vectorsize)
{
    idx = index;
    vectsize = vectorsize;
    dropFullName();
}

void cGate::setName(const char* s)
{
    cObject::setName(s);
    dropFullName();
    if (omodp)
        omodp->gateNamesChanged();
}

// Built on first use for vector gates; the pointer is good until the name or index changes or the
// gate is deleted. The first snprintf() only measures: "out" with index 3 gives 6, so 7 bytes are
// allocated for "out[3]".
const char* cGate::fullName() const
{
    if (!isVector())
        return name();
    if (!fullname) {
        int len = snprintf(nullptr, 0, "%s[%d]", name(), idx);
        fullname = new char[len + 1];
        snprintf(fullname, len + 1, "%s[%d]", name(), idx);
    }
    return fullname;
}

const char* cGate::fullPath(char* buf, int buflen) const
{
    return composeFullPath(omodp, fullName(), buf, buflen);
}

std::string cGate::fullPath() const
{
    char buf[1024];
    return fullPath(buf, sizeof(buf));
}

// Describes the outside link: the one a message takes to leave (output) or reach (input) the module.
std::string cGate::info() const
{
    if (isZeroSizePlaceholder())
        return "(placeholder for zero-size vector)";
    bool output = gatetype == 'O';
    cGate* peer = output ? togatep : fromgatep;
    if (!peer)
        return "not connected";
    const char* arrow = output ? "--> " : "<-- ";
    // The channel sits at the sending end: here for an output gate, at the peer for an input gate.
    cChannel* linkchannel = output ? channelp : peer->channelp;
    std::string s = arrow;
    if (linkchannel)
        s += linkchannel->info() + arrow;
    cModule* peermod = peer->ownerModule();
    // A link to the enclosing compound module is shown as "<parent>" instead of that module's
    // name.
    bool atParent = peermod && omodp && peermod == omodp->parentModule();
    s += atParent ? "<parent>" : peermod ? peermod->fullName() : "";
    s += ".";
    s += peer->fullName();
    return s;
}

void cGate::writeContents(std::ostream& os)
{
    // Messages leave through an output gate, so its inside link is the one behind it; for an input
    // gate it is the one ahead.
    cGate* inside = gatetype == 'O' ? fromgatep : togatep;
    cGate* outside = gatetype == 'O' ? togatep : fromgatep;
    os << "  type:  " << (gatetype == 'O' ? "output" : "input") << "\n";
    os << "  inside connection:  " << (inside ? inside->fullPath() : std::string("(not connected)")) << "\n";
    os << "  outside connection: " << (outside ? outside->fullPath() : std::string("(not connected)")) << "\n";
}

void cGate::forEachChild(cVisitor* v)
{
    if (channelp)
        v->visit(channelp);
}

// The gate itself counts as reached, so connectTo() also refuses to connect a gate to itself.
bool cGate::leadsTo(const cGate* g) const
{
    for (const cGate* p = this; p; p = p->togatep)
        if (p == g)
            return true;
    return false;
}

void cGate::connectTo(cGate* g, cChannel* channel)
{
    if (isZeroSizePlaceholder())
        throw new cRuntimeError(this, "connectTo(): gate vector size is zero");
    if (togatep)
        throw new cRuntimeError(this, "connectTo(): gate already connected");
    if (!g)
        throw new cRuntimeError(this, "connectTo(): destination gate cannot be NULL pointer");
    if (g->isZeroSizePlaceholder())
        throw new cRuntimeError(this, "connectTo(): destination gate vector size is zero");
    if (g->fromgatep)
        throw new cRuntimeError(this, "connectTo(): destination gate already connected");
    // A path that leads back here would make delivery go round for ever.
    if (g->leadsTo(this))
        throw new cRuntimeError(this, "connectTo(): connecting to gate %s would close a loop", g->fullPath().c_str());
    // Comes before the pointers are set, so a channel that is refused leaves the gates
    // unconnected. With a null channel, one that was set earlier stays in use.
    if (channel)
        setChannel(channel);
    togatep = g;
    g->fromgatep = this;
    ev.connectionCreated(this);
}

void cGate::disconnect()
{
    if (!togatep)
        return;
    // Sent while both pointers are still set, so the receiver can look up the far end.
    ev.connectionRemoved(this);
    togatep->fromgatep = nullptr;
    togatep = nullptr;
    // The channel goes with the link: it is deleted here, and a later connectTo() starts without
    // one.
    setChannel(nullptr);
}

cGate* cGate::sourceGate() const
{
    const cGate* g = this;
    while (g->fromgatep)
        g = g->fromgatep;
    return const_cast<cGate*>(g);
}

cGate* cGate::destinationGate() const
{
    const cGate* g = this;
    while (g->togatep)
        g = g->togatep;
    return const_cast<cGate*>(g);
}

// A gateId of -1 matches any gate of the module. The walk back starts at this gate and the walk
// forward at the next one, so this gate is tested once.
bool cGate::routeContains(cModule* mod, int gateId) const
{
    auto matches = [&](const cGate* g) { return g->omodp == mod && (gateId == -1 || g->gateid == gateId); };
    for (const cGate* g = this; g; g = g->fromgatep)
        if (matches(g))
            return true;
    for (const cGate* g = togatep; g; g = g->togatep)
        if (matches(g))
            return true;
    return false;
}

bool cGate::isConnectedOutside() const
{
    return gatetype == 'O' ? togatep != nullptr : fromgatep != nullptr;
}

bool cGate::isConnectedInside() const
{
    return gatetype == 'O' ? fromgatep != nullptr : togatep != nullptr;
}

// A simple module has no links inside, so the outside link is enough; a gate of a compound module
// only passes messages through and needs both.
bool cGate::isConnected() const
{
    if (omodp && omodp->isSimple())
        return isConnectedOutside();
    return isConnectedOutside() && isConnectedInside();
}

// A route is complete when it begins and ends at simple modules; a chain that stops at a compound
// module's gate is not.
bool cGate::isRouteOK() const
{
    cModule* from = sourceGate()->ownerModule();
    cModule* to = destinationGate()->ownerModule();
    return from && to && from->isSimple() && to->isSimple();
}

// Takes the new channel before letting go of the old one, so a refused channel changes nothing.
void cGate::setChannel(cChannel* ch)
{
    // Without this, setting the same channel again would delete it below as the old one.
    if (ch == channelp)
        return;
    if (ch)
        take(ch);
    cChannel* old = channelp;
    channelp = ch;
    if (ch)
        ch->setFromGate(this);
    if (old)
        dropAndDelete(old);
}

// A null type means no change: a channel already present is kept.
void cGate::setLink(cChannelType* channelType)
{
    if (!channelType)
        return;
    setChannel(channelType->create("channel"));
}

// Creates the channel on first need, so the setters for delay, error and data rate all work on one
// channel. A channel of another kind raises an error and is not replaced.
cBasicChannel* cGate::basicChannel(const char* caller)
{
    if (!channelp)
        setChannel(new cBasicChannel("channel"));
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(channelp);
    if (!ch)
        throw new cRuntimeError(this, "%s: channel is not a cBasicChannel", caller);
    return ch;
}

void cGate::setDelay(cPar* p)
{
    basicChannel("setDelay()")->setDelay(p);
}

void cGate::setError(cPar* p)
{
    basicChannel("setError()")->setError(p);
}

void cGate::setDataRate(cPar* p)
{
    basicChannel("setDataRate()")->setDatarate(p);
}

namespace {

// Unlike basicChannel(), this creates nothing: a missing channel, another kind of channel or an
// absent parameter gives null.
cPar* basicChannelPar(cChannel* channel, const char* parname)
{
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(channel);
    if (!ch)
        return nullptr;
    int k = ch->findPar(parname);
    return k < 0 ? nullptr : &ch->par(k);
}

} // namespace

cPar* cGate::delay() const
{
    return basicChannelPar(channelp, "delay");
}

cPar* cGate::error() const
{
    return basicChannelPar(channelp, "error");
}

cPar* cGate::datarate() const
{
    return basicChannelPar(channelp, "datarate");
}

bool cGate::isBusy() const
{
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(channelp);
    return ch && ch->isBusy();
}

simtime_t cGate::transmissionFinishes() const
{
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(channelp);
    // Without a basic channel there is no transmission to wait for, hence 0.
    return ch ? ch->transmissionFinishes() : 0;
}

cDisplayString& cGate::displayString()
{
    // Made on first use and tied to this gate before any text is parsed into it.
    if (!dispstr) {
        dispstr = new cDisplayString();
        dispstr->setRoleToConnection(this);
    }
    return *dispstr;
}

void cGate::setDisplayString(const char* text, bool)
{
    displayString().parse(text);
}

// Returns the channel's own answer where there is one. At the end of the chain the module gets the
// message with this gate's id, so the gate must have an owner by then.
bool cGate::deliver(cMessage* msg, simtime_t t)
{
    if (togatep)
        return channelp ? channelp->deliver(msg, t) : togatep->deliver(msg, t);
    omodp->arrived(msg, gateid, t);
    return true;
}

void connect(cModule* fromModule, int fromGateId, cChannelType* channelType, cModule* toModule, int toGateId)
{
    cGate* from = gateOf(fromModule, fromGateId);
    cGate* to = gateOf(toModule, toGateId);
    // Both gates are looked up and checked before anything changes, so an error up to here leaves
    // the two modules as they were.
    checkConnectable(from, to);
    from->connectTo(to);
    from->setLink(channelType);
}

void connect(cModule* fromModule, int fromGateId, cPar* delayPar, cPar* errorPar, cPar* dataratePar, cModule* toModule,
             int toGateId)
{
    cGate* from = gateOf(fromModule, fromGateId);
    cGate* to = gateOf(toModule, toGateId);
    checkConnectable(from, to);
    from->connectTo(to);
    // The first setter creates the basic channel if there is none, and the next two find it.
    from->setDelay(delayPar);
    from->setError(errorPar);
    from->setDataRate(dataratePar);
}
