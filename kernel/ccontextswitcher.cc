/*
 * Saves the current context on construction and restores it in the destructor, so nested switches
 * unwind in reverse order, also when an exception leaves the scope.
 */
#include "kernel/ccontextswitcher.h"

#include <cstdarg>

#include "kernel/cenvir.h"
#include "kernel/csimul.h"
#include "kernel/zrxutil.h"

cContextSwitcher::cContextSwitcher(cModule* target) : callerContext(simulation.contextModule())
{
    simulation.setContextModule(target);
}

cContextSwitcher::~cContextSwitcher()
{
    // Null means the caller ran in the global context.
    if (callerContext)
        simulation.setContextModule(callerContext);
    else
        simulation.setGlobalContext();
}

void cContextSwitcher::methodCall(const char* fmt, ...)
{
    cModule* target = simulation.contextModule();
    // A module calling itself is not reported.
    if (target == callerContext)
        return;
    // Shared by all calls: the next report overwrites the text.
    static char buf[1024];
    va_list va;
    va_start(va, fmt);
    zrx_vformatInto(buf, sizeof(buf), fmt, va);
    va_end(va);
    ev.moduleMethodCalled(callerContext, target, buf);
}

cContextTypeSwitcher::cContextTypeSwitcher(int contextType) : savedContextType(simulation.contextType())
{
    simulation.setContextType(contextType);
}

cContextTypeSwitcher::~cContextTypeSwitcher()
{
    simulation.setContextType(savedContextType);
}
