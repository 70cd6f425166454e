// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// getVlan8021Q_Config's cases, one row per request: the header, then slot by slot every entry
// that holds the slot's port, read afresh from the store, named by the operation mode's forward
// text; in mode 0 the WAN slot ends at its first bridge entry; an unreadable mode reported as -1;
// nothing sent when an entry cannot be read. Run by tests/unit/ and tests/target/.
#pragma once

#include <limits.h>
#include <stddef.h>

#include "devhost/store/store_core_setup.h"
#include "platform/items.h"
#include "tests/cases/setter_rows.h"
#include "tests/support/expected_report.h"

// One piece of the report after its header: an entry's member piece on a slot, or the disabled
// pieces of the slots slot to lastSlot.
struct ReportPiece {
    int slot;
    int lastSlot; // 0 for a member piece
    unsigned vid;
    const char *forward;
    int tag;
};

constexpr ReportPiece memberPiece(int slot, unsigned vid, const char *forward, int tag)
{
    return {slot, 0, vid, forward, tag};
}

constexpr ReportPiece disabledSlots(int from, int to)
{
    return {from, to, 0, "", 0};
}

// The pieces of a braced list, a zero slot after the last.
constexpr size_t PIECE_LIST_LIMIT = 12;
struct PieceList {
    ReportPiece pieces[PIECE_LIST_LIMIT];
};

template <size_t N> constexpr PieceList pieceList(const ReportPiece (&list)[N])
{
    static_assert(N < PIECE_LIST_LIMIT, "one more than the list holds, for the final zero slot");
    PieceList kept{};
    for (size_t i = 0; i < N; ++i)
        kept.pieces[i] = list[i];
    return kept;
}
constexpr PieceList NO_PIECES = {};

// Every call of a request that reads three entries in each of the 17 slots.
constexpr size_t CALL_LIST_LIMIT = 64;
using CallList = Texts<CALL_LIST_LIMIT>;
template <size_t N> constexpr CallList callList(const char *const (&list)[N])
{
    return texts<CALL_LIST_LIMIT>(list);
}
constexpr CallList CALLS_NOT_LISTED = {};

constexpr size_t FAILING_CALL_LIMIT = 2;

struct ReportRow {
    const char *name;
    int opMode;     // stored
    int enabled;    // stored, and reported as it is
    TextList table; // the records, in hex
    // Store calls made to fail by number (0 for none): 1 is the report's mode read, 3 the WAN
    // port rule's own, 4 the count.
    int failingCalls[FAILING_CALL_LIMIT];
    bool countOverridden;
    int count; // what MIB_VLAN_TBL_NUM reports instead of the table's size, when overridden
    int result;
    // The reply, when result is 0: the header with the reported mode and the WAN port's slot id,
    // the pieces, the closing bracket.
    int reportedMode;
    int wanPortId;
    PieceList pieces;
    bool printed;   // the handler prints the reply as "len:<length>,responseStr:<reply>"
    CallList calls; // every store and framework call in order, when listed
    // The reply written out in full, where the row gives it: holds the pieces' builder to the
    // text the page reads.
    const char *spelledOut;
    // An integer read by number (0 for none) that answers givenValue instead of the stored one.
    int givenCall;
    int givenValue;
    int successResult; // what the store reports for a call that succeeded; 0 for its own 1

    constexpr ReportRow failingCall(int number) const
    {
        ReportRow row = *this;
        for (int &failing : row.failingCalls)
            if (failing == 0) {
                failing = number;
                break;
            }
        return row;
    }
    constexpr ReportRow countingAs(int reported) const
    {
        ReportRow row = *this;
        row.countOverridden = true;
        row.count = reported;
        return row;
    }
    constexpr ReportRow printingTheReply() const
    {
        return changed(*this, &ReportRow::printed, true);
    }
    constexpr ReportRow spellingOut(const char *reply) const
    {
        return changed(*this, &ReportRow::spelledOut, reply);
    }
    constexpr ReportRow answeringCall(int number, int value) const
    {
        ReportRow row = *this;
        row.givenCall = number;
        row.givenValue = value;
        return row;
    }
    constexpr ReportRow succeedingWith(int result) const
    {
        return changed(*this, &ReportRow::successResult, result);
    }
    template <size_t N> constexpr ReportRow listingCalls(const char *const (&list)[N]) const
    {
        return changed(*this, &ReportRow::calls, callList(list));
    }
};

