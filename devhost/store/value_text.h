// How the store's trace shows a call and the values the module reads and writes.
#pragma once

#include <stdint.h>

#include <string>

#include "devhost/store/store_core.h"

namespace devhost
{

// "{forwardRule 1, vid 2, membermask 0x10, taggedmask 0x0}", and the reserved byte when not 0.
std::string recordText(const uint8_t record[VLAN_ENTRY_SIZE]);
// "[8 9 9 ... 0]": the 24 slots.
std::string natPortVidsText(const uint16_t vids[NAT_PORT_VID_SLOTS]);

// Why a call failed: "injected fault", "unknown item", ...; for a commit that could not be saved,
// commitNote.
std::string storeFailureText(const StoreCall &call, const std::string &commitNote);

// One trace line: "get MIB_OP_MODE (192) -> 0", "set MIB_VLAN_TBL_ADD (68952) {...} -> ok, entry
// 1", "commit 4 -> ok, <commitNote>" or "... -> fail: <why>"; a commit that could not be saved
// gives its reason as commitNote.
std::string storeCallLine(const StoreCall &call, const std::string &commitNote);

} // namespace devhost
