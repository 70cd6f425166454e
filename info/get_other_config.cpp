#include <stdint.h>

#include "module/vlancfg.h"
#include "platform/format_text.h"
#include "platform/items.h"
#include "platform/json_reply.h"
#include "platform/store_access.h"

namespace
{

enum FactSource : uint8_t {
    FACT_FIXED,      // value
    FACT_BAND,       // MIB_WLAN_BAND_SELECT as stored
    FACT_WLAN_VALID, // 1 when interface "wlan<value>" answers the station query, else 0
    FACT_PORT_NAME,  // PORT_DISPLAY_NAMES[value]
};

// Longest key, "portDisplayName[17]", and its terminating zero.
constexpr size_t FACT_KEY_SIZE = 20;

struct Fact {
    char key[FACT_KEY_SIZE];
    FactSource source;
    uint8_t value;
};

// Longest name, "wlan1-va1", and its terminating zero.
constexpr size_t PORT_NAME_SIZE = 10;

// The pages number the radios from 1, the interfaces from 0: both stand as the router names them.
constexpr char PORT_DISPLAY_NAMES[][PORT_NAME_SIZE] = {
    "port1",     "port2",     "port3",     "port4",     "port5",     "wlan1",
    "wlan1-va1", "wlan1-va2", "wlan1-va3", "wlan1-va4", "wlan1-vxd", "wlan2",
    "wlan2-va1", "wlan2-va2", "wlan2-va3", "wlan2-va4", "wlan2-vxd",
};

// The reply's members, in the order the pages receive them.
constexpr Fact FACTS[] = {
    {"wlan_mssid_num", FACT_FIXED, 4},           {"isPocketRouter", FACT_FIXED, 0},
    {"wlan_support_92D", FACT_FIXED, 1},         {"wlanBand2G5GSelect", FACT_BAND, 0},
    {"wlanValid[0]", FACT_WLAN_VALID, 0},        {"wlanValid[1]", FACT_WLAN_VALID, 1},
    {"portDisplayName[1]", FACT_PORT_NAME, 0},   {"portDisplayName[2]", FACT_PORT_NAME, 1},
    {"portDisplayName[3]", FACT_PORT_NAME, 2},   {"portDisplayName[4]", FACT_PORT_NAME, 3},
    {"portDisplayName[5]", FACT_PORT_NAME, 4},   {"portDisplayName[6]", FACT_PORT_NAME, 5},
    {"portDisplayName[7]", FACT_PORT_NAME, 6},   {"portDisplayName[8]", FACT_PORT_NAME, 7},
    {"portDisplayName[9]", FACT_PORT_NAME, 8},   {"portDisplayName[10]", FACT_PORT_NAME, 9},
    {"portDisplayName[11]", FACT_PORT_NAME, 10}, {"portDisplayName[12]", FACT_PORT_NAME, 11},
    {"portDisplayName[13]", FACT_PORT_NAME, 12}, {"portDisplayName[14]", FACT_PORT_NAME, 13},
    {"portDisplayName[15]", FACT_PORT_NAME, 14}, {"portDisplayName[16]", FACT_PORT_NAME, 15},
    {"portDisplayName[17]", FACT_PORT_NAME, 16}, {"isHwNatEnabled", FACT_FIXED, 1},
};

cJSON *factValue(const Fact &fact)
{
    switch (fact.source) {
    case FACT_FIXED:
        return cJSON_CreateNumber(fact.value);
    case FACT_BAND: {
        // An unreadable band selection is reported as 0.
        int band = 0;
        readIntItem(MIB_WLAN_BAND_SELECT, &band);
        return cJSON_CreateNumber(band);
    }
    case FACT_WLAN_VALID: {
        char ifname[16];
        formatText(ifname, sizeof ifname, "wlan%d", fact.value);
        // Only whether the interface answers counts, not how many stations it has.
        int stations = 0;
        return cJSON_CreateNumber(getWlStaNum(ifname, &stations) >= 0 ? 1 : 0);
    }
    case FACT_PORT_NAME:
        return cJSON_CreateString(PORT_DISPLAY_NAMES[fact.value]);
    }
    return nullptr;
}

} // namespace

int getOtherConfig(void *conn, void *, void *replyTo)
{
    cJSON *reply = cJSON_CreateObject();
    bool complete = reply != nullptr;
    for (const Fact &fact : FACTS) {
        if (!complete)
            break;
        complete = addJsonMember(reply, fact.key, factValue(fact));
    }
    return sendJsonReply(conn, replyTo, reply, complete);
}
