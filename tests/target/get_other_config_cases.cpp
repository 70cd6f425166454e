// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// getOtherConfig and getWlStaNum on a machine without wireless interfaces: both radios report
// absent, the band comes from the store (0 when unreadable), and the 24 members are printed as
// cJSON formats them, numbers through the soft-float runtime.
#include <stdio.h>

#include "module/vlancfg.h"
#include "tests/cases/get_other_config_rows.h"
#include "tests/target/driver.h"

namespace
{

void reportsTheBandAndNoRadio(void)
{
    for (const BandRow &row : BAND_ROWS) {
        startRouter(0);
        caseRow(row.name);
        storeSetInt(MIB_WLAN_BAND_SELECT, row.stored);
        if (row.readFails)
            storeFailNext(STORE_GET, MIB_WLAN_BAND_SELECT, 0);
        const char *const fields[] = {"wlanValid[0]", "1", nullptr};
        expectInt("result", callRegisteredHook("getOtherConfig", fields), 0);
        char expected[2048];
        snprintf(expected, sizeof expected, OTHER_CONFIG_REPLY_FORMAT, row.reported, 0, 0);
        expectInt("replies", exchange().replyCount, 1);
        expectText("reply", exchange().replyText, expected);
        char read[64];
        const char *const calls[] = {
            intReadLine(read, sizeof read, MIB_WLAN_BAND_SELECT, row.readFails, row.reported),
            "websGetCfgResponse", nullptr};
        expectLines("calls", conversation(), calls);
    }
}

// No interface answers: -1, and the count is left alone.
void findsNoStationsWithoutRadios(void)
{
    const char *const names[] = {"wlan0", "wlan1", "lo", "no-such-if"};
    for (const char *name : names) {
        caseRow(name);
        int count = 4242;
        expectInt("result", getWlStaNum(name, &count), -1);
        expectInt("count", count, 4242);
    }
}

const DriverCase CASES[] = {
    {"reports the band and no radio", reportsTheBandAndNoRadio},
    {"finds no stations without radios", findsNoStationsWithoutRadios},
};

} // namespace

const DriverGroup GET_OTHER_CONFIG_CASES = DRIVER_GROUP("getOtherConfig", CASES);