// A request answered with the report.
template <size_t T, size_t P>
constexpr ReportRow reported(const char *name, int opMode, int enabled,
                             const char *const (&table)[T], int reportedMode, int wanPortId,
                             const ReportPiece (&pieces)[P])
{
    return {name,
            opMode,
            enabled,
            textList(table),
            {},
            false,
            0,
            0,
            reportedMode,
            wanPortId,
            pieceList(pieces),
            false,
            CALLS_NOT_LISTED,
            nullptr,
            0,
            0,
            0};
}
// The same with the header alone.
constexpr ReportRow reported(const char *name, int opMode, int enabled, TextList table,
                             int reportedMode, int wanPortId)
{
    return {name,      opMode, enabled,          table,   {}, false, 0, 0, reportedMode, wanPortId,
            NO_PIECES, false,  CALLS_NOT_LISTED, nullptr, 0,  0,     0};
}
template <size_t T>
constexpr ReportRow reported(const char *name, int opMode, int enabled,
                             const char *const (&table)[T], int reportedMode, int wanPortId)
{
    return reported(name, opMode, enabled, textList(table), reportedMode, wanPortId);
}

// A request that ends with -1 and sends nothing.
template <size_t T>
constexpr ReportRow unanswered(const char *name, int opMode, int enabled,
                               const char *const (&table)[T])
{
    return {name, opMode,    enabled, textList(table),  {},      false, 0, -1, 0,
            0,    NO_PIECES, false,   CALLS_NOT_LISTED, nullptr, 0,     0, 0};
}

// The calls as the call logs write them (devhost/store/store_call_line.h).
#define MODE_READ(mode) "get MIB_OP_MODE (192) -> " #mode
// The report's reads before the table: the operation mode, the switch, the WAN port rule's mode,
// the count.
#define HEAD_READS(mode, enabled, count)                                                           \
    MODE_READ(mode), "get MIB_VLAN_ENABLED (3413) -> " #enabled, MODE_READ(mode),                  \
        "get MIB_VLAN_TBL_NUM (3414) -> " #count
#define ENTRY_READ(n, rule, vid, members, tagged)                                                  \
    "get MIB_VLAN_TBL (36183) entry " #n " -> {forwardRule " #rule ", vid " #vid                   \
    ", membermask " #members ", taggedmask " #tagged "}"
#define IN_EVERY_SLOT(...)                                                                         \
    __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__,     \
        __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, \
        __VA_ARGS__, __VA_ARGS__, __VA_ARGS__
#define REPORT_SENT "websGetCfgResponse"

// Port 0 alone (the WAN port) and every port, in the record's bytes.
#define NAT_ON_PORT_0(vid) "00 " vid " 00 01 00 00 00 00 00 00 00"
#define BRIDGE_ON_PORT_0(vid) "01 " vid " 00 01 00 00 00 00 00 00 00"
#define BRIDGE_ON_EVERY_PORT "01 02 00 00 ff ff 01 00 00 00 00 00"

// Three entries, one per forward rule: NAT on port 1, bridge on port 2, rule 7 on port 3.
#define ONE_ENTRY_PER_RULE                                                                         \
    {                                                                                              \
        "00 0a 00 00 02 00 00 00 00 00 00 00", "01 14 00 00 04 00 00 00 00 00 00 00",              \
            "07 1e 00 00 08 00 00 00 00 00 00 00"                                                  \
    }
// What ONE_ENTRY_PER_RULE reports with the rules' forward texts; slot 1 holds nothing, and is
// left without a piece when the WAN slot stops at the bridge entry.
#define PER_RULE_PIECES(nat, bridge, other)                                                        \
    memberPiece(2, 10, nat, 0), memberPiece(3, 20, bridge, 0), memberPiece(4, 30, other, 0),       \
        disabledSlots(5, 17)

// A NAT entry on ports 0 and 1 (vid 10, port 1 tagged), then two bridge entries sharing port 2
// (vid 100 on ports 0 and 2, vid 200 tagged on port 2).
#define NAT_THEN_TWO_BRIDGES                                                                       \
    {                                                                                              \
        "00 0a 00 00 03 00 00 00 02 00 00 00", "01 64 00 00 05 00 00 00 00 00 00 00",              \
            "01 c8 00 00 04 00 00 00 04 00 00 00"                                                  \
    }

