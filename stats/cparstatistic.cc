// Lets kernel parameters of type 'T' draw from statistics: the kernel sits below this
// subsystem and sees a statistic only as a cObject, so the two operations it needs are
// installed here at start-up.
#include "kernel/cpar.h"
#include "kernel/onstartup.h"
#include "stats/cstatistic.h"

namespace {

double drawFromStatistic(cObject* stat)
{
    return static_cast<cStatistic*>(stat)->random();
}

bool isStatistic(const cObject* obj)
{
    return dynamic_cast<const cStatistic*>(obj) != nullptr;
}

} // namespace

EXECUTE_ON_STARTUP(cPar::setStatisticHooks({drawFromStatistic, isStatistic}))
