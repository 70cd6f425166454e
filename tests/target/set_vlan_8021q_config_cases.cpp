// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// setVlan8021Q_Config: every row of its case table (tests/cases/), each a request on a router
// in the row's operation mode with the row's records in the table and its store fault.
#include "tests/cases/set_vlan_8021q_config_rows.h"
#include "tests/target/driver.h"

namespace
{

void runsEveryPath(void)
{
    for (size_t i = 0; i < APPLY_ROW_COUNT; ++i) {
        const ApplyRow &row = APPLY_ROWS[i];
        startRouter(row.opMode);
        caseRow(row.name);
        for (const char *const *record = row.table.texts; *record != nullptr; ++record)
            addRecord(*record);
        expectInt("fault injected", injectFault(row.fault), 1);
        expectInt("result", callRegisteredHook("setVlan8021Q_Config", row.fields.texts),
                  row.result);
        expectLines("writes and ending", writesAndEnding(), row.writes.texts);
        if (row.tableAfter.texts[0] != nullptr)
            expectRecords("table after", row.tableAfter.texts);
    }
}

const DriverCase CASES[] = {
    {"runs every path", runsEveryPath},
};

} // namespace

const DriverGroup SET_VLAN_8021Q_CONFIG_CASES = DRIVER_GROUP("setVlan8021Q_Config", CASES);
