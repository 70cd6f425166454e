#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"

namespace
{

using apply::concat;
using apply::natPortVidWrite;
using apply::record;
using doubles::Record;
using Events = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

const Record SINGLE_ENTRY = record(FORWARD_RULE_NAT, 77, 0x3, 0x2);
const std::vector<Record> THREE_ENTRIES = {record(FORWARD_RULE_BRIDGE, 5, 0x6, 0),
                                           record(FORWARD_RULE_NAT, 6, 0x1, 0),
                                           record(FORWARD_RULE_BRIDGE, 7, 0x8, 0x8)};
const char *const DEFAULT_ENTRY_HEX = "01 02 00 00 10 00 00 00 00 00 00 00";
const char *const LINE = "set apmib_enabled ok!\n";

enum TableAfter { TABLE_UNCHANGED, TABLE_DEFAULT_ONLY, TABLE_EMPTY };

// events: the whole conversation but the refresh's table reads.
struct SwitchCase : apply::SetterCase<SwitchCase> {
    std::optional<int> countOverride;
    TableAfter tableAfter = TABLE_UNCHANGED;

    // Most requests meet a table of three entries.
    static SwitchCase start()
    {
        SwitchCase c;
        c.table = THREE_ENTRIES;
        return c;
    }
    SwitchCase countingAs(int count) const { return with(&SwitchCase::countOverride, count); }
    SwitchCase leaving(TableAfter after) const { return with(&SwitchCase::tableAfter, after); }
};

constexpr auto applied = &apply::applied<SwitchCase>;
constexpr auto refused = &apply::refused<SwitchCase>;
const Fields SWITCH_ON = {{"vlanEnabled", "1"}};

Events tail(int word)
{
    return {"set MIB_VLAN_OPMODE " + std::to_string(word), "commit 4", "fork",
            "websSetCfgResponse 30 reserv"};
}

Events refresh(const std::string &write)
{
    return {"get MIB_OP_MODE", "get MIB_VLAN_TBL_NUM", "get MIB_OP_MODE", write};
}

const Events START = {"get MIB_OP_MODE", "websGetVar vlanEnabled"};
// Mode 0 with the single entry (NAT, vid 77, ports 0 and 1, port 1 tagged) or the default
// entry (port 4 on vid 2).
const std::string SINGLE_ENTRY_LIST = natPortVidWrite(0, {{0, 77}, {1, 77}});
const std::string DEFAULT_ENTRY_LIST = natPortVidWrite(0, {{4, 2}});
const Events SEED = {"set MIB_VLAN_TBL_DELALL",
                     std::string("set MIB_VLAN_TBL_ADD ") + DEFAULT_ENTRY_HEX};

const std::string REFRESHED = std::string(LINE) + "VLAN_TBL_NUM =1\n";

const SwitchCase SWITCH_CASES[] = {
    // The outcome table.
    applied("mode 1 switches off whatever the request asks", 1, {{"vlanEnabled", "1"}},
            concat({START, {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 0"}, tail(5)})),
    applied("mode -1 switches off too", -1, {{"vlanEnabled", "1"}},
            concat({START, {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 0"}, tail(-1)})),
    applied("mode 0 without the field leaves the switch alone", 0, {}, concat({START, tail(4)}))
        .printing(LINE),
    applied("mode 0 with an empty field leaves the switch alone", 0, {{"vlanEnabled", ""}},
            concat({START, tail(4)}))
        .printing(LINE),
    applied("mode 0 with 0 switches off", 0, {{"vlanEnabled", "0"}},
            concat({START, {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 0"}, tail(4)}))
        .printing(LINE),
    applied("mode 0 with text without digits switches off", 0, {{"vlanEnabled", "on"}},
            concat({START, {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 0"}, tail(4)}))
        .printing(LINE),
    applied("mode 0 with 1 keeps a single entry and refreshes", 0, {{"vlanEnabled", "1"}},
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM"},
                    refresh(SINGLE_ENTRY_LIST),
                    tail(4)}))
        .over({SINGLE_ENTRY})
        .printing(REFRESHED),
    applied("mode 0 with -1 keeps a single entry and writes -1", 0, {{"vlanEnabled", "-1"}},
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED -1", "get MIB_VLAN_TBL_NUM"},
                    refresh(SINGLE_ENTRY_LIST),
                    tail(4)}))
        .over({SINGLE_ENTRY})
        .printing(REFRESHED),
    applied("mode 0 with 1 seeds an empty table", 0, {{"vlanEnabled", "1"}},
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM"},
                    SEED,
                    refresh(DEFAULT_ENTRY_LIST),
                    tail(4)}))
        .over({})
        .printing(REFRESHED)
        .leaving(TABLE_DEFAULT_ONLY),
    // The switch is already on: the rule applies again all the same.
    applied("mode 0 with 2 replaces three entries", 0, {{"vlanEnabled", "2"}},
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 2", "get MIB_VLAN_TBL_NUM"},
                    SEED,
                    refresh(DEFAULT_ENTRY_LIST),
                    tail(4)}))
        .printing(REFRESHED)
        .leaving(TABLE_DEFAULT_ONLY),
    applied("mode 0 with 1 and a negative count seeds the table", 0, {{"vlanEnabled", "1"}},
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM"},
                    SEED,
                    refresh(natPortVidWrite(0)),
                    tail(4)}))
        .countingAs(-2)
        .printing(std::string(LINE) + "VLAN_TBL_NUM =-2\n")
        .leaving(TABLE_DEFAULT_ONLY),

    // Every failure: the message, -1, no commit, no child, no reply.
    refused("unreadable mode: the field is not even fetched", 0, SWITCH_ON, "get MIB_OP_MODE",
            {"get MIB_OP_MODE -> fail", "ERR_MSG Get operation mode error!"}),
    refused("mode 0: unreadable switch", 0, SWITCH_ON, "get MIB_VLAN_ENABLED",
            concat({START, {"get MIB_VLAN_ENABLED -> fail", "ERR_MSG Get VLAN enable error!"}})),
    refused("mode 1: unreadable switch", 1, SWITCH_ON, "get MIB_VLAN_ENABLED",
            concat({START, {"get MIB_VLAN_ENABLED -> fail", "ERR_MSG Get VLAN enable error!"}})),
    refused("mode 0: refused switch", 0, SWITCH_ON, "set MIB_VLAN_ENABLED",
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1 -> fail",
                     "ERR_MSG Set VLAN enable error!"}})),
    refused("mode 2: refused switch", 2, SWITCH_ON, "set MIB_VLAN_ENABLED",
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 0 -> fail",
                     "ERR_MSG Set VLAN enable error!"}})),
    refused(
        "unreadable count", 0, SWITCH_ON, "get MIB_VLAN_TBL_NUM",
        concat({START,
                {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM -> fail",
                 "ERR_MSG Get VLAN table entry number error!"}}))
        .printing(LINE),
    refused("refused delete-all", 0, SWITCH_ON, "set MIB_VLAN_TBL_DELALL",
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM",
                     "set MIB_VLAN_TBL_DELALL -> fail", "ERR_MSG Delete all table error!"}}))
        .printing(LINE),
    refused("refused default entry leaves the table empty", 0, SWITCH_ON, "set MIB_VLAN_TBL_ADD",
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM",
                     "set MIB_VLAN_TBL_DELALL",
                     std::string("set MIB_VLAN_TBL_ADD ") + DEFAULT_ENTRY_HEX + " -> fail",
                     "ERR_MSG Add VLAN table entry error!"}}))
        .printing(LINE)
        .leaving(TABLE_EMPTY),
    refused("refused operation-mode word after a refresh", 0, SWITCH_ON, "set MIB_VLAN_OPMODE",
            concat({START,
                    {"get MIB_VLAN_ENABLED", "set MIB_VLAN_ENABLED 1", "get MIB_VLAN_TBL_NUM"},
                    refresh(SINGLE_ENTRY_LIST),
                    {"set MIB_VLAN_OPMODE 4 -> fail", "ERR_MSG Set VLAN OPMODE error!"}}))
        .over({SINGLE_ENTRY})
        .printing(REFRESHED),
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const SwitchCase &c, std::ostream *out)
{
    *out << c.name;
}

class SetVlanConfigTest : public ::testing::TestWithParam<SwitchCase>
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
    const SwitchCase &c = GetParam();
    storeSetInt(MIB_OP_MODE, c.opMode);
    storeSetInt(MIB_VLAN_ENABLED, 1);
    doubles::setTable(c.table);
    doubles::overrideCount(c.countOverride);
    if (*c.failingOp != '\0')
        doubles::failStoreOp(c.failingOp);

    int result = 0;
    const std::string printed =
        apply::printedBy([&] { result = doubles::serveRequest(setVlanConfig, c.fields); });

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(apply::eventsWithoutTableReads(), c.events);
    EXPECT_EQ(printed, c.printed);
    const std::vector<Record> expectedTable = c.tableAfter == TABLE_UNCHANGED ? c.table
                                              : c.tableAfter == TABLE_DEFAULT_ONLY
                                                  ? std::vector<Record>{record(1, 2, 0x10, 0)}
                                                  : std::vector<Record>{};
    EXPECT_EQ(doubles::table(), expectedTable);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetVlanConfigTest, ::testing::ValuesIn(SWITCH_CASES),
                         [](const testing::TestParamInfo<SwitchCase> &info) {
                             return apply::testName(info.param.name);
                         });

} // namespace
