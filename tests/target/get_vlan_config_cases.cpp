// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// getVlanConfig: every row of its case table (tests/cases/).
#include "tests/cases/get_vlan_config_rows.h"
#include "tests/target/driver.h"

namespace
{

void repliesWithTheStoredSwitch(void)
{
    for (const ReportSwitchRow &row : REPORT_SWITCH_ROWS) {
        // The row name is passed to the driver ahead of the checks, and the switch is stored even
        // for a row whose read fails.
        startRouter(0);
        caseRow(row.name);
        storeSetInt(MIB_VLAN_ENABLED, row.stored);
        // Skip count 0 lets no matching read pass first, so the fault hits the handler's only read
        // of the switch.
        if (row.readFails)
            storeFailNext(STORE_GET, MIB_VLAN_ENABLED, 0);
        expectInt("result", callRegisteredHook("getVlanConfig", REPORT_SWITCH_FIELDS), 0);
        char read[64];
        // One read and one reply are the whole expected conversation. The request carries fields,
        // yet no websGetVar line is listed, so a handler that began to fetch them would fail here.
        const char *const calls[] = {
            intReadLine(read, sizeof read, MIB_VLAN_ENABLED, row.readFails, row.stored),
            "websGetCfgResponse", nullptr};
        expectLines("calls", conversation(), calls);
        expectInt("replies", exchange().replyCount, 1);
        expectText("reply", exchange().replyText, row.reply);
    }
}

const DriverCase CASES[] = {
    {"replies with the stored switch", repliesWithTheStoredSwitch},
};

} // namespace

const DriverGroup GET_VLAN_CONFIG_CASES = DRIVER_GROUP("getVlanConfig", CASES);
