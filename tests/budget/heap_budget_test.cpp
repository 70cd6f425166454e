// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/wan_port.h"
#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace
{

using Fields = std::map<std::string, std::string>;

// The report's fixed buffer holds this many characters; a longer report may use the heap.
constexpr size_t FIXED_REPORT_LIMIT = 4095;
constexpr uint32_t ALL_PORTS = (1u << PORT_COUNT) - 1;

doubles::Record bridge(int vid, uint32_t members, bool tagged)
{
    return doubles::toRecord(
        {FORWARD_RULE_BRIDGE, static_cast<uint16_t>(vid), 0, members, tagged ? members : 0});
}

// entries bridge entries, each holding every port: every slot reports every entry.
std::vector<doubles::Record> everyPortEntries(int entries)
{
    std::vector<doubles::Record> records;
    for (int k = 1; k <= entries; ++k)
        records.push_back(bridge(100 + k, ALL_PORTS, k % 2 == 1));
    return records;
}

// One tagged bridge entry per port.
std::vector<doubles::Record> entryPerPort()
{
    std::vector<doubles::Record> records;
    for (int position = 0; position < PORT_COUNT; ++position)
        records.push_back(bridge(100 + position, portBit(position), true));
    return records;
}

struct HeapCase {
    const char *name;
    HookHandler hook;
    Fields fields;
    std::vector<doubles::Record> table;
    bool setter;      // answers with websSetCfgResponse, else with websGetCfgResponse
    bool mayAllocate; // the one report too long for its buffer: shows the watch sees the module
};

void PrintTo(const HeapCase &c, std::ostream *out)
{
    *out << c.name;
}

const HeapCase HEAP_CASES[] = {
    {"SwitchOnSeedingTheDefaultEntry", setVlanConfig, {{"vlanEnabled", "1"}}, {}, true, false},
    {"SwitchOff", setVlanConfig, {{"vlanEnabled", "0"}}, everyPortEntries(3), true, false},
    {"ApplyTheFullestForm", setVlan8021Q_Config, doubles::fullestApplyForm(), everyPortEntries(16),
     true, false},
    {"ApplyTheSwitchOnly",
     setVlan8021Q_Config,
     {{"addEffect", "1"}, {"vlanEnabled", "1"}},
     everyPortEntries(3),
     true,
     false},
    {"ReportOneEntryPerPort", getVlan8021Q_Config, {}, entryPerPort(), false, false},
    {"ReportPastItsBuffer",
     getVlan8021Q_Config,
     {},
     everyPortEntries(STORE_TABLE_LIMIT),
     false,
     true},
};

class HeapBudgetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!doubles::moduleHeapWatchAvailable())
            GTEST_SKIP()
                << "a sanitizer build brings its own allocator: the module's heap is not watched";
        doubles::resetAll();
        doubles::os().processScripted = true; // fork returns a child id: the parent's path
        storeSetInt(MIB_OP_MODE, 0);
    }
    void TearDown() override { doubles::stopWatchingModuleHeap(); }

    // Calls hook as the host would, with the module's own allocations counted.
    static doubles::HeapCount watched(HookHandler hook, const Fields &fields)
    {
        testing::internal::CaptureStdout();
        doubles::watchModuleHeap();
        const int result = doubles::serveRequest(hook, fields);
        doubles::stopWatchingModuleHeap();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        return doubles::moduleHeap();
    }
};

class HookHeapBudgetTest : public HeapBudgetTest, public ::testing::WithParamInterface<HeapCase>
{
};

TEST_P(HookHeapBudgetTest, StaysOffTheHeap)
{
    const HeapCase &c = GetParam();
    doubles::setTable(c.table);
    const doubles::HeapCount heap = watched(c.hook, c.fields);

    if (c.setter) {
        EXPECT_EQ(doubles::host().setReplies, std::vector<std::string>{"30 reserv"});
    } else {
        ASSERT_EQ(doubles::host().getReplies.size(), 1u);
        EXPECT_EQ(doubles::host().getReplies[0].size() > FIXED_REPORT_LIMIT, c.mayAllocate);
    }
    if (c.mayAllocate)
        EXPECT_GT(heap.allocations, 0) << "the watch must see the module's own allocations";
    else
        EXPECT_EQ(heap.allocations, 0);
    EXPECT_EQ(heap.liveBlocks, 0);
}

INSTANTIATE_TEST_SUITE_P(Hooks, HookHeapBudgetTest, ::testing::ValuesIn(HEAP_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// What the fullest form writes, reported back: the largest report the page itself can cause.
TEST_F(HeapBudgetTest, TheFullestFormReportedBackFitsItsBuffer)
{
    ASSERT_EQ(watched(setVlan8021Q_Config, doubles::fullestApplyForm()).allocations, 0);
    ASSERT_GT(doubles::table().size(), 3u);

    const doubles::HeapCount heap = watched(getVlan8021Q_Config, {});
    ASSERT_EQ(doubles::host().getReplies.size(), 1u);
    EXPECT_LE(doubles::host().getReplies[0].size(), FIXED_REPORT_LIMIT);
    EXPECT_EQ(heap.allocations, 0);
}

} // namespace
