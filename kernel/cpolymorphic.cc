/*
 * Supplies the defaults of the root class: the class name comes from the dynamic type, the buffer
 * form of info() forwards to the virtual string form, and dup() throws until overridden.
 */
#include "kernel/cpolymorphic.h"

#include <typeinfo>

#include "kernel/cexception.h"
#include "kernel/cstruct.h"
#include "kernel/zrxutil.h"

cStructDescriptor* cPolymorphic::createDescriptor()
{
    return cStructDescriptor::createDescriptorFor(className(), this);
}

const char* cPolymorphic::className() const
{
    return zrx_cleantypename(typeid(*this));
}

void cPolymorphic::info(char* buf)
{
    zrx_strprettytrunc(buf, info().c_str(), 500);
}

cPolymorphic* cPolymorphic::dup() const
{
    throw new cRuntimeError("The dup() method, declared in cPolymorphic, is not redefined in class %s", className());
}
