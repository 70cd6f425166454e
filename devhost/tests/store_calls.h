// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The store calls as the module makes them, for the tests of the store on its own.
#pragma once

#include <string.h>

#include <array>

#include <gtest/gtest.h>

#include "platform/store.h"
#include "platform/vlan_entry.h"

namespace store_calls
{

using Record = std::array<uint8_t, VLAN_ENTRY_SIZE>;

inline Record recordOf(uint8_t forwardRule, uint16_t vid, uint32_t member, uint32_t tagged)
{
    Record record;
    encodeVlanEntry({forwardRule, vid, 0, member, tagged}, record.data());
    return record;
}

inline int readInt(int id)
{
    int value = -12345;
    EXPECT_NE(apmib_get(id, &value), 0) << id;
    return value;
}

inline bool append(const Record &record)
{
    Record copy = record;
    return apmib_set(MIB_VLAN_TBL_ADD, copy.data()) != 0;
}

inline bool deleteAll()
{
    // The store does not look at the buffer.
    uint8_t unused[VLAN_ENTRY_SIZE];
    memset(unused, 0xAB, sizeof unused);
    return apmib_set(MIB_VLAN_TBL_DELALL, unused) != 0;
}

// Entry index as the module asks for it: the index in byte 0, the rest as the buffer stood.
inline bool readEntry(int index, Record *buffer)
{
    (*buffer)[0] = static_cast<uint8_t>(index);
    return apmib_get(MIB_VLAN_TBL, buffer->data()) != 0;
}

} // namespace store_calls
