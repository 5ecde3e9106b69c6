// Speedometer: measures the event rate of a run over wall-clock intervals, for display. Each
// closed interval yields events per second, events per simulated second and simulated seconds
// per second.
#ifndef ZRX_ENVIRONMENT_SPEEDOMETER_H
#define ZRX_ENVIRONMENT_SPEEDOMETER_H

#include <sys/time.h>

class Speedometer {
    bool started = false;
    int events = 0;
    double lastEventSimTime = 0;
    double intervalStartSimTime = 0;
    timeval intervalStartWalltime = {0, 0};
    double currentEventsPerSec = 0;
    double currentEventsPerSimSec = 0;
    double currentSimSecPerSec = 0;

public:
    void start(double simTime);
    void addEvent(double simTime);
    unsigned long millisecsInThisInterval() const;
    // Closes the interval (computing its rates) and opens the next one.
    void beginNewInterval();
    double eventsPerSec() const { return started ? currentEventsPerSec : 0; }
    double eventsPerSimSec() const { return started ? currentEventsPerSimSec : 0; }
    double simSecPerSec() const { return started ? currentSimSecPerSec : 0; }
};

#endif
