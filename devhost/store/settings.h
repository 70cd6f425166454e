// What the development store holds: the module's integer items, the NAT port VLAN id list and the
// VLAN table, with the defaults of a router that was never configured.
#pragma once

#include <stdint.h>

#include <array>
#include <vector>

#include "platform/items.h"

namespace devhost
{

// Past this many entries an append fails. A rebuild writes at most 17, and byte 0 of a read
// request (the entry index) must reach every entry, so the limit stays well below 256.
constexpr int VLAN_TABLE_LIMIT = 32;

using VlanRecord = std::array<uint8_t, VLAN_ENTRY_SIZE>;

struct IntItemDefault {
    int id;
    int value;
};

// The integer items the store keeps, in the order of the store file. MIB_VLAN_TBL_NUM is not
// among them: the store derives it from the table.
constexpr int INT_ITEM_COUNT = 5;
extern const IntItemDefault INT_ITEM_DEFAULTS[INT_ITEM_COUNT];

struct Settings {
    std::array<int, INT_ITEM_COUNT> ints; // by position in INT_ITEM_DEFAULTS
    std::array<uint16_t, NAT_PORT_VID_SLOTS> natPortVids;
    std::vector<VlanRecord> table;
};

Settings defaultSettings();

// Position of an integer item in Settings::ints, or -1 when the store keeps no such integer.
int intItemIndex(int id);

} // namespace devhost
