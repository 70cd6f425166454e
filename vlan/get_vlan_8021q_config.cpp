// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <stdint.h>

#include "core/format_text.h"
#include "core/store_access.h"
#include "core/wan_port.h"
#include "module/vlancfg.h"
#include "platform/host.h"
#include "platform/items.h"
#include "platform/nat_defaults.h"
#include "platform/op_modes.h"
#include "vlan/report_text.h"

namespace
{

constexpr size_t REPLY_BUFFER_SIZE = 4096;
constexpr int MAX_VLAN_NUM = 16;
// Longest forward text, "Unknown", and its terminating zero.
constexpr size_t FORWARD_TEXT_SIZE = 8;

struct ForwardText {
    int8_t opMode;
    int8_t forwardRule;
    char text[FORWARD_TEXT_SIZE];
};

// How the page names an entry's forwarding; an operation mode with no row gets the empty text.
constexpr ForwardText FORWARD_TEXTS[] = {
    {OP_MODE_GATEWAY, FORWARD_RULE_NAT, "NAT"},
    {OP_MODE_GATEWAY, FORWARD_RULE_BRIDGE, "Bridge"},
    {OP_MODE_GATEWAY, ANY_FORWARD_RULE, "Unknown"},
    {OP_MODE_BRIDGE, ANY_FORWARD_RULE, "Bridge"},
};

const char *forwardText(int opMode, int forwardRule)
{
    for (const ForwardText &rule : FORWARD_TEXTS)
        if (rule.opMode == opMode &&
            (rule.forwardRule == ANY_FORWARD_RULE || rule.forwardRule == forwardRule))
            return rule.text;
    return "";
}

// Appends the pieces of every port slot. False when a table entry cannot be read.
bool appendSlots(ReportText *report, int opMode, int wanSlot, int entryCount)
{
    VlanRecord record = {};
    for (int slot = 1; slot <= PORT_COUNT; ++slot) {
        bool found = false;
        bool wanStop = false;
        for (int index = 1; index <= entryCount && !wanStop; ++index) {
            if (!readVlanEntry(index, &record))
                return false;
            int forwardRule = forwardRuleOf(record);
            // The apply adds the WAN port to every bridge entry after the NAT entry, so in
            // mode 0 the WAN slot shows only what precedes the first bridge entry.
            if (opMode == OP_MODE_GATEWAY && forwardRule == FORWARD_RULE_BRIDGE &&
                slot == wanSlot) {
                wanStop = true;
                continue;
            }
            if ((membermaskOf(record) & portBit(slot - 1)) == 0)
                continue;
            appendReportText(report,
                             ",{\"vlan_id_%d\":\"%d\",\"vlan_forward_%d\":\"%s\","
                             "\"vlan_tag_%d\":\"%d\",\"Enable_%d\":\"1\"}\n",
                             slot, vidOf(record), slot, forwardText(opMode, forwardRule), slot,
                             taggedmaskOf(record) != 0 ? 1 : 0, slot);
            found = true;
        }
        if (!found && !wanStop)
            appendReportText(report, ",{\"Enable_%d\":\"0\"}\n", slot);
    }
    return true;
}

} // namespace

int getVlan8021Q_Config(void *conn, void *, void *replyTo)
{
    int opMode = readIntItemOr(MIB_OP_MODE, -1);
    char buffer[REPLY_BUFFER_SIZE];
    ReportText report;
    startReportText(&report, buffer, sizeof buffer);
    // Unreadable switch and count read as 0: off, and an empty table.
    int enabled = readIntItemOr(MIB_VLAN_ENABLED, 0);
    int wanSlot = wanPortIndex(getWanPortMask()) + 1;
    appendReportText(&report,
                     "[{\"vlanEnabled\":\"%d\",\"opMode\":\"%d\",\"portNum\":\"%d\","
                     "\"wanPortId\":\"%d\",\"maxvlannum\":\"%d\",\"default_nat_lan_vid\":\"%d\","
                     "\"default_nat_wan_vid\":\"%d\"}\n",
                     enabled, opMode, PORT_COUNT, wanSlot, MAX_VLAN_NUM, DEFAULT_NAT_LAN_VID,
                     DEFAULT_NAT_WAN_VID);
    int entryCount = readIntItemOr(MIB_VLAN_TBL_NUM, 0);

    if (entryCount != 0 && !appendSlots(&report, opMode, wanSlot, entryCount)) {
        releaseReportText(&report);
        return -1;
    }
    appendReportText(&report, "]");
    if (report.outOfMemory) {
        releaseReportText(&report);
        return -1;
    }
    if (entryCount == 0)
        printLine("len:%d,responseStr:%s", static_cast<int>(report.length), report.text);
    websGetCfgResponse(conn, replyTo, report.text);
    releaseReportText(&report);
    return 0;
}
