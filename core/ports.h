// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The router's port positions: five wired ports and twelve wireless interfaces, position i being
// bit i of a port mask. Slot N of the forms and reports is port position N-1.
#pragma once

#include <stdint.h>

constexpr int PORT_COUNT = 17;

constexpr uint32_t portBit(int position)
{
    return static_cast<uint32_t>(1) << position;
}

// Every port position's bit.
constexpr uint32_t ALL_PORTS = (static_cast<uint32_t>(1) << PORT_COUNT) - 1;