constexpr ReportRow REPORT_ROWS[] = {
    // The operation mode names the forwarding and decides the WAN port's slot id; an unreadable
    // mode names nothing and stops no slot, the WAN port rule reading the mode on its own.
    reported("Mode0", 0, 0, ONE_ENTRY_PER_RULE, 0, 1,
             {PER_RULE_PIECES("NAT", "Bridge", "Unknown")}),
    reported("Mode1", 1, 0, ONE_ENTRY_PER_RULE, 1, 18,
             {disabledSlots(1, 1), PER_RULE_PIECES("Bridge", "Bridge", "Bridge")}),
    reported("Mode2", 2, 0, ONE_ENTRY_PER_RULE, 2, 1,
             {disabledSlots(1, 1), PER_RULE_PIECES("", "", "")}),
    reported("ModeMinus1", -1, 0, ONE_ENTRY_PER_RULE, -1, 1,
             {disabledSlots(1, 1), PER_RULE_PIECES("", "", "")}),
    // Stored 0, but the report's own read failed: no names and no WAN stop.
    reported("UnreadableMode0", 0, 0, ONE_ENTRY_PER_RULE, -1, 1,
             {disabledSlots(1, 1), PER_RULE_PIECES("", "", "")})
        .failingCall(1),
    // The WAN port rule reads the mode itself and counts a failed read as 0.
    reported("UnreadableMode1", 1, 0, ONE_ENTRY_PER_RULE, -1, 18,
             {disabledSlots(1, 1), PER_RULE_PIECES("", "", "")})
        .failingCall(1),
    reported("Mode1UnreadableTwice", 1, 0, ONE_ENTRY_PER_RULE, -1, 1,
             {disabledSlots(1, 1), PER_RULE_PIECES("", "", "")})
        .failingCall(1)
        .failingCall(3),
    // Slot 1 is the WAN port but in mode 1: in mode 0 the bridge entry after the NAT entry ends
    // it.
    reported("mode 0", 0, 1, NAT_THEN_TWO_BRIDGES, 0, 1,
             {memberPiece(1, 10, "NAT", 1), memberPiece(2, 10, "NAT", 1),
              memberPiece(3, 100, "Bridge", 0), memberPiece(3, 200, "Bridge", 1),
              disabledSlots(4, 17)}),
    reported("mode 1", 1, 1, NAT_THEN_TWO_BRIDGES, 1, 18,
             {memberPiece(1, 10, "Bridge", 1), memberPiece(1, 100, "Bridge", 0),
              memberPiece(2, 10, "Bridge", 1), memberPiece(3, 100, "Bridge", 0),
              memberPiece(3, 200, "Bridge", 1), disabledSlots(4, 17)}),
    reported("mode 2", 2, 1, NAT_THEN_TWO_BRIDGES, 2, 1,
             {memberPiece(1, 10, "", 1), memberPiece(1, 100, "", 0), memberPiece(2, 10, "", 1),
              memberPiece(3, 100, "", 0), memberPiece(3, 200, "", 1), disabledSlots(4, 17)}),
    // An unreadable mode stays -1: no forward text, no WAN stop.
    reported("reports an unreadable mode as -1", 0, 0, {BRIDGE_ON_PORT_0("64 00")}, -1, 1,
             {memberPiece(1, 100, "", 0), disabledSlots(2, 17)})
        .failingCall(1),

    // Mode 0: an entry of another rule (2, 5) is "Unknown" and no bridge entry, so it does not end
    // the WAN slot; the bridge entry after it does.
    reported("UnknownEntriesBeforeTheBridgeEntryInTheWanSlot", 0, 1,
             {"02 32 00 00 09 00 00 00 00 00 00 00", NAT_ON_PORT_0("05 00"),
              "05 3c 00 00 01 00 00 00 01 00 00 00", BRIDGE_ON_PORT_0("06 00")},
             0, 1,
             {memberPiece(1, 50, "Unknown", 0), memberPiece(1, 5, "NAT", 0),
              memberPiece(1, 60, "Unknown", 1), disabledSlots(2, 3),
              memberPiece(4, 50, "Unknown", 0), disabledSlots(5, 17)}),
    // The report's mode read answers 0, the WAN port rule's own 1: mode 0's forward texts, and the
    // WAN port rule's "wanPortId" 18, which no slot is, so no WAN stop.
    reported("ModeReadsAnswering0Then1", 0, 1, {BRIDGE_ON_PORT_0("06 00"), NAT_ON_PORT_0("05 00")},
             0, 18,
             {memberPiece(1, 6, "Bridge", 0), memberPiece(1, 5, "NAT", 0), disabledSlots(2, 17)})
        .answeringCall(3, 1)
        .listingCalls({MODE_READ(0), "get MIB_VLAN_ENABLED (3413) -> 1", MODE_READ(1),
                       "get MIB_VLAN_TBL_NUM (3414) -> 2",
                       IN_EVERY_SLOT(ENTRY_READ(1, 1, 6, 0x1, 0x0), ENTRY_READ(2, 0, 5, 0x1, 0x0)),
                       REPORT_SENT}),
    // Any result but 0 is a success, the table reads' too.
    reported("AStoreReportingSuccessAsMinus1", 0, 1, {DEFAULT_ENTRY}, 0, 1,
             {disabledSlots(2, 4), memberPiece(5, 2, "Bridge", 0), disabledSlots(6, 17)})
        .succeedingWith(-1),

    // The WAN slot in mode 0 ends at its first bridge entry, whatever stands before it.
    reported("NatBeforeBridge", 0, 1, {NAT_ON_PORT_0("05 00"), BRIDGE_ON_PORT_0("06 00")}, 0, 1,
             {memberPiece(1, 5, "NAT", 0), disabledSlots(2, 17)}),
    // Stopped at entry 1 before any piece: neither member nor disabled piece.
    reported("BridgeBeforeNat", 0, 1, {BRIDGE_ON_PORT_0("06 00"), NAT_ON_PORT_0("05 00")}, 0, 1,
             {disabledSlots(2, 17)}),
    // Bridge, vid 7, ports 0 and 4.
    reported("BridgeHoldingWanAndPort4", 0, 1, {"01 07 00 00 11 00 00 00 00 00 00 00"}, 0, 1,
             {disabledSlots(2, 4), memberPiece(5, 7, "Bridge", 0), disabledSlots(6, 17)}),
    reported(
        "NoStopInMode1", 1, 1, {BRIDGE_ON_PORT_0("06 00"), NAT_ON_PORT_0("05 00")}, 1, 18,
        {memberPiece(1, 6, "Bridge", 0), memberPiece(1, 5, "Bridge", 0), disabledSlots(2, 17)}),

    // Mode 0 with the entry that switching VLAN support on seeds: the WAN stop leaves slot 1
    // without a piece, every other slot reads the entry once.
    reported("ReportsTheSeededDefaultEntry", 0, 1, {DEFAULT_ENTRY}, 0, 1,
             {disabledSlots(2, 4), memberPiece(5, 2, "Bridge", 0), disabledSlots(6, 17)})
        .listingCalls(
            {HEAD_READS(0, 1, 1), IN_EVERY_SLOT(ENTRY_READ(1, 1, 2, 0x10, 0x0)), REPORT_SENT})
        .spellingOut(
            "[{\"vlanEnabled\":\"1\",\"opMode\":\"0\",\"portNum\":\"17\",\"wanPortId\":\"1\","
            "\"maxvlannum\":\"16\",\"default_nat_lan_vid\":\"9\",\"default_nat_wan_vid\":\"8\"}\n"
            ",{\"Enable_2\":\"0\"}\n"
            ",{\"Enable_3\":\"0\"}\n"
            ",{\"Enable_4\":\"0\"}\n"
            ",{\"vlan_id_5\":\"2\",\"vlan_forward_5\":\"Bridge\",\"vlan_tag_5\":\"0\",\"Enable_5\":"
            "\"1\"}\n"
            ",{\"Enable_6\":\"0\"}\n"
            ",{\"Enable_7\":\"0\"}\n"
            ",{\"Enable_8\":\"0\"}\n"
            ",{\"Enable_9\":\"0\"}\n"
            ",{\"Enable_10\":\"0\"}\n"
            ",{\"Enable_11\":\"0\"}\n"
            ",{\"Enable_12\":\"0\"}\n"
            ",{\"Enable_13\":\"0\"}\n"
            ",{\"Enable_14\":\"0\"}\n"
            ",{\"Enable_15\":\"0\"}\n"
            ",{\"Enable_16\":\"0\"}\n"
            ",{\"Enable_17\":\"0\"}\n"
            "]"),
    reported("EveryEntryHoldingASlotAddsItsOwnPiece", 1, 1,
             {"01 64 00 00 44 00 00 00 40 00 00 00",  // ports 2 and 6, tagged on 6 only
              "01 c8 00 00 04 00 00 00 00 00 00 00",  // port 2, untagged
              "01 00 00 00 04 00 00 00 00 00 01 00",  // port 2, tagged on a port it lacks; vid 0
              "01 ff ff 00 00 00 01 00 00 00 00 00"}, // port 16
             1, 18,
             {disabledSlots(1, 2), memberPiece(3, 100, "Bridge", 1),
              memberPiece(3, 200, "Bridge", 0), memberPiece(3, 0, "Bridge", 1), disabledSlots(4, 6),
              memberPiece(7, 100, "Bridge", 1), disabledSlots(8, 16),
              memberPiece(17, 65535, "Bridge", 0)}),
    reported("NegativeCountDisablesEverySlotWithoutReadingTheTable", 0, 1, {BRIDGE_ON_EVERY_PORT},
             0, 1, {disabledSlots(1, 17)})
        .countingAs(-3)
        .listingCalls({HEAD_READS(0, 1, -3), REPORT_SENT}),
    // Mode 2, entries on ports 0, 1 and 2: every slot reads all three, in order.
    reported("ReadsEveryEntryAfreshForEachSlot", 2, 1,
             {NAT_ON_PORT_0("01 00"), "01 02 00 00 02 00 00 00 00 00 00 00",
              "01 03 00 00 04 00 00 00 00 00 00 00"},
             2, 1,
             {memberPiece(1, 1, "", 0), memberPiece(2, 2, "", 0), memberPiece(3, 3, "", 0),
              disabledSlots(4, 17)})
        .listingCalls({HEAD_READS(2, 1, 3),
                       IN_EVERY_SLOT(ENTRY_READ(1, 0, 1, 0x1, 0x0), ENTRY_READ(2, 1, 2, 0x2, 0x0),
                                     ENTRY_READ(3, 1, 3, 0x4, 0x0)),
                       REPORT_SENT}),

    // An empty table closes the report at once; the handler prints such a short reply.
    reported("reports an empty table", 0, 0, NO_RECORDS, 0, 1).printingTheReply(),
    reported("empty table", 2, 1, NO_RECORDS, 2, 1)
        .printingTheReply()
        .listingCalls({HEAD_READS(2, 1, 0), REPORT_SENT}),
    reported("unreadable count", 2, 1, {BRIDGE_ON_EVERY_PORT}, 2, 1)
        .failingCall(4)
        .printingTheReply()
        .listingCalls({MODE_READ(2), "get MIB_VLAN_ENABLED (3413) -> 1", MODE_READ(2),
                       "get MIB_VLAN_TBL_NUM (3414) -> fail: injected fault", REPORT_SENT}),
    reported("the longest header, printed whole", INT_MIN, INT_MIN, NO_RECORDS, INT_MIN, 1)
        .printingTheReply()
        .listingCalls({MODE_READ(-2147483648), "get MIB_VLAN_ENABLED (3413) -> -2147483648",
                       MODE_READ(-2147483648), "get MIB_VLAN_TBL_NUM (3414) -> 0", REPORT_SENT}),

    // Entry 3 of 3 cannot be read: the text built so far is dropped. Slot 1 stops at bridge entry
    // 1 (the WAN stop); slot 2 reads on to entry 3.
    unanswered("sends nothing when an entry cannot be read", 0, 0,
               {"01 64 00 00 05 00 00 00 00 00 00 00", "01 65 00 00 06 00 00 00 00 00 00 00"})
        .countingAs(3)
        .listingCalls({HEAD_READS(0, 0, 3), ENTRY_READ(1, 1, 100, 0x5, 0x0),
                       ENTRY_READ(1, 1, 100, 0x5, 0x0), ENTRY_READ(2, 1, 101, 0x6, 0x0),
                       "get MIB_VLAN_TBL (36183) entry 3 -> fail: no entry 3, the table holds 2"}),
};

