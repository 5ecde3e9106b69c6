// cStructDescriptor: field reflection of a class, found by class name; user interfaces
// use it to show and edit objects' fields.
#ifndef ZRX_KERNEL_CSTRUCT_H
#define ZRX_KERNEL_CSTRUCT_H

#include "kernel/defs.h"

class cStructDescriptor {
public:
    virtual ~cStructDescriptor() {}
    // A descriptor for the named class attached to obj, or null when the class has none.
    static cStructDescriptor* createDescriptorFor(const char* classname, void* obj);
};

#endif
