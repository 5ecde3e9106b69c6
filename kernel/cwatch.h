// cWatchBase: a watched variable that user interfaces show and edit. Lists that own watches
// delete them instead of reporting them as undisposed.
#ifndef ZRX_KERNEL_CWATCH_H
#define ZRX_KERNEL_CWATCH_H

#include "kernel/cobject.h"

class cWatchBase : public cObject {
public:
    explicit cWatchBase(const char* name) : cObject(name) {}
};

#endif
