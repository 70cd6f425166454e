#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "devhost/tests/report_pieces.h"
#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace
{

using doubles::host;
using report::disabled;
using report::header;
using report::member;

constexpr uint32_t ALL_PORTS = 0x1ffff;
// What fits in the handler's fixed buffer, its terminating zero aside.
constexpr size_t FIXED_REPLY_LIMIT = 4095;
// The most entries the store holds, each over every port: a report far past the fixed buffer.
constexpr int FULL_TABLE = STORE_TABLE_LIMIT;

// Mode 1 (no WAN stop, every entry "Bridge") with each entry holding every port: slot by slot,
// one member piece per entry.
std::string everyPortReport(const std::vector<VlanEntry> &table)
{
    std::string text = header(1, 1, 18);
    for (int slot = 1; slot <= 17; ++slot)
        for (const VlanEntry &entry : table)
            text += member(slot, entry.vid, "Bridge", entry.taggedmask != 0 ? 1 : 0);
    return text + "]";
}

std::vector<VlanEntry> everyPortTable(int entries)
{
    std::vector<VlanEntry> table;
    for (int k = 1; k <= entries; ++k)
        table.push_back(
            {1, static_cast<uint16_t>(1000 + k), 0, ALL_PORTS, k % 2 == 0 ? ALL_PORTS : 0u});
    return table;
}

// The report's reads before the table: the operation mode, the switch, the WAN port rule's mode,
// the count.
std::vector<std::string> headReads(int opMode, int enabled, int count)
{
    const std::string mode = "get MIB_OP_MODE (192) -> " + std::to_string(opMode);
    return {mode, "get MIB_VLAN_ENABLED (3413) -> " + std::to_string(enabled), mode,
            "get MIB_VLAN_TBL_NUM (3414) -> " + std::to_string(count)};
}

struct Outcome {
    int result;
    std::vector<std::string> replies;
    std::string printed;
    doubles::HeapCount heap;
};

class GetVlan8021QConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override { doubles::resetAll(); }
    void TearDown() override { doubles::stopWatchingModuleHeap(); }

    static void given(int opMode, int enabled, const std::vector<VlanEntry> &table)
    {
        storeSetInt(MIB_OP_MODE, opMode);
        storeSetInt(MIB_VLAN_ENABLED, enabled);
        std::vector<doubles::Record> records;
        for (const VlanEntry &entry : table)
            records.push_back(doubles::toRecord(entry));
        doubles::setTable(records);
    }

    // Calls the hook as the host would, with stdout and the module's own heap use watched.
    static Outcome run(int failAllocation = 0)
    {
        testing::internal::CaptureStdout();
        doubles::watchModuleHeap(failAllocation);
        const int result = doubles::serveRequest(getVlan8021Q_Config, {{"vlanEnabled", "0"}});
        doubles::stopWatchingModuleHeap();
        const std::string printed = testing::internal::GetCapturedStdout();
        return {result, host().getReplies, printed, doubles::moduleHeap()};
    }

    static void expectReply(const Outcome &outcome, const std::string &expected)
    {
        EXPECT_EQ(outcome.result, 0);
        ASSERT_EQ(outcome.replies.size(), 1u);
        EXPECT_EQ(outcome.replies[0], expected);
        EXPECT_EQ(outcome.printed, "");
        if (!doubles::moduleHeapWatchAvailable())
            return;
        if (expected.size() <= FIXED_REPLY_LIMIT) {
            EXPECT_EQ(outcome.heap.allocations, 0) << "a report that fits stays off the heap";
        }
        EXPECT_EQ(outcome.heap.liveBlocks, 0);
    }

    static void expectNoReply(const Outcome &outcome)
    {
        EXPECT_EQ(outcome.result, -1);
        EXPECT_TRUE(outcome.replies.empty());
        EXPECT_EQ(outcome.printed, "");
        EXPECT_EQ(outcome.heap.liveBlocks, 0);
    }
};

