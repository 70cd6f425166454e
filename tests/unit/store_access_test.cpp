// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/store_access.h"
#include "platform/items.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace
{

using doubles::fromRecord;
using doubles::hexBytes;
using doubles::toRecord;

// Goes through the stored byte form, so entries and raw records can be compared as the same kind
// of text, and a mismatch shows which byte differs.
std::string hex(const VlanEntry &entry)
{
    const doubles::Record record = toRecord(entry);
    return hexBytes(record.data(), record.size());
}

std::string hex(const VlanRecord &record)
{
    return hexBytes(record.bytes, VLAN_ENTRY_SIZE);
}

VlanRecord recordOf(const VlanEntry &entry)
{
    // Starts uninitialised, so it relies on encodeVlanEntry to fill all the bytes. EARLIER becomes
    // 77 02 01 03 44 33 22 11 88 77 66 55, with the vid and both masks low byte first.
    VlanRecord record;
    encodeVlanEntry(entry, record.bytes);
    return record;
}

// A buffer the caller used before: every byte set.
const VlanEntry EARLIER = {0x77, 0x0102, 0x03, 0x11223344, 0x55667788};

class StoreAccessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Three entries that differ in vid and masks, so a read of the wrong position shows up in
        // the bytes.
        doubles::resetAll();
        doubles::setTable({toRecord({1, 100, 0, 0x3, 0x1}), toRecord({0, 200, 0, 0x6, 0}),
                           toRecord({1, 300, 0, 0x1ffff, 0x10})});
    }
};

struct ReadCase {
    int index;
    // The entry number in this text counts from 1, while the entry field below counts from 0.
    // Index 258 is 0x102, whose low byte is 2, so the store answers with entry 2, at position 1.
    const char *event;
    const char *request; // the buffer handed to the store
    int entry;           // table position the buffer then holds
};

// Byte 0 carries the index's low 8 bits; the rest is the caller's buffer as it stood.
const ReadCase READ_CASES[] = {
    {1,
     "get MIB_VLAN_TBL (36183) entry 1 -> {forwardRule 1, vid 100, membermask 0x3, taggedmask 0x1}",
     "01 02 01 03 44 33 22 11 88 77 66 55", 0},
    {2,
     "get MIB_VLAN_TBL (36183) entry 2 -> {forwardRule 0, vid 200, membermask 0x6, taggedmask 0x0}",
     "02 02 01 03 44 33 22 11 88 77 66 55", 1},
    {3,
     "get MIB_VLAN_TBL (36183) entry 3 -> {forwardRule 1, vid 300, membermask 0x1ffff, taggedmask "
     "0x10}",
     "03 02 01 03 44 33 22 11 88 77 66 55", 2},
    {258,
     "get MIB_VLAN_TBL (36183) entry 2 -> {forwardRule 0, vid 200, membermask 0x6, taggedmask 0x0}",
     "02 02 01 03 44 33 22 11 88 77 66 55", 1},
};

TEST_F(StoreAccessTest, TableReadSendsTheIndexInByteZeroAndTheRestAsItStood)
{
    for (const ReadCase &c : READ_CASES) {
        SCOPED_TRACE(c.index);
        // The log and the list of table reads are both expected to hold exactly one item per case,
        // so what the previous case left must go first.
        doubles::clearEvents();
        VlanRecord record = recordOf(EARLIER);
        ASSERT_TRUE(readVlanEntry(c.index, &record));
        EXPECT_EQ(doubles::events(), std::vector<std::string>{c.event});
        ASSERT_EQ(doubles::tableReadRequests().size(), 1u);
        EXPECT_EQ(hexBytes(doubles::tableReadRequests()[0].data(), VLAN_ENTRY_SIZE), c.request);
        // All 12 bytes are compared, so nothing of EARLIER may remain after a successful read.
        EXPECT_EQ(hex(record), hex(fromRecord(doubles::table()[c.entry])));
    }
}

// The store leaves a failed read's buffer alone, so it still holds the request: the index where
// the forwarding rule goes, and everything else as the caller left it.
TEST_F(StoreAccessTest, FailedTableReadLeavesTheRequestInTheBuffer)
{
    // Index 4 fails by itself, as the table has three entries. Index 258 would reach entry 2, so
    // it needs the injected fault to fail.
    struct {
        const char *name;
        int index;
        bool inject;
        const char *left;
    } cases[] = {
        {"refused by the store", 1, true, "01 02 01 03 44 33 22 11 88 77 66 55"},
        {"past the last entry", 4, false, "04 02 01 03 44 33 22 11 88 77 66 55"},
        {"refused, index past 255", 258, true, "02 02 01 03 44 33 22 11 88 77 66 55"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inject)
            doubles::failStoreOp("get:MIB_VLAN_TBL");
        VlanRecord record = recordOf(EARLIER);
        EXPECT_FALSE(readVlanEntry(c.index, &record));
        // Byte 0 has changed from 77 to the index. A caller that ignored the false result would
        // take that index for a forwarding rule: after a failed read of entry 1 it would see rule
        // 1.
        EXPECT_EQ(hex(record), c.left);
    }
}

TEST_F(StoreAccessTest, DeleteAllThenAppendsNumberTheEntriesInOrder)
{
    // Vid 258 is 0x0102, with both bytes in use and different, so a vid that was cut to one byte
    // or had its bytes swapped would show in the log.
    const VlanEntry appended[] = {{0, 9, 0, 0x1e, 0}, {1, 258, 0, 0x1, 0x1}, {1, 2, 0, 0x10, 0}};
    // Removes the three entries from SetUp. The numbering then starts again at 1; without the
    // delete the first append would become entry 4.
    ASSERT_TRUE(deleteAllVlanEntries());
    for (const VlanEntry &entry : appended)
        ASSERT_TRUE(appendVlanEntry(entry));
    const std::vector<std::string> expected = {
        "set MIB_VLAN_TBL_DELALL (265562) -> ok",
        "set MIB_VLAN_TBL_ADD (68952) {forwardRule 0, vid 9, membermask 0x1e, taggedmask 0x0} -> "
        "ok, entry 1",
        "set MIB_VLAN_TBL_ADD (68952) {forwardRule 1, vid 258, membermask 0x1, taggedmask 0x1} -> "
        "ok, entry 2",
        "set MIB_VLAN_TBL_ADD (68952) {forwardRule 1, vid 2, membermask 0x10, taggedmask 0x0} -> "
        "ok, entry 3",
    };
    EXPECT_EQ(doubles::events(), expected);

    // Starts at a value no correct count can have, so a read that reported success without storing
    // anything would be caught.
    int count = -1;
    ASSERT_TRUE(readIntItem(MIB_VLAN_TBL_NUM, &count));
    EXPECT_EQ(count, 3);
    VlanRecord third = {};
    ASSERT_TRUE(readVlanEntry(3, &third));
    EXPECT_EQ(hex(third), hex(appended[2]));
}

TEST_F(StoreAccessTest, RefusedTableWritesReportFailure)
{
    doubles::failStoreOp("set:MIB_VLAN_TBL_ADD");
    EXPECT_FALSE(appendVlanEntry({1, 2, 0, 0x10, 0}));
    // The size is still the three entries from SetUp: a refused append adds nothing, and the
    // refused delete-all below removes nothing.
    EXPECT_EQ(doubles::table().size(), 3u);
    doubles::failStoreOp("set:MIB_VLAN_TBL_DELALL");
    EXPECT_FALSE(deleteAllVlanEntries());
    EXPECT_EQ(doubles::table().size(), 3u);
}

} // namespace
