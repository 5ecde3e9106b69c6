// The model's three module types are registered at start-up (a dropped object file would leave
// the network builder unable to create them); their interfaces come from the model's NED file.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "kernel/ctypes.h"
#include "ppfixtures.h"

namespace {

struct Declared {
    const char* type;
    std::string params; // name:types, ...
    std::string gates;  // name:direction, ...
};

std::string paramsOf(cModuleInterface* iface)
{
    std::string s;
    for (int k = 0; k < iface->numParams(); k++)
        s += std::string(k ? " " : "") + iface->paramName(k) + ":" + iface->paramType(k);
    return s;
}

std::string gatesOf(cModuleInterface* iface)
{
    std::string s;
    for (int k = 0; k < iface->numGates(); k++)
        s += std::string(k ? " " : "") + iface->gateName(k) + ":" + iface->gateType(k);
    return s;
}

TEST(PPModelRegistrations, ModuleTypesInterfacesAndClasses)
{
    loadPPNedFile();
    const Declared declared[] = {
        {"PPSource", "sleepTime:LDCXFTB burstTime:LDCXFTB sendIaTime:LDCXFTB msgLength:LDCXFTB", "out:O"},
        {"PointToPointIF", "frameCapacity:LDCXFTB", "in:I lineIn:I out:O lineOut:O"},
        {"PPSink", "", "in:I"},
    };
    for (const Declared& d : declared) {
        SCOPED_TRACE(d.type);
        cModuleType* type = findModuleType(d.type);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->interfaceName(), d.type);
        cModuleInterface* iface = findModuleInterface(d.type);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(paramsOf(iface), d.params);
        EXPECT_EQ(gatesOf(iface), d.gates);
        cPolymorphic* obj = createOne(d.type);
        EXPECT_STREQ(obj->className(), d.type);
        delete obj;
    }
}

} // namespace