// The report a row expects, as the page reads it.
inline void rowReport(const ReportRow &row, ExpectedReport *report)
{
    reportHeader(report, row.enabled, row.reportedMode, row.wanPortId);
    for (const ReportPiece *piece = row.pieces.pieces; piece->slot != 0; ++piece) {
        if (piece->lastSlot == 0)
            reportMember(report, piece->slot, piece->vid, piece->forward, piece->tag);
        else
            reportDisabled(report, piece->slot, piece->lastSlot);
    }
    reportClose(report);
}

// The row's store, over the settings already there: the mode, the switch, the records, the
// failing and answered calls, the success result and the count; false when the store takes no
// more.
inline bool arrangeRow(const ReportRow &row)
{
    storeSetInt(MIB_OP_MODE, row.opMode);
    storeSetInt(MIB_VLAN_ENABLED, row.enabled);
    storeClearTable();
    for (const char *const *hex = row.table.texts; *hex != nullptr; ++hex) {
        uint8_t record[VLAN_ENTRY_SIZE] = {};
        if (!recordFromHex(*hex, record) || !storeAddRecord(record))
            return false;
    }
    for (int number : row.failingCalls)
        if (number != 0 && !storeFailCallNumber(number))
            return false;
    if (row.givenCall != 0 && !storeGiveValue(row.givenCall, row.givenValue))
        return false;
    storeSucceedWith(row.successResult);
    if (row.countOverridden)
        storeOverrideCount(row.count);
    return true;
}
