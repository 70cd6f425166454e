// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The store's conventions that the module relies on, and the controls that tests and the host use
// to make it misbehave, tested once against the calls of the configuration store stand-in: the
// unit tests, the fuzz targets and the development host all run the module against this store.
#include <string.h>

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/store/store_core.h"
#include "devhost/store/store_core_calls.h"
#include "devhost/store/store_core_setup.h"
#include "devhost/tests/store_calls.h"
#include "platform/store.h"
#include "platform/vlan_entry.h"

namespace
{

using namespace store_calls;

// The tests drive the store through the calls the module itself makes and check each answer
// together with the bytes left in the caller's buffer. The store is one process-wide object, not a
// member of the fixture, so the reset before each test is what gives it an empty table and call
// numbers that start from 1. Setup helpers such as storeSetInt change the store without taking a
// call number, which the tests that pick calls by number rely on. The control tests arm a fault
// first and then record which of a row of reads fail.
class StoreContractTest : public ::testing::Test
{
  protected:
    void SetUp() override { storeReset(); }
};

TEST_F(StoreContractTest, EntriesAreNumberedInAppendOrderSinceTheLastDeleteAll)
{
    const Record records[] = {recordOf(0, 9, 0x3, 0), recordOf(1, 258, 0x1E, 0x6),
                              recordOf(1, 2, 0x10, 0)};
    // This entry goes in before the delete-all, so a store that kept its old numbering would find
    // vid 7 at index 1 and count 4 entries instead of 3.
    ASSERT_TRUE(append(recordOf(1, 7, 1, 1)));
    ASSERT_TRUE(deleteAll());
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 0);
    for (const Record &record : records)
        ASSERT_TRUE(append(record));
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 3);
    for (int k = 1; k <= 3; ++k) {
        // The filler differs from all three records in every field, so a read that copied only
        // part of a record would show.
        Record buffer = recordOf(0xEE, 0xEEEE, 0xEEEEEEEE, 0xEEEEEEEE);
        ASSERT_TRUE(readEntry(k, &buffer)) << k;
        // Entries are numbered from 1 and the array from 0: entry 1 is compared with records[0].
        EXPECT_EQ(buffer, records[k - 1]) << k;
    }
}

// Byte 0 carries the index in the request and the forward rule in the answer. Asking for entry 2
// puts a 2 there, so a store that left the byte alone would answer 2 instead of the NAT rule.
TEST_F(StoreContractTest, ANatEntryReadBackHoldsZeroWhereTheIndexWas)
{
    ASSERT_TRUE(append(recordOf(FORWARD_RULE_BRIDGE, 100, 0x3, 0x1)));
    ASSERT_TRUE(append(recordOf(FORWARD_RULE_NAT, 200, 0x6, 0)));
    Record buffer{};
    ASSERT_TRUE(readEntry(2, &buffer));
    EXPECT_EQ(buffer[0], FORWARD_RULE_NAT);
    EXPECT_EQ(decodeVlanEntry(buffer.data()).vid, 200);
}

TEST_F(StoreContractTest, AFailedReadLeavesTheBufferAsItWas)
{
    ASSERT_TRUE(append(recordOf(1, 2, 0x10, 0)));
    ASSERT_TRUE(append(recordOf(1, 3, 0x20, 0)));
    // With two entries stored, 0 lies below the first, 3 is just past the last and 255 is the
    // largest index a byte can ask for.
    for (int index : {0, 3, 255}) {
        Record buffer = recordOf(0, 0x1234, 0x55, 0x66);
        buffer[0] = static_cast<uint8_t>(index);
        // The copy is taken after the index is in byte 0, so the comparison covers the request
        // byte too.
        const Record before = buffer;
        EXPECT_FALSE(readEntry(index, &buffer)) << index;
        EXPECT_EQ(buffer, before) << index;
    }
    // The same rule for a read that fails by an armed fault instead of a missing entry: 77 must
    // survive.
    storeFailNext(STORE_GET, MIB_OP_MODE, 0);
    int mode = 77;
    EXPECT_EQ(apmib_get(MIB_OP_MODE, &mode), 0);
    EXPECT_EQ(mode, 77);
}

