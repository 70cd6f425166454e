// The 802.1Q apply with every request field and the operation mode fuzzed, and now and then a
// store call refused. Whatever the form says, the table it writes stays within what the router
// can hold, and the report reads it back as JSON.
#include <stddef.h>
#include <stdint.h>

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

constexpr const char *SLOT_STEMS[] = {"Enable_", "vlan_forward_", "vlan_tag_", "vlan_id_"};
constexpr uint32_t PORT_MASK = 0x1ffff;
constexpr int MAX_ENTRIES = 17;

bool isApplyMessage(const std::string &message)
{
    return message == "Set hw nat lan vid error!" || message == "Set VLAN OPMODE error!";
}

void checkApplied(int result)
{
    fuzz::checkSetterEnding(result, isApplyMessage);

    const std::vector<VlanEntry> entries = fuzz::appendedEntries();
    FUZZ_CHECK(entries.size() <= MAX_ENTRIES);
    for (const VlanEntry &entry : entries) {
        FUZZ_CHECK(entry.reserved == 0);
        FUZZ_CHECK(entry.forwardRule == FORWARD_RULE_NAT ||
                   entry.forwardRule == FORWARD_RULE_BRIDGE);
        FUZZ_CHECK(entry.membermask != 0 && (entry.membermask & ~PORT_MASK) == 0);
        FUZZ_CHECK((entry.taggedmask & ~PORT_MASK) == 0);
        // Tagged all through or not at all: the form tags a VLAN, not a port of it.
        FUZZ_CHECK(entry.taggedmask == 0 || entry.taggedmask == entry.membermask);
    }
    for (const std::vector<unsigned long> &slots : fuzz::natPortVidWrites())
        for (int slot = 17; slot < NAT_PORT_VID_SLOTS; ++slot)
            FUZZ_CHECK(slots[slot] == 0);
}

// The 802.1Q report of whatever the apply left in the store, read without failures.
void checkReport()
{
    doubles::store().failingCalls.clear();
    doubles::host().getReplies.clear();
    FUZZ_CHECK(doubles::callHook(getVlan8021Q_Config) == 0);
    FUZZ_CHECK(doubles::host().getReplies.size() == 1);
    FUZZ_CHECK(fuzz::isWellFormedReport(doubles::host().getReplies[0]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput in(data, size);
    fuzz::startRun();
    doubles::store().ints[MIB_OP_MODE] = fuzz::chooseOpMode(in);
    // A table from an earlier apply, to be replaced.
    doubles::store().table = {doubles::toRecord({FORWARD_RULE_BRIDGE, 2, 0, 0x10, 0}),
                              doubles::toRecord({FORWARD_RULE_NAT, 9, 0, 0x3, 0})};

    fuzz::Fields fields;
    fuzz::chooseField(in, fields, "addEffect");
    fuzz::chooseField(in, fields, "vlanEnabled");
    for (int slot = 1; slot <= 17; ++slot)
        for (const char *stem : SLOT_STEMS)
            fuzz::chooseField(in, fields, stem + std::to_string(slot));
    // Read as slot W's tag in mode 1, where W is 18.
    fuzz::chooseField(in, fields, "vlan_tag_18");
    fuzz::chooseFailingCalls(in, 1);

    checkApplied(doubles::callHook(setVlan8021Q_Config, fields));
    checkReport();
    return 0;
}