TEST_F(GetVlan8021QConfigTest, ReportsTheSeededDefaultEntry)
{
    given(0, 1, {{1, 2, 0, 0x10, 0}});
    const std::string expected =
        "[{\"vlanEnabled\":\"1\",\"opMode\":\"0\",\"portNum\":\"17\",\"wanPortId\":\"1\","
        "\"maxvlannum\":\"16\",\"default_nat_lan_vid\":\"9\",\"default_nat_wan_vid\":\"8\"}\n"
        ",{\"Enable_2\":\"0\"}\n"
        ",{\"Enable_3\":\"0\"}\n"
        ",{\"Enable_4\":\"0\"}\n"
        ",{\"vlan_id_5\":\"2\",\"vlan_forward_5\":\"Bridge\",\"vlan_tag_5\":\"0\",\"Enable_5\":"
        "\"1\"}\n"
        ",{\"Enable_6\":\"0\"}\n"
        ",{\"Enable_7\":\"0\"}\n"
        ",{\"Enable_8\":\"0\"}\n"
        ",{\"Enable_9\":\"0\"}\n"
        ",{\"Enable_10\":\"0\"}\n"
        ",{\"Enable_11\":\"0\"}\n"
        ",{\"Enable_12\":\"0\"}\n"
        ",{\"Enable_13\":\"0\"}\n"
        ",{\"Enable_14\":\"0\"}\n"
        ",{\"Enable_15\":\"0\"}\n"
        ",{\"Enable_16\":\"0\"}\n"
        ",{\"Enable_17\":\"0\"}\n"
        "]";
    expectReply(run(), expected);
    // Slot 1 stops at the bridge entry; every other slot reads it once.
    std::vector<std::string> calls = headReads(0, 1, 1);
    calls.insert(calls.end(), 17, doubles::tableReadEvent(1, {1, 2, 0, 0x10, 0}));
    calls.push_back("websGetCfgResponse");
    EXPECT_EQ(doubles::events(), calls);
}

