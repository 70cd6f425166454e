// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/cases/set_vlan_config_rows.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"

namespace
{

class SetVlanConfigTest : public ::testing::TestWithParam<SwitchRow>
{
  protected:
    void SetUp() override
    {
        doubles::resetAll();
        doubles::os().processScripted = true;
    }
};

TEST_P(SetVlanConfigTest, WritesTheSwitchAndSettlesTheTable)
{
    const SwitchRow &c = GetParam();
    storeSetInt(MIB_OP_MODE, c.opMode);
    // The switch starts at 1, so a row that turns it off changes a stored value.
    storeSetInt(MIB_VLAN_ENABLED, 1);
    doubles::setTable(apply::records(c.table));
    // Lets the reported entry count disagree with the number of records set just above.
    if (c.countOverridden)
        doubles::overrideCount(c.count);
    // Comes after the values and the table are in place, so the fault is set up against a store
    // that already holds the row's start state.
    ASSERT_TRUE(injectFault(c.fault));
    storeSucceedWith(c.successResult);

    std::map<std::string, std::string> fields;
    // Null leaves the field out of the request, which is a different case from sending "0".
    if (c.vlanEnabled != nullptr)
        fields["vlanEnabled"] = c.vlanEnabled;
    int result = 0;
    const std::string printed =
        apply::printedBy([&] { result = doubles::serveRequest(setVlanConfig, fields); });

    EXPECT_EQ(result, c.result);
    // Rows with everyCall list the reads too, table reads excepted; the others list just the
    // writes and the ending.
    EXPECT_EQ(c.everyCall ? apply::eventsWithoutTableReads() : apply::writesAndEnding(),
              apply::withRestartFork(apply::lines(c.calls)));
    EXPECT_EQ(printed, c.printed);
    // Checked for failing rows as well, so each row also fixes what a failure leaves behind.
    EXPECT_EQ(doubles::table(), apply::records(recordsAfter(c)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetVlanConfigTest,
                         ::testing::ValuesIn(SWITCH_ROWS, SWITCH_ROWS + SWITCH_ROW_COUNT),
                         apply::RowName());

} // namespace

PRINTED_BY_ITS_NAME(SwitchRow)
