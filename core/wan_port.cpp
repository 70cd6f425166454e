// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "core/wan_port.h"

#include "core/store_access.h"
#include "platform/items.h"
#include "platform/op_modes.h"

int getWanPortMask()
{
    int opMode = readIntItemOr(MIB_OP_MODE, 0);
    return opMode == OP_MODE_BRIDGE ? 0 : static_cast<int>(portBit(0));
}

int wanPortIndex(int mask)
{
    // Comparing the whole mask instead of testing bits rejects combinations: 4 gives 2, while 0, 3
    // and 1 << 17 match no position.
    for (int position = 0; position < PORT_COUNT; ++position)
        if (static_cast<uint32_t>(mask) == portBit(position))
            return position;
    return NO_WAN_PORT;
}
