// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The configuration store in memory, as every stand-in of libapmib.so keeps it: the items, the
// VLAN table with the conventions the module relies on (the entry index in byte 0 of a read
// request, the count derived from the table, a failed read leaving the buffer alone, a table
// limit). No locks and no file: libapmib.so adds both around it; a single-threaded program links
// it bare (apmib_unlocked.cpp). What tests change in it is store_core_setup.h; the calls it
// kept, store_core_calls.h.
//
// C++ (the items are C++), in plain functions over fixed-size storage, so that it builds and runs
// without a C++ runtime.
#pragma once

#include <stdint.h>

#include "platform/items.h"

// Past this many entries an append fails. A rebuild writes at most 17, and byte 0 of a read
// request (the entry index) must reach every entry, so the limit stays well below 256.
constexpr int STORE_TABLE_LIMIT = 32;

// The integer items the store keeps, in the order of the store file. MIB_VLAN_TBL_NUM is not
// among them: the store derives it from the table.
constexpr int STORE_INT_ITEMS = 5;
extern const int STORE_INT_ITEM_IDS[STORE_INT_ITEMS];

struct StoreSettings {
    int ints[STORE_INT_ITEMS]; // by position in STORE_INT_ITEM_IDS
    uint16_t natPortVids[NAT_PORT_VID_SLOTS];
    int tableCount;
    uint8_t table[STORE_TABLE_LIMIT][VLAN_ENTRY_SIZE];
};

// A router that was never configured: operation mode 0 with VLAN support off and an empty table.
extern const StoreSettings STORE_FACTORY_SETTINGS;

// Position of an integer item in StoreSettings.ints, or -1 when the store keeps no such integer.
int storeIntIndex(int id);

enum StoreOperation { STORE_GET = 1, STORE_SET = 2, STORE_COMMIT = 3 };

// Why a call ended as it did.
enum StoreOutcome {
    STORE_DONE = 0,
    STORE_UNKNOWN_ITEM,
    STORE_NO_BUFFER,
    STORE_NOT_READABLE,   // a table command
    STORE_NOT_WRITABLE,   // the table and its count change through the table commands
    STORE_INJECTED_FAULT, // a test or --fail-store asked for it
    STORE_NO_SUCH_ENTRY,  // a table read outside 1 to the count
    STORE_TABLE_FULL,
    STORE_UNKNOWN_COMMIT_TYPE,
    STORE_NOT_SAVED, // the commit could not be written (libapmib.so's file)
};

// One store call as it happened.
struct StoreCall {
    int number;    // from 1, counted since the last storeReset
    int operation; // StoreOperation
    int id;        // the item; for a commit its type
    int result;    // what the caller got: 0 on failure, else 1 (or storeSucceedWith's value)
    int outcome;   // StoreOutcome
    int entry;     // table read: the index asked for; append: the entry it became (or would have)
    int tableCount;
    int size; // bytes of the value below: the item's width; 0 for a commit or an unknown item
    uint8_t request[NAT_PORT_VID_SIZE]; // the caller's buffer as handed over
    uint8_t value[NAT_PORT_VID_SIZE];   // the buffer after the call (a write: what was written)
};

// The three calls of libapmib.so, without keeping a record: each fills *call.
int storeCoreGet(int id, void *value, StoreCall *call);
int storeCoreSet(int id, void *value, StoreCall *call);
// The checks and the count of a commit; writing it anywhere is the caller's part.
int storeCoreCommit(int type, StoreCall *call);
// Keeps a finished call: in the log and, when one is set, through the observer.
void storeCoreKeep(const StoreCall *call);

// Everything back to zero: the settings all 0 with an empty table, no controls, an empty log and
// the call count at 0. The observer stays.
void storeReset();
void storeLoad(const StoreSettings *settings);
void storeSnapshot(StoreSettings *settings);
