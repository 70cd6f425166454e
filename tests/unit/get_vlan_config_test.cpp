#include <gtest/gtest.h>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace
{

using doubles::host;

class GetVlanConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override { doubles::resetAll(); }
    void TearDown() override { doubles::restoreJsonAllocation(); }
};

struct SwitchCase {
    int stored;
    bool readFails;
    const char *reported;
};

// Reported as stored, in quotes; an unreadable switch as off.
const SwitchCase SWITCH_CASES[] = {
    {0, false, "0"}, {1, false, "1"}, {2, false, "2"}, {-1, false, "-1"}, {1, true, "0"},
};

TEST_F(GetVlanConfigTest, RepliesWithTheStoredSwitchAsAString)
{
    for (const SwitchCase &c : SWITCH_CASES) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.readFails ? " unreadable" : ""));
        doubles::resetAll();
        doubles::store().ints[MIB_VLAN_ENABLED] = c.stored;
        if (c.readFails)
            doubles::failStoreOp("get MIB_VLAN_ENABLED");
        // Whatever the request carries is not looked at.
        EXPECT_EQ(doubles::callHook(getVlanConfig, {{"vlanEnabled", "7"}, {"addEffect", "1"}}), 0);
        const std::vector<std::string> calls = {c.readFails ? "get MIB_VLAN_ENABLED -> fail"
                                                            : "get MIB_VLAN_ENABLED",
                                                "websGetCfgResponse"};
        EXPECT_EQ(doubles::events(), calls);
        EXPECT_EQ(host().getReplies,
                  std::vector<std::string>{std::string("{\n\t\"vlanEnabled\":\t\"") + c.reported +
                                           "\"\n}"});
    }
}

TEST_F(GetVlanConfigTest, SendsNothingWhenJsonCannotAllocate)
{
    doubles::store().ints[MIB_VLAN_ENABLED] = 1;
    int failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE(testing::Message() << "allocation " << failAt << " fails");
        doubles::resetAll();
        doubles::store().ints[MIB_VLAN_ENABLED] = 1;
        doubles::failJsonAllocation(failAt);
        const int result = doubles::callHook(getVlanConfig);
        const doubles::HeapCount heap = doubles::jsonHeap();
        if (!heap.failed) {
            // Every allocation the handler makes has been failed once.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(host().getReplies.size(), 1u);
            break;
        }
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(host().getReplies.empty());
        EXPECT_EQ(heap.liveBlocks, 0);
        ASSERT_LT(failAt, 100) << "the handler never completes";
    }
    EXPECT_GT(failAt, 4) << "object, string member, key and printed text all come from cJSON";
}

} // namespace
