// Modules for the end-to-end tests of the headless user interface, loaded with "-l" next to it.
// CountingSink absorbs frames and, at finish(), records how many frames and bits it received as
// output scalars (the model's own sink records none).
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

} // namespace

Define_Module(CountingSink);
