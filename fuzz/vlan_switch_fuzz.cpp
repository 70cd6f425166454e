// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The VLAN switch setting with its one field, the operation mode and the store (switch, table,
// reported count, refused calls) fuzzed. It writes the switch the mode allows, seeds nothing but
// the default entry, and either answers or gives up with one of its messages.
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/module_harness.h"
#include "module/vlancfg.h"
#include "platform/items.h"

namespace
{
constexpr const char *MESSAGES[] = {
    "Get operation mode error!", "Get VLAN enable error!",
    "Set VLAN enable error!",    "Get VLAN table entry number error!",
    "Delete all table error!",   "Add VLAN table entry error!",
    "Set VLAN OPMODE error!",
};
constexpr size_t MAX_ENTRIES = 4;

bool isSwitchMessage(const char *message)
{
    for (const char *known : MESSAGES)
        if (strcmp(message, known) == 0)
            return true;
    return false;
}

// How many writes of item id the module tried with this integer.
int intWrites(int id, int value)
{
    int count = 0;
    for (const StoreCall *call : fuzz::writesOf(id))
        count += fuzz::writtenInt(*call) == value ? 1 : 0;
    return count;
}

void check(int result, int opMode, const fuzz::Request &request)
{
    fuzz::checkSetterEnding(result, isSwitchMessage);
    if (result == 0)
        FUZZ_CHECK(intWrites(MIB_VLAN_OPMODE, opMode | 4) == 1);

    // Only mode 0 switches on, and then to the converted field.
    const char *field = request.find("vlanEnabled");
    const int requested = opMode == 0 && field != nullptr ? atoi(field) : 0;
    const int switchWrites = static_cast<int>(fuzz::writesOf(MIB_VLAN_ENABLED).size());
    FUZZ_CHECK(switchWrites <= 1);
    if (switchWrites == 1)
        FUZZ_CHECK(intWrites(MIB_VLAN_ENABLED, requested) == 1);

    // The table is left alone or gets the default entry; the refresh follows switching on.
    const VlanEntry seeded = {FORWARD_RULE_BRIDGE, 2, 0, 0x10, 0};
    uint8_t seededRecord[VLAN_ENTRY_SIZE];
    encodeVlanEntry(seeded, seededRecord);
    const std::vector<const StoreCall *> appended = fuzz::writesOf(MIB_VLAN_TBL_ADD);
    FUZZ_CHECK(appended.size() <= 1);
    if (!appended.empty())
        FUZZ_CHECK(memcmp(appended[0]->request, seededRecord, VLAN_ENTRY_SIZE) == 0);
    if (requested == 0)
        FUZZ_CHECK(fuzz::writesOf(MIB_VLAN_TBL_DELALL).empty() && appended.empty() &&
                   fuzz::natPortVidWrites().empty());
    for (const std::vector<uint16_t> &slots : fuzz::natPortVidWrites())
        for (int slot = 17; slot < NAT_PORT_VID_SLOTS; ++slot)
            FUZZ_CHECK(slots[slot] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput in(data, size);
    fuzz::startRun();
    const int opMode = fuzz::chooseOpMode(in);
    storeSetInt(MIB_OP_MODE, opMode);
    storeSetInt(MIB_VLAN_ENABLED, in.int32());
    fuzz::Request request;
    fuzz::chooseField(in, request, "vlanEnabled");
    // A store that miscounts its table now and then; the refresh reads 34 entries for each one
    // counted, so the count stays within what a store can hold.
    uint8_t miscount = in.byte();
    if (miscount % 4 == 0)
        storeOverrideCount(miscount == 0 ? INT_MIN : static_cast<int8_t>(in.byte()));
    fuzz::chooseFailingCalls(in, 2);
    size_t entries = in.byte() % (MAX_ENTRIES + 1);
    for (size_t k = 0; k < entries; ++k) {
        uint8_t record[VLAN_ENTRY_SIZE];
        for (uint8_t &byte : record)
            byte = in.byte();
        storeAddRecord(record);
    }

    check(request.call(setVlanConfig), opMode, request);
    return 0;
}
