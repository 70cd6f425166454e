#include <stdio.h>
#include <stdlib.h>

#include "module/vlancfg.h"
#include "platform/host.h"
#include "platform/items.h"
#include "platform/op_modes.h"
#include "platform/store_access.h"
#include "platform/wan_port.h"
#include "vlan/commit_and_restart.h"
#include "vlan/nat_port_vid.h"

namespace
{

// Seeded when VLAN support is switched on over a table that is not a single entry: port
// position 4 alone, untagged, bridged on VLAN id 2.
constexpr VlanEntry DEFAULT_ENTRY = {FORWARD_RULE_BRIDGE, 2, 0, portBit(4), 0};

// The switch is read first only to learn that the store can hand it over.
bool writeSwitch(int enabled, const char **failure)
{
    int current = 0;
    if (!readIntItem(MIB_VLAN_ENABLED, &current)) {
        *failure = "Get VLAN enable error!";
        return false;
    }
    if (!writeIntItem(MIB_VLAN_ENABLED, enabled)) {
        *failure = "Set VLAN enable error!";
        return false;
    }
    return true;
}

// A single entry is taken as the user's own; anything else gives way to the default entry.
bool settleTable(const char **failure)
{
    int entryCount = 0;
    if (!readIntItem(MIB_VLAN_TBL_NUM, &entryCount)) {
        *failure = "Get VLAN table entry number error!";
        return false;
    }
    if (entryCount == 1)
        return true;
    if (!deleteAllVlanEntries()) {
        *failure = "Delete all table error!";
        return false;
    }
    if (!appendVlanEntry(DEFAULT_ENTRY)) {
        *failure = "Add VLAN table entry error!";
        return false;
    }
    return true;
}

// Mode 0: the request decides. Nothing but the line changes when the field is empty.
bool applyInVlanMode(const char *field, const char **failure)
{
    int enabled = 0;
    if (field[0] != '\0') {
        enabled = atoi(field);
        if (!writeSwitch(enabled, failure))
            return false;
    }
    puts("set apmib_enabled ok!");
    if (enabled == 0)
        return true;
    if (!settleTable(failure))
        return false;
    updateNatPortVid();
    return true;
}

} // namespace

int setVlanConfig(void *conn, void *request, void *replyTo)
{
    int opMode = 0;
    if (!readIntItem(MIB_OP_MODE, &opMode))
        return reportSetterFailure("Get operation mode error!");
    const char *field = websGetVar(request, "vlanEnabled", "");
    const char *failure = nullptr;
    // Outside mode 0 the switch goes off whatever the request asks.
    bool applied =
        opMode == OP_MODE_GATEWAY ? applyInVlanMode(field, &failure) : writeSwitch(0, &failure);
    if (!applied)
        return reportSetterFailure(failure);
    return commitAndRestart(conn, replyTo, opMode);
}
