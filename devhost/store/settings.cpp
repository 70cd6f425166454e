#include "devhost/store/settings.h"

#include "platform/nat_defaults.h"
#include "platform/wan_port.h"

namespace devhost
{

// Operation mode 0 with VLAN support off; the VLAN operation-mode word as a commit in mode 0
// leaves it.
const IntItemDefault INT_ITEM_DEFAULTS[INT_ITEM_COUNT] = {
    {MIB_OP_MODE, 0},     {MIB_WLAN_BAND_SELECT, 2}, {MIB_HW_NAT_LAN_VID, DEFAULT_NAT_LAN_VID},
    {MIB_VLAN_OPMODE, 4}, {MIB_VLAN_ENABLED, 0},
};

Settings defaultSettings()
{
    Settings settings;
    for (int i = 0; i < INT_ITEM_COUNT; ++i)
        settings.ints[i] = INT_ITEM_DEFAULTS[i].value;
    // What the NAT port VLAN id refresh derives from an empty table in operation mode 0: the WAN
    // port (position 0) gets the WAN default, the other 16 positions the LAN default.
    settings.natPortVids.fill(0);
    settings.natPortVids[0] = DEFAULT_NAT_WAN_VID;
    for (int i = 1; i < PORT_COUNT; ++i)
        settings.natPortVids[i] = DEFAULT_NAT_LAN_VID;
    return settings;
}

int intItemIndex(int id)
{
    for (int i = 0; i < INT_ITEM_COUNT; ++i)
        if (INT_ITEM_DEFAULTS[i].id == id)
            return i;
    return -1;
}

} // namespace devhost
