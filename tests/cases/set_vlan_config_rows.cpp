// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/cases/set_vlan_config_rows.h"

namespace
{

// A null field and a blank one are two different requests: nullptr is a request that does not send
// vlanEnabled, "" one that sends it without text. In mode 0 both leave the switch as it is, so
// each has a row of its own. Texts such as "0" and "on" are neither; they switch off.
#define NO_FIELD nullptr
// Already a TextList instead of a braced list, because an empty pair of braces gives the compiler
// no array length to deduce T from. Rows with this table therefore go through the overloads that
// take a TextList, and rows with the braced tables below through those that take an array.
#define EMPTY_TABLE NO_RECORDS
// NAT, vid 77, ports 0 and 1, port 1 tagged.
#define SINGLE_ENTRY                                                                               \
    {                                                                                              \
        "00 4d 00 00 03 00 00 00 02 00 00 00"                                                      \
    }
// In the layout of DEFAULT_ENTRY (rule in byte 0, vid from byte 1, members from byte 4, tagged
// ports from byte 8) these are vid 5 bridged on ports 1 and 2 (mask 0x06), vid 6 NAT on port 0,
// and vid 7 bridged on port 3 (mask 0x08), tagged there. Three is not the one entry that switching
// on would keep, so a successful switch-on replaces them all, and a row that still ends with them
// shows that the table was left alone.
#define THREE_ENTRIES                                                                              \
    {                                                                                              \
        "01 05 00 00 06 00 00 00 00 00 00 00", "00 06 00 00 01 00 00 00 00 00 00 00",              \
            "01 07 00 00 08 00 00 00 08 00 00 00"                                                  \
    }

// The operation mode and the field, the first calls of every request.
#define START(mode) "get MIB_OP_MODE (192) -> " #mode, "websGetVar vlanEnabled"
// Expands to two elements of the call list, separated by a comma, not to one long text. The order
// matters: the delete-all comes first, which is why the append reports entry 1 even when the table
// held three records. A row where one of the two is refused cannot use this macro and spells the
// lines out.
#define SEED                                                                                       \
    "set MIB_VLAN_TBL_DELALL (265562) -> ok",                                                      \
        "set MIB_VLAN_TBL_ADD (68952) " DEFAULT_ENTRY_SHOWN " -> ok, entry 1"
// The refresh's reads but those of the table: the operation mode, the count, the mode again.
#define REFRESH_READS(mode, count)                                                                 \
    "get MIB_OP_MODE (192) -> " #mode, "get MIB_VLAN_TBL_NUM (3414) -> " #count,                   \
        "get MIB_OP_MODE (192) -> " #mode
// The refresh after the seed: port position 4 on vid 2; and from the single entry.
#define SEEDED_NAT_PORT_VIDS NAT_PORT_VIDS(8 9 9 9 2 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0)
// Derived from the member mask 0x03 of the single entry: bits 0 and 1 put vid 77 (0x4d) in slots 0
// and 1, where it replaces the defaults 8 and 9. The remaining ports keep 9 and slots 17 to 23
// keep 0. That port 1 is tagged makes no difference to this list. Change the record and this line
// has to change with it.
#define SINGLE_ENTRY_NAT_PORT_VIDS NAT_PORT_VIDS(77 77 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0)

// Expected on stdout, so it goes to printing() and not into the call list. Mode 0 prints it once
// the switch step has passed, even when the field is missing and nothing was written. The rows in
// other modes expect no output, and neither do those where the mode or the switch cannot be read
// or the switch cannot be written.
#define SWITCH_LINE "set apmib_enabled ok!\n"
// Adjacent literals merge into one string, as the row holds its output in a single pointer; a
// comma here would break the call to printing(). The 1 is the count the refresh reads, which fits
// both a table kept with its one entry and a freshly seeded one. The row that reports a count of
// -2 therefore writes out its own text.
#define REFRESHED_LINES SWITCH_LINE "VLAN_TBL_NUM =1\n"

// A request that ends in the commit tail.
template <size_t T, size_t C>
constexpr SwitchRow switched(const char *name, int opMode, const char *vlanEnabled,
                             const char *const (&table)[T], TableAfter after,
                             const char *const (&calls)[C])
{
    // The values are positional, so they must follow the member order of SwitchRow; a member added
    // or moved there has to be matched in all four builders. The defaults are strict: with printed
    // at "" a row expects silence until it calls printing(), and with everyCall false its calls
    // hold only the writes and the ending until it calls listingEveryCall().
    return {name,  opMode, vlanEnabled, textList(table), after, NO_FAULT, textList(calls),
            false, 0,      "",          false,           0,     0};
}
// A braced table could also initialise a TextList, but only by way of a conversion, so the array
// overload above is the better match and wins. That leaves this one to tables that are lists
// already.
template <size_t C>
constexpr SwitchRow switched(const char *name, int opMode, const char *vlanEnabled, TextList table,
                             TableAfter after, const char *const (&calls)[C])
{
    // The table is copied as it stands, its unused places null. For TABLE_UNCHANGED recordsAfter
    // hands back this same list, so an empty table is expected to end empty.
    return {name,  opMode, vlanEnabled, table, after, NO_FAULT, textList(calls),
            false, 0,      "",          false, 0,     0};
}

// A request that a tested store failure stops with its message and -1.
template <size_t T, size_t C>
constexpr SwitchRow refused(const char *name, int opMode, StoreFault fault, const char *vlanEnabled,
                            const char *const (&table)[T], TableAfter after,
                            const char *const (&calls)[C])
{
    // The fault strikes once, and with skip left at 0 it hits the first matching call. That
    // matters for MIB_OP_MODE, which a switching-on request reads three times: at the start and
    // twice in the refresh. A failingGet on it stops the request before the field is fetched. A
    // request that carries on after its fault does not belong here, as the result is fixed at -1;
    // it uses switched() with despite().
    return {name,  opMode, vlanEnabled, textList(table), after, fault, textList(calls),
            false, -1,     "",          false,           0,     0};
}
// The failure rows that start from an empty table. TABLE_UNCHANGED is right for them even when the
// delete-all passed and the append was refused, since there were no records before and there are
// none after. The same fault on THREE_ENTRIES has to expect TABLE_EMPTY.
template <size_t C>
constexpr SwitchRow refused(const char *name, int opMode, StoreFault fault, const char *vlanEnabled,
                            TextList table, TableAfter after, const char *const (&calls)[C])
{
    // A failure does not take back what was printed before it, so a row has to add the output up
    // to that point: a refused count, delete-all or append comes after SWITCH_LINE, a refused mode
    // word after the count line as well.
    return {name,  opMode, vlanEnabled, table, after, fault, textList(calls),
            false, -1,     "",          false, 0,     0};
}

} // namespace

