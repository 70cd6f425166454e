// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The 12-byte VLAN table record exchanged with the store. Multi-byte fields are little-endian and
// vid sits at the odd offset 1, so the record is only ever built and read byte by byte: the router
// may be big-endian and MIPS traps on unaligned 16-bit loads.
#pragma once

#include <stdint.h>

#include "platform/items.h"

enum : uint8_t { FORWARD_RULE_NAT = 0, FORWARD_RULE_BRIDGE = 1 };
// In a table of rules: an entry of any forwarding rule.
constexpr int ANY_FORWARD_RULE = -1;

struct VlanEntry {
    uint8_t forwardRule; // in a read request: the 1-based entry index
    uint16_t vid;
    uint8_t reserved; // always written 0
    uint32_t membermask;
    uint32_t taggedmask;
};

inline void putLe32(uint8_t *out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t getLe32(const uint8_t *in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// A table entry as the store hands it over. A reader keeps one for all its reads and looks only at
// the fields it needs, each straight from the bytes.
struct VlanRecord {
    uint8_t bytes[VLAN_ENTRY_SIZE];
};

inline uint8_t forwardRuleOf(const VlanRecord &record)
{
    return record.bytes[0];
}

inline uint16_t vidOf(const VlanRecord &record)
{
    return static_cast<uint16_t>(record.bytes[1] | record.bytes[2] << 8);
}

inline uint32_t membermaskOf(const VlanRecord &record)
{
    return getLe32(record.bytes + 4);
}

inline uint32_t taggedmaskOf(const VlanRecord &record)
{
    return getLe32(record.bytes + 8);
}

inline void encodeVlanEntry(const VlanEntry &entry, uint8_t out[VLAN_ENTRY_SIZE])
{
    out[0] = entry.forwardRule;
    out[1] = static_cast<uint8_t>(entry.vid);
    out[2] = static_cast<uint8_t>(entry.vid >> 8);
    out[3] = entry.reserved;
    putLe32(out + 4, entry.membermask);
    putLe32(out + 8, entry.taggedmask);
}

inline VlanEntry decodeVlanEntry(const uint8_t in[VLAN_ENTRY_SIZE])
{
    VlanEntry entry;
    entry.forwardRule = in[0];
    entry.vid = static_cast<uint16_t>(in[1] | in[2] << 8);
    entry.reserved = in[3];
    entry.membermask = getLe32(in + 4);
    entry.taggedmask = getLe32(in + 8);
    return entry;
}
