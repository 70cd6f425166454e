// getVlan8021Q_Config: the header, every entry that holds a slot's port, slot by slot, read
// afresh from the store; no reply at all when an entry cannot be read.
#include <stdio.h>

#include "devhost/tests/expected_report.h"
#include "tests/target/driver.h"

namespace
{

const char *const DEFAULT_ENTRY = "01 02 00 00 10 00 00 00 00 00 00 00";

// Mode 0 with the entry that switching VLAN support on seeds: the WAN stop leaves slot 1
// without a piece; slot 5 holds vid 2, untagged.
void reportsTheSeededEntry(void)
{
    storeSetInt(MIB_VLAN_ENABLED, 1);
    addRecord(DEFAULT_ENTRY);
    expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), 0);
    ExpectedReport expected;
    reportHeader(&expected, 1, 0, 1);
    reportDisabled(&expected, 2, 4);
    reportMember(&expected, 5, 2, "Bridge", 0);
    reportDisabled(&expected, 6, 17);
    reportClose(&expected);
    expectInt("replies", exchange().replyCount, 1);
    expectText("reply", exchange().replyText, expected.text);

    const char *calls[32] = {"get MIB_OP_MODE (192) -> 0", "get MIB_VLAN_ENABLED (3413) -> 1",
                             "get MIB_OP_MODE (192) -> 0", "get MIB_VLAN_TBL_NUM (3414) -> 1"};
    int count = 4;
    for (int slot = 1; slot <= 17; ++slot)
        calls[count++] = "get MIB_VLAN_TBL (36183) entry 1 -> {forwardRule 1, vid 2, membermask "
                         "0x10, taggedmask 0x0}";
    calls[count++] = "websGetCfgResponse";
    calls[count] = nullptr;
    expectLines("calls", conversation(), calls);
}

void reportsAnEmptyTable(void)
{
    expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), 0);
    ExpectedReport expected;
    reportHeader(&expected, 0, 0, 1);
    reportClose(&expected);
    expectText("reply", exchange().replyText, expected.text);
}

struct ModeRow {
    const char *name;
    int opMode;
    int wanPortId;
    const char *nat;    // forward text of forwardRule 0
    const char *bridge; // and of 1
};

// Slot 1 is the WAN port but in mode 1: in mode 0 the bridge entry after the NAT entry ends it.
const ModeRow MODES[] = {
    {"mode 0", 0, 1, "NAT", "Bridge"},
    {"mode 1", 1, 18, "Bridge", "Bridge"},
    {"mode 2", 2, 1, "", ""},
};

// A NAT entry on ports 0 and 1 (vid 10, port 1 tagged), then two bridge entries sharing port 2.
void namesTheForwardingByMode(void)
{
    for (const ModeRow &row : MODES) {
        startRouter(row.opMode);
        caseRow(row.name);
        storeSetInt(MIB_VLAN_ENABLED, 1);
        addRecord("00 0a 00 00 03 00 00 00 02 00 00 00");
        addRecord("01 64 00 00 05 00 00 00 00 00 00 00");
        addRecord("01 c8 00 00 04 00 00 00 04 00 00 00");
        expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), 0);
        ExpectedReport expected;
        reportHeader(&expected, 1, row.opMode, row.wanPortId);
        reportMember(&expected, 1, 10, row.nat, 1);
        if (row.opMode != 0)
            reportMember(&expected, 1, 100, row.bridge, 0);
        reportMember(&expected, 2, 10, row.nat, 1);
        reportMember(&expected, 3, 100, row.bridge, 0);
        reportMember(&expected, 3, 200, row.bridge, 1);
        reportDisabled(&expected, 4, 17);
        reportClose(&expected);
        expectText("reply", exchange().replyText, expected.text);
    }
}

// Entry 3 of 3 cannot be read: the text built so far is dropped. Slot 1 stops at bridge entry
// 1 (the WAN stop); slot 2 reads on to entry 3.
void sendsNothingWhenAnEntryCannotBeRead(void)
{
    addRecord("01 64 00 00 05 00 00 00 00 00 00 00");
    addRecord("01 65 00 00 06 00 00 00 00 00 00 00");
    storeOverrideCount(3);
    expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), -1);
    expectInt("replies", exchange().replyCount, 0);
    expectInt("messages", exchange().messageCount, 0);
    const char *const calls[] = {
        "get MIB_OP_MODE (192) -> 0",
        "get MIB_VLAN_ENABLED (3413) -> 0",
        "get MIB_OP_MODE (192) -> 0",
        "get MIB_VLAN_TBL_NUM (3414) -> 3",
        "get MIB_VLAN_TBL (36183) entry 1 -> {forwardRule 1, vid 100, membermask 0x5, taggedmask "
        "0x0}",
        "get MIB_VLAN_TBL (36183) entry 1 -> {forwardRule 1, vid 100, membermask 0x5, taggedmask "
        "0x0}",
        "get MIB_VLAN_TBL (36183) entry 2 -> {forwardRule 1, vid 101, membermask 0x6, taggedmask "
        "0x0}",
        "get MIB_VLAN_TBL (36183) entry 3 -> fail: no entry 3, the table holds 2",
        nullptr};
    expectLines("calls", conversation(), calls);
}

// An unreadable mode stays -1: no forward text, no WAN stop.
void reportsAnUnreadableModeAsMinusOne(void)
{
    addRecord("01 64 00 00 01 00 00 00 00 00 00 00");
    storeFailNext(STORE_GET, MIB_OP_MODE, 0);
    expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), 0);
    ExpectedReport expected;
    reportHeader(&expected, 0, -1, 1);
    reportMember(&expected, 1, 100, "", 0);
    reportDisabled(&expected, 2, 17);
    reportClose(&expected);
    expectText("reply", exchange().replyText, expected.text);
}

const DriverCase CASES[] = {
    {"reports the seeded entry", reportsTheSeededEntry},
    {"reports an empty table", reportsAnEmptyTable},
    {"names the forwarding by mode", namesTheForwardingByMode},
    {"sends nothing when an entry cannot be read", sendsNothingWhenAnEntryCannotBeRead},
    {"reports an unreadable mode as -1", reportsAnUnreadableModeAsMinusOne},
};

} // namespace

const DriverGroup GET_VLAN_8021Q_CONFIG_CASES = DRIVER_GROUP("getVlan8021Q_Config", CASES);
