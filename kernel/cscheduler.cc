#include "kernel/cscheduler.h"

#include <cmath>

#include "kernel/cconfig.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "platform/zrxclock.h"

Register_Class(cSequentialScheduler);
Register_Class(cRealTimeScheduler);

namespace {

constexpr int64_t MICROS_PER_SEC = 1000000;
constexpr int64_t SLICE_MICROS = 100000;      // the user interface gets a turn this often
constexpr int64_t LAST_SLEEP_MICROS = 200000; // less than this remaining is slept in one go

// Whole seconds, then the fraction as whole microseconds rounded down. Times beyond the range
// of the clock are never reached.
int64_t toMicros(double seconds)
{
    if (!(seconds < 9e12))
        return INT64_MAX / 2;
    if (seconds <= -9e12)
        return -INT64_MAX / 2;
    double whole = std::floor(seconds);
    return (int64_t)whole * MICROS_PER_SEC + (int64_t)((seconds - whole) * MICROS_PER_SEC);
}

} // namespace

cMessage* cSequentialScheduler::getNextEvent()
{
    cMessage* msg = sim->msgQueue.peekFirst();
    if (!msg)
        throw new cTerminationException(eENDEDOK);
    return msg;
}

void cRealTimeScheduler::startRun()
{
    cConfiguration* config = ev.config();
    double scaling = config ? config->getAsDouble("General", "realtimescheduler-scaling", 0) : 0;
    doScaling = scaling != 0;
    factor = doScaling ? 1 / scaling : 1;
    baseTime = zrx_clock().nowMicros();
}

int64_t cRealTimeScheduler::targetTime(simtime_t t) const
{
    return baseTime + toMicros(doScaling ? t * factor : t);
}

void cRealTimeScheduler::executionResumed()
{
    simtime_t t = sim->simTime();
    baseTime = zrx_clock().nowMicros() - toMicros(doScaling ? t * factor : t);
}

bool cRealTimeScheduler::waitUntil(int64_t target)
{
    zrx_Clock& clock = zrx_clock();
    for (;;) {
        int64_t remaining = target - clock.nowMicros();
        if (remaining < LAST_SLEEP_MICROS) {
            clock.sleepMicros(remaining);
            return true;
        }
        clock.sleepMicros(SLICE_MICROS);
        if (ev.idle())
            return false;
    }
}

// The first message is looked at again after every wait: while the user interface had its
// turn, it may have scheduled, cancelled or deleted messages.
cMessage* cRealTimeScheduler::getNextEvent()
{
    for (;;) {
        cMessage* msg = sim->msgQueue.peekFirst();
        if (!msg)
            throw new cTerminationException(eENDEDOK);
        int64_t target = targetTime(msg->arrivalTime());
        if (target <= zrx_clock().nowMicros())
            return msg;
        if (!waitUntil(target))
            return nullptr;
    }
}
