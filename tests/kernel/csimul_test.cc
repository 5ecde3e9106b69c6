#include "kernel/csimul.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/ccompoundmodule.h"

namespace {

// A module as module types make it: registered, and carrying the id it was given.
class RegisteredModule : public cCompoundModule {
public:
    explicit RegisteredModule(const char* name) : cCompoundModule(name) { setId(simulation.registerModule(this)); }
};

TEST(cSimulationModules, IdsAreConsecutiveNeverReusedAndSurviveGrowth)
{
    std::vector<cModule*> mods;
    std::vector<int> ids;
    for (int i = 0; i < 70; i++) {  // at least two growths of the table
        mods.push_back(new RegisteredModule("m"));
        ids.push_back(mods.back()->id());
    }
    for (int i = 0; i < 70; i++) {
        EXPECT_EQ(simulation.module(ids[i]), mods[i]);
        EXPECT_EQ(ids[i], ids[0] + i);
    }
    EXPECT_EQ(simulation.lastModuleId(), ids.back());
    EXPECT_EQ(simulation.module(-1), nullptr);
    EXPECT_EQ(simulation.module(ids.back() + 1000), nullptr);
    EXPECT_EQ(simulation[ids[5]], mods[5]);

    for (cModule* m : mods)
        delete m;
    EXPECT_EQ(simulation.module(ids[5]), nullptr);
    RegisteredModule next("next");
    EXPECT_EQ(next.id(), ids.back() + 1);
}

TEST(cSimulationModules, SystemModuleIsOwnedUntilItGoes)
{
    cModule* top = new RegisteredModule("net");
    simulation.setSystemModule(top);
    int id = top->id();
    EXPECT_EQ(simulation.systemModule(), top);
    EXPECT_EQ(top->owner(), &simulation);
    delete top;
    EXPECT_EQ(simulation.systemModule(), nullptr);
    EXPECT_EQ(simulation.module(id), nullptr);
}

}  // namespace
