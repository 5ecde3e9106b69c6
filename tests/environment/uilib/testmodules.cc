// Modules for the end-to-end tests of the headless user interface, loaded with "-l" next to it.
// CountingSink absorbs frames and, at finish(), records how many frames and bits it received as
// output scalars (the model's own sink records none). Stall spends a minute of wall-clock time in
// its first event, for the tests of a signal that arrives while an event is being executed.
// SnapshotTaker writes a snapshot of itself once every simulated second.
#include <time.h>

#include "kernel/cenvir.h"
#include "kernel/cmessage.h"
#include "kernel/csimplemodule.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"

namespace {

class CountingSink : public cSimpleModule {
    long frames = 0;
    long bits = 0;

public:
    CountingSink() : cSimpleModule(0) {}

protected:
    void handleMessage(cMessage* msg) override
    {
        frames++;
        bits += msg->length();
        delete msg;
    }
    void finish() override
    {
        recordScalar("frames", frames);
        recordScalar("bits", bits);
    }
};

class Stall : public cSimpleModule {
public:
    Stall() : cSimpleModule(0) {}

protected:
    void initialize() override { scheduleAt(0, new cMessage("stall")); }
    void handleMessage(cMessage* msg) override
    {
        delete msg;
        ev.printf("stalling\n");
        ev.flush();
        // A signal cuts a sleep short; the event still takes its minute unless the process ends.
        timespec left = {60, 0};
        while (nanosleep(&left, &left) != 0) {
        }
    }
};

class SnapshotTaker : public cSimpleModule {
    cMessage* tick = nullptr;

public:
    SnapshotTaker() : cSimpleModule(0) {}
    // Also when a snapshot that failed left the message in hand.
    ~SnapshotTaker() override { cancelAndDelete(tick); }

protected:
    void initialize() override
    {
        tick = new cMessage("tick");
        scheduleAt(0, tick);
    }
    void handleMessage(cMessage* msg) override
    {
        snapshot(this, "every second");
        scheduleAt(simTime() + 1, msg);
    }
};

} // namespace

Define_Module(CountingSink);
Define_Module(Stall);
Define_Module(SnapshotTaker);
