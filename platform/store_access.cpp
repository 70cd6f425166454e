#include "platform/store_access.h"

#include "platform/store.h"

bool readIntItem(int id, int *value)
{
    return apmib_get(id, value) != 0;
}

bool writeIntItem(int id, int value)
{
    return apmib_set(id, &value) != 0;
}

bool readVlanEntry(int index, VlanEntry *entry)
{
    uint8_t record[VLAN_ENTRY_SIZE];
    encodeVlanEntry(*entry, record);
    record[0] = static_cast<uint8_t>(index);
    if (apmib_get(MIB_VLAN_TBL, record) == 0)
        return false;
    *entry = decodeVlanEntry(record);
    return true;
}

bool appendVlanEntry(const VlanEntry &entry)
{
    // Encoded bytes rather than the struct, whose padding and byte order differ from the store's:
    // vid 258 becomes 2, 1.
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

bool writeNatPortVids(const uint16_t slots[NAT_PORT_VID_SLOTS])
{
    uint16_t list[NAT_PORT_VID_SLOTS];
    for (int i = 0; i < NAT_PORT_VID_SLOTS; ++i)
        list[i] = slots[i];
    return apmib_set(MIB_HW_NAT_PORT_VID, list) != 0;
}

void commitStore()
{
    apmib_update_web(COMMIT_WEB_SETTINGS);
}
