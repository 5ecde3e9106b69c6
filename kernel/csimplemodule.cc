#include "kernel/csimplemodule.h"

#include "kernel/cexception.h"

cPolymorphic* cSimpleModule::dup() const { throw new cRuntimeError(this, eCANTDUP); }

std::string cSimpleModule::info() const { return "id=" + std::to_string(id()); }
