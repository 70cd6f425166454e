// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "vlan/nat_port_vid.h"

#include "core/format_text.h"
#include "core/store_access.h"
#include "core/wan_port.h"
#include "platform/items.h"
#include "platform/nat_defaults.h"
#include "platform/op_modes.h"

namespace
{

// One first-match scan: the first entry that holds the mask, has the forwarding rule (unless any)
// and, when untaggedOnly, does not tag the mask.
struct Scan {
    int8_t forwardRule;
    bool untaggedOnly;
};

// A port takes the VLAN id of its first untagged entry, else of its first entry at all.
constexpr Scan PORT_SCANS[] = {
    {ANY_FORWARD_RULE, true},
    {ANY_FORWARD_RULE, false},
};

// The WAN port prefers an untagged bridge entry wherever it stands over an untagged NAT entry.
constexpr Scan WAN_SCANS[] = {
    {FORWARD_RULE_BRIDGE, true},
    {FORWARD_RULE_NAT, true},
};

bool matches(const VlanRecord &record, uint32_t mask, const Scan &scan)
{
    if ((membermaskOf(record) & mask) == 0)
        return false;
    if (scan.forwardRule != ANY_FORWARD_RULE && forwardRuleOf(record) != scan.forwardRule)
        return false;
    return !scan.untaggedOnly || (taggedmaskOf(record) & mask) == 0;
}

// The store's answer is not checked: an entry it cannot hand over is judged by what the buffer
// then holds, the index as its forwarding rule and the rest of the entry read before it.
void readEntry(int index, VlanRecord *record)
{
    readVlanEntry(index, record);
}

// Tries the scans in order, each reading the table afresh. The first scan that finds an entry
// with a VLAN id other than 0 gives it; a scan that finds nothing, or an entry with VLAN id 0,
// hands over to the next; after the last, fallback.
template <size_t SCAN_COUNT>
uint16_t firstMatchVid(const Scan (&scans)[SCAN_COUNT], uint32_t mask, int entryCount,
                       uint16_t fallback, VlanRecord *record)
{
    for (const Scan &scan : scans) {
        for (int index = 1; index <= entryCount; ++index) {
            readEntry(index, record);
            if (!matches(*record, mask, scan))
                continue;
            uint16_t vid = vidOf(*record);
            if (vid != 0)
                return vid;
            break;
        }
    }
    return fallback;
}

// Mode 0: the last entry that holds the port decides, even with VLAN id 0 (then the default).
uint16_t lastEntryVid(uint32_t mask, int entryCount, VlanRecord *record)
{
    uint16_t candidate = 0;
    for (int index = 1; index <= entryCount; ++index) {
        readEntry(index, record);
        if ((membermaskOf(*record) & mask) != 0)
            candidate = vidOf(*record);
    }
    return candidate != 0 ? candidate : DEFAULT_NAT_LAN_VID;
}

} // namespace

void updateNatPortVid()
{
    // Unreadable items count as mode 0 and an empty table.
    int opMode = readIntItemOr(MIB_OP_MODE, 0);
    int entryCount = readIntItemOr(MIB_VLAN_TBL_NUM, 0);
    printLine("VLAN_TBL_NUM =%d", entryCount);

    uint16_t slots[NAT_PORT_VID_SLOTS] = {};
    VlanRecord record = {};
    int wanMask = getWanPortMask();
    int wanIndex = wanPortIndex(wanMask);

    for (int position = 0; position < PORT_COUNT; ++position) {
        uint32_t bit = portBit(position);
        if (bit == static_cast<uint32_t>(wanMask))
            continue;
        slots[position] = opMode == OP_MODE_GATEWAY ? lastEntryVid(bit, entryCount, &record)
                                                    : firstMatchVid(PORT_SCANS, bit, entryCount,
                                                                    DEFAULT_NAT_LAN_VID, &record);
    }
    if (wanMask != 0)
        slots[wanIndex] = firstMatchVid(WAN_SCANS, static_cast<uint32_t>(wanMask), entryCount,
                                        DEFAULT_NAT_WAN_VID, &record);
    // A refused write leaves the old list; the setter has nothing better to offer.
    writeNatPortVids(slots);
}
