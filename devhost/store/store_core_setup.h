// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What tests (and the host's --fail-store) change in the in-memory store: its settings read and
// written directly, neither counted nor logged, and the calls made to fail or answer oddly.
#pragma once

#include <stdint.h>

#include "devhost/store/store_core.h"

// Direct access, neither counted nor logged.
void storeSetInt(int id, int value);
int storeInt(int id);
void storeSetNatPortVids(const uint16_t vids[NAT_PORT_VID_SLOTS]);
void storeNatPortVids(uint16_t vids[NAT_PORT_VID_SLOTS]);
void storeClearTable();
// False when the table is full.
int storeAddRecord(const uint8_t record[VLAN_ENTRY_SIZE]);
int storeTableCount();
// Copies entry index (1 to the count); false outside.
int storeRecord(int index, uint8_t record[VLAN_ENTRY_SIZE]);

// A "get", "set" or "commit" of an item id (a commit matches any type) is made to fail once,
// after skip such calls have succeeded; a later request for the same call replaces an earlier
// one.
constexpr int STORE_CONTROL_LIMIT = 16;
int storeFailNext(int operation, int id, int skip);
// Every matching call fails from now on.
int storeFailEvery(int operation, int id);
// The call with this number fails.
int storeFailCallNumber(int number);
// The integer read with this call number succeeds with value instead of the stored one.
int storeGiveValue(int number, int value);
// MIB_VLAN_TBL_NUM reports count instead of the table's size, until storeReset.
void storeOverrideCount(int count);
// Every call that succeeds reports result to its caller instead of 1, as a store may with any
// value but 0 (-1, 2); 0 gives back the 1.
void storeSucceedWith(int result);
// Every control above off; the settings and the log stay.
void storeClearControls();

// A failing call as the host's --fail-store and the tests name it: "get:ITEM" or "set:ITEM" (ITEM
// an item name such as MIB_VLAN_OPMODE) or "commit", as the operation and the item id (0 for a
// commit); false for anything else.
int storeFaultByName(const char *name, int *operation, int *id);