// The rows down to the first blank line list every call; those after it list only writes and
// endings, so a read that goes unmentioned there is no error. TAIL takes the mode with bit value 4
// set: 0 gives 4, 1 gives 5, and -1 stays -1 because all its bits are set already. The field
// counts as its leading number: "12abc" writes 12, "on" writes 0. With a reported count of -2 the
// table is seeded, yet the refresh is expected to write the default ids, without vid 2 in slot 4.
const SwitchRow SWITCH_ROWS[] = {
    switched("mode 1 switches off whatever the request asks", 1, "1", THREE_ENTRIES,
             TABLE_UNCHANGED,
             {START(1), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
              TAIL(5)})
        .listingEveryCall(),
    switched("mode -1 switches off too", -1, "1", THREE_ENTRIES, TABLE_UNCHANGED,
             {START(-1), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
              TAIL(-1)})
        .listingEveryCall(),
    switched("mode 0 without the field leaves the switch alone", 0, NO_FIELD, THREE_ENTRIES,
             TABLE_UNCHANGED, {START(0), TAIL(4)})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    switched("mode 0 with an empty field leaves the switch alone", 0, "", THREE_ENTRIES,
             TABLE_UNCHANGED, {START(0), TAIL(4)})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    switched("mode 0 with 0 switches off", 0, "0", THREE_ENTRIES, TABLE_UNCHANGED,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
              TAIL(4)})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    switched("mode 0 with text without digits switches off", 0, "on", THREE_ENTRIES,
             TABLE_UNCHANGED,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
              TAIL(4)})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    switched("mode 0 with 1 keeps a single entry and refreshes", 0, "1", SINGLE_ENTRY,
             TABLE_UNCHANGED,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
              "get MIB_VLAN_TBL_NUM (3414) -> 1", REFRESH_READS(0, 1), SINGLE_ENTRY_NAT_PORT_VIDS,
              TAIL(4)})
        .listingEveryCall()
        .printing(REFRESHED_LINES),
    switched("mode 0 with -1 keeps a single entry and writes -1", 0, "-1", SINGLE_ENTRY,
             TABLE_UNCHANGED,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) -1 -> ok",
              "get MIB_VLAN_TBL_NUM (3414) -> 1", REFRESH_READS(0, 1), SINGLE_ENTRY_NAT_PORT_VIDS,
              TAIL(4)})
        .listingEveryCall()
        .printing(REFRESHED_LINES),
    switched("mode 0 with 1 seeds an empty table", 0, "1", EMPTY_TABLE, TABLE_DEFAULT_ONLY,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
              "get MIB_VLAN_TBL_NUM (3414) -> 0", SEED, REFRESH_READS(0, 1), SEEDED_NAT_PORT_VIDS,
              TAIL(4)})
        .listingEveryCall()
        .printing(REFRESHED_LINES),
    switched("mode 0 with 2 replaces three entries", 0, "2", THREE_ENTRIES, TABLE_DEFAULT_ONLY,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 2 -> ok",
              "get MIB_VLAN_TBL_NUM (3414) -> 3", SEED, REFRESH_READS(0, 1), SEEDED_NAT_PORT_VIDS,
              TAIL(4)})
        .listingEveryCall()
        .printing(REFRESHED_LINES),
    switched("mode 0 with 1 and a negative count seeds the table", 0, "1", THREE_ENTRIES,
             TABLE_DEFAULT_ONLY,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
              "get MIB_VLAN_TBL_NUM (3414) -> -2", SEED, REFRESH_READS(0, -2),
              NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .listingEveryCall()
        .printing("set apmib_enabled ok!\nVLAN_TBL_NUM =-2\n")
        .countingAs(-2),
    // Any result but 0 is a success: each tested read and write passes.
    switched("a store reporting success as -1: switched on and seeded", 0, "1", EMPTY_TABLE,
             TABLE_DEFAULT_ONLY,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
              "get MIB_VLAN_TBL_NUM (3414) -> 0", SEED, REFRESH_READS(0, 1), SEEDED_NAT_PORT_VIDS,
              TAIL(4)})
        .listingEveryCall()
        .printing(REFRESHED_LINES)
        .succeedingWith(-1),
    // Not empty, though the first byte reads as a negative char where char is signed.
    switched("mode 0 with a first byte of 0xc3 switches off", 0, "\xc3\xa9", THREE_ENTRIES,
             TABLE_UNCHANGED,
             {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
              TAIL(4)})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    refused("unreadable mode: the field is not even fetched", 0, failingGet(MIB_OP_MODE), "1",
            THREE_ENTRIES, TABLE_UNCHANGED,
            {"get MIB_OP_MODE (192) -> fail: injected fault", "ERR_MSG Get operation mode error!"})
        .listingEveryCall(),
    refused("mode 0: unreadable switch", 0, failingGet(MIB_VLAN_ENABLED), "1", THREE_ENTRIES,
            TABLE_UNCHANGED,
            {START(0), "get MIB_VLAN_ENABLED (3413) -> fail: injected fault",
             "ERR_MSG Get VLAN enable error!"})
        .listingEveryCall(),
    refused("mode 1: unreadable switch", 1, failingGet(MIB_VLAN_ENABLED), "1", THREE_ENTRIES,
            TABLE_UNCHANGED,
            {START(1), "get MIB_VLAN_ENABLED (3413) -> fail: injected fault",
             "ERR_MSG Get VLAN enable error!"})
        .listingEveryCall(),
    refused("mode 0: refused switch", 0, failingSet(MIB_VLAN_ENABLED), "1", THREE_ENTRIES,
            TABLE_UNCHANGED,
            {START(0), "get MIB_VLAN_ENABLED (3413) -> 1",
             "set MIB_VLAN_ENABLED (3413) 1 -> fail: injected fault",
             "ERR_MSG Set VLAN enable error!"})
        .listingEveryCall(),
    refused("mode 2: refused switch", 2, failingSet(MIB_VLAN_ENABLED), "1", THREE_ENTRIES,
            TABLE_UNCHANGED,
            {START(2), "get MIB_VLAN_ENABLED (3413) -> 1",
             "set MIB_VLAN_ENABLED (3413) 0 -> fail: injected fault",
             "ERR_MSG Set VLAN enable error!"})
        .listingEveryCall(),
    refused("unreadable count", 0, failingGet(MIB_VLAN_TBL_NUM), "1", THREE_ENTRIES,
            TABLE_UNCHANGED,
            {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
             "get MIB_VLAN_TBL_NUM (3414) -> fail: injected fault",
             "ERR_MSG Get VLAN table entry number error!"})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    refused("refused delete-all", 0, failingSet(MIB_VLAN_TBL_DELALL), "1", THREE_ENTRIES,
            TABLE_UNCHANGED,
            {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
             "get MIB_VLAN_TBL_NUM (3414) -> 3",
             "set MIB_VLAN_TBL_DELALL (265562) -> fail: injected fault",
             "ERR_MSG Delete all table error!"})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    refused("refused default entry leaves the table empty", 0, failingSet(MIB_VLAN_TBL_ADD), "1",
            THREE_ENTRIES, TABLE_EMPTY,
            {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
             "get MIB_VLAN_TBL_NUM (3414) -> 3", "set MIB_VLAN_TBL_DELALL (265562) -> ok",
             "set MIB_VLAN_TBL_ADD (68952) " DEFAULT_ENTRY_SHOWN " -> fail: injected fault",
             "ERR_MSG Add VLAN table entry error!"})
        .listingEveryCall()
        .printing(SWITCH_LINE),
    refused("refused operation-mode word after a refresh", 0, failingSet(MIB_VLAN_OPMODE), "1",
            SINGLE_ENTRY, TABLE_UNCHANGED,
            {START(0), "get MIB_VLAN_ENABLED (3413) -> 1", "set MIB_VLAN_ENABLED (3413) 1 -> ok",
             "get MIB_VLAN_TBL_NUM (3414) -> 1", REFRESH_READS(0, 1), SINGLE_ENTRY_NAT_PORT_VIDS,
             "set MIB_VLAN_OPMODE (3412) 4 -> fail: injected fault",
             "ERR_MSG Set VLAN OPMODE error!"})
        .listingEveryCall()
        .printing(REFRESHED_LINES),

    switched("mode 0 writes the converted value, here 12", 0, "12abc", EMPTY_TABLE,
             TABLE_DEFAULT_ONLY,
             {"set MIB_VLAN_ENABLED (3413) 12 -> ok", SEED, SEEDED_NAT_PORT_VIDS, TAIL(4)})
        .printing(REFRESHED_LINES),
    switched("mode 0 switches off and leaves the table", 0, "0", SINGLE_ENTRY, TABLE_UNCHANGED,
             {"set MIB_VLAN_ENABLED (3413) 0 -> ok", TAIL(4)})
        .printing(SWITCH_LINE),
    switched("mode 0 without the field writes no switch", 0, NO_FIELD, SINGLE_ENTRY,
             TABLE_UNCHANGED, {TAIL(4)})
        .printing(SWITCH_LINE),
    switched("mode 1 switches off whatever is asked", 1, "1", EMPTY_TABLE, TABLE_UNCHANGED,
             {"set MIB_VLAN_ENABLED (3413) 0 -> ok", TAIL(5)}),
    switched("mode -1 switches off too, the table empty", -1, "1", EMPTY_TABLE, TABLE_UNCHANGED,
             {"set MIB_VLAN_ENABLED (3413) 0 -> ok", TAIL(-1)}),
    // The tested failures: the message, -1, and nothing after; nothing is undone.
    refused("unreadable mode", 0, failingGet(MIB_OP_MODE), "1", EMPTY_TABLE, TABLE_UNCHANGED,
            {"ERR_MSG Get operation mode error!"}),
    refused("unreadable switch", 0, failingGet(MIB_VLAN_ENABLED), "1", EMPTY_TABLE, TABLE_UNCHANGED,
            {"ERR_MSG Get VLAN enable error!"}),
    refused("unreadable switch in mode 1", 1, failingGet(MIB_VLAN_ENABLED), "1", EMPTY_TABLE,
            TABLE_UNCHANGED, {"ERR_MSG Get VLAN enable error!"}),
    refused("switch not written", 0, failingSet(MIB_VLAN_ENABLED), "1", EMPTY_TABLE,
            TABLE_UNCHANGED,
            {"set MIB_VLAN_ENABLED (3413) 1 -> fail: injected fault",
             "ERR_MSG Set VLAN enable error!"}),
    refused("unreadable entry count", 0, failingGet(MIB_VLAN_TBL_NUM), "1", SINGLE_ENTRY,
            TABLE_UNCHANGED,
            {"set MIB_VLAN_ENABLED (3413) 1 -> ok", "ERR_MSG Get VLAN table entry number error!"})
        .printing(SWITCH_LINE),
    refused("table not emptied", 0, failingSet(MIB_VLAN_TBL_DELALL), "1", EMPTY_TABLE,
            TABLE_UNCHANGED,
            {"set MIB_VLAN_ENABLED (3413) 1 -> ok",
             "set MIB_VLAN_TBL_DELALL (265562) -> fail: injected fault",
             "ERR_MSG Delete all table error!"})
        .printing(SWITCH_LINE),
    refused("default entry not appended", 0, failingSet(MIB_VLAN_TBL_ADD), "1", EMPTY_TABLE,
            TABLE_UNCHANGED,
            {"set MIB_VLAN_ENABLED (3413) 1 -> ok", "set MIB_VLAN_TBL_DELALL (265562) -> ok",
             "set MIB_VLAN_TBL_ADD (68952) " DEFAULT_ENTRY_SHOWN " -> fail: injected fault",
             "ERR_MSG Add VLAN table entry error!"})
        .printing(SWITCH_LINE),
    refused("mode word not written: no commit, no reply", 0, failingSet(MIB_VLAN_OPMODE), "1",
            EMPTY_TABLE, TABLE_DEFAULT_ONLY,
            {"set MIB_VLAN_ENABLED (3413) 1 -> ok", SEED, SEEDED_NAT_PORT_VIDS,
             "set MIB_VLAN_OPMODE (3412) 4 -> fail: injected fault",
             "ERR_MSG Set VLAN OPMODE error!"})
        .printing(REFRESHED_LINES),
    // Untested: a failed commit still restarts and replies.
    switched("failed commit goes unnoticed", 0, "0", EMPTY_TABLE, TABLE_UNCHANGED,
             {"set MIB_VLAN_ENABLED (3413) 0 -> ok", "set MIB_VLAN_OPMODE (3412) 4 -> ok",
              "commit 4 -> fail: injected fault", "websSetCfgResponse 30 reserv"})
        .despite(FAILING_COMMIT)
        .printing(SWITCH_LINE),
};

// Computed beside the definition because the header declares the array without a length, and
// sizeof does not work on an incomplete type. The runners take the row count from here, so adding
// a row needs no other edit. Both constants get external linkage from their extern declarations in
// the header; without that include, const would keep them private to this source and the runners
// would not link.
const size_t SWITCH_ROW_COUNT = sizeof SWITCH_ROWS / sizeof SWITCH_ROWS[0];
