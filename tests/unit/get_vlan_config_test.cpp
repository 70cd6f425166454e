// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/cases/get_vlan_config_rows.h"
#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/json_allocation.h"

namespace
{

using doubles::host;

class GetVlanConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override { doubles::resetAll(); }
    void TearDown() override { doubles::restoreJsonAllocation(); }
};

TEST_F(GetVlanConfigTest, RepliesWithTheStoredSwitchAsAString)
{
    std::map<std::string, std::string> fields;
    // The list is flat: a name, then its value, ended by a null name, hence the step of two.
    for (const char *const *field = REPORT_SWITCH_FIELDS; *field != nullptr; field += 2)
        fields[field[0]] = field[1];
    for (const ReportSwitchRow &row : REPORT_SWITCH_ROWS) {
        SCOPED_TRACE(row.name);
        doubles::resetAll();
        storeSetInt(MIB_VLAN_ENABLED, row.stored);
        // A failed read is no error to the caller: the result stays 0 and the row's reply still
        // goes out.
        if (row.readFails)
            doubles::failStoreOp("get:MIB_VLAN_ENABLED");
        EXPECT_EQ(doubles::serveRequest(getVlanConfig, fields), 0);
        const std::vector<std::string> calls = {
            row.readFails ? "get MIB_VLAN_ENABLED (3413) -> fail: injected fault"
                          : "get MIB_VLAN_ENABLED (3413) -> " + std::to_string(row.stored),
            "websGetCfgResponse"};
        // The whole trace is one store read and the reply, so reading any request field would show
        // up here and fail.
        EXPECT_EQ(doubles::events(), calls);
        EXPECT_EQ(host().getReplies, std::vector<std::string>{row.reply});
    }
}

TEST_F(GetVlanConfigTest, SendsNothingWhenJsonCannotAllocate)
{
    const int allocations = failEveryJsonAllocation(
        getVlanConfig, [] { storeSetInt(MIB_VLAN_ENABLED, 1); }, 100);
    // The helper returns the first allocation number not reached, so 5 means that four were made
    // and failed in turn.
    EXPECT_GT(allocations, 4) << "object, string member, key and printed text all come from cJSON";
}

} // namespace
