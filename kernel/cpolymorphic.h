// cPolymorphic: the data-less root of the framework's class hierarchy. It gives every object
// its class name, names, one-line and detailed descriptions, duplication and reflection.
#ifndef ZRX_KERNEL_CPOLYMORPHIC_H
#define ZRX_KERNEL_CPOLYMORPHIC_H

#include <string>

#include "kernel/defs.h"

class cPolymorphic {
public:
    constexpr cPolymorphic() = default;
    cPolymorphic(const cPolymorphic&) {}
    cPolymorphic& operator=(const cPolymorphic&) { return *this; }

    virtual cStructDescriptor* createDescriptor();
    // Destructors may report a refused deletion by throwing (see cObject).
    virtual ~cPolymorphic() noexcept(false) {}

    virtual const char* className() const;
    virtual const char* fullName() const { return ""; }
    virtual std::string fullPath() const { return fullName(); }
    // One-line description cut to 500 characters; buf must hold 501.
    virtual void info(char* buf);
    virtual std::string info() const { return ""; }
    virtual std::string detailedInfo() const { return ""; }
    virtual cPolymorphic* dup() const;
};

#endif
