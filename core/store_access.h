// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Typed access to the configuration store. Each returns true when the store reported success; a
// failed read leaves the caller's value as it was.
#pragma once

#include <stdint.h>

#include "platform/store.h"
#include "platform/vlan_entry.h"

inline bool readIntItem(int id, int *value)
{
    return apmib_get(id, value) != 0;
}
// The item's value, or otherwise when the store cannot hand it over.
int readIntItemOr(int id, int otherwise);
inline bool writeIntItem(int id, int value)
{
    return apmib_set(id, &value) != 0;
}

// Reads table entry index (1 to MIB_VLAN_TBL_NUM) into *record: the request is *record itself,
// with the index's low 8 bits in byte 0 and the other bytes as they stand. A failed read leaves it
// so, the index where the forwarding rule would be and the rest from before.
// Inline: the scans make 17 reads per entry.
inline bool readVlanEntry(int index, VlanRecord *record)
{
    record->bytes[0] = static_cast<uint8_t>(index);
    return apmib_get(MIB_VLAN_TBL, record->bytes) != 0;
}
bool appendVlanEntry(const VlanEntry &entry);
bool deleteAllVlanEntries();

bool writeNatPortVids(uint16_t slots[NAT_PORT_VID_SLOTS]);

// Makes the current settings permanent, so that restarted services find them.
void commitStore();
