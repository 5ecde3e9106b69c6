/*
 * Carries a message across a link by working out when it arrives and handing it to the gate after
 * the one the channel sits on. Parameters live in one array, created on first need; the basic
 * channel also caches pointers to four of them by name, so replacing or removing one must update
 * the cache too. Its delivery turns a disabled link into a drop, queues the message behind the
 * current transmission, adds the delay, draws for a bit error and ends in the plain channel's
 * delivery.
 */
#include "kernel/cchannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/carray.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/crng.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/cvisitor.h"
#include "kernel/zrxutil.h"

Register_Class(cChannel);
Register_Class(cBasicChannel);

//--- cChannel ---

cChannel::cChannel(const char* name, cChannelType* channelType) : cObject(name), channeltypep(channelType) {}

cChannel::cChannel(const cChannel& other) : cObject(other)
{
    adoptParListOf(other);
}

cChannel::~cChannel() noexcept(false)
{
    // A list that has passed to another owner is left for that owner to delete.
    if (parlistp && parlistp->owner() == this)
        dropAndDelete(parlistp);
}

// The from-gate stays: an assigned channel still sits on its gate's link.
cChannel& cChannel::operator=(const cChannel& other)
{
    if (this == &other)
        return *this;
    cObject::operator=(other);
    adoptParListOf(other);
    return *this;
}

// The duplicate is made before the old list goes, so a failed copy leaves this channel as it was.
void cChannel::adoptParListOf(const cChannel& other)
{
    cArray* copy = other.parlistp ? static_cast<cArray*>(other.parlistp->dup()) : nullptr;
    if (copy)
        take(copy);
    if (parlistp)
        dropAndDelete(parlistp);
    parlistp = copy;
}

cArray& cChannel::parList()
{
    if (!parlistp) {
        parlistp = new cArray("parameters", 5, 5);
        take(parlistp);
    }
    return *parlistp;
}

cPar& cChannel::addPar(cPar* p)
{
    parList().add(p);
    return *p;
}

cPar& cChannel::addPar(const char* name)
{
    return addPar(new cPar(name));
}

cPar& cChannel::par(const char* name)
{
    int k = findPar(name);
    if (k < 0)
        throw new cRuntimeError(this, "has no parameter called `%s'", name ? name : "");
    // An index of 0 or more implies that the list exists. The cast relies on the list holding
    // nothing but cPar objects.
    return *static_cast<cPar*>(parlistp->get(k));
}

cPar& cChannel::par(int index)
{
    cObject* p = parlistp ? parlistp->get(index) : nullptr;
    if (!p)
        throw new cRuntimeError(this, "has no parameter #%d", index);
    return *static_cast<cPar*>(p);
}

int cChannel::findPar(const char* name) const
{
    return parlistp ? parlistp->find(name) : -1;
}

std::string cChannel::info() const
{
    std::string s;
    if (!parlistp)
        return s;
    for (cArrayIterator it(*parlistp); !it.end(); it++) {
        cObject* p = it();
        s += p->fullName();
        s += "=";
        s += p->info();
        s += " ";
    }
    return s;
}

void cChannel::writeContents(std::ostream& os)
{
    if (!parlistp) {
        os << "  no parameter list\n";
        return;
    }
    os << "  parameter list:\n";
    parlistp->writeContents(os);
}

void cChannel::netPack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netPack() not implemented");
}

void cChannel::netUnpack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netUnpack() not implemented");
}

void cChannel::forEachChild(cVisitor* v)
{
    if (parlistp)
        v->visit(parlistp);
}

bool cChannel::deliver(cMessage* msg, simtime_t t)
{
    if (!fromgatep || !fromgatep->toGate())
        throw new cRuntimeError(this, "deliver(): channel is not on a connected link");
    return fromgatep->toGate()->deliver(msg, t);
}

//--- cBasicChannel ---

cBasicChannel::cBasicChannel(const char* name) : cChannel(name) {}

cBasicChannel::cBasicChannel(const cBasicChannel& other) : cChannel(other)
{
    // The cached pointers must come from this channel's own list, as the source's parameters are
    // separate objects. The end of transmission is not copied, so the copy starts out idle.
    rememberFields();
}

cBasicChannel& cBasicChannel::operator=(const cBasicChannel& other)
{
    if (this == &other)
        return *this;
    cChannel::operator=(other);
    // Until this runs, the cached pointers still refer to parameters of the replaced list.
    rememberFields();
    return *this;
}

// Returns the address of the cache field, so callers can both compare and overwrite it. Other
// names give null: such a parameter lives in the list alone.
cPar** cBasicChannel::fieldFor(const char* name)
{
    if (strcmp(name, "disabled") == 0)
        return &disabledp;
    if (strcmp(name, "delay") == 0)
        return &delayp;
    if (strcmp(name, "error") == 0)
        return &errorp;
    if (strcmp(name, "datarate") == 0)
        return &dataratep;
    return nullptr;
}

// Looks the four properties up by name, after the list was replaced.
void cBasicChannel::rememberFields()
{
    cArray& list = parList();
    for (const char* name : {"disabled", "delay", "error", "datarate"})
        *fieldFor(name) = static_cast<cPar*>(list.get(name));
}

