// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/store/store_core.h"

#include "devhost/store/store_core_calls.h"
#include "devhost/store/store_core_setup.h"

#include <string.h>

#include "platform/nat_defaults.h"
#include "platform/op_modes.h"

// The position here is the index into StoreSettings.ints. STORE_FACTORY_SETTINGS lists its
// integers by the same positions, so a change of order or a new item must be made in both places.
const int STORE_INT_ITEM_IDS[STORE_INT_ITEMS] = {
    MIB_OP_MODE, MIB_WLAN_BAND_SELECT, MIB_HW_NAT_LAN_VID, MIB_VLAN_OPMODE, MIB_VLAN_ENABLED,
};

namespace
{
constexpr uint16_t WAN = DEFAULT_NAT_WAN_VID;
constexpr uint16_t LAN = DEFAULT_NAT_LAN_VID;
} // namespace

// A gateway with VLAN support off and band 2; the hardware NAT LAN VLAN id and the VLAN
// operation-mode word as an apply in that mode leaves them; the NAT port VLAN ids of an empty
// table there: the WAN port's default on port position 0, the LAN default on the 16 others.
const StoreSettings STORE_FACTORY_SETTINGS = {
    {OP_MODE_GATEWAY, 2, DEFAULT_NAT_LAN_VID, OP_MODE_GATEWAY | VLAN_OPMODE_FLAG, 0},
    {WAN, LAN, LAN, LAN, LAN, LAN, LAN, LAN, LAN, LAN, LAN, LAN,
     LAN, LAN, LAN, LAN, LAN, 0,   0,   0,   0,   0,   0,   0},
    0,
    {},
};

namespace
{

struct Fault {
    int operation;
    // Has no effect for a commit, which matches by operation alone.
    int id;
    int skip;   // matching calls that still pass
    bool every; // never used up
};

struct GivenValue {
    int number;
    int value;
};

struct Core {
    StoreSettings settings;
    // The number of the latest call. begin raises it before the controls are looked at, so they
    // compare against the call now running.
    int callCount;
    bool countOverridden;
    int countOverride;
    int successResult; // 0: the store's own 1
    // The first faultCount elements are in use. Their order changes when a used-up fault is
    // replaced by the last one.
    Fault faults[STORE_CONTROL_LIMIT];
    int faultCount;
    int failingNumbers[STORE_CONTROL_LIMIT];
    int failingNumberCount;
    GivenValue given[STORE_CONTROL_LIMIT];
    int givenCount;
    StoreCall log[STORE_LOG_LIMIT];
    int logged;
    StoreObserver observer;
    void *observerContext;
};

// Zero-initialised static storage: no constructor runs at load.
Core core;

bool matches(const Fault &fault, int operation, int id)
{
    return fault.operation == operation && (operation == STORE_COMMIT || fault.id == id);
}

// Whether a test made this call fail; a one-time fault is used up by it.
bool injectedFault(int operation, int id)
{
    // Looked at before the faults, so a call failed by its number neither uses up a one-time fault
    // nor lowers its skip count.
    for (int i = 0; i < core.failingNumberCount; ++i)
        if (core.failingNumbers[i] == core.callCount)
            return true;
    for (int i = 0; i < core.faultCount; ++i) {
        Fault &fault = core.faults[i];
        if (!matches(fault, operation, id))
            continue;
        if (fault.every)
            return true;
        // With skip 2 the first two matching calls lower it to 1 and 0 and pass, and the third
        // fails. The first matching fault decides the call: while it still skips, later ones are
        // not looked at.
        if (fault.skip-- > 0)
            return false;
        // The last fault fills the gap, which is harmless when it is the same element. The loop
        // must end here, as the reference now names another fault.
        core.faults[i] = core.faults[--core.faultCount];
        return true;
    }
    return false;
}

// Used only for what MIB_VLAN_TBL_NUM reports. Reads and appends go by the real count: with 2
// records and an override of 5, reading entry 3 still ends as STORE_NO_SUCH_ENTRY.
int tableCount()
{
    return core.countOverridden ? core.countOverride : core.settings.tableCount;
}

// Starts the record of a call: numbered, with the caller's buffer as handed over and the table
// entry it is about.
const ItemInfo *begin(StoreCall *call, int operation, int id, const void *value)
{
    // Clearing first leaves entry, size and both byte arrays at 0 when begin returns early.
    memset(call, 0, sizeof *call);
    // Refused calls are numbered too, so a number given to storeFailCallNumber or storeGiveValue
    // must count them.
    call->number = ++core.callCount;
    call->operation = operation;
    call->id = id;
    const ItemInfo *item = findItem(id);
    if (item == nullptr || value == nullptr)
        return item;
    call->size = item->width;
    // The width of an item must not exceed NAT_PORT_VID_SIZE, the room in request and value.
    memcpy(call->request, value, item->width);
    if (operation == STORE_GET && id == MIB_VLAN_TBL)
        call->entry = call->request[0];
    // Worked out before the append, so it also names the entry a failed append would have become:
    // 33 when all 32 are taken.
    if (operation == STORE_SET && id == MIB_VLAN_TBL_ADD)
        call->entry = core.settings.tableCount + 1;
    return item;
}

// Why the store refuses a call before it looks at the value, or STORE_DONE.
int refusal(int operation, const ItemInfo *item, const void *value)
{
    // Must come first, since the checks below read the item's id.
    if (item == nullptr)
        return STORE_UNKNOWN_ITEM;
    if (value == nullptr)
        return STORE_NO_BUFFER;
    const int id = item->id;
    if (operation == STORE_GET && (id == MIB_VLAN_TBL_ADD || id == MIB_VLAN_TBL_DELALL))
        return STORE_NOT_READABLE;
    if (operation == STORE_SET && (id == MIB_VLAN_TBL || id == MIB_VLAN_TBL_NUM))
        return STORE_NOT_WRITABLE;
    // Checked last, so a call refused for another reason uses up no fault and no skip.
    return injectedFault(operation, id) ? STORE_INJECTED_FAULT : STORE_DONE;
}

// Every get, set and commit leaves through here, after any change to the buffer or the settings,
// so that value and tableCount show the state after the call.
int end(StoreCall *call, int outcome, const void *value)
{
    call->outcome = outcome;
    int success = core.successResult != 0 ? core.successResult : 1;
    call->result = outcome == STORE_DONE ? success : 0;
    call->tableCount = core.settings.tableCount;
    // A commit hands over no bytes.
    if (value != nullptr && call->size > 0)
        memcpy(call->value, value, call->size);
    return call->result;
}

int getTableEntry(StoreCall *call, uint8_t *record)
{
    // The index was saved by begin, because the record overwrites byte 0 of the same buffer.
    // Entries count from 1: index 1 is table[0], while 0 and count + 1 are refused with the buffer
    // untouched.
    int index = call->entry;
    if (index < 1 || index > core.settings.tableCount)
        return end(call, STORE_NO_SUCH_ENTRY, record);
    memcpy(record, core.settings.table[index - 1], VLAN_ENTRY_SIZE);
    return end(call, STORE_DONE, record);
}

// The first match wins, so giving a second value for the same call number has no effect.
int givenOrStored(int number, int stored)
{
    for (int i = 0; i < core.givenCount; ++i)
        if (core.given[i].number == number)
            return core.given[i].value;
    return stored;
}

} // namespace