struct ModeCase {
    const char *name;
    int stored;
    std::vector<int> failingCalls; // store call numbers: 1 the mode read, 3 the WAN rule's
    int reportedMode;
    int wanPortId;
    const char *nat, *bridge, *other; // forward text of forwardRule 0, 1 and 7
    bool wanStop;
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class OperationModeTest : public GetVlan8021QConfigTest,
                          public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(OperationModeTest, NamesTheForwardingAndFindsTheWanSlot)
{
    const ModeCase &c = GetParam();
    // Ports 1, 2 and 3: slot 1 holds nothing but meets a bridge entry at entry 2.
    given(c.stored, 0, {{0, 10, 0, 0x2, 0}, {1, 20, 0, 0x4, 0}, {7, 30, 0, 0x8, 0}});
    for (int call : c.failingCalls)
        doubles::failStoreCall(call);
    const std::string expected = header(0, c.reportedMode, c.wanPortId) +
                                 (c.wanStop ? "" : disabled(1, 1)) + member(2, 10, c.nat, 0) +
                                 member(3, 20, c.bridge, 0) + member(4, 30, c.other, 0) +
                                 disabled(5, 17) + "]";
    expectReply(run(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OperationModeTest,
    ::testing::Values(ModeCase{"Mode0", 0, {}, 0, 1, "NAT", "Bridge", "Unknown", true},
                      ModeCase{"Mode1", 1, {}, 1, 18, "Bridge", "Bridge", "Bridge", false},
                      ModeCase{"Mode2", 2, {}, 2, 1, "", "", "", false},
                      ModeCase{"ModeMinus1", -1, {}, -1, 1, "", "", "", false},
                      // Stored 0, but the report's own read failed: no names and no WAN stop.
                      ModeCase{"UnreadableMode0", 0, {1}, -1, 1, "", "", "", false},
                      // The WAN rule reads the mode itself and counts a failed read as 0.
                      ModeCase{"UnreadableMode1", 1, {1}, -1, 18, "", "", "", false},
                      ModeCase{"Mode1UnreadableTwice", 1, {1, 3}, -1, 1, "", "", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

struct WanStopCase {
    const char *name;
    int opMode;
    std::vector<VlanEntry> table;
    std::string slots; // the pieces between header and closing
};

void PrintTo(const WanStopCase &c, std::ostream *os)
{
    *os << c.name;
}

class WanStopTest : public GetVlan8021QConfigTest, public ::testing::WithParamInterface<WanStopCase>
{
};

TEST_P(WanStopTest, WanSlotEndsAtItsFirstBridgeEntryInMode0)
{
    const WanStopCase &c = GetParam();
    given(c.opMode, 1, c.table);
    expectReply(run(), header(1, c.opMode, c.opMode == 1 ? 18 : 1) + c.slots + "]");
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WanStopTest,
    ::testing::Values(
        WanStopCase{"NatBeforeBridge",
                    0,
                    {{0, 5, 0, 0x1, 0}, {1, 6, 0, 0x1, 0}},
                    member(1, 5, "NAT", 0) + disabled(2, 17)},
        // Stopped at entry 1 before any piece: neither member nor disabled piece.
        WanStopCase{"BridgeBeforeNat", 0, {{1, 6, 0, 0x1, 0}, {0, 5, 0, 0x1, 0}}, disabled(2, 17)},
        WanStopCase{"BridgeHoldingWanAndPort4",
                    0,
                    {{1, 7, 0, 0x11, 0}},
                    disabled(2, 4) + member(5, 7, "Bridge", 0) + disabled(6, 17)},
        WanStopCase{"NoStopInMode1",
                    1,
                    {{1, 6, 0, 0x1, 0}, {0, 5, 0, 0x1, 0}},
                    member(1, 6, "Bridge", 0) + member(1, 5, "Bridge", 0) + disabled(2, 17)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GetVlan8021QConfigTest, EveryEntryHoldingASlotAddsItsOwnPiece)
{
    given(1, 1,
          {{1, 100, 0, 0x44, 0x40},     // ports 2 and 6, tagged on 6 only
           {1, 200, 0, 0x4, 0},         // port 2, untagged
           {1, 0, 0, 0x4, 0x10000},     // port 2, tagged on a port it does not hold; vid 0
           {1, 65535, 0, 0x10000, 0}}); // port 16
    const std::string expected = header(1, 1, 18) + disabled(1, 2) + member(3, 100, "Bridge", 1) +
                                 member(3, 200, "Bridge", 0) + member(3, 0, "Bridge", 1) +
                                 disabled(4, 6) + member(7, 100, "Bridge", 1) + disabled(8, 16) +
                                 member(17, 65535, "Bridge", 0) + "]";
    expectReply(run(), expected);
}

TEST_F(GetVlan8021QConfigTest, NegativeCountDisablesEverySlotWithoutReadingTheTable)
{
    given(0, 1, {{1, 2, 0, ALL_PORTS, 0}});
    doubles::overrideCount(-3);
    expectReply(run(), header(1, 0, 1) + disabled(1, 17) + "]");
    std::vector<std::string> calls = headReads(0, 1, -3);
    calls.push_back("websGetCfgResponse");
    EXPECT_EQ(doubles::events(), calls);
}

TEST_F(GetVlan8021QConfigTest, EmptyTableClosesAtOnceAndPrintsTheReply)
{
    struct {
        const char *name;
        int opMode;
        int enabled;
        std::vector<VlanEntry> table;
        bool countUnreadable;
    } cases[] = {
        {"empty", 2, 1, {}, false},
        {"unreadable count", 2, 1, {{1, 2, 0, ALL_PORTS, 0}}, true},
        {"the longest header, printed whole", INT_MIN, INT_MIN, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        doubles::resetAll();
        given(c.opMode, c.enabled, c.table);
        if (c.countUnreadable)
            doubles::failStoreOp("get:MIB_VLAN_TBL_NUM");
        const Outcome outcome = run();
        const std::string expected = header(c.enabled, c.opMode, 1) + "]";
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.replies, std::vector<std::string>{expected});
        EXPECT_EQ(outcome.printed,
                  "len:" + std::to_string(expected.size()) + ",responseStr:" + expected + "\n");
        EXPECT_TRUE(doubles::eventsStartingWith({"get MIB_VLAN_TBL ("}).empty());
    }
}

TEST_F(GetVlan8021QConfigTest, ReadsEveryEntryAfreshForEachSlot)
{
    const std::vector<VlanEntry> table = {{0, 1, 0, 0x1, 0}, {1, 2, 0, 0x2, 0}, {1, 3, 0, 0x4, 0}};
    given(2, 1, table);
    expectReply(run(), header(1, 2, 1) + member(1, 1, "", 0) + member(2, 2, "", 0) +
                           member(3, 3, "", 0) + disabled(4, 17) + "]");
    std::vector<std::string> calls = headReads(2, 1, 3);
    for (int slot = 1; slot <= 17; ++slot)
        for (int n = 1; n <= 3; ++n)
            calls.push_back(doubles::tableReadEvent(n, table[n - 1]));
    calls.push_back("websGetCfgResponse");
    EXPECT_EQ(doubles::events(), calls);
}

TEST_F(GetVlan8021QConfigTest, UnreadableEntryInAnySlotSendsNothing)
{
    const int reads = 17 * 2;
    for (int passing = 0; passing < reads; ++passing) {
        SCOPED_TRACE(testing::Message() << "read " << passing + 1 << " fails");
        doubles::resetAll();
        given(1, 1, {{1, 2, 0, ALL_PORTS, 0}, {1, 3, 0, ALL_PORTS, 0}});
        doubles::failStoreOp("get:MIB_VLAN_TBL", passing);
        expectNoReply(run());
        const std::vector<std::string> tableReads =
            doubles::eventsStartingWith({"get MIB_VLAN_TBL ("});
        ASSERT_EQ(tableReads.size(), static_cast<size_t>(passing + 1));
        EXPECT_EQ(tableReads.back(), "get MIB_VLAN_TBL (36183) -> fail: injected fault");
        // The failed read asked for the entry next in turn.
        EXPECT_EQ(doubles::tableReadRequests().back()[0], passing % 2 + 1);
        EXPECT_EQ(doubles::events().back(), tableReads.back()) << "nothing after the failed read";
    }
}

// The fixed buffer once cut such a report and sent it as invalid JSON.
TEST_F(GetVlan8021QConfigTest, ReportPastTheFixedBufferIsSentWhole)
{
    const std::vector<VlanEntry> table = everyPortTable(FULL_TABLE);
    given(1, 1, table);
    const Outcome outcome = run();
    const std::string expected = everyPortReport(table);
    ASSERT_GT(expected.size(), FIXED_REPLY_LIMIT);
    expectReply(outcome, expected);
    ASSERT_EQ(outcome.replies.size(), 1u);
    const std::string &reply = outcome.replies[0];
    EXPECT_EQ(reply.back(), ']');
    cJSON *parsed = cJSON_Parse(reply.c_str());
    ASSERT_NE(parsed, nullptr) << "not valid JSON";
    EXPECT_TRUE(cJSON_IsArray(parsed));
    EXPECT_EQ(cJSON_GetArraySize(parsed), 1 + 17 * FULL_TABLE);
    cJSON_Delete(parsed);
    if (doubles::moduleHeapWatchAvailable()) {
        EXPECT_GT(outcome.heap.allocations, 0);
    }
}

TEST_F(GetVlan8021QConfigTest, FixedBufferHoldsExactly4095Characters)
{
    // Two entries over every port, one over slots 1 to 15, one over slot 16 alone, whose vid
    // digits set the length.
    struct {
        uint16_t lastVid;
        size_t length;
        bool onHeap;
    } cases[] = {{10, 4095, false}, {100, 4096, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        doubles::resetAll();
        given(1, 1,
              {{1, 1, 0, ALL_PORTS, 0},
               {1, 1, 0, ALL_PORTS, 0},
               {1, 10, 0, 0x7fff, 0},
               {1, c.lastVid, 0, 0x8000, 0}});
        std::string expected = header(1, 1, 18);
        for (int slot = 1; slot <= 15; ++slot)
            expected += member(slot, 1, "Bridge", 0) + member(slot, 1, "Bridge", 0) +
                        member(slot, 10, "Bridge", 0);
        expected += member(16, 1, "Bridge", 0) + member(16, 1, "Bridge", 0) +
                    member(16, c.lastVid, "Bridge", 0) + member(17, 1, "Bridge", 0) +
                    member(17, 1, "Bridge", 0) + "]";
        ASSERT_EQ(expected.size(), c.length);
        const Outcome outcome = run();
        expectReply(outcome, expected);
        if (doubles::moduleHeapWatchAvailable()) {
            EXPECT_EQ(outcome.heap.allocations > 0, c.onHeap);
        }
    }
}

TEST_F(GetVlan8021QConfigTest, SendsNothingWhenTheLongReportCannotGrow)
{
    if (!doubles::moduleHeapWatchAvailable())
        GTEST_SKIP() << "the module's heap cannot be watched here (sanitizer or valgrind)";
    const std::vector<VlanEntry> table = everyPortTable(FULL_TABLE);
    given(1, 1, table);
    const int allocations = run().heap.allocations;
    ASSERT_GT(allocations, 0);
    for (int failAt = 1; failAt <= allocations; ++failAt) {
        SCOPED_TRACE(testing::Message() << "allocation " << failAt << " fails");
        doubles::resetAll();
        given(1, 1, table);
        const Outcome outcome = run(failAt);
        EXPECT_TRUE(outcome.heap.failed);
        expectNoReply(outcome);
    }
}

TEST_F(GetVlan8021QConfigTest, UnreadableEntryAfterTheReportGrewReleasesIt)
{
    given(1, 1, everyPortTable(FULL_TABLE));
    doubles::failStoreOp("get:MIB_VLAN_TBL", 17 * FULL_TABLE - 1);
    const Outcome outcome = run();
    expectNoReply(outcome);
    if (doubles::moduleHeapWatchAvailable()) {
        EXPECT_GT(outcome.heap.allocations, 0);
    }
}

} // namespace