TEST_F(StoreContractTest, AppendPastTheLimitFails)
{
    // Entry n gets vid n, so the vid read back below tells which entry it came from.
    for (int i = 0; i < STORE_TABLE_LIMIT; ++i)
        ASSERT_TRUE(append(recordOf(1, static_cast<uint16_t>(i + 1), 1, 0))) << i;
    EXPECT_FALSE(append(recordOf(1, 999, 1, 0)));
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), STORE_TABLE_LIMIT);
    // The last entry is still the last one appended before the limit.
    Record buffer{};
    ASSERT_TRUE(readEntry(STORE_TABLE_LIMIT, &buffer));
    EXPECT_EQ(decodeVlanEntry(buffer.data()).vid, STORE_TABLE_LIMIT);
    // The limit is below 256, so that byte 0 of a read request reaches every entry.
    EXPECT_LT(STORE_TABLE_LIMIT, 256);
}

// A call the store must turn down: write selects apmib_set, otherwise apmib_get is used.
struct RefusedCall {
    const char *name;
    bool write;
    int id;
};

TEST_F(StoreContractTest, UnknownItemsAndWrongDirectionsFailWithoutTouchingTheBuffer)
{
    const RefusedCall calls[] = {
        {"read of an unknown item", false, 999},
        {"write of an unknown item", true, 999},
        {"write of the count", true, MIB_VLAN_TBL_NUM},
        {"write of a table entry", true, MIB_VLAN_TBL},
        {"read of the append command", false, MIB_VLAN_TBL_ADD},
        {"read of the delete-all command", false, MIB_VLAN_TBL_DELALL},
    };
    for (const RefusedCall &call : calls) {
        SCOPED_TRACE(call.name);
        uint8_t buffer[NAT_PORT_VID_SIZE];
        // The pattern reveals a store that writes to the buffer and still reports failure.
        memset(buffer, 0x5A, sizeof buffer);
        int result = call.write ? apmib_set(call.id, buffer) : apmib_get(call.id, buffer);
        EXPECT_EQ(result, 0);
        for (uint8_t byte : buffer)
            ASSERT_EQ(byte, 0x5A);
    }
    // The refused write of the count has not changed it either.
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 0);
    EXPECT_EQ(apmib_update_web(1), 0);
    EXPECT_NE(apmib_update_web(COMMIT_WEB_SETTINGS), 0);
}

TEST_F(StoreContractTest, EveryCallIsKeptWithItsBytesAndOutcome)
{
    int enabled = 3;
    apmib_set(MIB_VLAN_ENABLED, &enabled);
    Record buffer = recordOf(0, 0x1234, 0x55, 0x66);
    // The table is empty, so this read of entry 1 fails, and the log has to keep the reason for
    // it.
    readEntry(1, &buffer);
    ASSERT_EQ(storeLoggedCount(), 2);
    // The log is indexed from 0 while calls are numbered from 1, so index 0 holds call 1.
    const StoreCall &write = *storeLoggedCall(0);
    EXPECT_EQ(write.number, 1);
    EXPECT_EQ(write.operation, STORE_SET);
    EXPECT_EQ(write.id, MIB_VLAN_ENABLED);
    EXPECT_EQ(write.result, 1);
    EXPECT_EQ(write.size, INT_ITEM_SIZE);
    EXPECT_EQ(memcmp(write.request, &enabled, INT_ITEM_SIZE), 0);
    const StoreCall &read = *storeLoggedCall(1);
    EXPECT_EQ(read.operation, STORE_GET);
    EXPECT_EQ(read.entry, 1);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.outcome, STORE_NO_SUCH_ENTRY);
    // A failed read leaves the buffer alone, so it still equals the request, index byte included.
    EXPECT_EQ(memcmp(read.request, buffer.data(), VLAN_ENTRY_SIZE), 0);
}

// One control, and which of six reads of the operation mode then fail (bit k for read k+1).
struct ControlCase {
    const char *name;
    void (*arm)();
    // Bit 2 stands for the third read, so skipping two matching calls gives 0x04.
    unsigned failing;
};

