/*
 * Checks how the kernel's type objects are declared, registered, looked up and used: module
 * interfaces, module types, function, link, channel and network types, and classes created by
 * name. Most tests put heap objects into the global registration lists through ScopedRegistration
 * and then go through the find functions or a type's create(). The module creation tests also
 * share the global simulation object and the static fields of TypesProbeModule, so their fixture
 * clears the log before a test and deletes the system module after it. Failures are compared as
 * exact message text taken through errorOf().
 */
#include "kernel/ctypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "environment/tzorvaapp.h"
#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/ccontextswitcher.h"
#include "kernel/cenvir.h"
#include "kernel/cmodpar.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

// A module that records when it is built and initialised. Outside the anonymous namespace so
// that its class name reads plainly in error texts.
class TypesProbeModule : public cCompoundModule {
public:
    // Shared by all instances and never cleared by the class itself, so a test must clear it
    // before the calls whose entries it compares.
    static std::vector<std::string> log;
    // Seen by the constructor: the context type and the default owner while it runs.
    static int ctorContextType;
    static cDefaultList* ctorDefaultOwner;

    // Deleted by the destructor, so a test may look at it but must not delete it.
    cObject* madeInConstructor;

    // The object is made in the initialiser list, before the body runs, so it is first taken by
    // whatever default owner is in force during construction. That lets a test see where it ends
    // up once the module is complete.
    TypesProbeModule() : madeInConstructor(new cObject("made-in-ctor"))
    {
        ctorContextType = simulation.contextType();
        ctorDefaultOwner = cObject::defaultOwner();
    }
    ~TypesProbeModule() noexcept(false) override { delete madeInConstructor; }

protected:
    void doBuildInside() override
    {
        // The suffixes appear only when the context module is this very module and the context
        // type is CTX_BUILD, so a missing suffix in the log reveals a wrong context.
        log.push_back(std::string("build ") + fullName() + (simulation.contextModule() == this ? " in context" : "") +
                      (simulation.contextType() == CTX_BUILD ? " building" : ""));
    }
    void initialize() override
    {
        log.push_back(std::string("init ") + fullName() +
                      (simulation.contextType() == CTX_INITIALIZE ? " initializing" : ""));
    }
};

// Minimal registered types for the lookups and the copy rules.
class TypesNetwork : public cNetworkType {
public:
    explicit TypesNetwork(const char* name) : cNetworkType(name) {}
    void setupNetwork() override {}
};

class TypesChannelType : public cChannelType {
public:
    explicit TypesChannelType(const char* name) : cChannelType(name) {}
    // Returns nullptr because these tests only look the type up or copy it and never ask it for a
    // channel.
    cChannel* create(const char*) override { return nullptr; }
};

class TypesLinkType : public cLinkType {
public:
    // All three parameter factories are null, which a link type accepts.
    explicit TypesLinkType(const char* name) : cLinkType(name, nullptr, nullptr, nullptr) {}
    cChannel* create(const char*) override { return nullptr; }
};

std::vector<std::string> TypesProbeModule::log;
// The value before any probe has been constructed. Later constructions overwrite it and nothing
// resets it, so it describes the latest probe only.
int TypesProbeModule::ctorContextType = -1;
cDefaultList* TypesProbeModule::ctorDefaultOwner = nullptr;

namespace {

// Serves as the factory function of a cModuleType. The module comes back unnamed and unplaced, and
// the type's create() does the rest.
cModule* newProbe()
{
    return new TypesProbeModule;
}

cModule* failingFactory()
{
    // Nobody keeps this pointer, so after the throw the object can be found only through the
    // default owner that took it.
    new cObject("made-before-failure");
    throw new cRuntimeError("factory failed");
}

// Puts an object into a registration list for the scope; takes it out and deletes it after,
// unless something else has already removed it.
class ScopedRegistration {
    cSingleton<cArray>& list;
    cObject* obj;

public:
    ScopedRegistration(cSingleton<cArray>& list, cObject* obj) : list(list), obj(obj) { list.instance()->add(obj); }
    ~ScopedRegistration()
    {
        // The lookup must come before any use of obj, because obj may already be deleted, for
        // example when a newer cModuleInterface of the same name has replaced it. A negative index
        // means that it is no longer in the list and there is nothing left to free.
        if (list.instance()->find(obj) < 0)
            return;
        // Removed before it is deleted, so that the global list never holds a pointer to a dead
        // object.
        list.instance()->remove(obj);
        delete obj;
    }
    // Not copyable, so that exactly one scope answers for each registration.
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;
};

// Records the modules that ev reports as created.
class CreationRecorder : public TestApp {
public:
    std::vector<cModule*> created;
    // The order of the entries matters, since a test compares them with the order of the create()
    // calls.
    void moduleCreated(cModule* mod) override { created.push_back(mod); }
};

// Each row gives the kind (G for a gate, P for a parameter), the name, the allowed types and the
// gate direction, and the E row ends the table. Gates and parameters may be mixed but are numbered
// separately, so "out" is gate 1 and "label" is parameter 1. A "[]" after a name declares a gate
// vector, a "#" among the types a constant parameter, and "*" accepts a string as well as a bool.
const cModuleInterface::DeclarationItem probeItems[] = {
    {'G', "in", nullptr, 'I'}, {'P', "count", "LD", 0},   {'G', "out[]", nullptr, 'O'}, {'P', "label", "S", 0},
    {'P', "rate", "LDF#", 0},  {'P', "anything", "*", 0}, {'E', nullptr, nullptr, 0},
};

} // namespace

