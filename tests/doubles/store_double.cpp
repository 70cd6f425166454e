#include "tests/doubles/store_double.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "platform/store.h"
#include "tests/doubles/trace.h"

namespace doubles
{

namespace
{
StoreState &state()
{
    static StoreState storeState;
    return storeState;
}

std::string itemName(int id)
{
    const ItemInfo *item = findItem(id);
    return item != nullptr ? item->name : "item " + std::to_string(id);
}

// Counts the call and tells whether it is one the test made fail.
bool shouldFail(const std::string &op)
{
    StoreState &s = state();
    ++s.callCount;
    if (std::find(s.failingCalls.begin(), s.failingCalls.end(), s.callCount) !=
        s.failingCalls.end())
        return true;
    auto failing = s.failingOps.find(op);
    if (failing == s.failingOps.end())
        return false;
    if (failing->second-- > 0)
        return false;
    s.failingOps.erase(failing);
    return true;
}

int tableCount()
{
    return state().countOverride.value_or(static_cast<int>(state().table.size()));
}

int finish(const std::string &event, bool ok)
{
    record(ok ? event : event + " -> fail");
    return ok ? 1 : 0;
}
} // namespace

StoreState &store()
{
    return state();
}

void resetStore()
{
    state() = StoreState();
}

Record toRecord(const VlanEntry &entry)
{
    Record record;
    encodeVlanEntry(entry, record.data());
    return record;
}

VlanEntry fromRecord(const Record &record)
{
    return decodeVlanEntry(record.data());
}

std::string hexBytes(const uint8_t *bytes, size_t size)
{
    std::string text;
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += byte;
    }
    return text;
}

void failStoreOp(const std::string &op, int skip)
{
    state().failingOps[op] = skip;
}

void failStoreCall(int number)
{
    state().failingCalls.push_back(number);
}

} // namespace doubles

using namespace doubles;

extern "C" {

int apmib_get(int id, void *value)
{
    const ItemInfo *item = findItem(id);
    std::string op = "get " + itemName(id);
    if (item == nullptr || id == MIB_VLAN_TBL_ADD || id == MIB_VLAN_TBL_DELALL) {
        shouldFail(op);
        return finish(op + " (not readable)", false);
    }
    if (id == MIB_VLAN_TBL) {
        auto *bytes = static_cast<uint8_t *>(value);
        Record request;
        memcpy(request.data(), bytes, VLAN_ENTRY_SIZE);
        state().tableReadRequests.push_back(request);
        int index = bytes[0];
        std::string event = op + "[" + std::to_string(index) + "]";
        bool inTable = index >= 1 && index <= static_cast<int>(state().table.size());
        if (shouldFail(op) || !inTable)
            return finish(event, false);
        memcpy(bytes, state().table[index - 1].data(), VLAN_ENTRY_SIZE);
        return finish(event, true);
    }
    if (id == MIB_HW_NAT_PORT_VID) {
        if (shouldFail(op))
            return finish(op, false);
        memcpy(value, state().natPortVids.data(), NAT_PORT_VID_SIZE);
        return finish(op, true);
    }
    if (shouldFail(op))
        return finish(op, false);
    int stored = id == MIB_VLAN_TBL_NUM ? tableCount() : state().ints[id];
    auto given = state().givenValues.find(state().callCount);
    if (given != state().givenValues.end())
        stored = given->second;
    memcpy(value, &stored, INT_ITEM_SIZE);
    return finish(op, true);
}

int apmib_set(int id, void *value)
{
    const ItemInfo *item = findItem(id);
    std::string op = "set " + itemName(id);
    if (item == nullptr || id == MIB_VLAN_TBL || id == MIB_VLAN_TBL_NUM) {
        shouldFail(op);
        return finish(op + " (not writable)", false);
    }
    const auto *bytes = static_cast<const uint8_t *>(value);
    if (item->kind == ITEM_VLAN_ENTRY) {
        std::string event = op + " " + hexBytes(bytes, VLAN_ENTRY_SIZE);
        if (id == MIB_VLAN_TBL_DELALL)
            event = op; // the store ignores the record's content
        if (shouldFail(op))
            return finish(event, false);
        if (id == MIB_VLAN_TBL_DELALL) {
            state().table.clear();
        } else {
            Record record;
            memcpy(record.data(), bytes, VLAN_ENTRY_SIZE);
            state().table.push_back(record);
        }
        return finish(event, true);
    }
    if (item->kind == ITEM_NAT_PORT_VID) {
        std::array<uint16_t, NAT_PORT_VID_SLOTS> slots;
        memcpy(slots.data(), bytes, NAT_PORT_VID_SIZE);
        std::string event = op;
        for (uint16_t slot : slots)
            event += " " + std::to_string(slot);
        if (shouldFail(op))
            return finish(event, false);
        state().natPortVids = slots;
        return finish(event, true);
    }
    int written;
    memcpy(&written, bytes, INT_ITEM_SIZE);
    std::string event = op + " " + std::to_string(written);
    if (shouldFail(op))
        return finish(event, false);
    state().ints[id] = written;
    return finish(event, true);
}

int apmib_update_web(int type)
{
    std::string event = "commit " + std::to_string(type);
    if (shouldFail("commit"))
        return finish(event, false);
    state().commits.push_back(type);
    return finish(event, true);
}

} // extern "C"
