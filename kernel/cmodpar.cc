#include "kernel/cmodpar.h"

#include <cstring>

#include "kernel/ccontextswitcher.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/zrxutil.h"

std::string cModulePar::fullPath() const
{
    if (!omodp)
        return fullName();
    return omodp->fullPath() + "." + fullName();
}

const char* cModulePar::fullPath(char* buf, int buflen) const
{
    return composeFullPath(omodp, fullName(), buf, buflen);
}

void cModulePar::afterChange()
{
    if (!omodp || simulation.contextType() != CTX_EVENT)
        return;
    // The switcher restores the caller's context also when the module raises an error.
    cContextSwitcher inOwner(omodp);
    omodp->handleParameterChange(name());
}
