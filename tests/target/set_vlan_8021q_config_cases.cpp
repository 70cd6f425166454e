// setVlan8021Q_Config: the table rebuilt from the 802.1Q form (the NAT entry, one entry per
// tagged bridge VLAN id, one untagged bridge entry), the NAT list refreshed, the commit tail; the
// two tested LAN VLAN id writes and the mode word with their messages, the untested writes
// going unnoticed.
#include "tests/target/driver.h"
#include "tests/target/setter_lines.h"

namespace
{

// The four fields of slot n.
#define SLOT(n, enable, forward, tag, id)                                                          \
    "Enable_" #n, enable, "vlan_forward_" #n, forward, "vlan_tag_" #n, tag, "vlan_id_" #n, id
#define TAGGED_BRIDGE(n, id) SLOT(n, "1", "2", "1", id)
#define UNTAGGED_BRIDGE(n, id) SLOT(n, "1", "2", "0", id)
#define NAT(n, tag, id) SLOT(n, "1", "1", tag, id)

// Delete-all and the switch; in mode 0 the LAN VLAN id preset too.
#define REBUILD "set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_ENABLED 1"
#define REBUILD_MODE_0 REBUILD, "set MIB_HW_NAT_LAN_VID 9"
#define LAN_VID_ERROR "ERR_MSG Set hw nat lan vid error!"

struct ApplyRow {
    const char *name;
    int opMode;
    TextList fields; // name, value, ...
    StoreFault fault;
    TextList writes; // store writes, the commit and the reply or message, in order
    int result;
};

// A form that ends in the commit tail.
template <size_t F, size_t W>
constexpr ApplyRow applied(const char *name, int opMode, const char *const (&fields)[F],
                           const char *const (&writes)[W])
{
    return {name, opMode, textList(fields), NO_FAULT, textList(writes), 0};
}

// A form that a tested store failure stops with its message.
template <size_t F, size_t W>
constexpr ApplyRow refused(const char *name, int opMode, StoreFault fault,
                           const char *const (&fields)[F], const char *const (&writes)[W])
{
    return {name, opMode, textList(fields), fault, textList(writes), -1};
}

// A mode-0 form whose store failure the handler does not test: it goes on to the reply.
template <size_t F, size_t W>
constexpr ApplyRow unnoticed(const char *name, StoreFault fault, const char *const (&fields)[F],
                             const char *const (&writes)[W])
{
    return {name, 0, textList(fields), fault, textList(writes), 0};
}

const ApplyRow ROWS[] = {
    applied("mode 0: tagged slots 2 and 3 on vid 100, the WAN bit in both masks", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100"), TAGGED_BRIDGE(3, "100")},
            {REBUILD_MODE_0, "set MIB_VLAN_TBL_ADD 01 64 00 00 07 00 00 00 07 00 00 00",
             "set MIB_HW_NAT_PORT_VID 8 100 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0",
             TAIL(4)}),
    applied("tagged and untagged slots on one vid: two entries", 0,
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100"), UNTAGGED_BRIDGE(3, "100")},
            {REBUILD_MODE_0, "set MIB_VLAN_TBL_ADD 01 64 00 00 03 00 00 00 03 00 00 00",
             "set MIB_VLAN_TBL_ADD 01 64 00 00 05 00 00 00 00 00 00 00",
             "set MIB_HW_NAT_PORT_VID 100 100 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0",
             TAIL(4)}),
    applied("NAT slots share slot 1's vid and tagging", 0,
            {"vlanEnabled", "1", NAT(1, "0", "10"), NAT(2, "1", "20")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID 10",
             "set MIB_VLAN_TBL_ADD 00 0a 00 00 03 00 00 00 00 00 00 00",
             "set MIB_HW_NAT_PORT_VID 10 10 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0", TAIL(4)}),
    applied("mode 1: no WAN port, NAT vid 0, no WAN bit in bridges", 1,
            {"vlanEnabled", "1", NAT(1, "1", "10"), NAT(2, "0", "20"), TAGGED_BRIDGE(3, "100")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID 0",
             "set MIB_VLAN_TBL_ADD 00 00 00 00 03 00 00 00 00 00 00 00",
             "set MIB_VLAN_TBL_ADD 01 64 00 00 04 00 00 00 04 00 00 00",
             "set MIB_HW_NAT_PORT_VID 9 9 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0", TAIL(5)}),
    applied("vid -1 is stored as 65535", 0,
            {"vlanEnabled", "1", NAT(1, "0", "-1"), UNTAGGED_BRIDGE(4, "-1")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID 65535",
             "set MIB_VLAN_TBL_ADD 00 ff ff 00 01 00 00 00 00 00 00 00",
             "set MIB_VLAN_TBL_ADD 01 ff ff 00 09 00 00 00 00 00 00 00",
             "set MIB_HW_NAT_PORT_VID 65535 9 9 65535 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0",
             TAIL(4)}),
    // Every field at its default: the switch 0, no slot on, an empty table.
    {"a request without fields",
     0,
     {},
     NO_FAULT,
     textList({"set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_ENABLED 0", "set MIB_HW_NAT_LAN_VID 9",
               NAT_PORT_VIDS_DEFAULT, TAIL(4)}),
     0},
    applied("addEffect: the switch alone, the table left as it is", 0,
            {"addEffect", "1", "vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {"set MIB_VLAN_ENABLED 1", TAIL(4)}),
    refused("preset LAN vid not written", 0, failingSet(MIB_HW_NAT_LAN_VID),
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID 9 -> fail", LAN_VID_ERROR}),
    refused("the NAT entry's LAN vid not written", 0, failingSet(MIB_HW_NAT_LAN_VID, 1),
            {"vlanEnabled", "1", NAT(1, "0", "10")},
            {REBUILD_MODE_0, "set MIB_HW_NAT_LAN_VID 10 -> fail", LAN_VID_ERROR}),
    refused("mode 1: the NAT entry's LAN vid not written", 1, failingSet(MIB_HW_NAT_LAN_VID),
            {"vlanEnabled", "1", NAT(1, "0", "10")},
            {REBUILD, "set MIB_HW_NAT_LAN_VID 0 -> fail", LAN_VID_ERROR}),
    refused("mode word not written: no commit, no reply", 0, failingSet(MIB_VLAN_OPMODE),
            {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
            {REBUILD_MODE_0, "set MIB_VLAN_TBL_ADD 01 64 00 00 03 00 00 00 03 00 00 00",
             "set MIB_HW_NAT_PORT_VID 8 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0",
             "set MIB_VLAN_OPMODE 4 -> fail", "ERR_MSG Set VLAN OPMODE error!"}),
    unnoticed("a failed append", failingSet(MIB_VLAN_TBL_ADD),
              {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
              {REBUILD_MODE_0, "set MIB_VLAN_TBL_ADD 01 64 00 00 03 00 00 00 03 00 00 00 -> fail",
               NAT_PORT_VIDS_DEFAULT, TAIL(4)}),
    unnoticed(
        "a failed delete-all", failingSet(MIB_VLAN_TBL_DELALL),
        {"vlanEnabled", "1", TAGGED_BRIDGE(2, "100")},
        {"set MIB_VLAN_TBL_DELALL -> fail", "set MIB_VLAN_ENABLED 1", "set MIB_HW_NAT_LAN_VID 9",
         "set MIB_VLAN_TBL_ADD 01 64 00 00 03 00 00 00 03 00 00 00",
         "set MIB_HW_NAT_PORT_VID 8 100 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0", TAIL(4)}),
};

void runsEveryPath(void)
{
    for (const ApplyRow &row : ROWS) {
        startRouter(row.opMode);
        caseRow(row.name);
        injectFault(row.fault);
        expectInt("result", callHook("setVlan8021Q_Config", row.fields.texts), row.result);
        expectLines("writes and ending", writesAndEnding(), row.writes.texts);
    }
}

const DriverCase CASES[] = {
    {"runs every path", runsEveryPath},
};

} // namespace

const DriverGroup SET_VLAN_8021Q_CONFIG_CASES = DRIVER_GROUP("setVlan8021Q_Config", CASES);
