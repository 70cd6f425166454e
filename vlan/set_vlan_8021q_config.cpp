// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <stdint.h>
#include <stdlib.h>

#include "core/format_text.h"
#include "core/store_access.h"
#include "core/wan_port.h"
#include "module/vlancfg.h"
#include "platform/host.h"
#include "platform/items.h"
#include "platform/nat_defaults.h"
#include "platform/op_modes.h"
#include "vlan/commit_and_restart.h"
#include "vlan/nat_port_vid.h"

namespace
{

// The form numbers the forwarding kinds from 1; the table's forwardRule from 0.
enum SlotForward { SLOT_FORWARD_NONE = 0, SLOT_FORWARD_NAT = 1, SLOT_FORWARD_BRIDGE = 2 };
// What "vlan_tag_%d" must convert to for a tagged slot.
constexpr int FORM_TAGGED = 1;

struct VlanSlot {
    int forward;
    bool tagged;
    bool placed; // already in a tagged bridge entry: takes part in nothing more
    int vid;     // as the form gave it; entries keep its low 16 bits
};

enum SlotField { FIELD_ENABLE, FIELD_FORWARD, FIELD_TAG, FIELD_ID };

// Longest stem, "vlan_forward_", and its terminating zero.
constexpr size_t FIELD_STEM_SIZE = 14;
// Request field names of slot N: the stem followed by N.
constexpr char SLOT_FIELD_STEMS[][FIELD_STEM_SIZE] = {"Enable_", "vlan_forward_", "vlan_tag_",
                                                      "vlan_id_"};
constexpr size_t FIELD_NAME_SIZE = 32;

struct SlotForm {
    VlanSlot slots[PORT_COUNT]; // slot N at N-1
    int enabledCount;
    uint32_t natMask;
    uint16_t wanSlotVid; // VLAN id of slot W, which every NAT slot shares; 0 when it gives none
};

const char *slotField(void *request, SlotField field, int slot)
{
    char name[FIELD_NAME_SIZE];
    formatText(name, sizeof name, "%s%d", SLOT_FIELD_STEMS[field], slot);
    return websGetVar(request, name, "");
}

int slotFieldValue(void *request, SlotField field, int slot)
{
    return atoi(slotField(request, field, slot));
}

uint16_t low16(int vid)
{
    return static_cast<uint16_t>(vid);
}

void readSlots(void *request, int wanSlot, SlotForm *form)
{
    *form = SlotForm{};
    for (int slot = 1; slot <= PORT_COUNT; ++slot) {
        int enable = slotFieldValue(request, FIELD_ENABLE, slot);
        if (enable == 0)
            continue;
        ++form->enabledCount;
        VlanSlot &vlanSlot = form->slots[slot - 1];
        int forward = slotFieldValue(request, FIELD_FORWARD, slot);
        // Any other "Enable" value keeps the slot on but out of every entry.
        if (enable == 1 && (forward == SLOT_FORWARD_NAT || forward == SLOT_FORWARD_BRIDGE))
            vlanSlot.forward = forward;
        if (vlanSlot.forward == SLOT_FORWARD_NAT)
            form->natMask |= portBit(slot - 1);
        vlanSlot.tagged = slotFieldValue(request, FIELD_TAG, slot) == FORM_TAGGED;
        const char *vid = slotField(request, FIELD_ID, slot);
        if (vid[0] == '\0')
            continue;
        vlanSlot.vid = atoi(vid);
        if (slot == wanSlot)
            form->wanSlotVid = low16(vlanSlot.vid);
    }
}

// One entry for every NAT slot, on slot W's VLAN id, tagged as slot W asks.
void appendNatEntry(const SlotForm &form, bool tagged)
{
    VlanEntry entry = {};
    entry.forwardRule = FORWARD_RULE_NAT;
    entry.vid = form.wanSlotVid;
    entry.membermask = form.natMask;
    entry.taggedmask = tagged ? form.natMask : 0;
    // A refused append leaves the entry out; the table is rebuilt on the next apply.
    appendVlanEntry(entry);
    printLine("entry Id: %d  entry.membermask :%d ", entry.vid, static_cast<int>(entry.membermask));
}

// The tagged bridge slots sharing the leader's VLAN id (compared whole) become one entry.
void appendTaggedGroup(VlanSlot slots[PORT_COUNT], int leader, uint32_t wanBit)
{
    uint32_t mask = portBit(leader);
    for (int position = 0; position < PORT_COUNT; ++position) {
        VlanSlot &member = slots[position];
        if (position == leader || member.forward != SLOT_FORWARD_BRIDGE || !member.tagged ||
            member.placed || member.vid != slots[leader].vid)
            continue;
        mask |= portBit(position);
        member.placed = true;
    }
    slots[leader].placed = true;
    VlanEntry entry = {};
    entry.forwardRule = FORWARD_RULE_BRIDGE;
    entry.vid = low16(slots[leader].vid);
    entry.membermask = mask | wanBit;
    entry.taggedmask = entry.membermask;
    appendVlanEntry(entry);
}

// Tagged groups in the order of their lowest slot, then one entry for every untagged bridge
// slot, on the VLAN id of the lowest of them.
void appendBridgeEntries(VlanSlot slots[PORT_COUNT], uint32_t wanBit)
{
    VlanEntry untagged = {};
    untagged.forwardRule = FORWARD_RULE_BRIDGE;
    for (int position = 0; position < PORT_COUNT; ++position) {
        const VlanSlot &slot = slots[position];
        if (slot.forward != SLOT_FORWARD_BRIDGE || slot.placed)
            continue;
        if (slot.tagged) {
            appendTaggedGroup(slots, position, wanBit);
        } else {
            if (untagged.membermask == 0)
                untagged.vid = low16(slot.vid);
            untagged.membermask |= portBit(position);
        }
    }
    if (untagged.membermask == 0)
        return;
    untagged.membermask |= wanBit;
    appendVlanEntry(untagged);
}

// Replaces the whole table with what the form asks. False when the hardware NAT LAN VLAN id
// cannot be written; what was written before stays, uncommitted.
bool rebuildTable(void *request, int opMode, int wanIndex, int enabled)
{
    // Neither is checked: a refused write shows in the next report.
    deleteAllVlanEntries();
    writeIntItem(MIB_VLAN_ENABLED, enabled);
    // The hardware NAT's LAN VLAN id: the default first, then that of the NAT entry if any.
    if (opMode == OP_MODE_GATEWAY && !writeIntItem(MIB_HW_NAT_LAN_VID, DEFAULT_NAT_LAN_VID))
        return false;

    int wanSlot = wanIndex + 1;
    SlotForm form;
    readSlots(request, wanSlot, &form);
    if (form.enabledCount != 0) {
        // Slot W's tag decides the NAT entry's, even when slot W is off.
        bool natTagged = slotFieldValue(request, FIELD_TAG, wanSlot) == FORM_TAGGED;
        if (form.natMask != 0) {
            if (!writeIntItem(MIB_HW_NAT_LAN_VID, form.wanSlotVid))
                return false;
            appendNatEntry(form, natTagged);
        }
        bool wanInBridges = opMode == OP_MODE_GATEWAY && wanIndex < PORT_COUNT;
        appendBridgeEntries(form.slots, wanInBridges ? portBit(wanIndex) : 0);
    }
    updateNatPortVid();
    return true;
}

} // namespace

int setVlan8021Q_Config(void *conn, void *request, void *replyTo)
{
    // An unreadable operation mode counts as 0, as it does for the WAN port.
    int opMode = readIntItemOr(MIB_OP_MODE, 0);
    int wanIndex = wanPortIndex(getWanPortMask());
    int addEffect = atoi(websGetVar(request, "addEffect", "0"));
    int enabled = atoi(websGetVar(request, "vlanEnabled", ""));

    if (addEffect != 0) {
        // Switch only: the table and the hardware NAT items stay as they are.
        writeIntItem(MIB_VLAN_ENABLED, enabled);
    } else if (!rebuildTable(request, opMode, wanIndex, enabled)) {
        return reportSetterFailure("Set hw nat lan vid error!");
    }
    return commitAndRestart(conn, replyTo, opMode);
}
