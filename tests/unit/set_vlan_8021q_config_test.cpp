// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdio.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/cases/set_vlan_8021q_config_rows.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/support/report_pieces.h"
#include "tests/unit/apply_support.h"

namespace
{

using apply::concat;
using apply::natPortVidWrite;
using report::disabled;
using report::member;
using Events = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

// One slot of the form; a null text leaves that field out of the request.
struct FormSlot {
    // Becomes the decimal end of the field names, so 3 gives Enable_3, vlan_forward_3, vlan_tag_3
    // and vlan_id_3.
    int n;
    const char *enable;
    const char *forward;
    const char *tag;
    const char *id;
};

// Lays the slots over fields and returns the merged map. An argument for fields replaces the
// default altogether: a caller that passes {{"addEffect", "1"}} sends no vlanEnabled unless it
// adds one. A slot number given again overwrites its earlier texts, but a null text leaves the
// earlier one standing.
Fields form(std::initializer_list<FormSlot> slots, Fields fields = {{"vlanEnabled", "1"}})
{
    for (const FormSlot &slot : slots) {
        const std::string n = std::to_string(slot.n);
        const std::pair<const char *, const char *> named[] = {{"Enable_", slot.enable},
                                                               {"vlan_forward_", slot.forward},
                                                               {"vlan_tag_", slot.tag},
                                                               {"vlan_id_", slot.id}};
        // Null and "" differ here: an empty text is still stored, so a request can carry a blank
        // field as well as lack one.
        for (const auto &field : named)
            if (field.second != nullptr)
                fields[field.first + n] = field.second;
    }
    return fields;
}

// The append of an entry that became entry n of the table.
std::string add(int n, int forwardRule, int vid, uint32_t mask, uint32_t tagged)
{
    // The fixed text takes 93 characters; three ints of up to 11 and two masks of up to 8 hex
    // digits bring it to 142 at most, so snprintf never cuts the line. Recount when the format
    // grows.
    char text[160];
    snprintf(text, sizeof text,
             "set MIB_VLAN_TBL_ADD (68952) {forwardRule %d, vid %d, membermask 0x%x, taggedmask "
             "0x%x} -> ok, entry %d",
             forwardRule, vid, mask, tagged, n);
    return text;
}

// How a successful apply ends, in this order: operation word, commit, child, reply. The tests here
// pair modes 0, 1 and 2 with words 4, 5 and 6.
Events tail(int word)
{
    return {"set MIB_VLAN_OPMODE (3412) " + std::to_string(word) + " -> ok", "commit 4 -> ok",
            "fork", "websSetCfgResponse 30 reserv"};
}

// Delete-all and the switch; in mode 0 the LAN VLAN id preset too.
const Events REBUILD_MODE_0 = {"set MIB_VLAN_TBL_DELALL (265562) -> ok",
                               "set MIB_VLAN_ENABLED (3413) 1 -> ok",
                               "set MIB_HW_NAT_LAN_VID (3410) 9 -> ok"};
const Events REBUILD = {"set MIB_VLAN_TBL_DELALL (265562) -> ok",
                        "set MIB_VLAN_ENABLED (3413) 1 -> ok"};

// The slot keeps the id pointer without copying the text, so the string behind it must live until
// form() has built the map.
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

class SetVlan8021QConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The doubles are shared by all tests in the program, so each test starts from a reset;
        // the scripting flag is set after it so that the reset cannot undo it.
        doubles::resetAll();
        doubles::os().processScripted = true;
    }

    // Runs the setter with stdout captured; returns what it printed.
    std::string apply(int opMode, const Fields &fields, int *result)
    {
        // The setter reads the mode from the store while it serves the request, so the mode has to
        // be there first.
        storeSetInt(MIB_OP_MODE, opMode);
        return apply::printedBy(
            [&] { *result = doubles::serveRequest(setVlan8021Q_Config, fields); });
    }
};

class SetVlan8021QCaseTest : public SetVlan8021QConfigTest,
                             public ::testing::WithParamInterface<ApplyRow>
{
};

