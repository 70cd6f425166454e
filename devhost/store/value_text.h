// How the store's trace shows the values the module reads and writes.
#pragma once

#include <stdint.h>

#include <string>

#include "devhost/store/settings.h"

namespace devhost
{

// "{forwardRule 1, vid 2, membermask 0x10, taggedmask 0x0}", and the reserved byte when not 0.
std::string recordText(const uint8_t record[VLAN_ENTRY_SIZE]);
// "[8 9 9 ... 0]": the 24 slots.
std::string natPortVidsText(const uint16_t vids[NAT_PORT_VID_SLOTS]);

} // namespace devhost
