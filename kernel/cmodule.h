// cModule: a module of the network. It owns, as a soft owner, the objects created while it is
// the context module, and is identified by its id within the simulation.
#ifndef ZRX_KERNEL_CMODULE_H
#define ZRX_KERNEL_CMODULE_H

#include "kernel/cdefaultlist.h"

class cModule : public cDefaultList {
    int32_t mod_id = -1;

protected:
    void setId(int32_t id) { mod_id = id; }

public:
    explicit cModule(const char* name = nullptr) : cDefaultList(name) {}
    int32_t id() const { return mod_id; }
};

#endif
