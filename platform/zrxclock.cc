#include "platform/zrxclock.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t MICROS_PER_SEC = 1000000;

class SystemClock : public zrx_Clock {
public:
    int64_t nowMicros() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return (int64_t)ts.tv_sec * MICROS_PER_SEC + ts.tv_nsec / 1000;
    }

    // A signal cuts nanosleep short; the rest of the time is slept after it.
    void sleepMicros(int64_t micros) override
    {
        if (micros <= 0)
            return;
        timespec rest;
        rest.tv_sec = (time_t)(micros / MICROS_PER_SEC);
        rest.tv_nsec = (long)(micros % MICROS_PER_SEC) * 1000;
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
    }
};

// Constant-initialised, so the clock works during static construction too.
SystemClock systemClock;
zrx_Clock* current = &systemClock;

} // namespace

zrx_Clock& zrx_clock()
{
    return *current;
}

void zrx_setClock(zrx_Clock* clock)
{
    current = clock ? clock : &systemClock;
}
