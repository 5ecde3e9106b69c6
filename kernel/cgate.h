// cGate: one input or output gate of a module. Gates are linked into connection paths: each has
// at most one previous gate (where messages come from) and one next gate (where they go), and
// the link that starts at a gate may carry a channel that delays, corrupts or drops messages.
// A gate is owned by its module's gate array; it owns its channel, its connection display
// string and the cached text of its indexed name. The free connect() functions wire modules
// together by gate id.
#ifndef ZRX_KERNEL_CGATE_H
#define ZRX_KERNEL_CGATE_H

#include <ostream>
#include <string>

#include "kernel/cobject.h"

class cBasicChannel;
class cChannel;
class cChannelType;
class cDisplayString;
class cMessage;
class cModule;
class cPar;

class cGate : public cObject {
    friend class cModule;

    mutable char* fullname = nullptr; // name[index], built when first asked for
    int idx = 0;
    int vectsize = -1; // -1 scalar, 0 placeholder of a zero-size vector, else the vector size
    char gatetype;
    cChannel* channelp = nullptr;
    cModule* omodp = nullptr;
    int gateid = -1;
    cGate* fromgatep = nullptr;
    cGate* togatep = nullptr;
    cDisplayString* dispstr = nullptr;

    void dropFullName();
    bool leadsTo(const cGate* g) const;
    cBasicChannel* basicChannel(const char* caller);

protected:
    // Used by the owning module when the gate is added, moved or resized.
    void setOwnerModule(cModule* mod, int id);
    void setIndex(int index, int vectorsize);

public:
    cGate(const char* name, char type);
    cGate(const cGate& other);
    ~cGate() noexcept(false) override;
    cGate& operator=(const cGate& other);
    cPolymorphic* dup() const override;

    const char* fullName() const override;
    std::string fullPath() const override;
    const char* fullPath(char* buf, int buflen) const override;
    void setName(const char* s) override;
    std::string info() const override;
    void writeContents(std::ostream& os) override;
    void forEachChild(cVisitor* v) override;

    char type() const { return gatetype; }
    cModule* ownerModule() const { return omodp; }
    int id() const { return gateid; }
    int index() const { return idx; }
    // The vector size; 1 for a scalar gate, 0 for the placeholder of a zero-size vector.
    int size() const { return vectsize < 0 ? 1 : vectsize; }
    bool isVector() const { return vectsize >= 0; }
    bool isZeroSizePlaceholder() const { return vectsize == 0; }

    cGate* fromGate() const { return fromgatep; }
    cGate* toGate() const { return togatep; }
    // Set one link field only; used when a peer goes away.
    void setFrom(cGate* g) { fromgatep = g; }
    void setTo(cGate* g) { togatep = g; }

    // Links this gate to the destination, attaching the channel (taken) when one is given.
    void connectTo(cGate* destination, cChannel* channel = nullptr);
    // Removes the link that starts here, with its channel.
    void disconnect();
    cGate* sourceGate() const;
    cGate* destinationGate() const;
    // Whether a gate of the module (with that id, unless gateId is -1) lies on this gate's path.
    bool routeContains(cModule* module, int gateId = -1) const;
    bool isConnectedOutside() const;
    bool isConnectedInside() const;
    bool isConnected() const;
    // Whether the path starts and ends at simple modules.
    bool isRouteOK() const;

    cChannel* channel() const { return channelp; }
    // Replaces the channel (the old one is deleted) and takes the new one.
    void setChannel(cChannel* channel);
    // Replaces the channel with one made by the channel type; nothing for a null type.
    void setLink(cChannelType* channelType);
    // Hand the parameter to the link's cBasicChannel, creating one if the link has no channel.
    void setDelay(cPar* p);
    void setError(cPar* p);
    void setDataRate(cPar* p);
    cPar* delay() const;
    cPar* error() const;
    cPar* datarate() const;
    bool isBusy() const;
    simtime_t transmissionFinishes() const;

    cDisplayString& displayString();
    bool hasDisplayString() const { return dispstr != nullptr; }
    void setDisplayString(const char* text, bool immediate = true);

    // Passes the message on along the path; false when a channel dropped it.
    virtual bool deliver(cMessage* msg, simtime_t t);
};

// Link the gate fromGateId of fromModule to the gate toGateId of toModule: with a channel made by
// the channel type, or with a cBasicChannel carrying the three parameters (any may be null).
void connect(cModule* fromModule, int fromGateId, cChannelType* channelType, cModule* toModule, int toGateId);
void connect(cModule* fromModule, int fromGateId, cPar* delayPar, cPar* errorPar, cPar* dataratePar, cModule* toModule,
             int toGateId);

#endif
