#include "parallel/cnosynchronizer.h"

#include "kernel/cenvir.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"

Register_Class(cNoSynchronization);

cMessage* cNoSynchronization::getNextEvent()
{
    raisePendingNotice();
    if (sim->msgQueue.length() > 0)
        receiveNonblocking();
    // Something that arrives may still leave nothing to do (a message lost on a disabled link),
    // so the wait goes on until there is an event or the user interface stops it.
    while (sim->msgQueue.length() == 0) {
        ev.printf("no local events, waiting for something to arrive from other partitions\n");
        if (!receiveBlocking())
            return nullptr;
    }
    return sim->msgQueue.peekFirst();
}
