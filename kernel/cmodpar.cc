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
    if (!buf || buflen <= 3) {
        if (buf && buflen > 0)
            buf[0] = '\0';
        return "(fullPath(): no buffer or buffer too small)";
    }
    buf[0] = '\0';
    if (omodp) {
        omodp->fullPath(buf, buflen);
        size_t len = strlen(buf);
        if ((int)len + 1 < buflen) {
            buf[len] = '.';
            buf[len + 1] = '\0';
        }
    }
    size_t len = strlen(buf);
    int room = buflen - (int)len;
    if (room > 1)
        zrx_strprettytrunc(buf + len, fullName(), room - 1);
    return buf;
}

void cModulePar::afterChange()
{
    if (!omodp || simulation.contextType() != CTX_EVENT)
        return;
    // The switcher restores the caller's context also when the module raises an error.
    cContextSwitcher inOwner(omodp);
    omodp->handleParameterChange(name());
}
