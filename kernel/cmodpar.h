// cModulePar: the parameter class of modules. It knows the module it belongs to (not owned),
// shows its path below that module, and tells the module about every change made while an event
// is handled, in the module's context. Changes while a network is built, initialised or finished
// are not reported.
#ifndef ZRX_KERNEL_CMODPAR_H
#define ZRX_KERNEL_CMODPAR_H

#include <string>

#include "kernel/cpar.h"

class cModule;

class cModulePar : public cPar {
    cModule* omodp = nullptr;

public:
    explicit cModulePar(const char* name = nullptr) : cPar(name) {}
    // Copies a plain parameter; the copy belongs to no module.
    explicit cModulePar(const cPar& other) : cPar(other) {}
    cModulePar(const char* name, const cPar& other) : cPar(name, other) {}
    cModulePar(const cModulePar& other) : cPar(other), omodp(other.omodp) {}
    // The value is assigned; the module stays.
    cModulePar& operator=(const cModulePar& other)
    {
        cPar::operator=(other);
        return *this;
    }
    using cPar::operator=;
    // A plain cPar with the same name and value.
    cPolymorphic* dup() const override { return new cPar(*this); }

    void setOwnerModule(cModule* module) { omodp = module; }
    cModule* ownerModule() const { return omodp; }

    std::string fullPath() const override;
    const char* fullPath(char* buf, int buflen) const override;

    void afterChange() override;
};

#endif
