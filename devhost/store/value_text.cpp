#include "devhost/store/value_text.h"

#include <stdio.h>

#include "platform/vlan_entry.h"

namespace devhost
{

std::string recordText(const uint8_t record[VLAN_ENTRY_SIZE])
{
    VlanEntry entry = decodeVlanEntry(record);
    char text[128];
    snprintf(text, sizeof text, "{forwardRule %u, vid %u, membermask 0x%x, taggedmask 0x%x",
             entry.forwardRule, entry.vid, entry.membermask, entry.taggedmask);
    std::string shown = text;
    if (entry.reserved != 0)
        shown += ", reserved " + std::to_string(entry.reserved);
    return shown + "}";
}

std::string natPortVidsText(const uint16_t vids[NAT_PORT_VID_SLOTS])
{
    std::string text = "[";
    for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot)
        text += (slot == 0 ? "" : " ") + std::to_string(vids[slot]);
    return text + "]";
}

} // namespace devhost
