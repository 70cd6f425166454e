// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Configuration store items the module reads or writes, with the width of their values.
#pragma once

#include <stddef.h>

enum : int {
    MIB_OP_MODE = 192,
    MIB_WLAN_BAND_SELECT = 1303,
    MIB_HW_NAT_LAN_VID = 3410,
    MIB_HW_NAT_PORT_VID = 3411,
    MIB_VLAN_OPMODE = 3412,
    MIB_VLAN_ENABLED = 3413,
    MIB_VLAN_TBL_NUM = 3414,
    MIB_VLAN_TBL = 36183,
    MIB_VLAN_TBL_ADD = 68952,
    MIB_VLAN_TBL_DELALL = 265562,
};

// apmib_update_web's type for the settings the web pages change: the only commit the module makes.
constexpr int COMMIT_WEB_SETTINGS = 4;

// Integer items are 4 bytes in the machine's byte order.
constexpr int INT_ITEM_SIZE = 4;
constexpr int VLAN_ENTRY_SIZE = 12;
// One unsigned 16-bit NAT VLAN id per port position, machine order; slots 17 to 23 stay 0.
constexpr int NAT_PORT_VID_SLOTS = 24;
constexpr int NAT_PORT_VID_SIZE = NAT_PORT_VID_SLOTS * 2;

enum ItemKind { ITEM_INT, ITEM_VLAN_ENTRY, ITEM_NAT_PORT_VID };

struct ItemInfo {
    int id;
    int width;
    ItemKind kind;
    const char *name;
};

inline constexpr ItemInfo ITEMS[] = {
    {MIB_OP_MODE, INT_ITEM_SIZE, ITEM_INT, "MIB_OP_MODE"},
    {MIB_WLAN_BAND_SELECT, INT_ITEM_SIZE, ITEM_INT, "MIB_WLAN_BAND_SELECT"},
    {MIB_HW_NAT_LAN_VID, INT_ITEM_SIZE, ITEM_INT, "MIB_HW_NAT_LAN_VID"},
    {MIB_HW_NAT_PORT_VID, NAT_PORT_VID_SIZE, ITEM_NAT_PORT_VID, "MIB_HW_NAT_PORT_VID"},
    {MIB_VLAN_OPMODE, INT_ITEM_SIZE, ITEM_INT, "MIB_VLAN_OPMODE"},
    {MIB_VLAN_ENABLED, INT_ITEM_SIZE, ITEM_INT, "MIB_VLAN_ENABLED"},
    {MIB_VLAN_TBL_NUM, INT_ITEM_SIZE, ITEM_INT, "MIB_VLAN_TBL_NUM"},
    {MIB_VLAN_TBL, VLAN_ENTRY_SIZE, ITEM_VLAN_ENTRY, "MIB_VLAN_TBL"},
    {MIB_VLAN_TBL_ADD, VLAN_ENTRY_SIZE, ITEM_VLAN_ENTRY, "MIB_VLAN_TBL_ADD"},
    {MIB_VLAN_TBL_DELALL, VLAN_ENTRY_SIZE, ITEM_VLAN_ENTRY, "MIB_VLAN_TBL_DELALL"},
};

inline constexpr const ItemInfo *findItem(int id)
{
    for (const ItemInfo &item : ITEMS)
        if (item.id == id)
            return &item;
    return nullptr;
}
