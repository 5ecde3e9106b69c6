// Transmission of a parameter between partitions.
#include <string>

#include "kernel/ccommbuffer.h"
#include "kernel/cexception.h"
#include "kernel/cpar.h"
#include "kernel/cparimpl.h"
#include "kernel/zrxutil.h"

using cparimpl::fitsInt32;
using cparimpl::statisticHooks;

// Tests this parameter's own type letter, not the end of a redirection chain, so a redirected
// parameter is refused even when its target holds a plain double.
void cPar::checkPackable() const
{
    switch (typechar) {
    case 'D':
    case 'L':
    case 'S':
    case 'C':
        return;
    case 'F':
        // A function's address means nothing in another process, so it travels by name, which
        // needs a registration; netPack() dereferences the same lookup without testing it again.
        if (!findFunction(val.f.f))
            throw new cRuntimeError(this, "netPack(): cannot transmit unregistered function");
        return;
    case 'O':
    case 'T':
        // A null object passes. netUnpack() makes the receiving parameter the owner of what
        // arrives, so only an object owned by this one may be sent.
        if (val.obj && val.obj->owner() != this)
            throw new cRuntimeError(this, "netPack(): cannot transmit pointer to \"external\" object");
        return;
    case 'I':
        throw new cRuntimeError(this, "netPack(): transmitting indirect values (type 'I') not supported");
    case 'X':
        throw new cRuntimeError(this, "netPack(): transmitting expressions (type 'X') not supported");
    case 'P':
        throw new cRuntimeError(this, "netPack(): cannot transmit pointer to unknown data structure (type 'P')");
    case 'M':
        throw new cRuntimeError(this, "netPack(): cannot transmit pointer to XML element (type 'M')");
    default:
        throw new cRuntimeError(this, "netPack: unsupported type '%c'", typechar);
    }
}

// Every refusal comes before the first byte is packed, so a failed pack leaves no partial record.
void cPar::netPack(cCommBuffer* buffer)
{
    checkPackable();
    cObject::netPack(buffer);
    // The order of these fields is the transmission format: netUnpack() reads them back one for
    // one, with the type letter ahead of the value because it decides how the value is read.
    buffer->pack(typechar);
    buffer->pack(inputflag);
    buffer->pack(changedflag);
    buffer->pack(promptstr);
    switch (typechar) {
    case 'D':
        buffer->pack(val.d);
        break;
    case 'L':
        buffer->pack((long)val.l);
        break;
    case 'F':
        buffer->pack(findFunction(val.f.f)->name());
        buffer->pack(val.f.argc);
        // All four slots are sent whatever argc is, as unpackFunction() reads four back
        // unconditionally.
        for (double a : val.f.args)
            buffer->pack(a);
        break;
    case 'O':
    case 'T':
        if (buffer->packFlag(val.obj != nullptr))
            buffer->packObject(val.obj);
        break;
    case 'S':
        buffer->pack(val.s.isshort);
        buffer->pack(val.s.isshort ? val.s.inl : val.s.heap);
        break;
    }
}

cPar::Value cPar::unpackValue(char type, cCommBuffer* buffer)
{
    Value v{};
    switch (type) {
    case 'D':
        buffer->unpack(v.d);
        return v;
    case 'L': {
        long l;
        buffer->unpack(l);
        // Where long has 64 bits, a value such as 3000000000 would not survive the cast below, so
        // it is refused instead.
        if (!fitsInt32(l))
            throw new cRuntimeError(this, "netUnpack(): long value %ld out of range", l);
        v.l = (int32_t)l;
        return v;
    }
    case 'F':
        unpackFunction(buffer, v);
        return v;
    case 'O':
        v.obj = buffer->checkFlag() ? buffer->unpackObject() : nullptr;
        return v;
    case 'T':
        v.obj = buffer->checkFlag() ? buffer->unpackObject() : nullptr;
        // A null object is accepted, but while the hook is not installed every other object is
        // refused.
        if (v.obj && !(statisticHooks.isStatistic && statisticHooks.isStatistic(v.obj))) {
            // The class name is copied before the delete because the message still needs it; the
            // freshly unpacked object has not been taken by this parameter yet, so it is freed
            // here.
            std::string cls = v.obj->className();
            delete v.obj;
            throw new cRuntimeError(this, "netUnpack(): object of class %s sent for type 'T' is not a statistic",
                                    cls.c_str());
        }
        return v;
    case 'S':
        unpackString(buffer, v);
        return v;
    case 'C':
        throw new cRuntimeError(this, "netUnpack(): compiled expressions (type 'C') are not transmitted");
    case 'I':
    case 'P':
    case 'X':
    case 'M':
        throw new cRuntimeError(this, "netUnpack(): unpacking types I, P, X, M not implemented");
    default:
        throw new cRuntimeError(this, "netUnpack: unsupported type '%c'", type);
    }
}

void cPar::unpackFunction(cCommBuffer* buffer, Value& v)
{
    zrx_string fname;
    buffer->unpack(fname);
    buffer->unpack(v.f.argc);
    for (double& a : v.f.args)
        buffer->unpack(a);
    // Looking up by name and count together ties argc to the function found, which callFunction()
    // needs to choose the right signature.
    cFunctionType* ft = findFunction(fname.c_str(), v.f.argc);
    if (!ft)
        throw new cRuntimeError(this, "netUnpack(): transmitted function `%s' with %d args not registered here",
                                fname.c_str(), v.f.argc);
    v.f.f = ft->mathFunc();
}

// The storage follows the text's length, whatever the sender's flag claims.
void cPar::unpackString(cCommBuffer* buffer, Value& v)
{
    bool isshort;
    // Read only to move past it in the buffer; leaving it out would shift everything that follows.
    buffer->unpack(isshort);
    zrx_string s;
    buffer->unpack(s);
    v = stringStorageOf(s.data());
}

// Everything is read and checked before the parameter changes, so a refusal leaves it as it was.
void cPar::netUnpack(cCommBuffer* buffer)
{
    zrx_string newname; // the cObject part
    char type;
    bool input, changed;
    zrx_string prompt;
    buffer->unpack(newname);
    buffer->unpack(type);
    buffer->unpack(input);
    buffer->unpack(changed);
    buffer->unpack(prompt);
    Value v = unpackValue(type, buffer);

    setName(newname.data());
    cancelRedirection();
    // Must run before typechar and val are overwritten, since the old letter tells which union
    // member holds the value to release.
    releaseValue();
    typechar = type;
    val = v;
    inputflag = input;
    changedflag = changed;
    delete[] promptstr;
    promptstr = zrx_strdup(prompt.data());
    // Ownership is taken whatever the take-ownership flag says, because no other owner exists on
    // this side.
    if ((type == 'O' || type == 'T') && v.obj)
        take(v.obj);
}
