// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/wan_port.h"
#include "platform/items.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace
{

struct MaskCase {
    int opMode;
    bool readFails;
    int mask;
};

// Only mode 1 has no WAN port; an unreadable mode counts as 0, whatever is stored.
const MaskCase MASK_CASES[] = {
    {0, false, 1}, {1, false, 0}, {2, false, 1}, {-1, false, 1}, {1, true, 1},
};

TEST(WanPortTest, MaskFollowsTheOperationMode)
{
    for (const MaskCase &c : MASK_CASES) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.opMode << (c.readFails ? " unreadable" : ""));
        // Each case expects exactly one event, so nothing recorded for an earlier case may remain.
        doubles::resetAll();
        storeSetInt(MIB_OP_MODE, c.opMode);
        if (c.readFails)
            doubles::failStoreOp("get:MIB_OP_MODE");
        EXPECT_EQ(getWanPortMask(), c.mask);
        EXPECT_EQ(doubles::events(),
                  std::vector<std::string>{
                      c.readFails ? "get MIB_OP_MODE (192) -> fail: injected fault"
                                  : "get MIB_OP_MODE (192) -> " + std::to_string(c.opMode)});
    }
}

struct IndexCase {
    int mask;
    int index;
};

// Index 17 answers every mask without exactly one bit in positions 0 to 16: 4 gives 2, but 6 has
// two bits and gives 17.
const IndexCase INDEX_CASES[] = {
    {1, 0},        {0, 17},       {4, 2},   {6, 17},         {1 << 16, 16},
    {1 << 17, 17}, {0x1ffff, 17}, {-1, 17}, {INT32_MIN, 17},
};

TEST(WanPortTest, IndexIsTheSingleBitOfTheMask)
{
    for (const IndexCase &c : INDEX_CASES)
        EXPECT_EQ(wanPortIndex(c.mask), c.index) << "mask " << c.mask;
    for (int position = 0; position < PORT_COUNT; ++position)
        EXPECT_EQ(wanPortIndex(1 << position), position);
}

} // namespace