const ControlCase CONTROL_CASES[] = {
    {"NextMatchingCall", [] { storeFailNext(STORE_GET, MIB_OP_MODE, 0); }, 0x01},
    {"AfterASkipCount", [] { storeFailNext(STORE_GET, MIB_OP_MODE, 2); }, 0x04},
    {"ALaterRequestReplacesTheEarlier",
     [] {
         storeFailNext(STORE_GET, MIB_OP_MODE, 0);
         // Skipping three calls fails the fourth read, 0x08. Had the earlier request stayed armed,
         // the result would be 0x09.
         storeFailNext(STORE_GET, MIB_OP_MODE, 3);
     },
     0x08},
    {"AnotherItemsFault", [] { storeFailNext(STORE_GET, MIB_VLAN_ENABLED, 0); }, 0x00},
    {"EveryMatchingCall", [] { storeFailEvery(STORE_GET, MIB_OP_MODE); }, 0x3F},
    {"ByCallNumber",
     [] {
         // Call numbers add up, unlike repeated storeFailNext requests: calls 2 and 5 are bits 1
         // and 4, together 0x12.
         storeFailCallNumber(2);
         storeFailCallNumber(5);
     },
     0x12},
    {"ControlsCleared",
     [] {
         storeFailEvery(STORE_GET, MIB_OP_MODE);
         storeClearControls();
     },
     0x00},
};

void PrintTo(const ControlCase &c, std::ostream *out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from StoreContractTest.
class StoreControlTest : public StoreContractTest, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(StoreControlTest, FailsExactlyTheChosenCalls)
{
    // This takes no call number, so the first read in the loop is call 1, as the by-number case
    // expects.
    storeSetInt(MIB_OP_MODE, 2);
    GetParam().arm();
    unsigned failing = 0;
    for (int k = 0; k < 6; ++k) {
        int mode = -1;
        if (apmib_get(MIB_OP_MODE, &mode) == 0)
            failing |= 1u << k;
        else
            EXPECT_EQ(mode, 2);
    }
    EXPECT_EQ(failing, GetParam().failing);
}

INSTANTIATE_TEST_SUITE_P(Controls, StoreControlTest, ::testing::ValuesIn(CONTROL_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// The names of failing calls, as --fail-store and the tests give them. Only a whole name counts.
TEST(StoreFaultNameTest, NamesAGetASetOrACommitAndNothingElse)
{
    struct NameCase {
        const char *name;
        int known;
        int operation;
        int id;
    };
    // The refused names are near misses: cut short, one letter too long, without the colon, in
    // another case, or with something after commit.
    const NameCase cases[] = {
        {"get:MIB_OP_MODE", 1, STORE_GET, MIB_OP_MODE},
        {"set:MIB_VLAN_TBL_ADD", 1, STORE_SET, MIB_VLAN_TBL_ADD},
        {"get:MIB_HW_NAT_PORT_VID", 1, STORE_GET, MIB_HW_NAT_PORT_VID},
        {"commit", 1, STORE_COMMIT, 0},
        {"", 0, -1, -1},
        {"get", 0, -1, -1},
        {"get:", 0, -1, -1},
        {"get:NOPE", 0, -1, -1},
        {"get:MIB_OP_MOD", 0, -1, -1},
        {"get:MIB_OP_MODEX", 0, -1, -1},
        {"getMIB_OP_MODE", 0, -1, -1},
        {"get MIB_OP_MODE", 0, -1, -1},
        {"Get:MIB_OP_MODE", 0, -1, -1},
        {"put:MIB_OP_MODE", 0, -1, -1},
        {"commit:4", 0, -1, -1},
        {"commits", 0, -1, -1},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        int operation = -1;
        int id = -1;
        EXPECT_EQ(storeFaultByName(c.name, &operation, &id), c.known);
        // The outputs are checked for known names only; what a refused name leaves in them is not
        // part of the contract.
        if (c.known) {
            EXPECT_EQ(operation, c.operation);
            EXPECT_EQ(id, c.id);
        }
    }
}

TEST_F(StoreContractTest, GivenValuesAndACountOverrideAnswerInsteadOfTheStore)
{
    ASSERT_TRUE(append(recordOf(1, 2, 0x10, 0)));
    // Setting the value directly is not a call, so the three reads below are calls 2, 3 and 4, and
    // only the middle one gets 42.
    storeSetInt(MIB_VLAN_ENABLED, 1);
    // Call 1 was the append.
    storeGiveValue(3, 42);
    EXPECT_EQ(readInt(MIB_VLAN_ENABLED), 1);
    EXPECT_EQ(readInt(MIB_VLAN_ENABLED), 42);
    EXPECT_EQ(readInt(MIB_VLAN_ENABLED), 1);
    storeOverrideCount(-3);
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), -3);
    // The table itself is as it was.
    Record buffer{};
    // Entry 1 is found and entry 2 is not: the override changes the answer to the count and
    // nothing else.
    EXPECT_TRUE(readEntry(1, &buffer));
    EXPECT_FALSE(readEntry(2, &buffer));
}

} // namespace
