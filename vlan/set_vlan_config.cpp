// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <stdio.h>
#include <stdlib.h>

#include "core/store_access.h"
#include "core/wan_port.h"
#include "module/vlancfg.h"
#include "platform/host.h"
#include "platform/items.h"
#include "platform/op_modes.h"
#include "vlan/commit_and_restart.h"
#include "vlan/nat_port_vid.h"

namespace
{

// Seeded when VLAN support is switched on over a table that is not a single entry: port
// position 4 alone, untagged, bridged on VLAN id 2.
constexpr VlanEntry DEFAULT_ENTRY = {FORWARD_RULE_BRIDGE, 2, 0, portBit(4), 0};

// Each step gives the message of what failed, or null when it did not fail.

// The switch is read first only to learn that the store can hand it over.
const char *writeSwitch(int enabled)
{
    int current = 0;
    if (!readIntItem(MIB_VLAN_ENABLED, &current))
        return "Get VLAN enable error!";
    if (!writeIntItem(MIB_VLAN_ENABLED, enabled))
        return "Set VLAN enable error!";
    return nullptr;
}

// A single entry is taken as the user's own; anything else gives way to the default entry.
const char *settleTable()
{
    int entryCount = 0;
    if (!readIntItem(MIB_VLAN_TBL_NUM, &entryCount))
        return "Get VLAN table entry number error!";
    if (entryCount == 1)
        return nullptr;
    if (!deleteAllVlanEntries())
        return "Delete all table error!";
    if (!appendVlanEntry(DEFAULT_ENTRY))
        return "Add VLAN table entry error!";
    return nullptr;
}

// Mode 0: the request decides. Nothing but the line changes when the field is empty.
const char *applyInVlanMode(const char *field)
{
    int enabled = 0;
    if (field[0] != '\0') {
        enabled = atoi(field);
        if (const char *failure = writeSwitch(enabled))
            return failure;
    }
    puts("set apmib_enabled ok!");
    if (enabled == 0)
        return nullptr;
    if (const char *failure = settleTable())
        return failure;
    updateNatPortVid();
    return nullptr;
}

} // namespace

int setVlanConfig(void *conn, void *request, void *replyTo)
{
    int opMode = 0;
    if (!readIntItem(MIB_OP_MODE, &opMode))
        return reportSetterFailure("Get operation mode error!");
    const char *field = websGetVar(request, "vlanEnabled", "");
    // Outside mode 0 the switch goes off whatever the request asks.
    const char *failure = opMode == OP_MODE_GATEWAY ? applyInVlanMode(field) : writeSwitch(0);
    if (failure != nullptr)
        return reportSetterFailure(failure);
    return commitAndRestart(conn, replyTo, opMode);
}
