// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How a store call reads in a call log, the same for every reader of one (the host's --trace, the
// unit tests' log, the target driver's conversation): "get MIB_OP_MODE (192) -> 0",
// "get MIB_VLAN_TBL (36183) entry 2 -> {forwardRule 1, vid 100, membermask 0x7, taggedmask 0x7}",
// "set MIB_VLAN_TBL_ADD (68952) {...} -> ok, entry 1", "set MIB_HW_NAT_PORT_VID (3411) [8 9 ... 0]
// -> ok", "commit 4 -> ok, <note>" or "... -> fail: <why>". Plain code over a caller's buffer, so
// that a target without a C++ runtime writes it too.
#pragma once

#include <stddef.h>

#include "devhost/store/store_core.h"

// Writes the line into line as snprintf does; returns its whole length. commitNote is what a
// commit adds: the store file it was saved to, or why it could not be; null or empty when the
// commit went nowhere (the in-memory store alone).
size_t storeCallLine(const StoreCall *call, const char *commitNote, char *line, size_t size);

// Why a failed call failed, the text after "fail: " ("injected fault", "unknown item", ...; for a
// commit that could not be saved, commitNote), written as storeCallLine writes the line.
size_t storeFailureText(const StoreCall *call, const char *commitNote, char *text, size_t size);
