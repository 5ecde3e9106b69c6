/*
 * Counts events between two readings of the wall clock and turns them into rates when an interval
 * is closed. start must come first, then addEvent for each event and beginNewInterval whenever
 * fresh rates are wanted.
 */
#include "environment/speedometer.h"

#include <cstddef>

void Speedometer::start(double simTime)
{
    events = 0;
    gettimeofday(&intervalStartWalltime, nullptr);
    intervalStartSimTime = simTime;
    lastEventSimTime = simTime;
    currentEventsPerSec = currentEventsPerSimSec = currentSimSecPerSec = 0;
    started = true;
}

void Speedometer::addEvent(double simTime)
{
    events++;
    lastEventSimTime = simTime;
}

unsigned long Speedometer::millisecsInThisInterval() const
{
    timeval now;
    gettimeofday(&now, nullptr);
    // From 4.9 s to 5.1 s this is 1000 - 800 = 200; the negative microsecond part corrects the
    // whole second.
    long ms =
        (now.tv_sec - intervalStartWalltime.tv_sec) * 1000L + (now.tv_usec - intervalStartWalltime.tv_usec) / 1000L;
    // A wall clock that was set back counts as no time passed.
    return ms < 0 ? 0 : (unsigned long)ms;
}

void Speedometer::beginNewInterval()
{
    unsigned long ms = millisecsInThisInterval();
    // Too short an interval gives meaningless rates.
    if (ms < 10 || events == 0) {
        currentEventsPerSec = currentEventsPerSimSec = currentSimSecPerSec = 0;
    }
    else {
        double secs = ms / 1000.0;
        double simSecs = lastEventSimTime - intervalStartSimTime;
        currentEventsPerSec = events / secs;
        currentSimSecPerSec = simSecs / secs;
        currentEventsPerSimSec = simSecs == 0 ? 0 : events / simSecs;
    }
    gettimeofday(&intervalStartWalltime, nullptr);
    // The next interval starts at the last event's time, so no simulated time is lost between
    // intervals.
    intervalStartSimTime = lastEventSimTime;
    events = 0;
}
