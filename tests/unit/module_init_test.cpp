// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "module/vlancfg.h"
#include "tests/cases/module_init_rows.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/trace.h"

namespace
{

class ModuleInitTest : public ::testing::Test
{
  protected:
    void SetUp() override { doubles::resetAll(); }
};

TEST_F(ModuleInitTest, RegistersTheFiveHooksInOrder)
{
    EXPECT_EQ(module_init(), 0);
    // Both pointers bound the same array, so REGISTRATION_COUNT must not exceed its length.
    const std::vector<std::string> expected(REGISTRATION_LINES,
                                            REGISTRATION_LINES + REGISTRATION_COUNT);
    EXPECT_EQ(doubles::events(), expected);
    const auto &hooks = doubles::registrations();
    ASSERT_EQ(hooks.size(), 5u);
    EXPECT_EQ(hooks[0].second, &setVlanConfig);
    EXPECT_EQ(hooks[1].second, &getVlanConfig);
    EXPECT_EQ(hooks[2].second, &setVlan8021Q_Config);
    EXPECT_EQ(hooks[3].second, &getVlan8021Q_Config);
    EXPECT_EQ(hooks[4].second, &getOtherConfig);
}

TEST_F(ModuleInitTest, SucceedsWhenTheHostRefusesEveryRegistration)
{
    doubles::refuseRegistrations();
    EXPECT_EQ(module_init(), 0);
    // A refused registration still leaves its line in the trace but no handler in the list, so
    // five events show that no refusal stopped the later attempts.
    EXPECT_EQ(doubles::events().size(), 5u);
    EXPECT_TRUE(doubles::registrations().empty());
}

} // namespace
