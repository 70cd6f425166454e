// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The store's trace lines, as the host's --trace writes them (store_call_line.h).
#pragma once

#include <string>

#include "devhost/store/store_core.h"

namespace devhost
{

// One trace line: "get MIB_OP_MODE (192) -> 0", "set MIB_VLAN_TBL_ADD (68952) {...} -> ok, entry
// 1", "commit 4 -> ok, <commitNote>" or "... -> fail: <why>"; a commit that could not be saved
// gives its reason as commitNote.
std::string storeCallLine(const StoreCall &call, const std::string &commitNote);

// Why a call failed: "injected fault", "unknown item", ...; for a commit that could not be saved,
// commitNote.
std::string storeFailureText(const StoreCall &call, const std::string &commitNote);

} // namespace devhost
