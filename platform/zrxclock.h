// The wall clock and sleeping. Code that paces itself against real time (the real-time
// scheduler, polling for other processes) reads the time and sleeps only through zrx_clock(),
// so that tests can install a clock of their own and run without waiting. The system clock is
// monotonic: it never jumps when the date is changed.
//
// Single-threaded, like the rest of the framework.
#ifndef ZRX_PLATFORM_ZRXCLOCK_H
#define ZRX_PLATFORM_ZRXCLOCK_H

#include <cstdint>

class zrx_Clock {
public:
    virtual ~zrx_Clock() = default;
    // Microseconds since an arbitrary fixed moment; never decreases. Async-signal-safe: the
    // handler of the stop signals reads it.
    virtual int64_t nowMicros() = 0;
    // Returns after at least that many microseconds; at once for 0 or less.
    virtual void sleepMicros(int64_t micros) = 0;
};

// The clock in use: the one installed last, else the system's.
zrx_Clock& zrx_clock();

// Installs a clock (not owned) for everything that asks zrx_clock() from now on; null brings
// the system clock back.
void zrx_setClock(zrx_Clock* clock);

#endif
