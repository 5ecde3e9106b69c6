// Feeds arbitrary bytes to the unpacking of objects (messages with parameters and encapsulated
// messages, or anything else registered) from both packing encodings. The first byte picks the
// encoding; the rest is the received buffer. Only the buffers' and the objects' own errors may
// come out: no crash, no leak, no undefined behaviour.
#include <cstdint>
#include <cstring>
#include <memory>

#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/cobject.h"
#include "kernel/csimul.h"
#include "kernel/onstartup.h"
#include "parallel/cfilecommbuffer.h"
#include "parallel/cmemcommbuffer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Errors are objects thrown while main() runs; outside it they end the process.
    static cMainRunningFlag running;
    simulation.init();
    ExecuteOnStartup::executeAll();
    return 0;
}

namespace {
template <class B> void unpackAll(const uint8_t* data, size_t size, bool intoMessage)
{
    B buffer;
    buffer.allocateAtLeast((int)size);
    if (size > 0)
        memcpy(buffer.getBuffer(), data, size);
    buffer.setMessageSize((int)size);
    try {
        if (intoMessage) {
            cMessage msg("fuzz");
            msg.netUnpack(&buffer);
        }
        else {
            while (!buffer.isBufferEmpty())
                delete buffer.unpackObject();
        }
        buffer.assertBufferEmpty();
    }
    catch (cException* e) {
        delete e;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    uint8_t mode = data[0];
    bool text = mode & 1;
    bool intoMessage = mode & 2;
    if (text)
        unpackAll<cFileCommBuffer>(data + 1, size - 1, intoMessage);
    else
        unpackAll<cMemCommBuffer>(data + 1, size - 1, intoMessage);
    return 0;
}
