#include "platform/zrxclock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>

namespace {

volatile sig_atomic_t alarms = 0;

void onAlarm(int)
{
    alarms = alarms + 1;
}

class FixedClock : public zrx_Clock {
public:
    int64_t nowMicros() override { return 42; }
    void sleepMicros(int64_t) override {}
};

TEST(zrx_clock, SystemClockNeverGoesBackAndSleepsAtLeastTheTimeAsked)
{
    zrx_Clock& clock = zrx_clock();
    int64_t before = clock.nowMicros();
    clock.sleepMicros(20000);
    int64_t after = clock.nowMicros();
    EXPECT_GE(after - before, 20000);
    EXPECT_GE(clock.nowMicros(), after);
}

// A signal interrupts the system's sleep; the rest of the time must still be slept.
TEST(zrx_clock, SleepLastsThroughSignals)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = onAlarm; // no SA_RESTART
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    alarms = 0;
    itimerval timer = {};
    timer.it_value.tv_usec = 5000;
    timer.it_interval.tv_usec = 5000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);

    zrx_Clock& clock = zrx_clock();
    int64_t before = clock.nowMicros();
    clock.sleepMicros(60000);
    int64_t elapsed = clock.nowMicros() - before;

    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GT(alarms, 0);
    EXPECT_GE(elapsed, 60000);
}

// Set in the child of the death test below: at its very end, after every static object of the
// program is destroyed, the clock is read, as the handler of a signal that comes then reads it.
bool readClockAtTheEnd = false;

void readClockAfterStaticObjects()
{
    if (!readClockAtTheEnd)
        return;
    int64_t first = zrx_clock().nowMicros();
    int64_t second = zrx_clock().nowMicros();
    fprintf(stderr, "clock at the end: %s\n", first > 0 && second >= first ? "ticking" : "wrong");
    fflush(stderr);
}

// Registered before any static object's destructor is: runs after all of them.
__attribute__((constructor(101))) void registerClockReadAtTheEnd()
{
    atexit(readClockAfterStaticObjects);
}

TEST(zrx_clockDeathTest, SystemClockWorksAfterTheStaticObjectsAreGone)
{
    EXPECT_EXIT(
        {
            readClockAtTheEnd = true;
            exit(0);
        },
        testing::ExitedWithCode(0), "clock at the end: ticking");
}

TEST(zrx_clock, InstalledClockReplacesTheSystemOneUntilRemoved)
{
    zrx_Clock* system = &zrx_clock();
    FixedClock fixed;
    zrx_setClock(&fixed);
    EXPECT_EQ(&zrx_clock(), &fixed);
    EXPECT_EQ(zrx_clock().nowMicros(), 42);
    zrx_setClock(nullptr);
    EXPECT_EQ(&zrx_clock(), system);
}

} // namespace
