// Channels sit on the link that starts at a gate and decide when, and whether, a message that
// crosses the link reaches the next gate. cChannel passes messages on unchanged and carries a
// list of parameters; cBasicChannel adds the link properties "disabled", "delay", "error" (bit
// error rate) and "datarate" (bits per second), held as parameters in that list, and the time
// at which its current transmission ends. A channel owns its parameter list, which owns the
// parameters; the gate that carries the channel owns it.
#ifndef ZRX_KERNEL_CCHANNEL_H
#define ZRX_KERNEL_CCHANNEL_H

#include <ostream>
#include <string>

#include "kernel/cobject.h"

class cArray;
class cChannelType;
class cGate;
class cMessage;
class cPar;

class cChannel : public cObject {
    cChannelType* channeltypep = nullptr;
    cArray* parlistp = nullptr; // created on first need
    cGate* fromgatep = nullptr;

    void adoptParListOf(const cChannel& other);

protected:
    cArray* existingParList() const { return parlistp; }

public:
    explicit cChannel(const char* name = nullptr, cChannelType* channelType = nullptr);
    cChannel(const cChannel& other);
    ~cChannel() noexcept(false) override;
    cChannel& operator=(const cChannel& other);
    cPolymorphic* dup() const override { return new cChannel(*this); }

    std::string info() const override;
    void writeContents(std::ostream& os) override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;
    void forEachChild(cVisitor* v) override;

    cChannelType* channelType() const { return channeltypep; }
    cGate* fromGate() const { return fromgatep; }
    // Set by the gate that takes the channel.
    void setFromGate(cGate* g) { fromgatep = g; }

    // Append to the parameter list (a plain channel keeps several parameters of one name).
    virtual cPar& addPar(cPar* p);
    virtual cPar& addPar(const char* name);
    virtual cPar& par(const char* name);
    virtual cPar& par(int index);
    // The index of the first parameter of that name, -1 when there is none.
    virtual int findPar(const char* name) const;
    virtual bool hasPar(const char* name) const { return findPar(name) >= 0; }
    virtual cArray& parList();

    // Hands the message to the next gate of the link; false when it was dropped.
    virtual bool deliver(cMessage* msg, simtime_t t);
};

class cBasicChannel : public cChannel {
    // Point into the parameter list, which owns the parameters.
    cPar* disabledp = nullptr;
    cPar* delayp = nullptr;
    cPar* errorp = nullptr;
    cPar* dataratep = nullptr;
    simtime_t transm_finishes = 0;

    cPar** fieldFor(const char* name);
    void putPar(cPar* p);
    void removePar(const char* name);
    void setProperty(cPar* p, const char* name);
    void rememberFields();
    double bitErrorProbability(double rate, long bits) const;

public:
    explicit cBasicChannel(const char* name = nullptr);
    cBasicChannel(const cBasicChannel& other);
    cBasicChannel& operator=(const cBasicChannel& other);
    cPolymorphic* dup() const override { return new cBasicChannel(*this); }

    void writeContents(std::ostream& os) override;

    // Put the parameter into the list, replacing (and deleting) one of the same name.
    cPar& addPar(cPar* p) override;
    cPar& addPar(const char* name) override;

    // A parameter object is renamed and filed under its property; null removes the property.
    virtual void setDelay(cPar* p);
    virtual void setDelay(double d);
    virtual void setError(cPar* p);
    virtual void setError(double e);
    virtual void setDatarate(cPar* p);
    virtual void setDatarate(double r);
    virtual void setDisabled(bool d);
    // The properties; 0 (false) when the parameter is absent.
    virtual double delay() const;
    virtual double error() const;
    virtual double datarate() const;
    virtual bool disabled() const;
    virtual bool isBusy() const;
    virtual simtime_t transmissionFinishes() const { return transm_finishes; }

    // Drops the message when disabled; otherwise adds transmission time and propagation delay
    // to t, may mark a bit error, and hands it to the next gate.
    bool deliver(cMessage* msg, simtime_t t) override;
};

#endif
