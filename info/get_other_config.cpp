// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <stdint.h>

#include "core/format_text.h"
#include "core/json_reply.h"
#include "core/store_access.h"
#include "core/wan_port.h"
#include "module/vlancfg.h"
#include "platform/items.h"

namespace
{

enum FactSource : uint8_t {
    FACT_FIXED,      // value
    FACT_BAND,       // MIB_WLAN_BAND_SELECT as stored
    FACT_WLAN_VALID, // 1 when interface "wlan<value>" answers the station query, else 0
    FACT_PORT_NAMES, // one member per slot N, "<key>[N]": PORT_DISPLAY_NAMES[N - 1]
};

// Longest key, "wlanBand2G5GSelect", and its terminating zero.
constexpr size_t FACT_KEY_SIZE = 19;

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
static_assert(sizeof PORT_DISPLAY_NAMES / PORT_NAME_SIZE == PORT_COUNT, "one name per slot");

// The reply's 24 members, in the order the pages receive them.
constexpr Fact FACTS[] = {
    {"wlan_mssid_num", FACT_FIXED, 4},       {"isPocketRouter", FACT_FIXED, 0},
    {"wlan_support_92D", FACT_FIXED, 1},     {"wlanBand2G5GSelect", FACT_BAND, 0},
    {"wlanValid[0]", FACT_WLAN_VALID, 0},    {"wlanValid[1]", FACT_WLAN_VALID, 1},
    {"portDisplayName", FACT_PORT_NAMES, 0}, {"isHwNatEnabled", FACT_FIXED, 1},
};

cJSON *factValue(const Fact &fact)
{
    switch (fact.source) {
    case FACT_FIXED:
        return cJSON_CreateNumber(fact.value);
    case FACT_BAND:
        // An unreadable band selection is reported as 0.
        return cJSON_CreateNumber(readIntItemOr(MIB_WLAN_BAND_SELECT, 0));
    case FACT_WLAN_VALID: {
        char ifname[16];
        formatText(ifname, sizeof ifname, "wlan%d", fact.value);
        // Only whether the interface answers counts, not how many stations it has.
        int stations = 0;
        return cJSON_CreateNumber(getWlStaNum(ifname, &stations) >= 0 ? 1 : 0);
    }
    case FACT_PORT_NAMES:
        break;
    }
    return nullptr;
}

// "portDisplayName[1]" to "portDisplayName[17]": the stem once, then each slot's number after it,
// written directly: through the formatter, the 17 numbers would cost more than the rest of the
// report's own work.
bool addPortNames(cJSON *reply, const Fact &fact)
{
    static_assert(PORT_COUNT < 100, "slot numbers of one or two digits");
    char key[FACT_KEY_SIZE + 4];
    const size_t stem = formatText(key, sizeof key, "%s[", fact.key);
    for (int slot = 1; slot <= PORT_COUNT; ++slot) {
        char *at = key + stem;
        if (slot >= 10)
            *at++ = static_cast<char>('0' + slot / 10);
        *at++ = static_cast<char>('0' + slot % 10);
        at[0] = ']';
        at[1] = '\0';
        if (!addJsonMember(reply, key, cJSON_CreateString(PORT_DISPLAY_NAMES[slot - 1])))
            return false;
    }
    return true;
}

} // namespace

int getOtherConfig(void *conn, void *, void *replyTo)
{
    cJSON *reply = cJSON_CreateObject();
    bool complete = reply != nullptr;
    for (const Fact &fact : FACTS) {
        if (!complete)
            break;
        complete = fact.source == FACT_PORT_NAMES ? addPortNames(reply, fact)
                                                  : addJsonMember(reply, fact.key, factValue(fact));
    }
    return sendJsonReply(conn, replyTo, reply, complete);
}
