// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// setVlanConfig: every row of its case table (tests/cases/), each a request on a router in the
// row's operation mode with the row's records in the table and its store fault; then the reads
// before the writes, and the default entry's bytes.
#include "tests/cases/set_vlan_config_rows.h"
#include "tests/target/driver.h"

namespace
{

void runsEveryPath(void)
{
    for (size_t i = 0; i < SWITCH_ROW_COUNT; ++i) {
        const SwitchRow &row = SWITCH_ROWS[i];
        startRouter(row.opMode);
        caseRow(row.name);
        for (const char *const *record = row.table.texts; *record != nullptr; ++record)
            addRecord(*record);
        if (row.countOverridden)
            storeOverrideCount(row.count);
        expectInt("fault injected", injectFault(row.fault), 1);
        storeSucceedWith(row.successResult);
        const char *const withField[] = {"vlanEnabled", row.vlanEnabled, nullptr};
        expectInt("result",
                  callRegisteredHook("setVlanConfig", row.vlanEnabled ? withField : nullptr),
                  row.result);
        expectWrites("writes and ending", writesAndEnding(), row.calls.texts);
        expectRecords("table entries after", recordsAfter(row).texts);
    }
}

// The fullest path, reads included, in the order the store sees them up to the refresh.
void readsBeforeItWrites(void)
{
    const char *const fields[] = {"vlanEnabled", "0", nullptr};
    expectInt("result", callRegisteredHook("setVlanConfig", fields), 0);
    const char *const calls[] = {"get MIB_OP_MODE (192) -> 0",
                                 "websGetVar vlanEnabled",
                                 "get MIB_VLAN_ENABLED (3413) -> 0",
                                 "set MIB_VLAN_ENABLED (3413) 0 -> ok",
                                 TAIL(4),
                                 nullptr};
    expectLines("calls", conversation(), calls);
    expectInt("stored mode word", storeInt(MIB_VLAN_OPMODE), 4);
}

// What the seed leaves in the store, byte for byte.
void storesTheDefaultEntry(void)
{
    const char *const fields[] = {"vlanEnabled", "1", nullptr};
    addRecord("01 64 00 00 05 00 00 00 00 00 00 00");
    addRecord("01 65 00 00 06 00 00 00 00 00 00 00");
    expectInt("result", callRegisteredHook("setVlanConfig", fields), 0);
    uint8_t record[VLAN_ENTRY_SIZE];
    expectInt("entries", storeTableCount(), 1);
    expectInt("entry 1 read", storeRecord(1, record), 1);
    const uint8_t seeded[VLAN_ENTRY_SIZE] = {1, 2, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < VLAN_ENTRY_SIZE; ++i)
        expectInt("entry 1 byte", record[i], seeded[i]);
    expectInt("switch", storeInt(MIB_VLAN_ENABLED), 1);
}

const DriverCase CASES[] = {
    {"runs every path", runsEveryPath},
    {"reads before it writes", readsBeforeItWrites},
    {"stores the default entry", storesTheDefaultEntry},
};

} // namespace

const DriverGroup SET_VLAN_CONFIG_CASES = DRIVER_GROUP("setVlanConfig", CASES);
