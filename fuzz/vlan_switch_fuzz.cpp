// The VLAN switch setting with its one field, the operation mode and the store (switch, table,
// reported count, refused calls) fuzzed. It writes the switch the mode allows, seeds nothing but
// the default entry, and either answers or gives up with one of its messages.
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/module_harness.h"
#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace
{

constexpr const char *MESSAGES[] = {
    "Get operation mode error!", "Get VLAN enable error!",
    "Set VLAN enable error!",    "Get VLAN table entry number error!",
    "Delete all table error!",   "Add VLAN table entry error!",
    "Set VLAN OPMODE error!",
};
constexpr size_t MAX_ENTRIES = 4;

bool isSwitchMessage(const std::string &message)
{
    for (const char *known : MESSAGES)
        if (message == known)
            return true;
    return false;
}

void check(int result, int opMode, const fuzz::Fields &fields)
{
    fuzz::checkSetterEnding(result, isSwitchMessage);
    if (result == 0)
        FUZZ_CHECK(fuzz::eventsWith("set MIB_VLAN_OPMODE " + std::to_string(opMode | 4)) == 1);

    // Only mode 0 switches on, and then to the converted field.
    auto field = fields.find("vlanEnabled");
    const int requested = opMode == 0 && field != fields.end() ? atoi(field->second.c_str()) : 0;
    const int switchWrites = fuzz::eventsWith("set MIB_VLAN_ENABLED ");
    FUZZ_CHECK(switchWrites <= 1);
    if (switchWrites == 1)
        FUZZ_CHECK(fuzz::eventsWith("set MIB_VLAN_ENABLED " + std::to_string(requested)) == 1);

    // The table is left alone or gets the default entry; the refresh follows switching on.
    const VlanEntry seeded = {FORWARD_RULE_BRIDGE, 2, 0, 0x10, 0};
    const std::vector<VlanEntry> appended = fuzz::appendedEntries();
    FUZZ_CHECK(appended.size() <= 1);
    if (!appended.empty())
        FUZZ_CHECK(doubles::toRecord(appended[0]) == doubles::toRecord(seeded));
    if (requested == 0)
        FUZZ_CHECK(fuzz::eventsWith("set MIB_VLAN_TBL_DELALL") == 0 && appended.empty() &&
                   fuzz::natPortVidWrites().empty());
    for (const std::vector<unsigned long> &slots : fuzz::natPortVidWrites())
        for (int slot = 17; slot < NAT_PORT_VID_SLOTS; ++slot)
            FUZZ_CHECK(slots[slot] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput in(data, size);
    fuzz::startRun();
    doubles::StoreState &store = doubles::store();
    const int opMode = fuzz::chooseOpMode(in);
    store.ints[MIB_OP_MODE] = opMode;
    store.ints[MIB_VLAN_ENABLED] = in.int32();
    fuzz::Fields fields;
    fuzz::chooseField(in, fields, "vlanEnabled");
    // A store that miscounts its table now and then; the refresh reads 34 entries for each one
    // counted, so the count stays within what a store can hold.
    uint8_t miscount = in.byte();
    if (miscount % 4 == 0)
        store.countOverride = miscount == 0 ? INT_MIN : static_cast<int8_t>(in.byte());
    fuzz::chooseFailingCalls(in, 2);
    size_t entries = in.byte() % (MAX_ENTRIES + 1);
    for (size_t k = 0; k < entries; ++k) {
        doubles::Record record{};
        for (uint8_t &byte : record)
            byte = in.byte();
        store.table.push_back(record);
    }

    check(doubles::callHook(setVlanConfig, fields), opMode, fields);
    return 0;
}
