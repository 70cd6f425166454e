// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The per-port NAT VLAN ids the router's hardware NAT uses, derived from the VLAN table.
#pragma once

// Recomputes MIB_HW_NAT_PORT_VID from the operation mode, the WAN port and the VLAN table as it
// stands, and writes it. Never reads the old list and does not commit: the calling setter does.
void updateNatPortVid();