// Registered at start-up, the way model code registers its module types.
class TypesDefinedModule : public TypesProbeModule {};

// The type knows its interface by name only and looks it up when it is needed, so it can be
// registered before the interface on the next line.
Define_Module_Like(TypesDefinedModule, TypesDefinedIface);
Register_ModuleInterface(TypesDefinedIface, probeItems);

namespace {

//--- cModuleInterface ---

TEST(cModuleInterface, DeclarationTable)
{
    // Three gates and two parameters, among them a gate called just "[]" to test the shortest name
    // that could be mistaken for a vector.
    const cModuleInterface::DeclarationItem items[] = {
        {'G', "in", nullptr, 'I'}, {'G', "out[]", nullptr, 'O'}, {'G', "[]", nullptr, 'O'},
        {'P', "count", "LD", 0},   {'P', "k", "LD#", 0},         {'E', nullptr, nullptr, 0},
    };
    cModuleInterface iface("Decl", items);
    ASSERT_EQ(iface.numGates(), 3);
    EXPECT_STREQ(iface.gateName(1), "out");
    EXPECT_TRUE(iface.isGateVector(1));
    EXPECT_EQ(iface.gateType(1), 'O');
    EXPECT_STREQ(iface.gateName(2), "[]"); // too short to declare a vector
    EXPECT_FALSE(iface.isGateVector(2));
    EXPECT_EQ(iface.findGate("out"), 1);
    // The brackets are cut off when the gate is declared, so the lookup needs the bare name.
    EXPECT_EQ(iface.findGate("out[]"), -1);
    ASSERT_EQ(iface.numParams(), 2);
    EXPECT_STREQ(iface.paramType(0), "LD");
    EXPECT_FALSE(iface.isParamConst(0));
    // The "#" in "LD#" is what makes k constant, while "LD" alone leaves count variable.
    EXPECT_TRUE(iface.isParamConst(1));
    EXPECT_EQ(iface.findParam("k"), 1);
    EXPECT_EQ(iface.findParam("nope"), -1);

    // Outside the tables.
    EXPECT_EQ(iface.gateName(3), nullptr);
    // An index outside the table yields 'I', which is also a valid direction, so callers must
    // check the index against numGates() and cannot detect the mistake from the result.
    EXPECT_EQ(iface.gateType(-1), 'I');
    EXPECT_FALSE(iface.isGateVector(3));
    EXPECT_EQ(iface.paramName(2), nullptr);
    EXPECT_EQ(iface.paramType(-1), nullptr);
    EXPECT_FALSE(iface.isParamConst(2));
}

// Room must be allocated before anything is added, and only until the first item is in. The
// interface starts with no room at all, so even the first gate is refused.
TEST(cModuleInterface, DeclarationLimits)
{
    cModuleInterface iface("Lim");
    EXPECT_EQ(errorOf([&] { iface.addGateDecl("g", 'I'); }),
              "(cModuleInterface)Lim: addGateDecl(): vector full or not yet allocated");
    EXPECT_EQ(errorOf([&] { iface.addParamDecl("p", "L"); }),
              "(cModuleInterface)Lim: addParamDecl(): vector full or not yet allocated");
    iface.allocateGateDecls(1);
    iface.allocateParamDecls(1);
    iface.addGateDecl("g", 'I');
    iface.addParamDecl("p", "L");
    // With room for one gate and "g" in it, the second gate is over the limit.
    EXPECT_EQ(errorOf([&] { iface.addGateDecl("h", 'O'); }),
              "(cModuleInterface)Lim: addGateDecl(): vector full or not yet allocated");
    // Allocation is refused once an item exists, even when the new size would be larger.
    EXPECT_EQ(errorOf([&] { iface.allocateGateDecls(5); }),
              "(cModuleInterface)Lim: allocateGateDecls(): too late, some gates already added");
    EXPECT_EQ(errorOf([&] { iface.allocateParamDecls(5); }),
              "(cModuleInterface)Lim: allocateParamDecls(): too late, some parameters already added");
    // The refused calls have left the counts as they were.
    EXPECT_EQ(iface.numGates(), 1);
    EXPECT_EQ(iface.numParams(), 1);
    cModuleInterface other("Neg");
    EXPECT_EQ(errorOf([&] { other.allocateGateDecls(-1); }),
              "(cModuleInterface)Neg: allocateGateDecls(): negative number of gates -1");
}

TEST(cModuleInterface, RedeclarationMustMatchAndReplacesTheEarlierOne)
{
    using Item = cModuleInterface::DeclarationItem;
    const Item END = {'E', nullptr, nullptr, 0};
    const Item base[] = {{'G', "in", nullptr, 'I'}, {'G', "out[]", nullptr, 'O'}, {'P', "p", "LD", 0}, END};
    // The first declaration has to be in the registration list before the others are constructed,
    // because each new interface is compared with the registered one of the same name.
    auto* first = new cModuleInterface("Redecl", base);
    ScopedRegistration reg(modinterfaces, first);

    // Each case differs from the base in a single property, so the expected message does not
    // depend on the order of the checks. In the last one "out" and "out[]" have the same name once
    // the brackets are cut off, which leaves only the vector flag to differ.
    struct Case {
        std::vector<Item> items;
        const char* message;
    } cases[] = {
        {{{'G', "in", nullptr, 'I'}, {'P', "p", "LD", 0}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': number of gates does not match"},
        {{{'G', "in", nullptr, 'I'}, {'G', "out[]", nullptr, 'O'}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': number of parameters does not match"},
        {{{'G', "in", nullptr, 'I'}, {'G', "out[]", nullptr, 'O'}, {'P', "q", "LD", 0}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': names for parameter `q' (id=0) do not match"},
        {{{'G', "in", nullptr, 'I'}, {'G', "out[]", nullptr, 'O'}, {'P', "p", "L", 0}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': allowed types for parameter `p' (id=0) do not "
         "match"},
        {{{'G', "in", nullptr, 'I'}, {'G', "o", nullptr, 'O'}, {'P', "p", "LD", 0}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': names for gate # `o' (id=1) do not match"},
        {{{'G', "in", nullptr, 'O'}, {'G', "out[]", nullptr, 'O'}, {'P', "p", "LD", 0}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': direction (in/out) for gate `in' (id=0) do "
         "not match"},
        {{{'G', "in", nullptr, 'I'}, {'G', "out", nullptr, 'O'}, {'P', "p", "LD", 0}, END},
         "Inconsistent module interfaces (Interface..End) for `Redecl': vector/scalar type for gate `out' (id=1) do "
         "not match"},
    };
    // The constructor itself throws, so no second interface comes into being and the registered
    // one must stay in place.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { cModuleInterface again("Redecl", c.items.data()); }), c.message);
    EXPECT_EQ(findModuleInterface("Redecl"), first);

    // The same declaration, with the allowed types in another order, replaces the first one.
    const Item same[] = {{'G', "in", nullptr, 'I'}, {'G', "out[]", nullptr, 'O'}, {'P', "p", "DL", 0}, END};
    // The constructor accepts "DL" for "LD" since both allow the same set of types, then takes the
    // first interface out of the list and deletes it. The new one gets into the list only through
    // the next line.
    auto* second = new cModuleInterface("Redecl", same);
    ScopedRegistration reg2(modinterfaces, second);
    EXPECT_EQ(findModuleInterface("Redecl"), second);
    // Only the address is compared here, since the object behind first no longer exists. For the
    // same reason reg finds nothing to delete when it goes out of scope.
    EXPECT_EQ(modinterfaces.instance()->find(first), -1);
}

TEST(cModuleInterface, RefusesCopies)
{
    cModuleInterface iface("NoCopy");
    const std::string refusal = "cModuleInterface cannot copy itself!";
    EXPECT_EQ(errorOf([&] { cModuleInterface copy(iface); }), refusal);
    // The delete is never reached while dup() throws. It only keeps an unexpected copy from
    // leaking.
    EXPECT_EQ(errorOf([&] { delete iface.dup(); }), refusal);
    cModuleInterface other("Other");
    EXPECT_EQ(errorOf([&] { other = iface; }), refusal);
}

//--- parameters and gates of a new module ---

class DeclaredParameters : public ::testing::Test {
protected:
    // The noexcept is required: the destructor of the module member may throw, which would give
    // this one a looser exception specification than the gtest base allows.
    ~DeclaredParameters() noexcept override {}

    // The interface is applied to a module built directly, without any cModuleType, so adding the
    // parameters and checking them can be tested as two separate steps.
    cModuleInterface iface{"Probe", probeItems};
    TypesProbeModule mod;
    void SetUp() override
    {
        TypesProbeModule::log.clear();
        mod.setName("mod");
    }
};

TEST_F(DeclaredParameters, GatesAndParametersAreAddedAndStringsStartEmpty)
{
    iface.addParametersGatesTo(&mod);
    // An empty gate vector still takes up one entry as a placeholder, so the module has 2 gates
    // although gateSize("out") is 0.
    ASSERT_EQ(mod.gates(), 2);
    EXPECT_EQ(mod.findGate("in"), 0);
    EXPECT_EQ(mod.gate(0)->type(), 'I');
    EXPECT_FALSE(mod.gate(0)->isVector());
    EXPECT_EQ(mod.findGate("out"), 1);
    EXPECT_EQ(mod.gate(1)->type(), 'O');
    EXPECT_TRUE(mod.gate(1)->isZeroSizePlaceholder());
    EXPECT_EQ(mod.gateSize("out"), 0);

    ASSERT_EQ(mod.params(), 4);
    const char* names[] = {"count", "label", "rate", "anything"};
    for (int k = 0; k < 4; k++) {
        EXPECT_STREQ(mod.par(k).name(), names[k]);
        // They have to be cModulePar objects rather than plain cPar, since only then do they know
        // the module they belong to.
        auto* p = dynamic_cast<cModulePar*>(&mod.par(k));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ownerModule(), &mod);
    }
    cPar& label = mod.par("label");
    EXPECT_EQ(label.type(), 'S');
    EXPECT_TRUE(label.isInput());
    // A new parameter takes its type from the declaration, so "LD" starts as 'L' and "S" as 'S'.
    EXPECT_EQ(mod.par("count").type(), 'L');
    EXPECT_TRUE(mod.par("count").isInput());
}

TEST_F(DeclaredParameters, CheckRejectsTypesTheDeclarationDoesNotAllow)
{
    iface.addParametersGatesTo(&mod);
    // The only value of a forbidden type: count allows "LD" but now holds a string. The other
    // three are legal, so the error can only be about count.
    mod.par("count").setStringValue("text");
    mod.par("label").setStringValue("x");
    mod.par("rate").setDoubleValue(1.5);
    mod.par("anything").setStringValue("whatever");
    EXPECT_EQ(errorOf([&] { iface.checkParametersOf(&mod); }),
              "Module declaration doesn't allow type `S' for parameter `" + mod.par("count").fullPath() + "'");

    mod.par("count").setLongValue(3);
    EXPECT_EQ(errorOf([&] { iface.checkParametersOf(&mod); }), "(no error)");

    // The type is that of the redirection's target.
    cPar target("target");
    target.setStringValue("s");
    // The parameter's own value is still the legal 3, so the check fails only because it looks
    // through the redirection. The message names the parameter and not the target.
    mod.par("count").setRedirection(&target);
    EXPECT_EQ(errorOf([&] { iface.checkParametersOf(&mod); }),
              "Module declaration doesn't allow type `S' for parameter `" + mod.par("count").fullPath() + "'");
    // The target is a local variable and the module belongs to the fixture, so the link must be
    // cut before the target is destroyed.
    mod.par("count").cancelRedirection();
}

TEST_F(DeclaredParameters, CheckFailsOnAMissingParameter)
{
    // The parameters were never added, so the check fails on the first declared one. The message
    // carries the module's name because the module's own lookup by name raises it.
    EXPECT_EQ(errorOf([&] { iface.checkParametersOf(&mod); }),
              "(TypesProbeModule)mod: has no parameter called `count'");
}

// Counts the calls of countedHalf(), so a test can tell a stored result from a repeated
// evaluation.
int calls = 0;
double countedHalf(double x)
{
    calls++;
    return x / 2;
}

TEST_F(DeclaredParameters, ConstantParametersAreEvaluatedOnce)
{
    iface.addParametersGatesTo(&mod);
    // The check covers all declared parameters, so the others need legal values before rate can be
    // tested alone.
    mod.par("count").setLongValue(1);
    mod.par("label").setStringValue("x");
    mod.par("anything").setBoolValue(true);
    // Stores a function call instead of a number. Since rate is declared with "#", the check must
    // evaluate it and keep the result, here 5 / 2 = 2.5, as a plain double.
    mod.par("rate").setDoubleValue(countedHalf, 5);
    // Reset after the value is set, so only the evaluation during the check and any made by the
    // two reads below are counted. Without a stored result each read would call the function again
    // and the count would exceed 1.
    calls = 0;
    iface.checkParametersOf(&mod);
    EXPECT_EQ(mod.par("rate").type(), 'D');
    EXPECT_EQ(mod.par("rate").doubleValue(), 2.5);
    EXPECT_EQ(mod.par("rate").doubleValue(), 2.5);
    EXPECT_EQ(calls, 1);
}

//--- cModuleType::create ---

class ModuleCreation : public ::testing::Test {
protected:
    // Spelled out so that the exception specification fits the gtest base, whatever the members'
    // destructors allow.
    ~ModuleCreation() noexcept override {}

    CreationRecorder app;
    ScopedRegistration ifaceReg{modinterfaces, new cModuleInterface("ProbeIface", probeItems)};
    // Owned by typeReg on the next line, so it must be declared before it. Members are initialised
    // in the order of their declaration.
    cModuleType* probeType = new cModuleType("TypesProbeModule", "ProbeIface", newProbe);
    ScopedRegistration typeReg{modtypes, probeType};
    TestModule ctx{"ctx", 0}; // the caller's context module and default owner

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    void SetUp() override
    {
        TypesProbeModule::log.clear();
        // From here on module creations are reported to app, which records them.
        ui.emplace(&app);
    }
    // Runs before the fixture's members are destroyed, so the modules go while the registered
    // type, the interface and the application still exist. Deleting a null pointer is harmless
    // when a test made no system module.
    void TearDown() override { delete simulation.systemModule(); }
};

TEST_F(ModuleCreation, NamesPlacesAndRegistersTheModule)
{
    // A null parent makes the module the system module, which the simulation owns and whose path
    // is just its name.
    cModule* top = probeType->create("net", nullptr);
    EXPECT_EQ(simulation.systemModule(), top);
    EXPECT_EQ(top->owner(), &simulation);
    EXPECT_EQ(top->parentModule(), nullptr);
    EXPECT_EQ(top->moduleType(), probeType);
    EXPECT_FALSE(top->isVector());
    EXPECT_EQ(top->fullPath(), "net");

    // The last two arguments are the vector size and the index, so this is element 3 of 4, called
    // "host[3]". Leaving them out, as for sink, gives a scalar with size 1 and index 0.
    cModule* host = probeType->create("host", top, 4, 3);
    cModule* sink = probeType->create("sink", top);
    EXPECT_STREQ(host->fullName(), "host[3]");
    EXPECT_EQ(host->index(), 3);
    EXPECT_EQ(host->size(), 4);
    EXPECT_EQ(host->fullPath(), "net.host[3]");
    EXPECT_EQ(sink->index(), 0);
    EXPECT_EQ(sink->size(), 1);
    EXPECT_EQ(sink->parentModule(), top);

    cSubModIterator it(top);
    // The postfix increment returns the current submodule and then moves on. The submodules come
    // in the order in which they were created.
    EXPECT_EQ(it++, host);
    EXPECT_EQ(it++, sink);
    EXPECT_TRUE(it.end());

    for (cModule* m : {top, host, sink}) {
        EXPECT_GT(m->id(), 0);
        EXPECT_EQ(simulation.module(m->id()), m);
    }
    // Sink was created last, so it must hold the newest id.
    EXPECT_EQ(sink->id(), simulation.lastModuleId());
    EXPECT_EQ(app.created, (std::vector<cModule*>{top, host, sink}));
    for (cModule* m : {top, host, sink}) { // every module got its gates and parameters
        EXPECT_EQ(m->gates(), 2);
        EXPECT_EQ(m->params(), 4);
    }
}

TEST_F(ModuleCreation, ConstructorRunsInBuildContextWithATemporaryOwner)
{
    ContextGuard inCtx(&ctx);
    // Puts the caller into an unusual context type, so the test can tell whether create() restores
    // the caller's value or just sets a default one.
    cContextTypeSwitcher finishing(CTX_FINISH);
    int before = ctx.defaultListItems();

    auto* top = static_cast<TypesProbeModule*>(probeType->create("net", nullptr));
    EXPECT_EQ(TypesProbeModule::ctorContextType, CTX_BUILD);
    // The owner during construction was neither the caller's module nor the global list. The saved
    // pointer may only be compared, since the list it pointed to was temporary.
    EXPECT_NE(TypesProbeModule::ctorDefaultOwner, &ctx);
    EXPECT_NE(TypesProbeModule::ctorDefaultOwner, &defaultList);
    // Objects made while the constructor runs are handed over to the new module before the
    // temporary owner goes away.
    EXPECT_EQ(top->madeInConstructor->owner(), top);

    // Both the context type and the default owner are back to what the caller had.
    EXPECT_EQ(simulation.contextType(), CTX_FINISH);
    EXPECT_EQ(cObject::defaultOwner(), &ctx);
    EXPECT_EQ(ctx.defaultListItems(), before); // the temporary list is gone
}

TEST_F(ModuleCreation, MissingInterfaceFailsAfterTheModuleIsPlaced)
{
    // A type with an unknown interface can be constructed and registered. The name is first looked
    // up during create().
    cModuleType* orphanType = new cModuleType("Orphan", "NoSuchIface", newProbe);
    ScopedRegistration reg(modtypes, orphanType);
    ContextGuard inCtx(&ctx);
    int before = ctx.defaultListItems();

    EXPECT_EQ(errorOf([&] { orphanType->create("net", nullptr); }),
              "Cannot find module interface `NoSuchIface', needed to create module of type `Orphan' -- compile and "
              "link NED file with its definition into the program, or load it dynamically");
    // The interface is needed only after the module has been made system module and given an id,
    // so the failure leaves a module without gates and parameters in the simulation. TearDown()
    // deletes it.
    cModule* top = simulation.systemModule();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id(), simulation.lastModuleId());
    EXPECT_EQ(simulation.module(top->id()), top);
    // The user interface is told about a module only when its creation has succeeded.
    EXPECT_TRUE(app.created.empty());
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);
    EXPECT_EQ(cObject::defaultOwner(), &ctx);
    EXPECT_EQ(ctx.defaultListItems(), before);
}

TEST_F(ModuleCreation, FailingFactoryLeavesNothingBehindInTheTemporaryOwner)
{
    // The type is used without being registered, since create() works on the object itself.
    cModuleType failing("Failing", "ProbeIface", failingFactory);
    ContextGuard inCtx(&ctx);
    int lastId = simulation.lastModuleId();

    EXPECT_EQ(errorOf([&] { failing.create("net", nullptr); }), "factory failed");
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);
    EXPECT_EQ(cObject::defaultOwner(), &ctx);
    // The factory failed before there was a module to place, so no id was used up.
    EXPECT_EQ(simulation.lastModuleId(), lastId);
    EXPECT_EQ(simulation.systemModule(), nullptr);
    // What the factory made before failing went back to the caller's owner.
    cObject* leftover = ctx.defaultListGet(ctx.defaultListItems() - 1);
    ASSERT_NE(leftover, nullptr);
    EXPECT_STREQ(leftover->name(), "made-before-failure");
    delete leftover;

    // A null factory is accepted by the constructor and reported only when a module is requested.
    cModuleType noFactory("NoFactory", "ProbeIface", nullptr);
    EXPECT_EQ(errorOf([&] { noFactory.create("net", nullptr); }),
              "(cModuleType)NoFactory: createModuleObject(): no factory function for module type");
    EXPECT_EQ(cObject::defaultOwner(), &ctx);
    EXPECT_EQ(simulation.systemModule(), nullptr);
}

TEST_F(ModuleCreation, CreateScheduleInitBuildsAndInitialises)
{
    int lastId = simulation.lastModuleId();
    EXPECT_EQ(errorOf([&] { probeType->createScheduleInit("late", nullptr); }),
              "createScheduleInit(): parent module pointer cannot be NULL when creating module named 'late' of type "
              "TypesProbeModule");
    // The null parent is refused before anything is built, so no id is used and no creation is
    // reported.
    EXPECT_EQ(simulation.lastModuleId(), lastId);
    EXPECT_TRUE(app.created.empty());

    cModule* top = probeType->create("net", nullptr);
    // Cleared so that the comparison below covers only what createScheduleInit() does.
    TypesProbeModule::log.clear();
    cModule* late = probeType->createScheduleInit("late", top);
    EXPECT_EQ(late->parentModule(), top);
    // Two steps in a fixed order: the inside is built with the module itself as context under
    // CTX_BUILD, then initialize() runs under CTX_INITIALIZE.
    EXPECT_EQ(TypesProbeModule::log,
              (std::vector<std::string>{"build late in context building", "init late initializing"}));
    // No context module was set before the call, so none may remain after it.
    EXPECT_EQ(simulation.contextModule(), nullptr);
    EXPECT_EQ(simulation.contextType(), CTX_EVENT);
}

TEST_F(ModuleCreation, StaticallyDefinedModuleType)
{
    // Nothing in this test registers the type. The macros at file scope did so at start-up under
    // the class name.
    cModuleType* type = findModuleType("TypesDefinedModule");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->interfaceName(), "TypesDefinedIface");
    EXPECT_EQ(type->moduleInterface(), findModuleInterface("TypesDefinedIface"));
    cModule* top = type->create("net", nullptr);
    EXPECT_NE(dynamic_cast<TypesDefinedModule*>(top), nullptr);
    EXPECT_EQ(top->params(), 4);
}

// A consistent re-declaration deletes the interface that a module type has cached.
TEST_F(ModuleCreation, CachedInterfaceFollowsItsReplacement)
{
    // This call makes the type cache its interface, so there is an old pointer that could go
    // stale.
    cModuleInterface* old = probeType->moduleInterface();
    EXPECT_EQ(old, findModuleInterface("ProbeIface"));
    auto* replacement = new cModuleInterface("ProbeIface", probeItems); // deletes old
    // The fixture's own registration will find its interface gone and do nothing, so the
    // replacement needs a scope of its own.
    ScopedRegistration reg(modinterfaces, replacement);
    // The type must not return its old pointer, since create() would then read a deleted
    // interface.
    EXPECT_EQ(probeType->moduleInterface(), replacement);
    cModule* top = probeType->create("net", nullptr);
    EXPECT_EQ(top->params(), 4);
}

TEST_F(ModuleCreation, CopiedTypeSharesFactoryInterfaceAndCache)
{
    cModuleInterface* iface = probeType->moduleInterface();
    cModuleType copy(*probeType);
    EXPECT_STREQ(copy.name(), "TypesProbeModule");
    EXPECT_STREQ(copy.interfaceName(), "ProbeIface");
    EXPECT_EQ(copy.moduleInterface(), iface);

    cModuleType assigned("Assigned", "Elsewhere", nullptr);
    // The target starts with a null factory and an unknown interface, so the create() below
    // succeeds only if the assignment has brought over both.
    assigned = *probeType;
    EXPECT_STREQ(assigned.name(), "Assigned"); // assignment keeps the name
    EXPECT_STREQ(assigned.interfaceName(), "ProbeIface");
    cModule* top = assigned.create("net", nullptr);
    EXPECT_NE(dynamic_cast<TypesProbeModule*>(top), nullptr);
    // The module refers to the type object whose create() was called, not to the one it was copied
    // from.
    EXPECT_EQ(top->moduleType(), &assigned);
}

//--- lookups ---

TEST(Lookups, ByNameInTheirOwnListFirstEntryWins)
{
    auto* net = new TypesNetwork("lookupNet");
    auto* net2 = new TypesNetwork("lookupNet");
    auto* chan = new TypesChannelType("lookupChan");
    auto* link = new TypesLinkType("lookupLink");
    auto* type = new cModuleType("lookupType", "lookupIface", newProbe);
    auto* iface = new cModuleInterface("lookupIface");
    // The declarators run from left to right, so net enters the list before net2. Both have the
    // same name, and the lookup must return the earlier one.
    ScopedRegistration r1(networks, net), r2(networks, net2), r3(channeltypes, chan), r4(channeltypes, link),
        r5(modtypes, type), r6(modinterfaces, iface);

    EXPECT_EQ(findNetwork("lookupNet"), net);
    EXPECT_EQ(findChannelType("lookupChan"), chan);
    EXPECT_EQ(findChannelType("lookupLink"), link);
    // Link types share the list of channel types, and findLink() accepts an entry only if it is a
    // link type.
    EXPECT_EQ(findLink("lookupLink"), link);
    EXPECT_EQ(findLink("lookupChan"), nullptr); // not a link type
    EXPECT_EQ(findModuleType("lookupType"), type);
    EXPECT_EQ(findModuleInterface("lookupIface"), iface);
    // A name is looked up only in its own list.
    EXPECT_EQ(findModuleType("lookupIface"), nullptr);
    EXPECT_EQ(findNetwork("lookupChan"), nullptr);
    // A null name is an ordinary miss and not an error.
    EXPECT_EQ(findNetwork(nullptr), nullptr);
}

// Returns its own argument count, as two(), none(), three() and four() do, so a call through a
// stored pointer shows which function was reached.
double one(double)
{
    return 1;
}
double two(double, double)
{
    return 2;
}

TEST(Lookups, FunctionsByNameAndArgumentCount)
{
    // Without an explicit count the constructor derives it from the signature, here 1.
    auto* f1 = new cFunctionType("lookupF", one);
    auto* f2 = new cFunctionType("lookupF", two, 2);
    ScopedRegistration r1(functions, f1), r2(functions, f2);
    // Functions may share a name as long as their argument counts differ, because the lookup
    // matches both.
    EXPECT_EQ(findFunction("lookupF", 1), f1);
    EXPECT_EQ(findFunction("lookupF", 2), f2);
    EXPECT_EQ(findFunction("lookupF", 3), nullptr);
    EXPECT_EQ(findFunction("lookupG", 1), nullptr);
    // The lookup by address takes one generic pointer type, so a function with another signature
    // has to be cast. It is only compared here and not called through that type.
    EXPECT_EQ(findFunction(reinterpret_cast<MathFunc>(two)), f2);
    EXPECT_EQ(findFunction(nullptr), nullptr);
    EXPECT_EQ(f2->argCount(), 2);
    EXPECT_EQ(f2->mathFunc2Args()(0, 0), 2);
}

//--- cFunctionType ---

double none()
{
    return 0;
}
double three(double, double, double)
{
    return 3;
}
double four(double, double, double, double)
{
    return 4;
}

TEST(cFunctionType, ArgumentCountMustMatchTheSignature)
{
    // The count given comes first in the rest of the message, then the one that the signature
    // demands.
    const char* prefix = "Register_Function() or cFunctionType: attempt to register function \"f\" with wrong number "
                         "of arguments ";
    EXPECT_EQ(errorOf([] { cFunctionType f("f", none, 1); }), std::string(prefix) + "1, should be 0");
    EXPECT_EQ(errorOf([] { cFunctionType f("f", one, 0); }), std::string(prefix) + "0, should be 1");
    EXPECT_EQ(errorOf([] { cFunctionType f("f", two, 3); }), std::string(prefix) + "3, should be 2");
    EXPECT_EQ(errorOf([] { cFunctionType f("f", three, 2); }), std::string(prefix) + "2, should be 3");
    // A negative count gets no special meaning and is refused like any other mismatch.
    EXPECT_EQ(errorOf([] { cFunctionType f("f", four, -2); }), std::string(prefix) + "-2, should be 4");
    cFunctionType f("f", four);
    EXPECT_EQ(f.argCount(), 4);
    EXPECT_EQ(f.mathFunc4Args()(0, 0, 0, 0), 4);
}

// Each accessor compares the stored count with its own and throws on a difference, so no caller
// gets a pointer with the wrong signature.
TEST(cFunctionType, TypedAccessOnlyWithTheRightCount)
{
    cFunctionType f("f3", three, 3);
    EXPECT_EQ(errorOf([&] { f.mathFuncNoArg(); }), "(cFunctionType)f3: mathFuncNoArg(): arg count mismatch (argc=3)");
    EXPECT_EQ(errorOf([&] { f.mathFunc1Arg(); }), "(cFunctionType)f3: mathFunc1Arg(): arg count mismatch (argc=3)");
    EXPECT_EQ(errorOf([&] { f.mathFunc2Args(); }), "(cFunctionType)f3: mathFunc2Args(): arg count mismatch (argc=3)");
    EXPECT_EQ(errorOf([&] { f.mathFunc4Args(); }), "(cFunctionType)f3: mathFunc4Args(): arg count mismatch (argc=3)");
    EXPECT_EQ(f.mathFunc3Args()(0, 0, 0), 3);
    cFunctionType g("f0", none);
    EXPECT_EQ(g.mathFuncNoArg()(), 0);
    EXPECT_EQ(errorOf([&] { g.mathFunc3Args(); }), "(cFunctionType)f0: mathFunc3Args(): arg count mismatch (argc=0)");
}

//--- copying of registration objects ---

TEST(RegistrationObjects, RefuseCopiesWithError40)
{
    const std::string refusal = "Assignment, copying, dup() not supported by this class";
    cFunctionType fn("fn", one);
    cClassRegister cls("cls", nullptr);
    TypesLinkType link("link");
    TypesNetwork net("net");
    TypesChannelType chan("chan");

    // The prefix names the class and object that raised the error, which shows how far
    // construction had got when the copy was refused.
    auto refusedWith = [&](const std::string& who, auto f) { EXPECT_EQ(errorOf(f), who + refusal); };
    refusedWith("(cFunctionType)fn: ", [&] { cFunctionType copy(fn); });
    refusedWith("(cFunctionType)fn: ", [&] { selfAssign(fn); });
    refusedWith("(cFunctionType)fn: ", [&] { delete fn.dup(); });
    refusedWith("(cClassRegister)cls: ", [&] { cClassRegister copy(cls); });
    refusedWith("(cClassRegister)cls: ", [&] { delete cls.dup(); });
    refusedWith("(TypesLinkType)link: ", [&] { delete link.dup(); });
    refusedWith("(TypesLinkType)link: ", [&] { selfAssign(link); });
    // Copy construction fails while the copy is still a cNetworkType.
    refusedWith("(cNetworkType)net: ", [&] { TypesNetwork copy(net); });
    // On assignment the object is complete, so the message names the derived class, unlike in the
    // copy construction above.
    refusedWith("(TypesNetwork)net: ", [&] { selfAssign(net); });
    refusedWith("(TypesChannelType)chan: ", [&] { selfAssign(chan); });

    // A channel type can be copy-constructed; its dup() is that of cObject.
    TypesChannelType copy(chan);
    EXPECT_STREQ(copy.name(), "chan");
    cPolymorphic* d = chan.dup();
    EXPECT_STREQ(d->className(), "cObject");
    delete d;
}

//--- cLinkType ---

cPar* makeDelay()
{
    // The name is deliberately unrelated: the value must still be found through delay(), whatever
    // the factory called it.
    cPar* p = new cPar("whatever");
    p->setDoubleValue(0.25);
    return p;
}
// A factory may return null, and the channel then simply lacks that parameter.
cPar* makeNothing()
{
    return nullptr;
}
cPar* makeRate()
{
    cPar* p = new cPar;
    p->setDoubleValue(1000);
    return p;
}

TEST(cLinkType, CreatesABasicChannelCarryingWhatTheFactoriesMake)
{
    // The factories stand for delay, error and data rate in that order. The second makes nothing,
    // so the channel ends up with 2 parameters and none called "error".
    cLinkType link("link", makeDelay, makeNothing, makeRate);
    cChannel* ch = link.create("channel");
    auto* basic = dynamic_cast<cBasicChannel*>(ch);
    ASSERT_NE(basic, nullptr);
    EXPECT_STREQ(basic->name(), "channel");
    // The link type does not enter itself as the channel's type, so there is no way back from the
    // channel to it.
    EXPECT_EQ(basic->channelType(), nullptr);
    EXPECT_EQ(basic->delay(), 0.25);
    EXPECT_EQ(basic->datarate(), 1000);
    EXPECT_FALSE(basic->hasPar("error"));
    EXPECT_EQ(basic->parList().items(), 2);
    delete ch;

    // A null factory pointer has the same effect as a factory that returns null.
    cLinkType bare("bare", nullptr, nullptr, nullptr);
    ch = bare.create("c");
    EXPECT_FALSE(ch->hasPar("delay"));
    delete ch;
}

//--- the class factory ---

TEST(ClassFactory, CreatesRegisteredClassesByName)
{
    // The caller owns the new object and has to delete it.
    cPolymorphic* obj = createOne("cArray");
    EXPECT_STREQ(obj->className(), "cArray");
    delete obj;
    EXPECT_EQ(errorOf([] { createOne("NoSuchClass"); }),
              "Class \"NoSuchClass\" not found -- perhaps its code was not linked in, or the class wasn't registered "
              "via Register_Class()");
    // This form reports an unknown class with a null pointer where createOne() throws, so the
    // caller has to test the result.
    EXPECT_EQ(createOneIfClassIsKnown("NoSuchClass"), nullptr);
    obj = createOneIfClassIsKnown("cQueue");
    EXPECT_STREQ(obj->className(), "cQueue");
    delete obj;
    for (const char* channelClass : {"cChannel", "cBasicChannel"}) {
        obj = createOne(channelClass);
        EXPECT_STREQ(obj->className(), channelClass);
        delete obj;
    }
}

// A class named in the configuration may be anything registered: the caller's base is checked.
TEST(ClassFactory, CheckedFormVerifiesTheBaseClass)
{
    cArray* array = createOneChecked<cArray>("cArray");
    ASSERT_NE(array, nullptr);
    delete array;
    cObject* obj = createOneChecked<cObject>("cQueue");
    EXPECT_STREQ(obj->className(), "cQueue");
    delete obj;

    int live = cObject::liveObjectCount();
    // The object has to be created before its base class can be checked, so a wrong one exists for
    // a moment and must be freed before the error is thrown.
    EXPECT_EQ(errorOf([] { createOneChecked<cModule>("cArray"); }), "Class \"cArray\" is not subclassed from cModule");
    EXPECT_EQ(cObject::liveObjectCount(), live); // the wrong object was deleted
    EXPECT_EQ(errorOf([] { createOneChecked<cModule>("NoSuchClass"); }),
              "Class \"NoSuchClass\" not found -- perhaps its code was not linked in, or the class wasn't registered "
              "via Register_Class()");
}

} // namespace
