// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// getOtherConfig's cases shared by tests/unit/ and tests/target/: the reply as cJSON prints it,
// and the band as it is reported on a router whose radios do not answer.
#pragma once

// The reply: the 24 members in their order, with the band and whether wlan0 and wlan1 answer as
// the three %d.
constexpr const char *OTHER_CONFIG_REPLY_FORMAT = "{\n"
                                                  "\t\"wlan_mssid_num\":\t4,\n"
                                                  "\t\"isPocketRouter\":\t0,\n"
                                                  "\t\"wlan_support_92D\":\t1,\n"
                                                  "\t\"wlanBand2G5GSelect\":\t%d,\n"
                                                  "\t\"wlanValid[0]\":\t%d,\n"
                                                  "\t\"wlanValid[1]\":\t%d,\n"
                                                  "\t\"portDisplayName[1]\":\t\"port1\",\n"
                                                  "\t\"portDisplayName[2]\":\t\"port2\",\n"
                                                  "\t\"portDisplayName[3]\":\t\"port3\",\n"
                                                  "\t\"portDisplayName[4]\":\t\"port4\",\n"
                                                  "\t\"portDisplayName[5]\":\t\"port5\",\n"
                                                  "\t\"portDisplayName[6]\":\t\"wlan1\",\n"
                                                  "\t\"portDisplayName[7]\":\t\"wlan1-va1\",\n"
                                                  "\t\"portDisplayName[8]\":\t\"wlan1-va2\",\n"
                                                  "\t\"portDisplayName[9]\":\t\"wlan1-va3\",\n"
                                                  "\t\"portDisplayName[10]\":\t\"wlan1-va4\",\n"
                                                  "\t\"portDisplayName[11]\":\t\"wlan1-vxd\",\n"
                                                  "\t\"portDisplayName[12]\":\t\"wlan2\",\n"
                                                  "\t\"portDisplayName[13]\":\t\"wlan2-va1\",\n"
                                                  "\t\"portDisplayName[14]\":\t\"wlan2-va2\",\n"
                                                  "\t\"portDisplayName[15]\":\t\"wlan2-va3\",\n"
                                                  "\t\"portDisplayName[16]\":\t\"wlan2-va4\",\n"
                                                  "\t\"portDisplayName[17]\":\t\"wlan2-vxd\",\n"
                                                  "\t\"isHwNatEnabled\":\t1\n"
                                                  "}";

// The band comes from the store, 0 when unreadable.
struct BandRow {
    const char *name;
    int stored;
    bool readFails;
    int reported;
};

constexpr BandRow BAND_ROWS[] = {
    {"band 2", 2, false, 2},
    {"negative band", -1, false, -1},
    {"large band", 123456789, false, 123456789},
    {"unreadable band", 2, true, 0},
};
