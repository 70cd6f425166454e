#include "platform/store_access.h"

#include "platform/store.h"

namespace
{
// The only commit type the module uses: the settings the web pages change.
constexpr int COMMIT_WEB_SETTINGS = 4;
} // namespace

bool readIntItem(int id, int *value)
{
    return apmib_get(id, value) != 0;
}

int readIntItemOr(int id, int otherwise)
{
    int value = otherwise;
    readIntItem(id, &value);
    return value;
}

bool writeIntItem(int id, int value)
{
    return apmib_set(id, &value) != 0;
}

bool appendVlanEntry(const VlanEntry &entry)
{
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
