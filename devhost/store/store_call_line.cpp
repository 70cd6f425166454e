// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/store/store_call_line.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/vlan_entry.h"

namespace
{

// A line being written: what fits is kept, the whole length is counted.
struct Line {
    // May be null when size is 0, since nothing is then written through it.
    char *text;
    size_t size;
    // Keeps growing after the text is cut, so a caller finds a cut line by a returned length that
    // is not below size.
    size_t length;
};

// Appends at offset length. With size 10 and length 8, a piece of 5 characters has room 2: one
// character and the NUL are stored and length becomes 13. Later pieces get room 0 and are only
// counted. The attribute lets the compiler check the arguments against the format.
__attribute__((format(printf, 2, 3))) void add(Line *line, const char *format, ...)
{
    char *end = line->length < line->size ? line->text + line->length : nullptr;
    // vsnprintf takes a null buffer only together with room 0, so both follow from the same test.
    size_t room = end != nullptr ? line->size - line->length : 0;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(end, room, format, args);
    va_end(args);
    // A negative return means an encoding error; cast to size_t it would wrap the length.
    if (written > 0)
        line->length += static_cast<size_t>(written);
}

void addRecord(Line *line, const uint8_t *bytes)
{
    VlanEntry entry = decodeVlanEntry(bytes);
    add(line, "{forwardRule %u, vid %u, membermask 0x%x, taggedmask 0x%x", entry.forwardRule,
        entry.vid, entry.membermask, entry.taggedmask);
    if (entry.reserved != 0)
        add(line, ", reserved %u", entry.reserved);
    add(line, "}");
}

// Takes the request of a set or the value of a successful get. The item is used without a null
// check, so callers must come here only for calls whose item was found.
void addValue(Line *line, const StoreCall *call, const uint8_t *bytes)
{
    const ItemInfo *item = findItem(call->id);
    if (item->kind == ITEM_VLAN_ENTRY) {
        addRecord(line, bytes);
    } else if (item->kind == ITEM_NAT_PORT_VID) {
        for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot) {
            uint16_t vid;
            // Copied out because a byte array need not be aligned for uint16_t.
            memcpy(&vid, bytes + 2 * slot, sizeof vid);
            add(line, slot == 0 ? "[%u" : " %u", vid);
        }
        add(line, "]");
    } else {
        int value;
        memcpy(&value, bytes, INT_ITEM_SIZE);
        add(line, "%d", value);
    }
}

// What the call is about, before the arrow: the item, the entry or the value written.
void addCall(Line *line, const StoreCall *call)
{
    // The id of a commit is its type, so it must not be looked up among the items.
    if (call->operation == STORE_COMMIT) {
        add(line, "commit %d", call->id);
        return;
    }
    bool get = call->operation == STORE_GET;
    const ItemInfo *item = findItem(call->id);
    if (item == nullptr)
        add(line, "%s item %d", get ? "get" : "set", call->id);
    else
        add(line, "%s %s (%d)", get ? "get" : "set", item->name, call->id);
    // Calls the store refuses before the value are shown without it.
    int outcome = call->outcome;
    // A size of 0 means an unknown item or no buffer. Past this test the item exists, which
    // addValue needs.
    if (call->size == 0 || outcome == STORE_UNKNOWN_ITEM || outcome == STORE_NO_BUFFER ||
        outcome == STORE_NOT_READABLE || outcome == STORE_NOT_WRITABLE ||
        call->id == MIB_VLAN_TBL_DELALL)
        return;
    if (!get) {
        add(line, " ");
        addValue(line, call, call->request);
    } else if (call->id == MIB_VLAN_TBL && outcome != STORE_INJECTED_FAULT) {
        add(line, " entry %d", call->entry);
    }
}

// commitNote must not be null here; both callers turn null into an empty string.
void addFailure(Line *line, const StoreCall *call, const char *commitNote)
{
    switch (call->outcome) {
    case STORE_UNKNOWN_ITEM:
        add(line, "unknown item");
        break;
    case STORE_NO_BUFFER:
        add(line, "no buffer");
        break;
    case STORE_NOT_READABLE:
        add(line, "a table command, not readable");
        break;
    case STORE_NOT_WRITABLE:
        add(line, "read-only: the table changes through its commands");
        break;
    case STORE_INJECTED_FAULT:
        add(line, "injected fault");
        break;
    case STORE_NO_SUCH_ENTRY:
        add(line, "no entry %d, the table holds %d", call->entry, call->tableCount);
        break;
    case STORE_TABLE_FULL:
        add(line, "the table is full (%d entries)", STORE_TABLE_LIMIT);
        break;
    case STORE_UNKNOWN_COMMIT_TYPE:
        add(line, "unknown commit type");
        break;
    default:
        // STORE_NOT_SAVED arrives here, as only the note knows why the write failed.
        add(line, "%s", commitNote);
        break;
    }
}

// Commits and sets are told apart first; what is left is a get, shown by the bytes it delivered.
void addSuccess(Line *line, const StoreCall *call, const char *commitNote)
{
    if (call->operation == STORE_COMMIT && commitNote[0] != '\0')
        add(line, "ok, %s", commitNote);
    else if (call->operation == STORE_COMMIT)
        add(line, "ok");
    else if (call->operation == STORE_SET && call->id == MIB_VLAN_TBL_ADD)
        add(line, "ok, entry %d", call->entry);
    else if (call->operation == STORE_SET)
        add(line, "ok");
    else
        addValue(line, call, call->value);
}

} // namespace

size_t storeCallLine(const StoreCall *call, const char *commitNote, char *text, size_t size)
{
    Line line = {text, size, 0};
    if (size > 0)
        text[0] = '\0';
    const char *note = commitNote != nullptr ? commitNote : "";
    addCall(&line, call);
    add(&line, " -> ");
    // Any value but 0 is success, because storeSucceedWith can make it -1 or 2.
    if (call->result != 0) {
        addSuccess(&line, call, note);
    } else {
        add(&line, "fail: ");
        addFailure(&line, call, note);
    }
    return line.length;
}

size_t storeFailureText(const StoreCall *call, const char *commitNote, char *text, size_t size)
{
    Line line = {text, size, 0};
    if (size > 0)
        text[0] = '\0';
    addFailure(&line, call, commitNote != nullptr ? commitNote : "");
    return line.length;
}
