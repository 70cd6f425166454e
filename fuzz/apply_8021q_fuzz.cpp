// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The 802.1Q apply with every request field and the operation mode fuzzed, and now and then a
// store call refused. Whatever the form says, the table it writes stays within what the router
// can hold, and the report reads it back as JSON.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "core/wan_port.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/module_harness.h"
#include "module/vlancfg.h"
#include "platform/items.h"

namespace
{

constexpr const char *SLOT_STEMS[] = {"Enable_", "vlan_forward_", "vlan_tag_", "vlan_id_"};
constexpr int STEM_COUNT = sizeof SLOT_STEMS / sizeof SLOT_STEMS[0];
constexpr int MAX_ENTRIES = 17;

bool isApplyMessage(const char *message)
{
    return strcmp(message, "Set hw nat lan vid error!") == 0 ||
           strcmp(message, "Set VLAN OPMODE error!") == 0;
}

// "Enable_1" ... "vlan_id_17", made once: the request keeps pointers to them.
const std::string *slotFieldNames()
{
    static std::string names[PORT_COUNT * STEM_COUNT];
    if (names[0].empty())
        for (int slot = 1; slot <= PORT_COUNT; ++slot)
            for (int stem = 0; stem < STEM_COUNT; ++stem)
                names[(slot - 1) * STEM_COUNT + stem] = SLOT_STEMS[stem] + std::to_string(slot);
    return names;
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
        FUZZ_CHECK(entry.membermask != 0 && (entry.membermask & ~ALL_PORTS) == 0);
        FUZZ_CHECK((entry.taggedmask & ~ALL_PORTS) == 0);
        // Tagged all through or not at all: the form tags a VLAN, not a port of it.
        FUZZ_CHECK(entry.taggedmask == 0 || entry.taggedmask == entry.membermask);
    }
    for (const std::vector<uint16_t> &slots : fuzz::natPortVidWrites())
        for (int slot = 17; slot < NAT_PORT_VID_SLOTS; ++slot)
            FUZZ_CHECK(slots[slot] == 0);
}

// The 802.1Q report of whatever the apply left in the store, read without failures.
void checkReport()
{
    storeClearControls();
    fuzz::Request none;
    FUZZ_CHECK(none.call(getVlan8021Q_Config) == 0);
    const HostExchange &answered = fuzz::exchange();
    FUZZ_CHECK(answered.replyCount == 1 && answered.faultCount == 0);
    FUZZ_CHECK(fuzz::isWellFormedReport(answered.replyText, answered.replyLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput in(data, size);
    fuzz::startRun();
    storeSetInt(MIB_OP_MODE, fuzz::chooseOpMode(in));
    // A table from an earlier apply, to be replaced.
    uint8_t record[VLAN_ENTRY_SIZE];
    encodeVlanEntry({FORWARD_RULE_BRIDGE, 2, 0, 0x10, 0}, record);
    storeAddRecord(record);
    encodeVlanEntry({FORWARD_RULE_NAT, 9, 0, 0x3, 0}, record);
    storeAddRecord(record);

    fuzz::Request request;
    fuzz::chooseField(in, request, "addEffect");
    fuzz::chooseField(in, request, "vlanEnabled");
    const std::string *names = slotFieldNames();
    for (int field = 0; field < PORT_COUNT * STEM_COUNT; ++field)
        fuzz::chooseField(in, request, names[field].c_str());
    // Read as slot W's tag in mode 1, where W is 18.
    fuzz::chooseField(in, request, "vlan_tag_18");
    fuzz::chooseFailingCalls(in, 1);

    checkApplied(request.call(setVlan8021Q_Config));
    checkReport();
    return 0;
}
