// setVlanConfig: the switch (on only in operation mode 0), the table settled to the default
// entry unless it holds exactly one, the NAT list refreshed, the commit tail; each tested store
// failure with its message and nothing after it.
#include "tests/cases/setter_rows.h"
#include "tests/target/driver.h"

namespace
{

struct SwitchRow {
    const char *name;
    int opMode;
    const char *vlanEnabled; // null: the request lacks the field
    const char *table;       // one record before the request, or null for an empty table
    StoreFault fault;
    TextList writes; // what the request changed and how it ended
    int result;
    int tableAfter; // entries afterwards
};

constexpr const char *EMPTY_TABLE = nullptr;
constexpr const char *NO_FIELD = nullptr;
// NAT, vid 77, ports 0 and 1, port 1 tagged.
constexpr const char *SINGLE_ENTRY = "00 4d 00 00 03 00 00 00 02 00 00 00";

#define SEED "set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_TBL_ADD " DEFAULT_ENTRY
// The refresh after the seed: port position 4 on vid 2.
#define SEEDED_NAT_PORT_VIDS                                                                       \
    "set MIB_HW_NAT_PORT_VID 8 9 9 9 2 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0"

// A request that ends in the commit tail, in operation mode opMode with "vlanEnabled" as given.
template <size_t N>
constexpr SwitchRow switched(const char *name, int opMode, const char *vlanEnabled,
                             const char *table, int tableAfter, const char *const (&writes)[N])
{
    return {name, opMode, vlanEnabled, table, NO_FAULT, textList(writes), 0, tableAfter};
}

// A switch-on request in mode 0 that a tested store failure stops with its message.
template <size_t N>
constexpr SwitchRow refused(const char *name, StoreFault fault, const char *table, int tableAfter,
                            const char *const (&writes)[N], int opMode = 0)
{
    return {name, opMode, "1", table, fault, textList(writes), -1, tableAfter};
}

const SwitchRow ROWS[] = {
    switched("mode 0 switches on and seeds the default entry", 0, "1", EMPTY_TABLE, 1,
             {"set MIB_VLAN_ENABLED 1", SEED, SEEDED_NAT_PORT_VIDS, TAIL(4)}),
    switched("mode 0 keeps a single entry and refreshes from it", 0, "1", SINGLE_ENTRY, 1,
             {"set MIB_VLAN_ENABLED 1",
              "set MIB_HW_NAT_PORT_VID 77 77 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0",
              TAIL(4)}),
    switched("mode 0 writes the converted value, here 12", 0, "12abc", EMPTY_TABLE, 1,
             {"set MIB_VLAN_ENABLED 12", SEED, SEEDED_NAT_PORT_VIDS, TAIL(4)}),
    switched("mode 0 switches off and leaves the table", 0, "0", SINGLE_ENTRY, 1,
             {"set MIB_VLAN_ENABLED 0", TAIL(4)}),
    switched("mode 0 without the field writes no switch", 0, NO_FIELD, SINGLE_ENTRY, 1, {TAIL(4)}),
    switched("mode 1 switches off whatever is asked", 1, "1", EMPTY_TABLE, 0,
             {"set MIB_VLAN_ENABLED 0", TAIL(5)}),
    switched("mode -1 switches off too", -1, "1", EMPTY_TABLE, 0,
             {"set MIB_VLAN_ENABLED 0", TAIL(-1)}),
    // The tested failures: the message, -1, and nothing after; nothing is undone.
    refused("unreadable mode", failingGet(MIB_OP_MODE), EMPTY_TABLE, 0,
            {"ERR_MSG Get operation mode error!"}),
    refused("unreadable switch", failingGet(MIB_VLAN_ENABLED), EMPTY_TABLE, 0,
            {"ERR_MSG Get VLAN enable error!"}),
    refused("unreadable switch in mode 1", failingGet(MIB_VLAN_ENABLED), EMPTY_TABLE, 0,
            {"ERR_MSG Get VLAN enable error!"}, 1),
    refused("switch not written", failingSet(MIB_VLAN_ENABLED), EMPTY_TABLE, 0,
            {"set MIB_VLAN_ENABLED 1 -> fail", "ERR_MSG Set VLAN enable error!"}),
    refused("unreadable entry count", failingGet(MIB_VLAN_TBL_NUM), SINGLE_ENTRY, 1,
            {"set MIB_VLAN_ENABLED 1", "ERR_MSG Get VLAN table entry number error!"}),
    refused("table not emptied", failingSet(MIB_VLAN_TBL_DELALL), EMPTY_TABLE, 0,
            {"set MIB_VLAN_ENABLED 1", "set MIB_VLAN_TBL_DELALL -> fail",
             "ERR_MSG Delete all table error!"}),
    refused("default entry not appended", failingSet(MIB_VLAN_TBL_ADD), EMPTY_TABLE, 0,
            {"set MIB_VLAN_ENABLED 1", "set MIB_VLAN_TBL_DELALL",
             "set MIB_VLAN_TBL_ADD " DEFAULT_ENTRY " -> fail",
             "ERR_MSG Add VLAN table entry error!"}),
    refused("mode word not written: no commit, no reply", failingSet(MIB_VLAN_OPMODE), EMPTY_TABLE,
            1,
            {"set MIB_VLAN_ENABLED 1", SEED, SEEDED_NAT_PORT_VIDS, "set MIB_VLAN_OPMODE 4 -> fail",
             "ERR_MSG Set VLAN OPMODE error!"}),
    // Untested: a failed commit still restarts and replies.
    {"failed commit goes unnoticed", 0, "0", EMPTY_TABLE, FAILING_COMMIT,
     textList({"set MIB_VLAN_ENABLED 0", "set MIB_VLAN_OPMODE 4", "commit 4 -> fail",
               "websSetCfgResponse 30 reserv"}),
     0, 0},
};

void runsEveryPath(void)
{
    for (const SwitchRow &row : ROWS) {
        startRouter(row.opMode);
        caseRow(row.name);
        if (row.table != nullptr)
            addRecord(row.table);
        injectFault(row.fault);
        const char *const withField[] = {"vlanEnabled", row.vlanEnabled, nullptr};
        expectInt("result",
                  callRegisteredHook("setVlanConfig", row.vlanEnabled ? withField : nullptr),
                  row.result);
        expectLines("writes and ending", writesAndEnding(), row.writes.texts);
        expectInt("table entries after", storeTableCount(), row.tableAfter);
    }
}

// The fullest path, reads included, in the order the store sees them up to the refresh.
void readsBeforeItWrites(void)
{
    const char *const fields[] = {"vlanEnabled", "0", nullptr};
    expectInt("result", callRegisteredHook("setVlanConfig", fields), 0);
    const char *const calls[] = {"get MIB_OP_MODE -> 0",
                                 "websGetVar vlanEnabled",
                                 "get MIB_VLAN_ENABLED -> 0",
                                 "set MIB_VLAN_ENABLED 0",
                                 TAIL(4),
                                 nullptr};
    expectLines("calls", conversation(), calls);
    expectInt("stored mode word", storeInt(MIB_VLAN_OPMODE), 4);
}

// What the seed leaves in the store, byte for byte.
void storesTheDefaultEntry(void)
{
    const char *const fields[] = {"vlanEnabled", "1", nullptr};
    addRecord("01 64 00 00 05 00 00 00 00 00 00 00");
    addRecord("01 65 00 00 06 00 00 00 00 00 00 00");
    expectInt("result", callRegisteredHook("setVlanConfig", fields), 0);
    uint8_t record[VLAN_ENTRY_SIZE];
    expectInt("entries", storeTableCount(), 1);
    expectInt("entry 1 read", storeRecord(1, record), 1);
    const uint8_t seeded[VLAN_ENTRY_SIZE] = {1, 2, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < VLAN_ENTRY_SIZE; ++i)
        expectInt("entry 1 byte", record[i], seeded[i]);
    expectInt("switch", storeInt(MIB_VLAN_ENABLED), 1);
}

const DriverCase CASES[] = {
    {"runs every path", runsEveryPath},
    {"reads before it writes", readsBeforeItWrites},
    {"stores the default entry", storesTheDefaultEntry},
};

} // namespace

const DriverGroup SET_VLAN_CONFIG_CASES = DRIVER_GROUP("setVlanConfig", CASES);
