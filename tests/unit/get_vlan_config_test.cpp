#include <gtest/gtest.h>

#include "module/vlancfg.h"
#include "platform/items.h"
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
        storeSetInt(MIB_VLAN_ENABLED, c.stored);
        if (c.readFails)
            doubles::failStoreOp("get MIB_VLAN_ENABLED");
        // Whatever the request carries is not looked at.
        EXPECT_EQ(doubles::serveRequest(getVlanConfig, {{"vlanEnabled", "7"}, {"addEffect", "1"}}),
                  0);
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
    const int allocations = failEveryJsonAllocation(
        getVlanConfig, [] { storeSetInt(MIB_VLAN_ENABLED, 1); }, 100);
    EXPECT_GT(allocations, 4) << "object, string member, key and printed text all come from cJSON";
}

} // namespace
