// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/wan_port.h"
#include "platform/items.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"
#include "vlan/nat_port_vid.h"

namespace
{

using apply::natPortVidWrite;
using apply::record;
using doubles::Record;

constexpr uint8_t NAT = FORWARD_RULE_NAT;
constexpr uint8_t BRIDGE = FORWARD_RULE_BRIDGE;
constexpr uint32_t WAN = 1;
constexpr uint32_t P3 = 1u << 3;

struct RefreshCase {
    const char *name;
    int opMode;
    std::vector<Record> table;
    std::map<int, int> slots; // port slots that differ from the mode's defaults
};

const RefreshCase REFRESH_CASES[] = {
    {"empty table, mode 0", 0, {}, {}},
    {"empty table, mode 1: no WAN slot", 1, {}, {}},
    {"empty table, mode 2", 2, {}, {}},
    {"empty table, mode -1", -1, {}, {}},
    {"mode 0: the last entry holding the port wins",
     0,
     {record(NAT, 100, P3, 0), record(BRIDGE, 200, P3, P3)},
     {{3, 200}}},
    {"mode 0: a later vid 0 wins too and gives the default",
     0,
     {record(NAT, 100, P3, 0), record(BRIDGE, 0, P3, 0)},
     {}},
    {"mode 0: any forwarding rule and tagging count for a port",
     0,
     {record(7, 300, P3, P3)},
     {{3, 300}}},
    {"mode 2: the first untagged entry beats an earlier tagged one",
     2,
     {record(BRIDGE, 100, P3, P3), record(BRIDGE, 200, P3, 0)},
     {{3, 200}}},
    {"mode 2: untagged vid 0 hands over to the first entry at all",
     2,
     {record(BRIDGE, 100, P3, P3), record(BRIDGE, 0, P3, 0)},
     {{3, 100}}},
    {"mode 2: scan A stops at an untagged vid 0, and so does scan B",
     2,
     {record(BRIDGE, 0, P3, 0), record(BRIDGE, 200, P3, 0)},
     {}},
    {"mode 1: a port only tagged takes its first entry",
     1,
     {record(NAT, 100, P3, P3), record(BRIDGE, 200, P3, P3)},
     {{3, 100}}},
    {"mode 1: port 0 follows the port rule and no WAN slot is written",
     1,
     {record(NAT, 50, WAN, 0)},
     {{0, 50}}},
    {"mode 0: port 0 is only the WAN slot, never last-entry-wins",
     0,
     {record(NAT, 77, WAN, WAN)},
     {}},
    {"mode 2: port 0 is only the WAN slot, never scans A and B",
     2,
     {record(BRIDGE, 77, WAN, WAN)},
     {}},
    {"WAN: an untagged bridge entry beats an earlier NAT entry",
     0,
     {record(NAT, 20, WAN, 0), record(BRIDGE, 30, WAN, 0)},
     {{0, 30}}},
    {"WAN: an untagged NAT entry when no bridge entry has it",
     2,
     {record(BRIDGE, 40, WAN, WAN), record(NAT, 20, WAN, 0)},
     {{0, 20}}},
    {"WAN: the first bridge entry with vid 0 hands over to NAT entries",
     2,
     {record(BRIDGE, 0, WAN, 0), record(BRIDGE, 40, WAN, 0), record(NAT, 20, WAN, 0)},
     {{0, 20}}},
    {"WAN: vid 0 in the first bridge and the first NAT entry gives 8",
     0,
     {record(BRIDGE, 0, WAN, 0), record(NAT, 0, WAN, 0), record(NAT, 20, WAN, 0)},
     {}},
    {"WAN: another forwarding rule never feeds it, but feeds the ports",
     2,
     {record(3, 60, WAN | 1u << 2, 0)},
     {{2, 60}}},
    {"mode 2: masks above port 16 leave slots 17 to 23 at 0",
     2,
     {record(BRIDGE, 500, 0xffffffffu, 0)},
     {{0, 500},
      {1, 500},
      {2, 500},
      {3, 500},
      {4, 500},
      {5, 500},
      {6, 500},
      {7, 500},
      {8, 500},
      {9, 500},
      {10, 500},
      {11, 500},
      {12, 500},
      {13, 500},
      {14, 500},
      {15, 500},
      {16, 500}}},
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const RefreshCase &c, std::ostream *out)
{
    *out << c.name;
}

class NatPortVidTest : public ::testing::TestWithParam<RefreshCase>
{
  protected:
    void SetUp() override
    {
        doubles::resetAll();
        // Whatever the list held before must not show through.
        uint16_t stale[NAT_PORT_VID_SLOTS];
        std::fill(stale, stale + NAT_PORT_VID_SLOTS, 1234);
        storeSetNatPortVids(stale);
    }
};

TEST_P(NatPortVidTest, WritesTheListOnceFromTheTable)
{
    const RefreshCase &c = GetParam();
    storeSetInt(MIB_OP_MODE, c.opMode);
    doubles::setTable(c.table);
    updateNatPortVid();
    const std::vector<std::string> writes = {natPortVidWrite(c.opMode, c.slots)};
    EXPECT_EQ(doubles::eventsStartingWith({"set "}), writes);
    EXPECT_EQ(doubles::table(), c.table);
}

INSTANTIATE_TEST_SUITE_P(Tables, NatPortVidTest, ::testing::ValuesIn(REFRESH_CASES),
                         [](const testing::TestParamInfo<RefreshCase> &info) {
                             return apply::testName(info.param.name);
                         });

// Scan B starts over at entry 1, the WAN scans read the table again after the ports, and the
// count is printed before any entry is read.
TEST(NatPortVidSequenceTest, EveryScanReadsTheTableAfresh)
{
    doubles::resetAll();
    storeSetInt(MIB_OP_MODE, 2);
    const VlanEntry nat = {NAT, 7, 0, 0x1ffff, 0x1ffff};
    const VlanEntry bridge = {BRIDGE, 30, 0, WAN, 0};
    doubles::setTable({doubles::toRecord(nat), doubles::toRecord(bridge)});
    const std::string printed = apply::printedBy([] { updateNatPortVid(); });

    std::vector<std::string> expected = {"get MIB_OP_MODE (192) -> 2",
                                         "get MIB_VLAN_TBL_NUM (3414) -> 2",
                                         "get MIB_OP_MODE (192) -> 2"};
    const std::string first = doubles::tableReadEvent(1, nat);
    const std::string second = doubles::tableReadEvent(2, bridge);
    for (int position = 1; position < PORT_COUNT; ++position)
        expected.insert(expected.end(), {first, second, first});
    expected.insert(expected.end(), {first, second});
    std::map<int, int> slots = {{0, 30}};
    for (int position = 1; position < PORT_COUNT; ++position)
        slots[position] = 7;
    expected.push_back(natPortVidWrite(2, slots));
    EXPECT_EQ(doubles::events(), expected);
    EXPECT_EQ(printed, "VLAN_TBL_NUM =2\n");
}

struct UnreadableCase {
    const char *name;
    const char *failingOp;
    std::optional<int> countOverride;
    std::string write;
    std::string printed;
};

// Port 3 untagged in entry 1 (vid 100) and tagged in entry 2 (vid 200): the first-match rule of
// mode 2 gives 100, last-entry-wins gives 200.
const UnreadableCase UNREADABLE_CASES[] = {
    {"operation mode unreadable: mode 0 rules", "get:MIB_OP_MODE", std::nullopt,
     natPortVidWrite(0, {{3, 200}}), "VLAN_TBL_NUM =2\n"},
    {"count unreadable: an empty table", "get:MIB_VLAN_TBL_NUM", std::nullopt, natPortVidWrite(2),
     "VLAN_TBL_NUM =0\n"},
    {"negative count: an empty table", "", -1, natPortVidWrite(2), "VLAN_TBL_NUM =-1\n"},
    {"a count past the table: the unreadable entries change nothing", "", 5,
     natPortVidWrite(2, {{3, 100}}), "VLAN_TBL_NUM =5\n"},
    {"refused write goes unnoticed", "set:MIB_HW_NAT_PORT_VID", std::nullopt,
     natPortVidWrite(2, {{3, 100}}, "fail: injected fault"), "VLAN_TBL_NUM =2\n"},
};

TEST(NatPortVidFailureTest, RunsToTheWriteWhateverTheStoreRefuses)
{
    for (const UnreadableCase &c : UNREADABLE_CASES) {
        SCOPED_TRACE(c.name);
        doubles::resetAll();
        storeSetInt(MIB_OP_MODE, 2);
        doubles::setTable({record(BRIDGE, 100, P3, 0), record(BRIDGE, 200, P3, P3)});
        doubles::overrideCount(c.countOverride);
        if (*c.failingOp != '\0')
            doubles::failStoreOp(c.failingOp);
        const std::string printed = apply::printedBy([] { updateNatPortVid(); });
        const std::vector<std::string> writes = {c.write};
        EXPECT_EQ(doubles::eventsStartingWith({"set "}), writes);
        EXPECT_EQ(printed, c.printed);
    }
}

// A failed table read leaves the request in the refresh's one record buffer: the entry's index
// where its forwarding rule would be, the rest of the entry read before it. A scan judges that.
struct FailedReadCase {
    const char *name;
    int opMode;
    std::vector<Record> table;
    int readsBefore; // table reads that succeed before the failing one, a read of entry 1
    int wanVid;      // what slot 0 then gets
};

// Entry k holds the WAN port untagged with VLAN id 10 * k + 10 unless given otherwise; no entry
// holds another port, so every other slot keeps its default.
const FailedReadCase FAILED_READ_CASES[] = {
    // Ports 1 to 16 read both entries once: 32 reads. Entry 1 then reads as a bridge entry with
    // entry 2's VLAN id, which scan C takes before scan D could find entry 1's 20.
    {"mode 0: at the start of scan C",
     0,
     {record(NAT, 20, WAN, 0), record(NAT, 30, WAN, 0)},
     32,
     30},
    // Scans A and B read both entries for each port: 64 reads.
    {"mode 2: at the start of scan C",
     2,
     {record(NAT, 20, WAN, 0), record(NAT, 30, WAN, 0)},
     64,
     30},
    // Ports 1 to 16 read three entries, then scan C does: 51 reads. Entry 1 then reads as a bridge
    // entry, which scan D passes over for entry 2.
    {"mode 0: at the start of scan D",
     0,
     {record(NAT, 20, WAN, 0), record(NAT, 25, WAN, 0), record(NAT, 30, WAN, 0)},
     51,
     25},
    {"mode 2: at the start of scan D",
     2,
     {record(NAT, 20, WAN, 0), record(NAT, 25, WAN, 0), record(NAT, 30, WAN, 0)},
     99,
     25},
};

TEST(NatPortVidFailedReadTest, AScanJudgesWhatTheFailedReadLeftInTheBuffer)
{
    for (const FailedReadCase &c : FAILED_READ_CASES) {
        SCOPED_TRACE(c.name);
        doubles::resetAll();
        storeSetInt(MIB_OP_MODE, c.opMode);
        doubles::setTable(c.table);
        doubles::failStoreOp("get:MIB_VLAN_TBL", c.readsBefore);
        updateNatPortVid();

        // The failure fired where the case says: entry 1, after readsBefore reads.
        const std::vector<std::string> reads = doubles::eventsStartingWith({"get MIB_VLAN_TBL ("});
        ASSERT_GT(reads.size(), static_cast<size_t>(c.readsBefore));
        EXPECT_EQ(reads[c.readsBefore], "get MIB_VLAN_TBL (36183) -> fail: injected fault");
        EXPECT_EQ(doubles::tableReadRequests()[c.readsBefore][0], 1);
        const std::vector<std::string> writes = {natPortVidWrite(c.opMode, {{0, c.wanVid}})};
        EXPECT_EQ(doubles::eventsStartingWith({"set "}), writes);
    }
}

} // namespace
