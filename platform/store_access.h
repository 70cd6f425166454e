// Typed access to the configuration store. Each returns true when the store reported success; a
// failed read leaves the caller's value as it was.
#pragma once

#include <stdint.h>

#include "platform/vlan_entry.h"

bool readIntItem(int id, int *value);
bool writeIntItem(int id, int value);

// Reads table entry index (1 to MIB_VLAN_TBL_NUM) into *entry. The request carries the index in
// byte 0 and the rest of *entry as it stands, as the store expects a reused record buffer.
bool readVlanEntry(int index, VlanEntry *entry);
bool appendVlanEntry(const VlanEntry &entry);
bool deleteAllVlanEntries();

bool writeNatPortVids(const uint16_t slots[NAT_PORT_VID_SLOTS]);

// Makes the current settings permanent, so that restarted services find them.
void commitStore();
