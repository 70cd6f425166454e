// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The operation modes of MIB_OP_MODE that have rules of their own. Every other value, a negative
// one included, behaves alike.
#pragma once

// The router with a WAN port (port position 0): VLAN support can be switched on, the WAN port
// joins every bridge VLAN, and each port's NAT VLAN id follows the last entry that holds it.
constexpr int OP_MODE_GATEWAY = 0;
// No WAN port: every port position is on the LAN side.
constexpr int OP_MODE_BRIDGE = 1;

// Set over the operation mode in MIB_VLAN_OPMODE by every apply; the rest of the router reads it
// there.
constexpr int VLAN_OPMODE_FLAG = 4;
