// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/cases/get_vlan_8021q_config_rows.h"
#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/support/report_pieces.h"
#include "tests/unit/apply_support.h"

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
    // In mode 1 the header gives 18 as the WAN port id, one past the last slot, so no member piece
    // carries that number.
    std::string text = header(1, 1, 18);
    // Slots are the outer loop: slot 1 lists all its entries before slot 2 begins. A nonzero
    // taggedmask can stand for the tag of any slot only because everyPortTable() tags every port
    // of an entry or none.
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

    // Takes the operation mode first and the switch second, the reverse of report::header().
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
        // failAllocation counts from 1 and picks the allocation that fails; 0 lets them all
        // succeed. The watch opens after the capture starts and closes before the text is fetched,
        // which keeps the capture's own work outside it.
        doubles::watchModuleHeap(failAllocation);
        // The request says vlanEnabled "0" while the tests that use given() store 1 and expect 1,
        // so a report that echoed the request would fail them.
        const int result = doubles::serveRequest(getVlan8021Q_Config, {{"vlanEnabled", "0"}});
        doubles::stopWatchingModuleHeap();
        const std::string printed = testing::internal::GetCapturedStdout();
        return {result, host().getReplies, printed, doubles::moduleHeap()};
    }

    static void expectReply(const Outcome &outcome, const std::string &expected,
                            bool printed = false)
    {
        EXPECT_EQ(outcome.result, 0);
        // A failed ASSERT leaves this helper but not the test that called it; here it guards the
        // replies[0] below.
        ASSERT_EQ(outcome.replies.size(), 1u);
        EXPECT_EQ(outcome.replies[0], expected);
        EXPECT_EQ(outcome.printed, printed ? "len:" + std::to_string(expected.size()) +
                                                 ",responseStr:" + expected + "\n"
                                           : "");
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

class ReportRowTest : public GetVlan8021QConfigTest, public ::testing::WithParamInterface<ReportRow>
{
};

TEST_P(ReportRowTest, RepliesAsTheRowSays)
{
    const ReportRow &row = GetParam();
    ASSERT_TRUE(arrangeRow(row));
    const Outcome outcome = run();
    if (row.result == 0) {
        ExpectedReport expected{};
        rowReport(row, &expected);
        expectReply(outcome, std::string(expected.text, expected.length), row.printed);
        // Where a row has it, spelledOut is the whole reply as literal text, a second check that
        // does not depend on rowReport().
        if (row.spelledOut != nullptr) {
            EXPECT_EQ(outcome.replies, std::vector<std::string>{row.spelledOut});
        }
    } else {
        expectNoReply(outcome);
    }
    EXPECT_EQ(host().messages, std::vector<std::string>{});
    // A row whose first call text is null makes no claim about the trace; any other row must match
    // it in full and in order.
    if (row.calls.texts[0] != nullptr) {
        EXPECT_EQ(doubles::events(), apply::lines(row.calls));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportRowTest, ::testing::ValuesIn(REPORT_ROWS), apply::RowName());

TEST_F(GetVlan8021QConfigTest, UnreadableEntryInAnySlotSendsNothing)
{
    const int reads = 17 * 2;
    for (int passing = 0; passing < reads; ++passing) {
        SCOPED_TRACE(testing::Message() << "read " << passing + 1 << " fails");
        doubles::resetAll();
        given(1, 1, {{1, 2, 0, ALL_PORTS, 0}, {1, 3, 0, ALL_PORTS, 0}});
        // The first passing reads succeed and the next one fails. With passing 5, slots 1 and 2
        // have used four reads and slot 3 has read entry 1, so the failing sixth read asks for
        // entry 5 % 2 + 1 = 2.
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
    // Repeated because the same ASSERT inside expectReply() does not stop this test before
    // replies[0].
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
        // The header takes 136 characters. A "Bridge" member takes 72, plus four times the digits
        // of its slot, plus the digits of its vid. Slots 1 to 9 thus take 77 + 77 + 78 = 232 each,
        // slots 10 to 15 take 244, slot 16 takes 244 with lastVid 10, and slot 17 takes 162. With
        // the closing bracket that is 136 + 2088 + 1464 + 244 + 162 + 1 = 4095; a three-digit
        // lastVid makes 4096.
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
    // A run without a fault counts the allocations, and each of them then fails in a run of its
    // own. The ASSERT keeps the loop from passing without a single round.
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
    // Every read but the very last succeeds, so the report has already outgrown the fixed buffer
    // when the failure comes.
    doubles::failStoreOp("get:MIB_VLAN_TBL", 17 * FULL_TABLE - 1);
    const Outcome outcome = run();
    expectNoReply(outcome);
    if (doubles::moduleHeapWatchAvailable()) {
        EXPECT_GT(outcome.heap.allocations, 0);
    }
}

} // namespace

PRINTED_BY_ITS_NAME(ReportRow)