// A parameter that the list already holds is filed again under its (possibly new) name; one
// already filed under its name stays where it is, so it is never deleted as its own predecessor.
void cBasicChannel::putPar(cPar* p)
{
    cPar** field = fieldFor(p->name());
    if (field && *field == p)
        return;
    cArray& list = parList();
    if (p->owner() == &list) {
        // For example, setDelay() given the parameter filed as "error" has already renamed it to
        // "delay": it leaves the list, errorp becomes null, and set() then puts it in place of any
        // old "delay".
        list.remove(p);
        for (cPar** f : {&disabledp, &delayp, &errorp, &dataratep})
            if (*f == p)
                *f = nullptr;
    }
    list.set(p);
    if (field)
        *field = p;
}

void cBasicChannel::removePar(const char* name)
{
    *fieldFor(name) = nullptr;
    cArray* list = existingParList();
    if (!list)
        return;
    // The parameter leaves the list first, because the list refuses the deletion of objects it
    // still owns.
    delete list->remove(name);
}

cPar& cBasicChannel::addPar(cPar* p)
{
    putPar(p);
    return *p;
}

cPar& cBasicChannel::addPar(const char* name)
{
    return addPar(new cPar(name));
}

void cBasicChannel::setProperty(cPar* p, const char* name)
{
    if (!p) {
        removePar(name);
        return;
    }
    p->setName(name);
    putPar(p);
}

void cBasicChannel::setDelay(cPar* p)
{
    setProperty(p, "delay");
}

void cBasicChannel::setError(cPar* p)
{
    setProperty(p, "error");
}

void cBasicChannel::setDatarate(cPar* p)
{
    setProperty(p, "datarate");
}

void cBasicChannel::setDelay(double d)
{
    // putPar() fills delayp by way of the name, so the pointer is valid below. Later calls change
    // the value in the same parameter object.
    if (!delayp)
        putPar(new cPar("delay"));
    delayp->setDoubleValue(d);
}

void cBasicChannel::setError(double e)
{
    if (!errorp)
        putPar(new cPar("error"));
    errorp->setDoubleValue(e);
}

void cBasicChannel::setDatarate(double r)
{
    if (!dataratep)
        putPar(new cPar("datarate"));
    dataratep->setDoubleValue(r);
}

void cBasicChannel::setDisabled(bool d)
{
    if (!disabledp)
        putPar(new cPar("disabled"));
    disabledp->setBoolValue(d);
}

double cBasicChannel::delay() const
{
    return delayp ? delayp->doubleValue() : 0;
}

double cBasicChannel::error() const
{
    return errorp ? errorp->doubleValue() : 0;
}

double cBasicChannel::datarate() const
{
    return dataratep ? dataratep->doubleValue() : 0;
}

bool cBasicChannel::disabled() const
{
    return disabledp ? disabledp->boolValue() : false;
}

bool cBasicChannel::isBusy() const
{
    // At the exact moment the transmission ends, the channel already counts as free.
    return transm_finishes > simulation.simTime();
}

void cBasicChannel::writeContents(std::ostream& os)
{
    cChannel::writeContents(os);
    if (!dataratep)
        return;
    bool busy = isBusy();
    os << "  transmission state: " << (busy ? "busy" : "free") << "\n";
    if (busy)
        os << "  transmission finishes: " << simtimeToStr(transm_finishes) << "\n";
}

// The chance that at least one of the bits is hit.
double cBasicChannel::bitErrorProbability(double rate, long bits) const
{
    // With rate 0.1 and 2 bits, both survive with chance 0.9 * 0.9 = 0.81, which gives 0.19.
    return 1 - pow(1 - rate, (double)bits);
}

bool cBasicChannel::deliver(cMessage* msg, simtime_t t)
{
    // Returning here leaves transm_finishes alone, so a dropped message takes up no link time.
    if (disabledp && disabledp->longValue() != 0)
        return false;

    if (dataratep) {
        double rate = dataratep->doubleValue();
        if (rate != 0) {
            // Sending starts once the previous transmission ends: with t = 5, transm_finishes = 7,
            // 1000 bits and rate 1000, it ends at 7 + 1 = 8. Rate 0 never gets here, as it would
            // divide by zero.
            t = std::max(t, transm_finishes) + msg->length() / rate;
            transm_finishes = t;
        }
    }

    // The delay comes after transm_finishes is stored, so the link is free again while the message
    // still travels: a delay of 0.5 makes that arrival 8.5, yet the next message can start at 8.
    if (delayp) {
        double d = delayp->doubleValue();
        if (d < 0)
            throw new cRuntimeError(this, "negative delay %g", d);
        t += d;
    }

    if (errorp) {
        double rate = errorp->doubleValue();
        // No number is drawn at rate 0, so an error-free link does not advance the random
        // sequence.
        if (rate != 0) {
            cModule* mod = simulation.contextModule();
            cRNG* rng = mod ? mod->rng(0) : ev.rng(0);
            if (rng->doubleRand() < bitErrorProbability(rate, msg->length()))
                msg->setBitError(true);
        }
    }

    return cChannel::deliver(msg, t);
}
