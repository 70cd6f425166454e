// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/cases/set_vlan_8021q_config_rows.h"

namespace
{

// The four fields of slot n.
#define SLOT(n, enable, forward, tag, id)                                                          \
    "Enable_" #n, enable, "vlan_forward_" #n, forward, "vlan_tag_" #n, tag, "vlan_id_" #n, id
// Expands to eight strings, four names each followed by its value: TAGGED_BRIDGE(2, "100") gives
// Enable_2 1, vlan_forward_2 2, vlan_tag_2 1, vlan_id_2 100. The slot has to be a plain number,
// since its spelling is pasted into the field names; 1+1 would give Enable_1+1. Tagged slots with
// the same id are expected in one shared entry, and another id opens another entry.
#define TAGGED_BRIDGE(n, id) SLOT(n, "1", "2", "1", id)
// Differs from the tagged form only in vlan_tag, yet the grouping changes with it: untagged bridge
// slots share one entry whatever their ids, and the lowest slot's id wins. Slots 4 and 5 with ids
// 30 and 40 are expected as vid 30, with a second mask of 0 because no port in the entry is
// tagged.
#define UNTAGGED_BRIDGE(n, id) SLOT(n, "1", "2", "0", id)
// Forwarding value 1 instead of 2 sends the slot to the NAT entry. The tag stays a parameter
// because a slot's own tagging and id need not be what gets stored: in mode 0, NAT(1, "0", "10")
// with NAT(2, "1", "20") gives a single untagged entry on vid 10, both values taken from slot 1.
// In mode 1 the same kind of entry gets vid 0, and vlan_tag_18 decides its tagging.
#define NAT(n, tag, id) SLOT(n, "1", "1", tag, id)

// Delete-all and the switch; in mode 0 the LAN VLAN id preset too.
#define REBUILD "set MIB_VLAN_TBL_DELALL (265562) -> ok", "set MIB_VLAN_ENABLED (3413) 1 -> ok"
// The preset of 9 comes before the NAT entry is worked out, so a mode 0 request with NAT slots
// writes this MIB twice, first 9 and then, say, 10. A refusal aimed at the second write therefore
// has to let one through, as failingSet(MIB_HW_NAT_LAN_VID, 1) does. The macro fixes the switch at
// 1 and the delete-all at ok; rows where either differs list their lines one by one. It also fits
// a mode that can't be read, since that counts as 0.
#define REBUILD_MODE_0 REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 9 -> ok"
// Both writes of the LAN vid, the preset and the one for the NAT entry, fail with this same text,
// so only the line before it tells them apart: 9 for the preset, otherwise the NAT vid. It closes
// the expected list, because the setter stops there without refreshing the port vids or
// committing. The delete-all and the switch write come earlier and stay in the list.
#define LAN_VID_ERROR "ERR_MSG Set hw nat lan vid error!"

// A request the setter carries through to the reply.
template <size_t W>
constexpr ApplyRow applied(const char *name, int opMode, FieldList fields,
                           const char *const (&writes)[W])
{
    // The values are matched to ApplyRow's members by position, so a change in the order of the
    // members must be repeated here and in refused. Swapping two members of the same type, such as
    // table and tableAfter, would still compile. The defaults stand for a reply with result 0, no
    // injected fault, nothing in the store beforehand and no comparison of the records afterwards;
    // rows that need more chain over, leaving, printing or despite.
    return {name, opMode, fields, textList(writes), 0, NO_FAULT, "", {}, {}};
}
// Lets a row give its fields as a braced list: the list binds to a reference to an array, and F is
// counted from it. Names and values count separately, so {"vlanEnabled", "1", TAGGED_BRIDGE(2,
// "100")} makes F 10. An empty list can't be matched this way, as an array has no size 0, which is
// why the rows without fields pass NO_FIELDS.
template <size_t F, size_t W>
constexpr ApplyRow applied(const char *name, int opMode, const char *const (&fields)[F],
                           const char *const (&writes)[W])
{
    // Goes through the overload above so that the defaults of a successful row are kept in one
    // place. The converted fields are no longer an array, so the call picks that overload and
    // doesn't come back to this one.
    return applied(name, opMode, fieldList(fields), writes);
}

// A request that a tested store failure stops with its message and -1.
template <size_t F, size_t W>
constexpr ApplyRow refused(const char *name, int opMode, StoreFault fault,
                           const char *const (&fields)[F], const char *const (&writes)[W])
{
    // Unlike despite, which adds a fault to a row and leaves its result at 0, this sets the fault
    // and the result -1 together. The expected writes have to end with the failed write and its
    // message, with no TAIL after them. When the failure comes late, the rebuild has already
    // printed its count: the rows that refuse MIB_VLAN_OPMODE chain printing, and those that
    // refuse the LAN vid don't.
    return {name, opMode, fieldList(fields), textList(writes), -1, fault, "", {}, {}};
}

} // namespace

