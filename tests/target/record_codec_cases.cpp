// The VLAN record is little-endian with its 16-bit vid at the odd offset 1, on every router:
// what the module writes and what it reads back are the same bytes on a big-endian core as on a
// little-endian one, and no load traps there.
#include <stdio.h>

#include "devhost/tests/expected_report.h"
#include "tests/cases/setter_rows.h"
#include "tests/target/driver.h"

namespace
{

// Slots 9 and 17 (port positions 8 and 16) tagged on vid 0x1234: every byte of both masks and
// of the vid is a different one, the WAN bit added in mode 0.
void writesEveryByteInItsPlace(void)
{
    const char *const fields[] = {
        "vlanEnabled", "1",    "Enable_9",  "1", "vlan_forward_9",  "2", "vlan_tag_9",  "1",
        "vlan_id_9",   "4660", "Enable_17", "1", "vlan_forward_17", "2", "vlan_tag_17", "1",
        "vlan_id_17",  "4660", nullptr};
    expectInt("result", callRegisteredHook("setVlan8021Q_Config", fields), 0);
    const char *const writes[] = {"set MIB_VLAN_TBL_DELALL (265562) -> ok",
                                  "set MIB_VLAN_ENABLED (3413) 1 -> ok",
                                  "set MIB_HW_NAT_LAN_VID (3410) 9 -> ok",
                                  "set MIB_VLAN_TBL_ADD (68952) {forwardRule 1, vid 4660, "
                                  "membermask 0x10101, taggedmask 0x10101} -> ok, entry 1",
                                  "set MIB_HW_NAT_PORT_VID (3411) [8 9 9 9 9 9 9 9 4660 9 9 9 9 9 "
                                  "9 9 4660 0 0 0 0 0 0 0] -> ok",
                                  TAIL(4),
                                  nullptr};
    expectLines("writes and ending", writesAndEnding(), writes);
    uint8_t record[VLAN_ENTRY_SIZE];
    const uint8_t expected[VLAN_ENTRY_SIZE] = {1, 0x34, 0x12, 0, 1, 1, 1, 0, 1, 1, 1, 0};
    expectInt("entry 1 read", storeRecord(1, record), 1);
    for (int i = 0; i < VLAN_ENTRY_SIZE; ++i)
        expectInt("stored byte", record[i], expected[i]);
}

// Records put into the store as bytes come back in the report with their own values: vid
// 0xff01 and 0x0102, masks with bits in their second and third bytes.
void readsEveryByteFromItsPlace(void)
{
    startRouter(1);
    storeSetInt(MIB_VLAN_ENABLED, 1);
    addRecord("01 01 ff 00 00 01 01 00 00 00 00 00");
    addRecord("01 02 01 00 00 00 01 00 00 00 01 00");
    expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), 0);
    ExpectedReport expected;
    reportHeader(&expected, 1, 1, 18);
    reportDisabled(&expected, 1, 8);
    reportMember(&expected, 9, 65281, "Bridge", 0);
    reportDisabled(&expected, 10, 16);
    reportMember(&expected, 17, 65281, "Bridge", 0);
    reportMember(&expected, 17, 258, "Bridge", 1);
    reportClose(&expected);
    expectText("reply", exchange().replyText, expected.text);
}

// The table read request carries the entry index in byte 0, whatever the machine's order.
void asksForEachEntryByItsIndex(void)
{
    addRecord("00 07 00 00 01 00 00 00 00 00 00 00");
    addRecord("01 08 00 00 02 00 00 00 00 00 00 00");
    const char *const fields[] = {"vlanEnabled", "1", nullptr};
    expectInt("result", callRegisteredHook("setVlanConfig", fields), 0);
    expectInt("entries", storeTableCount(), 1);
    int reads = 0;
    for (int position = 0; position < storeLoggedCount(); ++position) {
        const StoreCall *call = storeLoggedCall(position);
        if (call->operation != STORE_GET || call->id != MIB_VLAN_TBL)
            continue;
        ++reads;
        expectInt("index in byte 0", call->request[0], 1);
        expectInt("entry asked for", call->entry, 1);
    }
    expectInt("at least one table read by the refresh", reads > 0, 1);
}

const DriverCase CASES[] = {
    {"writes every byte in its place", writesEveryByteInItsPlace},
    {"reads every byte from its place", readsEveryByteFromItsPlace},
    {"asks for each entry by its index", asksForEachEntryByItsIndex},
};

} // namespace

const DriverGroup RECORD_CODEC_CASES = DRIVER_GROUP("records", CASES);
