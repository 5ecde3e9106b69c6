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

// Constant-initialised, so that the clock works during static construction too, and never
// destroyed, so that it works during static destruction as well: the handler of the stop
// signals reads it whenever a signal comes, also while the program ends.
union SystemClockHolder {
    SystemClock clock;
    constexpr SystemClockHolder() : clock() {}
    ~SystemClockHolder() {}
};
SystemClockHolder holder;
zrx_Clock* current = &holder.clock;

} // namespace

zrx_Clock& zrx_clock()
{
    return *current;
}

void zrx_setClock(zrx_Clock* clock)
{
    current = clock ? clock : &holder.clock;
}