const ApplyRow APPLY_ROWS[] = {
    // The record is little-endian with its 16-bit vid at the odd offset 1 on every router: slots
    // 9 and 17 (port positions 8 and 16) tagged on vid 0x1234 put every byte of both masks and
    // of the vid in a different place, the WAN bit added in mode 0.
    applied("slots 9 and 17 tagged on vid 0x1234: every byte of the record in its place", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(9, "4660"), TAGGED_BRIDGE(17, "4660")},
            {REBUILD_MODE_0, ADDED(1, 1, 4660, 0x10101, 0x10101),
             NAT_PORT_VIDS(8 9 9 9 9 9 9 9 4660 9 9 9 9 9 9 9 4660 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n")
        .leaving({"01 34 12 00 01 01 01 00 01 01 01 00"}),
    applied("mode 0: tagged slots 2 and 3 on vid 100 give one entry, both masks 7", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100"), TAGGED_BRIDGE(3, "100")},
            {REBUILD_MODE_0, ADDED(1, 1, 100, 0x7, 0x7),
             NAT_PORT_VIDS(8 100 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("slot 2 tagged and slot 3 untagged on vid 100: two entries", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100"), UNTAGGED_BRIDGE(3, "100")},
            {REBUILD_MODE_0, ADDED(1, 1, 100, 0x3, 0x3), ADDED(2, 1, 100, 0x5, 0x0),
             NAT_PORT_VIDS(100 100 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =2\n"),
    applied("mode 0: untagged slots 4 and 5 on the lower slot's vid 30, mask 0x19", 0,
            {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "30"), UNTAGGED_BRIDGE(5, "40")},
            {REBUILD_MODE_0, ADDED(1, 1, 30, 0x19, 0x0),
             NAT_PORT_VIDS(30 9 9 30 30 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("mode 2: untagged slots 4 and 5, mask 0x18, no preset, no WAN bit", 2,
            {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "30"), UNTAGGED_BRIDGE(5, "40")},
            {REBUILD, ADDED(1, 1, 30, 0x18, 0x0),
             NAT_PORT_VIDS(8 9 9 30 30 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(6)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("NAT slots share slot W's vid and tagging", 0,
            {"vlanEnabled", "1", NAT(1, "0", "10"), NAT(2, "1", "20")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 10 -> ok", ADDED(1, 0, 10, 0x3, 0x0),
             NAT_PORT_VIDS(10 10 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 10  entry.membermask :3 \nVLAN_TBL_NUM =1\n"),
    applied("slot W off still decides the NAT tagging, and gives vid 0", 0,
            {"vlanEnabled", "1", "Enable_1", "0", "vlan_tag_1", "1", NAT(2, "0", "20")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 0 -> ok", ADDED(1, 0, 0, 0x2, 0x2),
             NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .printing("entry Id: 0  entry.membermask :2 \nVLAN_TBL_NUM =1\n"),
    applied("Enable 2 on slot W: in no entry, but its vid is the NAT vid", 0,
            {"vlanEnabled", "1", SLOT(1, "2", "1", "0", "55"), NAT(2, "0", "20")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 55 -> ok", ADDED(1, 0, 55, 0x2, 0x0),
             NAT_PORT_VIDS(8 55 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 55  entry.membermask :2 \nVLAN_TBL_NUM =1\n"),
    // A negative Enable is on as 2 is: its forwarding ignored, slot W's vid still the NAT vid.
    applied("negative Enable on slot W and slot 3: on, in no entry, W's vid the NAT vid", 0,
            {"vlanEnabled", "1", SLOT(1, "-1", "1", "1", "55"), NAT(2, "0", "20"),
             SLOT(3, "-2", "2", "0", "70")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 55 -> ok", ADDED(1, 0, 55, 0x2, 0x2),
             NAT_PORT_VIDS(8 55 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 55  entry.membermask :2 \nVLAN_TBL_NUM =1\n"),
    applied("Enable 2 alone: a slot on, but no entry", 0,
            {"vlanEnabled", "1", SLOT(5, "2", "2", "0", "60")},
            {REBUILD_MODE_0, NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .printing("VLAN_TBL_NUM =0\n"),
    applied("forwarding value 3: the slot lands in no entry", 0,
            {"vlanEnabled", "1", SLOT(4, "1", "3", "1", "50"), UNTAGGED_BRIDGE(5, "60")},
            {REBUILD_MODE_0, ADDED(1, 1, 60, 0x11, 0x0),
             NAT_PORT_VIDS(60 9 9 9 60 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    // A negative mode is any other mode: no preset, no WAN bit, and the refresh's first-match
    // scans, which the entry kept by the refused delete-all tells from the last entry (50).
    applied(
        "mode -1: no preset, no WAN bit, port 2 on the first untagged entry's vid", -1,
        {"vlanEnabled", "1", NAT(1, "1", "100"), TAGGED_BRIDGE(2, "100"), UNTAGGED_BRIDGE(3, "50")},
        {"set MIB_VLAN_TBL_DELALL (265562) -> fail: injected fault",
         "set MIB_VLAN_ENABLED (3413) 1 -> ok", "set MIB_HW_NAT_LAN_VID (3410) 100 -> ok",
         ADDED(2, 0, 100, 0x1, 0x1), ADDED(3, 1, 100, 0x2, 0x2), ADDED(4, 1, 50, 0x4, 0x0),
         NAT_PORT_VIDS(8 100 300 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(-1)})
        .despite(failingSet(MIB_VLAN_TBL_DELALL))
        .printing("entry Id: 100  entry.membermask :1 \nVLAN_TBL_NUM =4\n")
        .over({"01 2c 01 00 04 00 00 00 00 00 00 00"}),
    applied("mode 1: W of 18, NAT vid 0 untagged, no WAN bit in bridges", 1,
            {"vlanEnabled", "1", NAT(1, "1", "10"), NAT(2, "0", "20"), TAGGED_BRIDGE(3, "100")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 0 -> ok", ADDED(1, 0, 0, 0x3, 0x0),
             ADDED(2, 1, 100, 0x4, 0x4),
             NAT_PORT_VIDS(9 9 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(5)})
        .printing("entry Id: 0  entry.membermask :3 \nVLAN_TBL_NUM =2\n"),
    applied("mode 1: vlan_tag_18 tags the NAT entry", 1,
            {"vlanEnabled", "1", NAT(1, "0", "10"), "vlan_tag_18", "1"},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 0 -> ok", ADDED(1, 0, 0, 0x1, 0x1),
             NAT_PORT_VIDS(9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(5)})
        .printing("entry Id: 0  entry.membermask :1 \nVLAN_TBL_NUM =1\n"),
    // Only tagged bridge slots join a group: not the tagged NAT slot 1 nor slot 3, on but in no
    // entry, on the group's vid 100. Groups go by their lowest slot, whatever their vids.
    applied("tagged NAT and Enable 2 slots stay out of a group on their vid; groups in slot order",
            2,
            {"vlanEnabled", "1", NAT(1, "1", "100"), TAGGED_BRIDGE(2, "200"),
             SLOT(3, "2", "2", "1", "100"), TAGGED_BRIDGE(4, "100"), TAGGED_BRIDGE(5, "100")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 100 -> ok", ADDED(1, 0, 100, 0x1, 0x1),
             ADDED(2, 1, 200, 0x2, 0x2), ADDED(3, 1, 100, 0x18, 0x18),
             NAT_PORT_VIDS(8 200 9 100 100 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(6)})
        .printing("entry Id: 100  entry.membermask :1 \nVLAN_TBL_NUM =3\n"),
    // Two slots on: a group's scan that went one past slot 17 would find a tagged bridge slot on
    // vid 100 there in what the form keeps after the slots.
    applied("NAT slot 1 and one tagged slot on its vid: the group is that slot and the WAN bit", 0,
            {"vlanEnabled", "1", NAT(1, "0", "100"), TAGGED_BRIDGE(3, "100")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 100 -> ok", ADDED(1, 0, 100, 0x1, 0x0),
             ADDED(2, 1, 100, 0x5, 0x5),
             NAT_PORT_VIDS(100 9 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 100  entry.membermask :1 \nVLAN_TBL_NUM =2\n"),
    applied("vids 1 and 65537 make two groups, both stored as vid 1", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "1"), TAGGED_BRIDGE(3, "65537")},
            {REBUILD_MODE_0, ADDED(1, 1, 1, 0x3, 0x3), ADDED(2, 1, 1, 0x5, 0x5),
             NAT_PORT_VIDS(8 1 1 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =2\n"),
    applied("vid -1 is stored and written as 65535", 0,
            {"vlanEnabled", "1", NAT(1, "0", "-1"), UNTAGGED_BRIDGE(4, "-1")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 65535 -> ok",
             ADDED(1, 0, 65535, 0x1, 0x0), ADDED(2, 1, 65535, 0x9, 0x0),
             NAT_PORT_VIDS(65535 9 9 65535 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 65535  entry.membermask :1 \nVLAN_TBL_NUM =2\n"),
    applied("one vid in NAT, tagged and untagged slots: three entries", 0,
            {"vlanEnabled", "1", NAT(1, "0", "100"), TAGGED_BRIDGE(2, "100"),
             UNTAGGED_BRIDGE(3, "100")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 100 -> ok", ADDED(1, 0, 100, 0x1, 0x0),
             ADDED(2, 1, 100, 0x3, 0x3), ADDED(3, 1, 100, 0x5, 0x0),
             NAT_PORT_VIDS(100 100 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 100  entry.membermask :1 \nVLAN_TBL_NUM =3\n"),
    applied("an empty vlan_id is vid 0", 0, {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "")},
            {REBUILD_MODE_0, ADDED(1, 1, 0, 0x9, 0x0), NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("vlan_id 0 is the same", 0, {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "0")},
            {REBUILD_MODE_0, ADDED(1, 1, 0, 0x9, 0x0), NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    // An empty (slot 2) or missing (slot 4) vlan_id ends only that slot's reading.
    applied("an empty and a missing vlan_id before slot 6: vid 0, slot 6 read on", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, ""), "Enable_4", "1", "vlan_forward_4", "2",
             "vlan_tag_4", "0", TAGGED_BRIDGE(6, "40")},
            {REBUILD_MODE_0, ADDED(1, 1, 0, 0x3, 0x3), ADDED(2, 1, 40, 0x21, 0x21),
             ADDED(3, 1, 0, 0x9, 0x0),
             NAT_PORT_VIDS(8 9 9 9 9 40 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =3\n"),
    // Slot 1 is the WAN port: its own bit and the WAN bit are one.
    applied("mode 0: slot 1 an untagged bridge slot, the WAN bit in the mask once", 0,
            {"vlanEnabled", "1", UNTAGGED_BRIDGE(1, "40"), UNTAGGED_BRIDGE(3, "50")},
            {REBUILD_MODE_0, ADDED(1, 1, 40, 0x5, 0x0),
             NAT_PORT_VIDS(40 9 40 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("seventeen tagged slots on one vid: one entry on every port", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(1, "100"), TAGGED_BRIDGE(2, "100"),
             TAGGED_BRIDGE(3, "100"), TAGGED_BRIDGE(4, "100"), TAGGED_BRIDGE(5, "100"),
             TAGGED_BRIDGE(6, "100"), TAGGED_BRIDGE(7, "100"), TAGGED_BRIDGE(8, "100"),
             TAGGED_BRIDGE(9, "100"), TAGGED_BRIDGE(10, "100"), TAGGED_BRIDGE(11, "100"),
             TAGGED_BRIDGE(12, "100"), TAGGED_BRIDGE(13, "100"), TAGGED_BRIDGE(14, "100"),
             TAGGED_BRIDGE(15, "100"), TAGGED_BRIDGE(16, "100"), TAGGED_BRIDGE(17, "100")},
            {REBUILD_MODE_0, ADDED(1, 1, 100, 0x1ffff, 0x1ffff),
             NAT_PORT_VIDS(
                 8 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 0 0 0 0 0 0 0),
             TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("mode 0, no slot on: empty table, preset 9", 0, {"vlanEnabled", "1"},
            {REBUILD_MODE_0, NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .printing("VLAN_TBL_NUM =0\n"),
    applied("mode 2, no slot on and no vlanEnabled: switch 0, no preset", 2, NO_FIELDS,
            {"set MIB_VLAN_TBL_DELALL (265562) -> ok", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
             NAT_PORT_VIDS_DEFAULT, TAIL(6)})
        .printing("VLAN_TBL_NUM =0\n"),
    applied("addEffect 1: the switch alone", 0,
            {"addEffect", "1", "vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {"set MIB_VLAN_ENABLED (3413) 1 -> ok", TAIL(4)})
        .over({"01 05 00 00 06 00 00 00 00 00 00 00"}),
    applied("addEffect -3 without vlanEnabled: the switch written 0", 2, {"addEffect", "-3"},
            {"set MIB_VLAN_ENABLED (3413) 0 -> ok", TAIL(6)}),
    refused("mode 0: refused LAN vid preset", 0, failingSet(MIB_HW_NAT_LAN_VID),
            {"vlanEnabled", "1", NAT(1, "0", "10")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 9 -> fail: injected fault", LAN_VID_ERROR}),
    refused("mode 0: refused NAT vid", 0, failingSet(MIB_HW_NAT_LAN_VID, 1),
            {"vlanEnabled", "1", NAT(1, "0", "10")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 10 -> fail: injected fault",
             LAN_VID_ERROR}),
    refused("mode 2: refused NAT vid", 2, failingSet(MIB_HW_NAT_LAN_VID),
            {"vlanEnabled", "1", NAT(1, "0", "10")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 10 -> fail: injected fault", LAN_VID_ERROR}),
    refused("refused word after a rebuild", 0, failingSet(MIB_VLAN_OPMODE),
            {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "30")},
            {REBUILD_MODE_0, ADDED(1, 1, 30, 0x9, 0x0),
             NAT_PORT_VIDS(30 9 9 30 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0),
             "set MIB_VLAN_OPMODE (3412) 4 -> fail: injected fault",
             "ERR_MSG Set VLAN OPMODE error!"})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("a refused append leaves the entry out and goes on", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100"), UNTAGGED_BRIDGE(4, "30")},
            {REBUILD_MODE_0, ADD_REFUSED(1, 100, 0x3, 0x3), ADDED(1, 1, 30, 0x9, 0x0),
             NAT_PORT_VIDS(30 9 9 30 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .despite(failingSet(MIB_VLAN_TBL_ADD))
        .printing("VLAN_TBL_NUM =1\n"),
    applied("a refused delete-all goes unnoticed", 0, {"vlanEnabled", "1"},
            {"set MIB_VLAN_TBL_DELALL (265562) -> fail: injected fault",
             "set MIB_VLAN_ENABLED (3413) 1 -> ok", "set MIB_HW_NAT_LAN_VID (3410) 9 -> ok",
             NAT_PORT_VIDS(8 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 0 0 0 0 0 0 0),
             TAIL(4)})
        .despite(failingSet(MIB_VLAN_TBL_DELALL))
        .printing("VLAN_TBL_NUM =1\n")
        .over({"01 63 00 00 fe ff 01 00 00 00 00 00"}),
    applied("unreadable mode counts as 0: preset, WAN bit, word 4", 2,
            {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "30"), UNTAGGED_BRIDGE(5, "40")},
            {REBUILD_MODE_0, ADDED(1, 1, 30, 0x19, 0x0),
             NAT_PORT_VIDS(30 9 9 30 30 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .despite(failingGet(MIB_OP_MODE))
        .printing("VLAN_TBL_NUM =1\n"),

    // Read as a decimal number, the way the page means it.
    applied("a vlan_id with a leading zero: 030 is vid 30", 0,
            {"vlanEnabled", "1", UNTAGGED_BRIDGE(4, "030")},
            {REBUILD_MODE_0, ADDED(1, 1, 30, 0x9, 0x0),
             NAT_PORT_VIDS(30 9 9 30 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    // Only 1 tags: any other vlan_tag is untagged.
    applied("vlan_tag 2 on a bridge slot is untagged", 0,
            {"vlanEnabled", "1", SLOT(3, "1", "2", "2", "100")},
            {REBUILD_MODE_0, ADDED(1, 1, 100, 0x5, 0x0),
             NAT_PORT_VIDS(100 9 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("vlan_tag 2 on slot W leaves the NAT entry untagged", 0,
            {"vlanEnabled", "1", NAT(1, "2", "10"), NAT(2, "1", "20")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID (3410) 10 -> ok", ADDED(1, 0, 10, 0x3, 0x0),
             NAT_PORT_VIDS(10 10 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .printing("entry Id: 10  entry.membermask :3 \nVLAN_TBL_NUM =1\n"),

    // Every field at its default: the switch 0, no slot on, an empty table.
    applied("a request without fields", 0, NO_FIELDS,
            {"set MIB_VLAN_TBL_DELALL (265562) -> ok", "set MIB_VLAN_ENABLED (3413) 0 -> ok",
             "set MIB_HW_NAT_LAN_VID (3410) 9 -> ok", NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .printing("VLAN_TBL_NUM =0\n"),
    applied("addEffect: the switch alone, the table left as it is", 0,
            {"addEffect", "1", "vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {"set MIB_VLAN_ENABLED (3413) 1 -> ok", TAIL(4)}),
    refused("preset LAN vid not written", 0, failingSet(MIB_HW_NAT_LAN_VID),
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 9 -> fail: injected fault", LAN_VID_ERROR}),
    refused("mode 1: the NAT entry's LAN vid not written", 1, failingSet(MIB_HW_NAT_LAN_VID),
            {"vlanEnabled", "1", NAT(1, "0", "10")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID (3410) 0 -> fail: injected fault", LAN_VID_ERROR}),
    refused("mode word not written: no commit, no reply", 0, failingSet(MIB_VLAN_OPMODE),
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {REBUILD_MODE_0, ADDED(1, 1, 100, 0x3, 0x3),
             NAT_PORT_VIDS(8 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0),
             "set MIB_VLAN_OPMODE (3412) 4 -> fail: injected fault",
             "ERR_MSG Set VLAN OPMODE error!"})
        .printing("VLAN_TBL_NUM =1\n"),
    applied("a failed append", 0, {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {REBUILD_MODE_0, ADD_REFUSED(1, 100, 0x3, 0x3), NAT_PORT_VIDS_DEFAULT, TAIL(4)})
        .despite(failingSet(MIB_VLAN_TBL_ADD))
        .printing("VLAN_TBL_NUM =0\n"),
    applied("a failed delete-all", 0, {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {"set MIB_VLAN_TBL_DELALL (265562) -> fail: injected fault",
             "set MIB_VLAN_ENABLED (3413) 1 -> ok", "set MIB_HW_NAT_LAN_VID (3410) 9 -> ok",
             ADDED(1, 1, 100, 0x3, 0x3),
             NAT_PORT_VIDS(8 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0), TAIL(4)})
        .despite(failingSet(MIB_VLAN_TBL_DELALL))
        .printing("VLAN_TBL_NUM =1\n"),
};

// The count is taken here because the header declares the array without a size, so sizeof can't be
// used on it elsewhere. No closing row marks the end, which means a loop over the rows has to stop
// at this number; it follows by itself when rows are added or removed. A const at namespace scope
// is normally private to its source file, and it is the extern declarations in the included header
// that make this and APPLY_ROWS visible to the code that runs the cases.
const size_t APPLY_ROW_COUNT = sizeof APPLY_ROWS / sizeof APPLY_ROWS[0];
