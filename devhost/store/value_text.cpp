#include "devhost/store/value_text.h"

#include <stdio.h>
#include <string.h>

#include "platform/vlan_entry.h"

namespace devhost
{

namespace
{

std::string itemText(int id)
{
    const ItemInfo *item = findItem(id);
    if (item == nullptr)
        return "item " + std::to_string(id);
    return std::string(item->name) + " (" + std::to_string(id) + ")";
}

std::string intText(const uint8_t bytes[INT_ITEM_SIZE])
{
    int value;
    memcpy(&value, bytes, INT_ITEM_SIZE);
    return std::to_string(value);
}

std::string valueText(const StoreCall &call, const uint8_t *bytes)
{
    const ItemInfo *item = findItem(call.id);
    if (item->kind == ITEM_VLAN_ENTRY)
        return recordText(bytes);
    if (item->kind == ITEM_NAT_PORT_VID) {
        uint16_t vids[NAT_PORT_VID_SLOTS];
        memcpy(vids, bytes, NAT_PORT_VID_SIZE);
        return natPortVidsText(vids);
    }
    return intText(bytes);
}

// What the call is about, before the arrow: the item, the entry or the value written.
std::string callText(const StoreCall &call)
{
    if (call.operation == STORE_COMMIT)
        return "commit " + std::to_string(call.id);
    bool get = call.operation == STORE_GET;
    std::string text = (get ? "get " : "set ") + itemText(call.id);
    // Calls the store refuses before the value are shown without it.
    int outcome = call.outcome;
    if (call.size == 0 || outcome == STORE_UNKNOWN_ITEM || outcome == STORE_NO_BUFFER ||
        outcome == STORE_NOT_READABLE || outcome == STORE_NOT_WRITABLE ||
        call.id == MIB_VLAN_TBL_DELALL)
        return text;
    if (get)
        return call.id == MIB_VLAN_TBL && outcome != STORE_INJECTED_FAULT
                   ? text + " entry " + std::to_string(call.entry)
                   : text;
    return text + " " + valueText(call, call.request);
}

std::string successText(const StoreCall &call, const std::string &commitNote)
{
    if (call.operation == STORE_COMMIT)
        return "ok, " + commitNote;
    if (call.operation == STORE_SET)
        return call.id == MIB_VLAN_TBL_ADD ? "ok, entry " + std::to_string(call.entry) : "ok";
    return valueText(call, call.value);
}

} // namespace

std::string recordText(const uint8_t record[VLAN_ENTRY_SIZE])
{
    VlanEntry entry = decodeVlanEntry(record);
    char text[128];
    snprintf(text, sizeof text, "{forwardRule %u, vid %u, membermask 0x%x, taggedmask 0x%x",
             entry.forwardRule, entry.vid, entry.membermask, entry.taggedmask);
    std::string shown = text;
    if (entry.reserved != 0)
        shown += ", reserved " + std::to_string(entry.reserved);
    return shown + "}";
}

std::string natPortVidsText(const uint16_t vids[NAT_PORT_VID_SLOTS])
{
    std::string text = "[";
    for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot)
        text += (slot == 0 ? "" : " ") + std::to_string(vids[slot]);
    return text + "]";
}

std::string storeFailureText(const StoreCall &call, const std::string &commitNote)
{
    switch (call.outcome) {
    case STORE_UNKNOWN_ITEM:
        return "unknown item";
    case STORE_NO_BUFFER:
        return "no buffer";
    case STORE_NOT_READABLE:
        return "a table command, not readable";
    case STORE_NOT_WRITABLE:
        return "read-only: the table changes through its commands";
    case STORE_INJECTED_FAULT:
        return "injected fault";
    case STORE_NO_SUCH_ENTRY:
        return "no entry " + std::to_string(call.entry) + ", the table holds " +
               std::to_string(call.tableCount);
    case STORE_TABLE_FULL:
        return "the table is full (" + std::to_string(STORE_TABLE_LIMIT) + " entries)";
    case STORE_UNKNOWN_COMMIT_TYPE:
        return "unknown commit type";
    default:
        return commitNote;
    }
}

std::string storeCallLine(const StoreCall &call, const std::string &commitNote)
{
    return callText(call) + " -> " +
           (call.result != 0 ? successText(call, commitNote)
                             : "fail: " + storeFailureText(call, commitNote));
}

} // namespace devhost
