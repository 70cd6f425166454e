// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Where the WAN port is. Port position i is bit i of a port mask; the WAN port, when there is one,
// is port position 0.
#pragma once

#include <stdint.h>

#include "core/ports.h"

// wanPortIndex of a mask that names no single port: one past the last port position.
constexpr int NO_WAN_PORT = PORT_COUNT;

// 1 (port position 0) in every operation mode but 1, which has no WAN port: 0. An operation mode
// that cannot be read counts as 0.
int getWanPortMask();

// The port position whose bit alone makes up mask; NO_WAN_PORT when mask is 0, holds several bits
// or a bit above the last port.
int wanPortIndex(int mask);
