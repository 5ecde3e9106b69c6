#include "kernel/cstruct.h"

cStructDescriptor* cStructDescriptor::createDescriptorFor(const char*, void*)
{
    // No class registers a descriptor yet.
    return nullptr;
}
