// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the setters' case tables share, read by the GoogleTest runners (tests/unit/) and by the
// target driver (tests/target/): the store writes every setter ends with, the store fault a row
// injects, the records a row puts in the table, and fixed-size lists built from braced lists.
// Plain records and constexpr builders only, so that a target without a C++ runtime reads them.
// The report's table (get_vlan_8021q_config_rows.h) takes its records and lists from here too.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "devhost/store/store_core.h"
#include "devhost/store/store_core_setup.h"

// The commit tail: the operation mode with bit value 4 written, the commit, the reply. The
// restart child's fork between the commit and the reply is the unit runners' to add: the target
// driver forks for real and checks the children itself.
#define TAIL(word)                                                                                 \
    "set MIB_VLAN_OPMODE (3412) " #word " -> ok", "commit 4 -> ok", "websSetCfgResponse 30 reserv"

// The store writes as a call log shows them (devhost/store/store_call_line.h): an append that
// became entry n, an append the store refused, the 24 NAT port VLAN ids (the list's numbers
// separated by blanks).
#define ADDED(n, rule, vid, members, tagged)                                                       \
    "set MIB_VLAN_TBL_ADD (68952) {forwardRule " #rule ", vid " #vid ", membermask " #members      \
    ", taggedmask " #tagged "} -> ok, entry " #n
#define ADD_REFUSED(rule, vid, members, tagged)                                                    \
    "set MIB_VLAN_TBL_ADD (68952) {forwardRule " #rule ", vid " #vid ", membermask " #members      \
    ", taggedmask " #tagged "} -> fail: injected fault"
#define NAT_PORT_VIDS(list) "set MIB_HW_NAT_PORT_VID (3411) [" #list "] -> ok"

// The NAT port VLAN ids of a table with nothing on any port: the WAN slot 0 at 8, the 16 other
// ports at 9, slots 17 to 23 at 0.
#define NAT_PORT_VIDS_DEFAULT NAT_PORT_VIDS(8 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0)

// The entry that switching VLAN support on seeds: bridge, vid 2, port position 4, untagged; as
// the table holds it and as a call log shows it.
#define DEFAULT_ENTRY "01 02 00 00 10 00 00 00 00 00 00 00"
#define DEFAULT_ENTRY_SHOWN "{forwardRule 1, vid 2, membermask 0x10, taggedmask 0x0}"

// One store call made to fail once, after skip matching calls have passed.
struct StoreFault {
    int operation; // StoreOperation, 0 for none
    int id;
    int skip;
};

constexpr StoreFault NO_FAULT = {0, 0, 0};
constexpr StoreFault FAILING_COMMIT = {STORE_COMMIT, 0, 0};

constexpr StoreFault failingGet(int id, int skip = 0)
{
    return {STORE_GET, id, skip};
}

constexpr StoreFault failingSet(int id, int skip = 0)
{
    return {STORE_SET, id, skip};
}

// A copy of a row with one member changed, for the named changes of the rows' tables.
template <typename Row, typename Member, typename Value>
constexpr Row changed(const Row &row, Member Row::*member, Value value)
{
    Row copy = row;
    copy.*member = value;
    return copy;
}

// False when the store takes no more controls.
inline bool injectFault(const StoreFault &fault)
{
    return fault.operation == 0 || storeFailNext(fault.operation, fault.id, fault.skip) != 0;
}

// A record given as its 12 bytes in hex ("01 64 00 00 ..."); false when the text is not that.
inline bool recordFromHex(const char *hex, uint8_t record[VLAN_ENTRY_SIZE])
{
    int count = 0;
    int high = -1;
    for (const char *c = hex; *c != '\0'; ++c) {
        int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
        if (*c == ' ' && high < 0)
            continue;
        if (digit < 0 || count == VLAN_ENTRY_SIZE)
            return false;
        if (high < 0) {
            high = digit;
        } else {
            record[count++] = static_cast<uint8_t>(high << 4 | digit);
            high = -1;
        }
    }
    return count == VLAN_ENTRY_SIZE && high < 0;
}

// Texts of a braced list, null after the last: expected lines, request fields as name, value,
// name, value, or table records.
template <size_t LIMIT> struct Texts {
    const char *texts[LIMIT];
};

template <size_t LIMIT, size_t N> constexpr Texts<LIMIT> texts(const char *const (&list)[N])
{
    static_assert(N < LIMIT, "one more than the list holds, for the final null");
    Texts<LIMIT> kept{};
    for (size_t i = 0; i < N; ++i)
        kept.texts[i] = list[i];
    return kept;
}

// Expected lines and table records.
constexpr size_t TEXT_LIST_LIMIT = 40;
using TextList = Texts<TEXT_LIST_LIMIT>;
template <size_t N> constexpr TextList textList(const char *const (&list)[N])
{
    return texts<TEXT_LIST_LIMIT>(list);
}

// Request fields: up to the whole 802.1Q form, the switch and four fields on each of 17 slots.
constexpr size_t FIELD_LIST_LIMIT = 144;
using FieldList = Texts<FIELD_LIST_LIMIT>;
template <size_t N> constexpr FieldList fieldList(const char *const (&list)[N])
{
    return texts<FIELD_LIST_LIMIT>(list);
}
constexpr FieldList NO_FIELDS = {};
constexpr TextList NO_RECORDS = {};
