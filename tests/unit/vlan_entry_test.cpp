// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>

#include "platform/vlan_entry.h"
#include "tests/doubles/store_double.h"

namespace
{

using doubles::hexBytes;
using doubles::Record;

struct CodecCase {
    const char *name;
    // Fields in order: forwardRule, vid, reserved, membermask, taggedmask. Vid 258 is 0x0102 and
    // so is stored as 02 01.
    VlanEntry entry;
    const char *bytes; // as the store holds the record
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CodecCase.
void PrintTo(const CodecCase &c, std::ostream *os)
{
    *os << c.name;
}

// Little-endian masks and vid at offset 1 on every machine, big-endian MIPS included.
const CodecCase CODEC_CASES[] = {
    {"DefaultEntry", {1, 2, 0, 0x10, 0}, "01 02 00 00 10 00 00 00 00 00 00 00"},
    {"VidAtOffsetOne", {0, 258, 0, 0, 0}, "00 02 01 00 00 00 00 00 00 00 00 00"},
    {"MasksLittleEndian",
     {1, 0xffff, 0, 0x04030201, 0x0d0c0b0a},
     "01 ff ff 00 01 02 03 04 0a 0b 0c 0d"},
    {"EveryBitOfItsField",
     {0xab, 0x8001, 0x5a, 0x80000000, 0x0001ffff},
     "ab 01 80 5a 00 00 00 80 ff ff 01 00"},
};

class VlanEntryCodecTest : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(VlanEntryCodecTest, EncodesByteExact)
{
    Record record;
    // A byte the encoder skips stays ee and fails the comparison, the reserved one included.
    record.fill(0xee);
    encodeVlanEntry(GetParam().entry, record.data());
    EXPECT_EQ(hexBytes(record.data(), record.size()), GetParam().bytes);
}

// A layout mistake made alike in both directions would cancel out here; EncodesByteExact is what
// catches it.
TEST_P(VlanEntryCodecTest, DecodesEveryField)
{
    Record record;
    encodeVlanEntry(GetParam().entry, record.data());
    const VlanEntry decoded = decodeVlanEntry(record.data());
    const VlanEntry &entry = GetParam().entry;
    EXPECT_EQ(decoded.forwardRule, entry.forwardRule);
    EXPECT_EQ(decoded.vid, entry.vid);
    EXPECT_EQ(decoded.reserved, entry.reserved);
    EXPECT_EQ(decoded.membermask, entry.membermask);
    EXPECT_EQ(decoded.taggedmask, entry.taggedmask);
}

TEST_P(VlanEntryCodecTest, ReadsEachFieldStraightFromTheBytes)
{
    VlanRecord record;
    encodeVlanEntry(GetParam().entry, record.bytes);
    const VlanEntry &entry = GetParam().entry;
    EXPECT_EQ(forwardRuleOf(record), entry.forwardRule);
    EXPECT_EQ(vidOf(record), entry.vid);
    EXPECT_EQ(membermaskOf(record), entry.membermask);
    EXPECT_EQ(taggedmaskOf(record), entry.taggedmask);
}

INSTANTIATE_TEST_SUITE_P(Records, VlanEntryCodecTest, ::testing::ValuesIn(CODEC_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
