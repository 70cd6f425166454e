// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// getVlan8021Q_Config: every row of its case table (tests/cases/), each a request on a router in
// the row's operation mode with the row's records, failing calls and count; then the result, the
// reply or its absence, and the calls where the row lists them.
#include "tests/cases/get_vlan_8021q_config_rows.h"
#include "tests/target/driver.h"

namespace
{

void repliesAsEachRowSays(void)
{
    for (const ReportRow &row : REPORT_ROWS) {
        startRouter(row.opMode);
        caseRow(row.name);
        expectInt("store arranged", arrangeRow(row), 1);
        expectInt("result", callRegisteredHook("getVlan8021Q_Config", nullptr), row.result);
        expectInt("replies", exchange().replyCount, row.result == 0 ? 1 : 0);
        expectInt("messages", exchange().messageCount, 0);
        if (row.result == 0) {
            ExpectedReport expected;
            rowReport(row, &expected);
            expectText("reply", exchange().replyText, expected.text);
            if (row.spelledOut != nullptr)
                expectText("reply spelled out", exchange().replyText, row.spelledOut);
        }
        if (row.calls.texts[0] != nullptr)
            expectLines("calls", conversation(), row.calls.texts);
    }
}

const DriverCase CASES[] = {
    {"replies as each row says", repliesAsEachRowSays},
};

} // namespace

const DriverGroup GET_VLAN_8021Q_CONFIG_CASES = DRIVER_GROUP("getVlan8021Q_Config", CASES);
