// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "core/store_access.h"

#include "platform/store.h"

int readIntItemOr(int id, int otherwise)
{
    // Preset to the fallback: a failed read leaves value as it was, so readIntItem's result needs
    // no check.
    int value = otherwise;
    readIntItem(id, &value);
    return value;
}

bool appendVlanEntry(const VlanEntry &entry)
{
    // The store is handed the encoded bytes, not the struct, in a buffer that lives only for this
    // call.
    uint8_t record[VLAN_ENTRY_SIZE];
    encodeVlanEntry(entry, record);
    return apmib_set(MIB_VLAN_TBL_ADD, record) != 0;
}

bool deleteAllVlanEntries()
{
    // The store ignores the record's content.
    uint8_t record[VLAN_ENTRY_SIZE] = {};
    return apmib_set(MIB_VLAN_TBL_DELALL, record) != 0;
}

bool writeNatPortVids(uint16_t slots[NAT_PORT_VID_SLOTS])
{
    return apmib_set(MIB_HW_NAT_PORT_VID, slots) != 0;
}

void commitStore()
{
    apmib_update_web(COMMIT_WEB_SETTINGS);
}
