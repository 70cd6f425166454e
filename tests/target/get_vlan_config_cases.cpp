// getVlanConfig: the stored switch, as a string in a formatted cJSON object; the request's
// fields are not looked at.
#include <stdio.h>

#include "tests/target/driver.h"

namespace
{

struct SwitchRow {
    const char *name;
    int stored;
    bool readFails;
    const char *readLine;
    const char *reply;
};

// An unreadable switch is reported as off.
const SwitchRow ROWS[] = {
    {"off", 0, false, "get MIB_VLAN_ENABLED -> 0", "{\n\t\"vlanEnabled\":\t\"0\"\n}"},
    {"on", 1, false, "get MIB_VLAN_ENABLED -> 1", "{\n\t\"vlanEnabled\":\t\"1\"\n}"},
    {"on as 2", 2, false, "get MIB_VLAN_ENABLED -> 2", "{\n\t\"vlanEnabled\":\t\"2\"\n}"},
    {"negative", -1, false, "get MIB_VLAN_ENABLED -> -1", "{\n\t\"vlanEnabled\":\t\"-1\"\n}"},
    {"unreadable", 1, true, "get MIB_VLAN_ENABLED -> fail", "{\n\t\"vlanEnabled\":\t\"0\"\n}"},
};

void repliesWithTheStoredSwitch(void)
{
    const char *const fields[] = {"vlanEnabled", "7", "addEffect", "1", nullptr};
    for (const SwitchRow &row : ROWS) {
        startRouter(0);
        caseRow(row.name);
        storeSetInt(MIB_VLAN_ENABLED, row.stored);
        if (row.readFails)
            storeFailNext(STORE_GET, MIB_VLAN_ENABLED, 0);
        expectInt("result", callRegisteredHook("getVlanConfig", fields), 0);
        const char *const calls[] = {row.readLine, "websGetCfgResponse", nullptr};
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
