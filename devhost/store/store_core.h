// The configuration store in memory, as every stand-in of libapmib.so keeps it: the items, the
// VLAN table with the conventions the module relies on (the entry index in byte 0 of a read
// request, the count derived from the table, a failed read leaving the buffer alone, a table
// limit), and the controls through which tests make chosen calls fail or answer oddly. No locks
// and no file: libapmib.so adds both around it; a single-threaded program links it bare
// (apmib_unlocked.cpp).
//
// Plain functions over fixed-size storage, so that it builds and runs without a C++ runtime.
#pragma once

#include <stdint.h>

#include "platform/items.h"

#ifdef __cplusplus
extern "C" {
#endif

// Past this many entries an append fails. A rebuild writes at most 17, and byte 0 of a read
// request (the entry index) must reach every entry, so the limit stays well below 256.
#define STORE_TABLE_LIMIT 32

// The integer items the store keeps, in the order of the store file. MIB_VLAN_TBL_NUM is not
// among them: the store derives it from the table.
#define STORE_INT_ITEMS 5
extern const int STORE_INT_ITEM_IDS[STORE_INT_ITEMS];

struct StoreSettings {
    int ints[STORE_INT_ITEMS]; // by position in STORE_INT_ITEM_IDS
    uint16_t natPortVids[NAT_PORT_VID_SLOTS];
    int tableCount;
    uint8_t table[STORE_TABLE_LIMIT][VLAN_ENTRY_SIZE];
};

// A router that was never configured: operation mode 0 with VLAN support off and an empty table.
extern const struct StoreSettings STORE_FACTORY_SETTINGS;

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
    int result;    // what the caller got: 1 or 0
    int outcome;   // StoreOutcome
    int entry;     // table read: the index asked for; append: the entry it became (or would have)
    int tableCount;
    int size; // bytes of the value below: the item's width; 0 for a commit or an unknown item
    uint8_t request[NAT_PORT_VID_SIZE]; // the caller's buffer as handed over
    uint8_t value[NAT_PORT_VID_SIZE];   // the buffer after the call (a write: what was written)
};

// The three calls of libapmib.so, without keeping a record: each fills *call.
int storeCoreGet(int id, void *value, struct StoreCall *call);
int storeCoreSet(int id, void *value, struct StoreCall *call);
// The checks and the count of a commit; writing it anywhere is the caller's part.
int storeCoreCommit(int type, struct StoreCall *call);
// Keeps a finished call: in the log and, when one is set, through the observer.
void storeCoreKeep(const struct StoreCall *call);

// Everything back to zero: the settings all 0 with an empty table, no controls, an empty log and
// the call count at 0. The observer stays.
void storeReset(void);
void storeLoad(const struct StoreSettings *settings);
void storeSnapshot(struct StoreSettings *settings);

// Direct access for tests, neither counted nor logged.
void storeSetInt(int id, int value);
int storeInt(int id);
void storeSetNatPortVids(const uint16_t vids[NAT_PORT_VID_SLOTS]);
void storeNatPortVids(uint16_t vids[NAT_PORT_VID_SLOTS]);
void storeClearTable(void);
// False when the table is full.
int storeAddRecord(const uint8_t record[VLAN_ENTRY_SIZE]);
int storeTableCount(void);
// Copies entry index (1 to the count); false outside.
int storeRecord(int index, uint8_t record[VLAN_ENTRY_SIZE]);

// Test controls. A "get", "set" or "commit" of an item id (a commit matches any type) is made to
// fail once, after skip such calls have succeeded; a later request for the same call replaces an
// earlier one.
#define STORE_CONTROL_LIMIT 16
int storeFailNext(int operation, int id, int skip);
// Every matching call fails from now on.
int storeFailEvery(int operation, int id);
// The call with this number fails.
int storeFailCallNumber(int number);
// The integer read with this call number succeeds with value instead of the stored one.
int storeGiveValue(int number, int value);
// MIB_VLAN_TBL_NUM reports count instead of the table's size, until storeReset.
void storeOverrideCount(int count);
// Every control above off; the settings and the log stay.
void storeClearControls(void);

// The calls kept since the reset, oldest first. Past STORE_LOG_LIMIT calls the log keeps no more
// (storeCallCount still counts them); the observer sees every one.
#define STORE_LOG_LIMIT 1024
int storeCallCount(void);
int storeLoggedCount(void);
const struct StoreCall *storeLoggedCall(int position);
void storeClearLog(void);

typedef void (*StoreObserver)(void *context, const struct StoreCall *call);
void storeSetObserver(StoreObserver observer, void *context);

#ifdef __cplusplus
} // extern "C"
#endif
