#include "environment/tzorvaapp.h"

#include <gtest/gtest.h>

#include "kernel/cenvir.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

TEST(TZorvaAppParameters, RunSectionBeforeParametersSection)
{
    TestConfig* config = new TestConfig;
    config->set("Run 2", "net.host.p", "\"from run 2\"");
    config->set("Parameters", "net.host.p", "uniform(1,2)");
    config->set("General", "net.host.q", "1");
    TestAppGuard g(config);
    EXPECT_EQ(ev.getParameter(2, "net.host.p"), "\"from run 2\""); // quotes kept
    EXPECT_EQ(ev.getParameter(3, "net.host.p"), "uniform(1,2)");
    EXPECT_EQ(ev.getParameter(2, "net.host.q"), ""); // only the run's section and [Parameters]
    EXPECT_EQ(ev.getParameter(2, "net.host.r"), "");
}

TEST(TZorvaAppParameters, UseDefaultFlag)
{
    TestConfig* config = new TestConfig;
    config->set("Parameters", "net.p.use-default", "true");
    config->set("Run 4", "net.p.use-default", "false");
    TestAppGuard g(config);
    EXPECT_TRUE(ev.getParameterUseDefault(1, "net.p"));
    EXPECT_FALSE(ev.getParameterUseDefault(4, "net.p"));
    EXPECT_FALSE(ev.getParameterUseDefault(1, "net.q"));
}

TEST(TZorvaAppParameters, NothingConfiguredWithoutConfigurationOrUserInterface)
{
    EXPECT_EQ(ev.getParameter(0, "net.p"), "");
    EXPECT_FALSE(ev.getParameterUseDefault(0, "net.p"));
    TestAppGuard g(nullptr);
    EXPECT_EQ(ev.getParameter(0, "net.p"), "");
    EXPECT_FALSE(ev.getParameterUseDefault(0, "net.p"));
}

} // namespace
