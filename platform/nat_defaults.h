// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// NAT VLAN ids of a port position and of the WAN port that no VLAN table entry sets.
#pragma once

constexpr int DEFAULT_NAT_LAN_VID = 9;
constexpr int DEFAULT_NAT_WAN_VID = 8;