int storeIntIndex(int id)
{
    for (int i = 0; i < STORE_INT_ITEMS; ++i)
        if (STORE_INT_ITEM_IDS[i] == id)
            return i;
    return -1;
}

int storeCoreGet(int id, void *value, StoreCall *call)
{
    const ItemInfo *item = begin(call, STORE_GET, id, value);
    int refused = refusal(STORE_GET, item, value);
    if (refused != STORE_DONE)
        return end(call, refused, value);
    auto *bytes = static_cast<uint8_t *>(value);
    if (id == MIB_VLAN_TBL)
        return getTableEntry(call, bytes);
    if (item->kind == ITEM_NAT_PORT_VID) {
        memcpy(bytes, core.settings.natPortVids, NAT_PORT_VID_SIZE);
        return end(call, STORE_DONE, value);
    }
    // The index is not checked. An item that gets this far must be in STORE_INT_ITEM_IDS, or ints
    // would be read at -1.
    int stored = id == MIB_VLAN_TBL_NUM ? tableCount() : core.settings.ints[storeIntIndex(id)];
    // Applied after the count override, so a value given for this call number wins over it.
    stored = givenOrStored(call->number, stored);
    memcpy(bytes, &stored, INT_ITEM_SIZE);
    return end(call, STORE_DONE, value);
}

int storeCoreSet(int id, void *value, StoreCall *call)
{
    const ItemInfo *item = begin(call, STORE_SET, id, value);
    int refused = refusal(STORE_SET, item, value);
    if (refused != STORE_DONE)
        return end(call, refused, value);
    StoreSettings &settings = core.settings;
    if (id == MIB_VLAN_TBL_ADD) {
        // Must precede the copy, which writes at table[tableCount].
        if (settings.tableCount >= STORE_TABLE_LIMIT)
            return end(call, STORE_TABLE_FULL, value);
        memcpy(settings.table[settings.tableCount++], value, VLAN_ENTRY_SIZE);
    } else if (id == MIB_VLAN_TBL_DELALL) {
        // Only the count drops. The old bytes stay in the array, out of reach of reads, until
        // appends overwrite them.
        settings.tableCount = 0;
    } else if (item->kind == ITEM_NAT_PORT_VID) {
        memcpy(settings.natPortVids, value, NAT_PORT_VID_SIZE);
    } else {
        memcpy(&settings.ints[storeIntIndex(id)], value, INT_ITEM_SIZE);
    }
    return end(call, STORE_DONE, value);
}

