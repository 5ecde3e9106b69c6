// cOutVector: records a time series through the environment. Each record call hands one value
// (or a pair) with its time to ev, which stores it if the vector and the time are enabled in
// the vector manager. The vector registers with ev when it is named or first records; it keeps
// only the handle, the tuple size, the last time, two counters, the enabled flag and an
// optional callback through which a GUI window sees every value.
#ifndef ZRX_STATS_COUTVECTOR_H
#define ZRX_STATS_COUTVECTOR_H

#include <string>

#include "kernel/cobject.h"
#include "kernel/defs.h"

typedef void (*RecordFunc)(void* data, simtime_t t, double value1, double value2);

class cOutVector : public cObject {
    bool enabled = true;
    int tupl = 1;
    void* handle = nullptr;
    long num_received = 0;
    long num_stored = 0;
    simtime_t last_t = 0;
    RecordFunc record_in_inspector = nullptr;
    void* data_for_inspector = nullptr;

    void registerVector();
    // Steps shared by both tuple forms: the checks, then the counters and the callback.
    // Returns false when the value is not to be handed on.
    bool accept(int expectedTuple, simtime_t t, double value1, double value2);

public:
    explicit cOutVector(const char* name = nullptr, int tuple = 1);
    // Copying is not supported: a copy would share the registration.
    cOutVector(const cOutVector& other);
    cOutVector& operator=(const cOutVector& other);
    ~cOutVector() override;
    cPolymorphic* dup() const override;

    void setName(const char* name) override;
    std::string info() const override;
    void netPack(cCommBuffer* buffer) override;
    void netUnpack(cCommBuffer* buffer) override;

    virtual bool record(double value1, double value2);
    virtual bool record(double value);
    virtual bool recordWithTimestamp(simtime_t t, double value1, double value2);
    virtual bool recordWithTimestamp(simtime_t t, double value);
    virtual void enable() { enabled = true; }
    virtual void disable() { enabled = false; }
    virtual bool isEnabled() const { return enabled; }

    int tuple() const { return tupl; }
    long valuesReceived() const { return num_received; }
    long valuesStored() const { return num_stored; }
    // A null function removes the callback.
    void setCallback(RecordFunc f, void* data)
    {
        record_in_inspector = f;
        data_for_inspector = data;
    }
};

#endif