TEST_P(SetVlan8021QCaseTest, RebuildsTheTableFromTheForm)
{
    const ApplyRow &c = GetParam();
    doubles::setTable(apply::records(c.table));
    // A start value unlike the 9 that the mode 0 preset writes, so a preset that was written can
    // be told from one that was not.
    storeSetInt(MIB_HW_NAT_LAN_VID, 33);
    // If the fault cannot be set up, the test stops here; otherwise the row would run without its
    // failure.
    ASSERT_TRUE(injectFault(c.fault));
    int result = 0;
    const std::string printed = apply(c.opMode, apply::fields(c.fields), &result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(apply::writesAndEnding(), apply::withRestartFork(apply::lines(c.writes)));
    EXPECT_EQ(printed, c.printed);
    // A null first text means the row says nothing about the final table. It does not mean that
    // the table must be empty.
    if (c.tableAfter.texts[0] != nullptr) {
        EXPECT_EQ(doubles::table(), apply::records(c.tableAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SetVlan8021QCaseTest,
                         ::testing::ValuesIn(APPLY_ROWS, APPLY_ROWS + APPLY_ROW_COUNT),
                         apply::RowName());

TEST_F(SetVlan8021QConfigTest, SeventeenTaggedVidsGiveSeventeenEntriesInSlotOrder)
{
    Fields fields = {{"vlanEnabled", "1"}};
    for (int n = 17; n >= 1; --n) {
        const std::string id = std::to_string(200 + n);
        // The map built so far goes back in as the base, so the slots pile up; with the default
        // argument each pass would start again from vlanEnabled alone.
        fields = form({taggedBridge(n, id.c_str())}, fields);
    }
    int result = 0;
    apply(0, fields, &result);
    EXPECT_EQ(result, 0);

    Events expected = REBUILD_MODE_0;
    std::map<int, int> slots;
    for (int n = 1; n <= 17; ++n) {
        // The shift binds tighter than the or: slot 1 gives 0x1, slot 2 gives 0x3 and slot 17
        // gives 0x10001. As all slots are tagged, the same bits serve as member and tagged mask.
        const uint32_t bits = 1u << (n - 1) | 1u; // the slot and, in mode 0, the WAN port
        expected.push_back(add(n, 1, 200 + n, bits, bits));
        // Slot 1 is the WAN port in mode 0 and gets no vid in the NAT list, so positions 1 to 16
        // hold 202 to 217.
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

// Both ends are included, and from greater than to gives an empty list.
Events enableReads(int from, int to)
{
    Events reads;
    for (int n = from; n <= to; ++n)
        reads.push_back("websGetVar Enable_" + std::to_string(n));
    return reads;
}

// The setter's read of the operation mode and the WAN port rule's.
Events modeReads(int mode)
{
    const std::string read = "get MIB_OP_MODE (192) -> " + std::to_string(mode);
    return {read, read};
}
// Objects at namespace scope in one source file are initialised in order of definition.
// CONVERSATION_CASES copies this list and the REBUILD lists while it is built, so they must stay
// above it.
const Events FORM_READS = fieldReads({"addEffect", "vlanEnabled"});
// The refresh's reads but those of the table: the operation mode, the count, the mode again.
Events refreshReads(int mode, int count)
{
    const std::string modeRead = "get MIB_OP_MODE (192) -> " + std::to_string(mode);
    return {modeRead, "get MIB_VLAN_TBL_NUM (3414) -> " + std::to_string(count), modeRead};
}

struct ConversationCase {
    const char *name = "";
    int opMode = 0;
    Fields fields;
    Events events; // all but the refresh's table reads
};

// Enable_3 of "2" gets the slot's other fields read, yet no entry is appended, so the refresh
// counts 0. In mode 1, NAT slot 2 asks for vid 5 but is appended on vid 0 with mask 0x2, its own
// bit without a WAN bit. The addEffect case passes its own base map without vlanEnabled, which is
// why 0 is written to the switch, and its table is not deleted.
const ConversationCase CONVERSATION_CASES[] = {
    {"no slot on: every Enable, then the refresh", 0, form({}),
     concat({modeReads(0),
             FORM_READS,
             REBUILD_MODE_0,
             enableReads(1, 17),
             refreshReads(0, 0),
             {natPortVidWrite(0)},
             tail(4)})},
    {"a slot on: its four fields, and slot W's tag once more", 0, form({{3, "2", "2", "1", "7"}}),
     concat({modeReads(0),
             FORM_READS,
             REBUILD_MODE_0,
             enableReads(1, 3),
             fieldReads({"vlan_forward_3", "vlan_tag_3", "vlan_id_3"}),
             enableReads(4, 17),
             fieldReads({"vlan_tag_1"}),
             refreshReads(0, 0),
             {natPortVidWrite(0)},
             tail(4)})},
    {"mode 1: the tag of slot 18 is read", 1, form({nat(2, "0", "5")}),
     concat({modeReads(1),
             FORM_READS,
             REBUILD,
             enableReads(1, 2),
             fieldReads({"vlan_forward_2", "vlan_tag_2", "vlan_id_2"}),
             enableReads(3, 17),
             fieldReads({"vlan_tag_18"}),
             {"set MIB_HW_NAT_LAN_VID (3410) 0 -> ok", add(1, 0, 0, 0x2, 0x0)},
             refreshReads(1, 1),
             {natPortVidWrite(1)},
             tail(5)})},
    {"addEffect: no slot field is read", 2, form({nat(2, "0", "5")}, {{"addEffect", "1"}}),
     concat({modeReads(2), FORM_READS, {"set MIB_VLAN_ENABLED (3413) 0 -> ok"}, tail(6)})},
};

PRINTED_BY_ITS_NAME(ConversationCase)

class SetVlan8021QConversationTest : public SetVlan8021QConfigTest,
                                     public ::testing::WithParamInterface<ConversationCase>
{
};

// The whole list is compared, so a field read that is added, dropped or moved fails the test even
// if the store ends up the same.
TEST_P(SetVlan8021QConversationTest, ReadsTheFieldsInFormOrder)
{
    const ConversationCase &c = GetParam();
    int result = 0;
    apply(c.opMode, c.fields, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(apply::eventsWithoutTableReads(), c.events);
}

INSTANTIATE_TEST_SUITE_P(Forms, SetVlan8021QConversationTest,
                         ::testing::ValuesIn(CONVERSATION_CASES), apply::RowName());

struct RoundTripCase {
    const char *name;
    int opMode;
    Fields fields;
    std::string report;
};

// The reports show where the stored table departs from the form. In mode 2, untagged slots 4 and 5
// ask for 30 and 40, and both come back on 30, the vid of the lower slot. In mode 1, NAT slots 1
// and 2 come back as untagged Bridge members on vid 0, although they ask for 10 and 20 and slot 1
// asks for a tag.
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

PRINTED_BY_ITS_NAME(RoundTripCase)

class SetVlan8021QRoundTripTest : public SetVlan8021QConfigTest,
                                  public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(SetVlan8021QRoundTripTest, TheReportShowsWhatTheApplyWrote)
{
    const RoundTripCase &c = GetParam();
    int result = 0;
    apply(c.opMode, c.fields, &result);
    // After a failed apply the report would describe a table that was not fully written, so the
    // comparison is not attempted.
    ASSERT_EQ(result, 0);
    // There is no reset between the two requests: the getter has to find the store just as the
    // setter left it. It must also print nothing.
    EXPECT_EQ(apply::printedBy([] { doubles::serveRequest(getVlan8021Q_Config); }), "");
    EXPECT_EQ(doubles::host().getReplies, std::vector<std::string>{c.report});
}

INSTANTIATE_TEST_SUITE_P(Forms, SetVlan8021QRoundTripTest, ::testing::ValuesIn(ROUND_TRIP_CASES),
                         apply::RowName());

} // namespace

// Stands outside the unnamed namespace because ApplyRow is not declared in it. Argument-dependent
// lookup finds a printer in the namespace of the type it prints.
PRINTED_BY_ITS_NAME(ApplyRow)
