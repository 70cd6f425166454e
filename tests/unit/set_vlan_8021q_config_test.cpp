#include <gtest/gtest.h>
#include <stdio.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"
#include "tests/unit/report_pieces.h"

namespace
{

using apply::concat;
using apply::natPortVidWrite;
using apply::record;
using doubles::Record;
using report::disabled;
using report::member;
using Events = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

// One slot of the form; a null text leaves that field out of the request.
struct FormSlot {
    int n;
    const char *enable;
    const char *forward;
    const char *tag;
    const char *id;
};

Fields form(std::initializer_list<FormSlot> slots, Fields fields = {{"vlanEnabled", "1"}})
{
    for (const FormSlot &slot : slots) {
        const std::string n = std::to_string(slot.n);
        const std::pair<const char *, const char *> named[] = {{"Enable_", slot.enable},
                                                               {"vlan_forward_", slot.forward},
                                                               {"vlan_tag_", slot.tag},
                                                               {"vlan_id_", slot.id}};
        for (const auto &field : named)
            if (field.second != nullptr)
                fields[field.first + n] = field.second;
    }
    return fields;
}

std::string add(const std::string &hex)
{
    return "set MIB_VLAN_TBL_ADD " + hex;
}

Events tail(int word)
{
    return {"set MIB_VLAN_OPMODE " + std::to_string(word), "commit 4", "fork",
            "websSetCfgResponse 30 reserv"};
}

// Delete-all and the switch; in mode 0 the LAN VLAN id preset too.
const Events REBUILD_MODE_0 = {"set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_ENABLED 1",
                               "set MIB_HW_NAT_LAN_VID 9"};
const Events REBUILD = {"set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_ENABLED 1"};
const char *const LAN_VID_ERROR = "ERR_MSG Set hw nat lan vid error!";

FormSlot taggedBridge(int n, const char *id)
{
    return {n, "1", "2", "1", id};
}
FormSlot untaggedBridge(int n, const char *id)
{
    return {n, "1", "2", "0", id};
}
FormSlot nat(int n, const char *tag, const char *id)
{
    return {n, "1", "1", tag, id};
}

struct ApplyCase {
    const char *name;
    int opMode;
    Fields fields;
    const char *failingOp;
    int failSkip;
    Events writes; // store writes, commit, process calls and the reply or message, in order
    std::string printed;
    int result;
    std::vector<Record> table = {}; // before the request
};

std::map<int, int> allPorts(int vid)
{
    std::map<int, int> slots;
    for (int slot = 1; slot <= 16; ++slot)
        slots[slot] = vid;
    return slots;
}

const ApplyCase APPLY_CASES[] = {
    {"mode 0: tagged slots 2 and 3 on vid 100 give one entry, both masks 7", 0,
     form({taggedBridge(2, "100"), taggedBridge(3, "100")}), "", 0,
     concat({REBUILD_MODE_0,
             {add("01 64 00 00 07 00 00 00 07 00 00 00"), natPortVidWrite(0, {{1, 100}, {2, 100}})},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"slot 2 tagged and slot 3 untagged on vid 100: two entries", 0,
     form({taggedBridge(2, "100"), untaggedBridge(3, "100")}), "", 0,
     concat(
         {REBUILD_MODE_0,
          {add("01 64 00 00 03 00 00 00 03 00 00 00"), add("01 64 00 00 05 00 00 00 00 00 00 00"),
           natPortVidWrite(0, {{0, 100}, {1, 100}, {2, 100}})},
          tail(4)}),
     "VLAN_TBL_NUM =2\n", 0},
    {"mode 0: untagged slots 4 and 5 on the lower slot's vid 30, mask 0x19", 0,
     form({untaggedBridge(4, "30"), untaggedBridge(5, "40")}), "", 0,
     concat({REBUILD_MODE_0,
             {add("01 1e 00 00 19 00 00 00 00 00 00 00"),
              natPortVidWrite(0, {{0, 30}, {3, 30}, {4, 30}})},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"mode 2: untagged slots 4 and 5, mask 0x18, no preset, no WAN bit", 2,
     form({untaggedBridge(4, "30"), untaggedBridge(5, "40")}), "", 0,
     concat({REBUILD,
             {add("01 1e 00 00 18 00 00 00 00 00 00 00"), natPortVidWrite(2, {{3, 30}, {4, 30}})},
             tail(6)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"NAT slots share slot W's vid and tagging", 0, form({nat(1, "0", "10"), nat(2, "1", "20")}),
     "", 0,
     concat({REBUILD_MODE_0,
             {"set MIB_HW_NAT_LAN_VID 10", add("00 0a 00 00 03 00 00 00 00 00 00 00"),
              natPortVidWrite(0, {{0, 10}, {1, 10}})},
             tail(4)}),
     "entry Id: 10  entry.membermask :3 \nVLAN_TBL_NUM =1\n", 0},
    {"slot W off still decides the NAT tagging, and gives vid 0", 0,
     form({{1, "0", nullptr, "1", nullptr}, nat(2, "0", "20")}), "", 0,
     concat({REBUILD_MODE_0,
             {"set MIB_HW_NAT_LAN_VID 0", add("00 00 00 00 02 00 00 00 02 00 00 00"),
              natPortVidWrite(0)},
             tail(4)}),
     "entry Id: 0  entry.membermask :2 \nVLAN_TBL_NUM =1\n", 0},
    {"Enable 2 on slot W: in no entry, but its vid is the NAT vid", 0,
     form({{1, "2", "1", "0", "55"}, nat(2, "0", "20")}), "", 0,
     concat({REBUILD_MODE_0,
             {"set MIB_HW_NAT_LAN_VID 55", add("00 37 00 00 02 00 00 00 00 00 00 00"),
              natPortVidWrite(0, {{1, 55}})},
             tail(4)}),
     "entry Id: 55  entry.membermask :2 \nVLAN_TBL_NUM =1\n", 0},
    {"Enable 2 alone: a slot on, but no entry", 0, form({{5, "2", "2", "0", "60"}}), "", 0,
     concat({REBUILD_MODE_0, {natPortVidWrite(0)}, tail(4)}), "VLAN_TBL_NUM =0\n", 0},
    {"forwarding value 3: the slot lands in no entry", 0,
     form({{4, "1", "3", "1", "50"}, untaggedBridge(5, "60")}), "", 0,
     concat({REBUILD_MODE_0,
             {add("01 3c 00 00 11 00 00 00 00 00 00 00"), natPortVidWrite(0, {{0, 60}, {4, 60}})},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"mode 1: W of 18, NAT vid 0 untagged, no WAN bit in bridges", 1,
     form({nat(1, "1", "10"), nat(2, "0", "20"), taggedBridge(3, "100")}), "", 0,
     concat({REBUILD,
             {"set MIB_HW_NAT_LAN_VID 0", add("00 00 00 00 03 00 00 00 00 00 00 00"),
              add("01 64 00 00 04 00 00 00 04 00 00 00"), natPortVidWrite(1, {{2, 100}})},
             tail(5)}),
     "entry Id: 0  entry.membermask :3 \nVLAN_TBL_NUM =2\n", 0},
    {"mode 1: vlan_tag_18 tags the NAT entry", 1,
     form({nat(1, "0", "10")}, {{"vlanEnabled", "1"}, {"vlan_tag_18", "1"}}), "", 0,
     concat({REBUILD,
             {"set MIB_HW_NAT_LAN_VID 0", add("00 00 00 00 01 00 00 00 01 00 00 00"),
              natPortVidWrite(1)},
             tail(5)}),
     "entry Id: 0  entry.membermask :1 \nVLAN_TBL_NUM =1\n", 0},
    {"vids 1 and 65537 make two groups, both stored as vid 1", 0,
     form({taggedBridge(2, "1"), taggedBridge(3, "65537")}), "", 0,
     concat({REBUILD_MODE_0,
             {add("01 01 00 00 03 00 00 00 03 00 00 00"),
              add("01 01 00 00 05 00 00 00 05 00 00 00"), natPortVidWrite(0, {{1, 1}, {2, 1}})},
             tail(4)}),
     "VLAN_TBL_NUM =2\n", 0},
    {"vid -1 is stored and written as 65535", 0, form({nat(1, "0", "-1"), untaggedBridge(4, "-1")}),
     "", 0,
     concat({REBUILD_MODE_0,
             {"set MIB_HW_NAT_LAN_VID 65535", add("00 ff ff 00 01 00 00 00 00 00 00 00"),
              add("01 ff ff 00 09 00 00 00 00 00 00 00"),
              natPortVidWrite(0, {{0, 65535}, {3, 65535}})},
             tail(4)}),
     "entry Id: 65535  entry.membermask :1 \nVLAN_TBL_NUM =2\n", 0},
    {"one vid in NAT, tagged and untagged slots: three entries", 0,
     form({nat(1, "0", "100"), taggedBridge(2, "100"), untaggedBridge(3, "100")}), "", 0,
     concat(
         {REBUILD_MODE_0,
          {"set MIB_HW_NAT_LAN_VID 100", add("00 64 00 00 01 00 00 00 00 00 00 00"),
           add("01 64 00 00 03 00 00 00 03 00 00 00"), add("01 64 00 00 05 00 00 00 00 00 00 00"),
           natPortVidWrite(0, {{0, 100}, {1, 100}, {2, 100}})},
          tail(4)}),
     "entry Id: 100  entry.membermask :1 \nVLAN_TBL_NUM =3\n", 0},
    {"an empty vlan_id is vid 0", 0, form({untaggedBridge(4, "")}), "", 0,
     concat({REBUILD_MODE_0,
             {add("01 00 00 00 09 00 00 00 00 00 00 00"), natPortVidWrite(0)},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"vlan_id 0 is the same", 0, form({untaggedBridge(4, "0")}), "", 0,
     concat({REBUILD_MODE_0,
             {add("01 00 00 00 09 00 00 00 00 00 00 00"), natPortVidWrite(0)},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"seventeen tagged slots on one vid: one entry on every port", 0,
     form({taggedBridge(1, "100"), taggedBridge(2, "100"), taggedBridge(3, "100"),
           taggedBridge(4, "100"), taggedBridge(5, "100"), taggedBridge(6, "100"),
           taggedBridge(7, "100"), taggedBridge(8, "100"), taggedBridge(9, "100"),
           taggedBridge(10, "100"), taggedBridge(11, "100"), taggedBridge(12, "100"),
           taggedBridge(13, "100"), taggedBridge(14, "100"), taggedBridge(15, "100"),
           taggedBridge(16, "100"), taggedBridge(17, "100")}),
     "", 0,
     concat({REBUILD_MODE_0,
             {add("01 64 00 00 ff ff 01 00 ff ff 01 00"), natPortVidWrite(0, allPorts(100))},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"mode 0, no slot on: empty table, preset 9", 0, form({}), "", 0,
     concat({REBUILD_MODE_0, {natPortVidWrite(0)}, tail(4)}), "VLAN_TBL_NUM =0\n", 0},
    {"mode 2, no slot on and no vlanEnabled: switch 0, no preset", 2, form({}, {}), "", 0,
     concat({{"set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_ENABLED 0", natPortVidWrite(2)}, tail(6)}),
     "VLAN_TBL_NUM =0\n", 0},
    {"addEffect 1: the switch alone",
     0,
     form({taggedBridge(2, "100")}, {{"addEffect", "1"}, {"vlanEnabled", "1"}}),
     "",
     0,
     concat({{"set MIB_VLAN_ENABLED 1"}, tail(4)}),
     "",
     0,
     {record(FORWARD_RULE_BRIDGE, 5, 0x6, 0)}},
    {"addEffect -3 without vlanEnabled: the switch written 0", 2, form({}, {{"addEffect", "-3"}}),
     "", 0, concat({{"set MIB_VLAN_ENABLED 0"}, tail(6)}), "", 0},

    // What the store refuses.
    {"mode 0: refused LAN vid preset",
     0,
     form({nat(1, "0", "10")}),
     "set MIB_HW_NAT_LAN_VID",
     0,
     {"set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_ENABLED 1", "set MIB_HW_NAT_LAN_VID 9 -> fail",
      LAN_VID_ERROR},
     "",
     -1},
    {"mode 0: refused NAT vid", 0, form({nat(1, "0", "10")}), "set MIB_HW_NAT_LAN_VID", 1,
     concat({REBUILD_MODE_0, {"set MIB_HW_NAT_LAN_VID 10 -> fail", LAN_VID_ERROR}}), "", -1},
    {"mode 2: refused NAT vid", 2, form({nat(1, "0", "10")}), "set MIB_HW_NAT_LAN_VID", 0,
     concat({REBUILD, {"set MIB_HW_NAT_LAN_VID 10 -> fail", LAN_VID_ERROR}}), "", -1},
    {"refused word after a rebuild", 0, form({untaggedBridge(4, "30")}), "set MIB_VLAN_OPMODE", 0,
     concat({REBUILD_MODE_0,
             {add("01 1e 00 00 09 00 00 00 00 00 00 00"), natPortVidWrite(0, {{0, 30}, {3, 30}}),
              "set MIB_VLAN_OPMODE 4 -> fail", "ERR_MSG Set VLAN OPMODE error!"}}),
     "VLAN_TBL_NUM =1\n", -1},
    {"a refused append leaves the entry out and goes on", 0,
     form({taggedBridge(2, "100"), untaggedBridge(4, "30")}), "set MIB_VLAN_TBL_ADD", 0,
     concat({REBUILD_MODE_0,
             {add("01 64 00 00 03 00 00 00 03 00 00 00") + " -> fail",
              add("01 1e 00 00 09 00 00 00 00 00 00 00"), natPortVidWrite(0, {{0, 30}, {3, 30}})},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
    {"a refused delete-all goes unnoticed",
     0,
     form({}),
     "set MIB_VLAN_TBL_DELALL",
     0,
     concat({{"set MIB_VLAN_TBL_DELALL -> fail", "set MIB_VLAN_ENABLED 1",
              "set MIB_HW_NAT_LAN_VID 9", natPortVidWrite(0, allPorts(99))},
             tail(4)}),
     "VLAN_TBL_NUM =1\n",
     0,
     {record(FORWARD_RULE_BRIDGE, 99, 0x1fffe, 0)}},
    {"unreadable mode counts as 0: preset, WAN bit, word 4", 2,
     form({untaggedBridge(4, "30"), untaggedBridge(5, "40")}), "get MIB_OP_MODE", 0,
     concat({REBUILD_MODE_0,
             {add("01 1e 00 00 19 00 00 00 00 00 00 00"),
              natPortVidWrite(2, {{0, 30}, {3, 30}, {4, 30}})},
             tail(4)}),
     "VLAN_TBL_NUM =1\n", 0},
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const ApplyCase &c, std::ostream *out)
{
    *out << c.name;
}

class SetVlan8021QConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        doubles::resetAll();
        doubles::os().processScripted = true;
    }

    // Runs the setter with stdout captured; returns what it printed.
    std::string apply(int opMode, const Fields &fields, int *result)
    {
        storeSetInt(MIB_OP_MODE, opMode);
        return apply::printedBy([&] { *result = doubles::callHook(setVlan8021Q_Config, fields); });
    }
};

class SetVlan8021QCaseTest : public SetVlan8021QConfigTest,
                             public ::testing::WithParamInterface<ApplyCase>
{
};

TEST_P(SetVlan8021QCaseTest, RebuildsTheTableFromTheForm)
{
    const ApplyCase &c = GetParam();
    doubles::setTable(c.table);
    storeSetInt(MIB_HW_NAT_LAN_VID, 33);
    if (*c.failingOp != '\0')
        doubles::failStoreOp(c.failingOp, c.failSkip);
    int result = 0;
    const std::string printed = apply(c.opMode, c.fields, &result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(apply::writesAndEnding(), c.writes);
    EXPECT_EQ(printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Forms, SetVlan8021QCaseTest, ::testing::ValuesIn(APPLY_CASES),
                         [](const testing::TestParamInfo<ApplyCase> &info) {
                             return apply::testName(info.param.name);
                         });

std::string hexEntry(int forwardRule, int vid, uint32_t mask, uint32_t tagged)
{
    char text[64];
    snprintf(text, sizeof text, "%02x %02x %02x 00 %02x %02x %02x 00 %02x %02x %02x 00",
             forwardRule, vid & 0xff, vid >> 8 & 0xff, mask & 0xff, mask >> 8 & 0xff,
             mask >> 16 & 0xff, tagged & 0xff, tagged >> 8 & 0xff, tagged >> 16 & 0xff);
    return text;
}

TEST_F(SetVlan8021QConfigTest, SeventeenTaggedVidsGiveSeventeenEntriesInSlotOrder)
{
    Fields fields = {{"vlanEnabled", "1"}};
    for (int n = 17; n >= 1; --n) {
        const std::string id = std::to_string(200 + n);
        fields = form({taggedBridge(n, id.c_str())}, fields);
    }
    int result = 0;
    apply(0, fields, &result);
    EXPECT_EQ(result, 0);

    Events expected = REBUILD_MODE_0;
    std::map<int, int> slots;
    for (int n = 1; n <= 17; ++n) {
        const uint32_t bits = 1u << (n - 1) | 1u; // the slot and, in mode 0, the WAN port
        expected.push_back(add(hexEntry(1, 200 + n, bits, bits)));
        if (n > 1)
            slots[n - 1] = 200 + n;
    }
    expected.push_back(natPortVidWrite(0, slots));
    expected = concat({expected, tail(4)});
    EXPECT_EQ(apply::writesAndEnding(), expected);
}

std::vector<std::string> fieldReads(std::initializer_list<std::string> names)
{
    std::vector<std::string> reads;
    for (const std::string &name : names)
        reads.push_back("websGetVar " + name);
    return reads;
}

Events enableReads(int from, int to)
{
    Events reads;
    for (int n = from; n <= to; ++n)
        reads.push_back("websGetVar Enable_" + std::to_string(n));
    return reads;
}

const Events MODE_READS = {"get MIB_OP_MODE", "get MIB_OP_MODE"};
const Events FORM_READS = fieldReads({"addEffect", "vlanEnabled"});
const Events REFRESH_READS = {"get MIB_OP_MODE", "get MIB_VLAN_TBL_NUM", "get MIB_OP_MODE"};

struct ConversationCase {
    const char *name;
    int opMode;
    Fields fields;
    Events events; // all but the refresh's table reads
};

const ConversationCase CONVERSATION_CASES[] = {
    {"no slot on: every Enable, then the refresh", 0, form({}),
     concat({MODE_READS,
             FORM_READS,
             REBUILD_MODE_0,
             enableReads(1, 17),
             REFRESH_READS,
             {natPortVidWrite(0)},
             tail(4)})},
    {"a slot on: its four fields, and slot W's tag once more", 0, form({{3, "2", "2", "1", "7"}}),
     concat({MODE_READS,
             FORM_READS,
             REBUILD_MODE_0,
             enableReads(1, 3),
             fieldReads({"vlan_forward_3", "vlan_tag_3", "vlan_id_3"}),
             enableReads(4, 17),
             fieldReads({"vlan_tag_1"}),
             REFRESH_READS,
             {natPortVidWrite(0)},
             tail(4)})},
    {"mode 1: the tag of slot 18 is read", 1, form({nat(2, "0", "5")}),
     concat({MODE_READS,
             FORM_READS,
             REBUILD,
             enableReads(1, 2),
             fieldReads({"vlan_forward_2", "vlan_tag_2", "vlan_id_2"}),
             enableReads(3, 17),
             fieldReads({"vlan_tag_18"}),
             {"set MIB_HW_NAT_LAN_VID 0", add("00 00 00 00 02 00 00 00 00 00 00 00")},
             REFRESH_READS,
             {natPortVidWrite(1)},
             tail(5)})},
    {"addEffect: no slot field is read", 2, form({nat(2, "0", "5")}, {{"addEffect", "1"}}),
     concat({MODE_READS, FORM_READS, {"set MIB_VLAN_ENABLED 0"}, tail(6)})},
};

TEST_F(SetVlan8021QConfigTest, ReadsTheFieldsInFormOrder)
{
    for (const ConversationCase &c : CONVERSATION_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        int result = 0;
        apply(c.opMode, c.fields, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(apply::eventsWithoutTableReads(), c.events);
    }
}

struct RoundTripCase {
    const char *name;
    int opMode;
    Fields fields;
    std::string report;
};

const RoundTripCase ROUND_TRIP_CASES[] = {
    {"mode 0: NAT, a tagged pair and an untagged slot", 0,
     form({nat(1, "0", "10"), taggedBridge(2, "100"), taggedBridge(3, "100"),
           untaggedBridge(4, "30")}),
     "[{\"vlanEnabled\":\"1\",\"opMode\":\"0\",\"portNum\":\"17\",\"wanPortId\":\"1\","
     "\"maxvlannum\":\"16\",\"default_nat_lan_vid\":\"9\",\"default_nat_wan_vid\":\"8\"}\n"
     ",{\"vlan_id_1\":\"10\",\"vlan_forward_1\":\"NAT\",\"vlan_tag_1\":\"0\",\"Enable_1\":\"1\"}\n"
     ",{\"vlan_id_2\":\"100\",\"vlan_forward_2\":\"Bridge\",\"vlan_tag_2\":\"1\","
     "\"Enable_2\":\"1\"}\n"
     ",{\"vlan_id_3\":\"100\",\"vlan_forward_3\":\"Bridge\",\"vlan_tag_3\":\"1\","
     "\"Enable_3\":\"1\"}\n"
     ",{\"vlan_id_4\":\"30\",\"vlan_forward_4\":\"Bridge\",\"vlan_tag_4\":\"0\","
     "\"Enable_4\":\"1\"}\n"
     ",{\"Enable_5\":\"0\"}\n,{\"Enable_6\":\"0\"}\n,{\"Enable_7\":\"0\"}\n"
     ",{\"Enable_8\":\"0\"}\n,{\"Enable_9\":\"0\"}\n,{\"Enable_10\":\"0\"}\n"
     ",{\"Enable_11\":\"0\"}\n,{\"Enable_12\":\"0\"}\n,{\"Enable_13\":\"0\"}\n"
     ",{\"Enable_14\":\"0\"}\n,{\"Enable_15\":\"0\"}\n,{\"Enable_16\":\"0\"}\n"
     ",{\"Enable_17\":\"0\"}\n]"},
    {"mode 2: untagged slots 4 and 5 on one vid", 2,
     form({untaggedBridge(4, "30"), untaggedBridge(5, "40")}),
     report::header(1, 2, 1) + disabled(1, 3) + member(4, 30, "", 0) + member(5, 30, "", 0) +
         disabled(6, 17) + "]"},
    {"mode 1: the NAT entry on vid 0 and a tagged slot", 1,
     form({nat(1, "1", "10"), nat(2, "0", "20"), taggedBridge(3, "100")}),
     report::header(1, 1, 18) + member(1, 0, "Bridge", 0) + member(2, 0, "Bridge", 0) +
         member(3, 100, "Bridge", 1) + disabled(4, 17) + "]"},
};

TEST_F(SetVlan8021QConfigTest, TheReportShowsWhatTheApplyWrote)
{
    for (const RoundTripCase &c : ROUND_TRIP_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        int result = 0;
        apply(c.opMode, c.fields, &result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(apply::printedBy([] { doubles::callHook(getVlan8021Q_Config); }), "");
        EXPECT_EQ(doubles::host().getReplies, std::vector<std::string>{c.report});
    }
}

} // namespace