int storeCoreCommit(int type, StoreCall *call)
{
    // The null value keeps size at 0 even if the commit type happens to equal an item id.
    begin(call, STORE_COMMIT, type, nullptr);
    // Comes before the type check, so an injected fault is reported even for an unknown type.
    if (injectedFault(STORE_COMMIT, type))
        return end(call, STORE_INJECTED_FAULT, nullptr);
    if (type != COMMIT_WEB_SETTINGS)
        return end(call, STORE_UNKNOWN_COMMIT_TYPE, nullptr);
    return end(call, STORE_DONE, nullptr);
}

// The log gets its own copy and is filled before the observer runs, so an observer can already
// find the call there while the log has room.
void storeCoreKeep(const StoreCall *call)
{
    if (core.logged < STORE_LOG_LIMIT)
        core.log[core.logged++] = *call;
    if (core.observer != nullptr)
        core.observer(core.observerContext, call);
}

void storeReset(void)
{
    // This is not the factory state, whose band and VLAN ids are not 0; for that, load
    // STORE_FACTORY_SETTINGS with storeLoad.
    memset(&core.settings, 0, sizeof core.settings);
    storeClearControls();
    storeClearLog();
}

void storeLoad(const StoreSettings *settings)
{
    // Replaces the settings alone; controls, log and call count go on as they were.
    core.settings = *settings;
}

void storeSnapshot(StoreSettings *settings)
{
    *settings = core.settings;
}

// An id the store keeps no integer for is ignored without a sign.
void storeSetInt(int id, int value)
{
    int index = storeIntIndex(id);
    if (index >= 0)
        core.settings.ints[index] = value;
}

int storeInt(int id)
{
    int index = storeIntIndex(id);
    // The 0 for an unknown id cannot be told from a stored 0.
    return index >= 0 ? core.settings.ints[index] : 0;
}

void storeSetNatPortVids(const uint16_t vids[NAT_PORT_VID_SLOTS])
{
    memcpy(core.settings.natPortVids, vids, NAT_PORT_VID_SIZE);
}

void storeNatPortVids(uint16_t vids[NAT_PORT_VID_SLOTS])
{
    memcpy(vids, core.settings.natPortVids, NAT_PORT_VID_SIZE);
}

void storeClearTable(void)
{
    core.settings.tableCount = 0;
}

// Appends as a set of MIB_VLAN_TBL_ADD does, but passes by the controls, so no injected fault can
// stop it.
int storeAddRecord(const uint8_t record[VLAN_ENTRY_SIZE])
{
    if (core.settings.tableCount >= STORE_TABLE_LIMIT)
        return 0;
    memcpy(core.settings.table[core.settings.tableCount++], record, VLAN_ENTRY_SIZE);
    return 1;
}

int storeTableCount(void)
{
    return core.settings.tableCount;
}

int storeRecord(int index, uint8_t record[VLAN_ENTRY_SIZE])
{
    if (index < 1 || index > core.settings.tableCount)
        return 0;
    memcpy(record, core.settings.table[index - 1], VLAN_ENTRY_SIZE);
    return 1;
}

int storeFailNext(int operation, int id, int skip)
{
    // Replacing needs no free slot, so it works with all 16 in use. Faults that hit every call are
    // left alone, and a pending commit fault is replaced whatever type it was given for.
    for (int i = 0; i < core.faultCount; ++i)
        if (!core.faults[i].every && matches(core.faults[i], operation, id)) {
            core.faults[i].skip = skip;
            return 1;
        }
    if (core.faultCount >= STORE_CONTROL_LIMIT)
        return 0;
    core.faults[core.faultCount++] = {operation, id, skip, false};
    return 1;
}

int storeFailEvery(int operation, int id)
{
    if (core.faultCount >= STORE_CONTROL_LIMIT)
        return 0;
    core.faults[core.faultCount++] = {operation, id, 0, true};
    return 1;
}

int storeFailCallNumber(int number)
{
    if (core.failingNumberCount >= STORE_CONTROL_LIMIT)
        return 0;
    core.failingNumbers[core.failingNumberCount++] = number;
    return 1;
}

int storeGiveValue(int number, int value)
{
    if (core.givenCount >= STORE_CONTROL_LIMIT)
        return 0;
    core.given[core.givenCount++] = {number, value};
    return 1;
}

void storeOverrideCount(int count)
{
    core.countOverridden = true;
    core.countOverride = count;
}

void storeSucceedWith(int result)
{
    core.successResult = result;
}

// Setting the counts to 0 is enough, as the arrays are read only up to them.
void storeClearControls(void)
{
    core.countOverridden = false;
    core.successResult = 0;
    core.faultCount = 0;
    core.failingNumberCount = 0;
    core.givenCount = 0;
}

int storeCallCount(void)
{
    return core.callCount;
}

int storeLoggedCount(void)
{
    return core.logged;
}

const StoreCall *storeLoggedCall(int position)
{
    return position >= 0 && position < core.logged ? &core.log[position] : nullptr;
}

void storeClearLog(void)
{
    core.logged = 0;
    // Numbering starts again at 1. Controls tied to call numbers stay and then apply to the new
    // numbers; storeReset clears them as well.
    core.callCount = 0;
}

void storeSetObserver(StoreObserver observer, void *context)
{
    core.observer = observer;
    core.observerContext = context;
}
