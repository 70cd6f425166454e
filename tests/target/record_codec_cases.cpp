// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The VLAN record is little-endian with its 16-bit vid at the odd offset 1, on every router:
// what the module reads back are the bytes it wrote (the setters' case tables check those) on a
// big-endian core as on a little-endian one, and no load traps there.
#include <stdio.h>

#include "tests/support/expected_report.h"
#include "tests/target/driver.h"

namespace
{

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
    {"reads every byte from its place", readsEveryByteFromItsPlace},
    {"asks for each entry by its index", asksForEachEntryByItsIndex},
};

} // namespace

const DriverGroup RECORD_CODEC_CASES = DRIVER_GROUP("records", CASES);
