// setVlanConfig: the switch (on only in operation mode 0), the table settled to the default
// entry unless it holds exactly one, the NAT list refreshed, the commit tail; each tested store
// failure with its message and nothing after it.
#include "tests/target/driver.h"
#include "tests/target/setter_lines.h"

namespace
{

constexpr int NO_FAULT = 0;

struct SwitchRow {
    const char *name;
    int opMode;
    const char *vlanEnabled; // null: the request lacks the field
    const char *table;       // one record before the request, or null for an empty table
    int faultOperation;      // StoreOperation made to fail once, after faultSkip such calls
    int faultId;
    int faultSkip;
    const char *writes[10]; // what the request changed and how it ended
    int result;
    int tableAfter; // entries afterwards
};

// NAT, vid 77, ports 0 and 1, port 1 tagged.
#define SINGLE_ENTRY "00 4d 00 00 03 00 00 00 02 00 00 00"
#define SEED "set MIB_VLAN_TBL_DELALL", "set MIB_VLAN_TBL_ADD " DEFAULT_ENTRY
// The refresh after the seed: port position 4 on vid 2.
#define SEEDED_NAT_PORT_VIDS                                                                       \
    "set MIB_HW_NAT_PORT_VID 8 9 9 9 2 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0"

const SwitchRow ROWS[] = {
    {"mode 0 switches on and seeds the default entry",
     0,
     "1",
     nullptr,
     NO_FAULT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 1", SEED, SEEDED_NAT_PORT_VIDS, TAIL(4)},
     0,
     1},
    {"mode 0 keeps a single entry and refreshes from it",
     0,
     "1",
     SINGLE_ENTRY,
     NO_FAULT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 1",
      "set MIB_HW_NAT_PORT_VID 77 77 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0", TAIL(4)},
     0,
     1},
    {"mode 0 writes the converted value, here 12",
     0,
     "12abc",
     nullptr,
     NO_FAULT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 12", SEED, SEEDED_NAT_PORT_VIDS, TAIL(4)},
     0,
     1},
    {"mode 0 switches off and leaves the table",
     0,
     "0",
     SINGLE_ENTRY,
     NO_FAULT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 0", TAIL(4)},
     0,
     1},
    {"mode 0 without the field writes no switch",
     0,
     nullptr,
     SINGLE_ENTRY,
     NO_FAULT,
     0,
     0,
     {TAIL(4)},
     0,
     1},
    {"mode 1 switches off whatever is asked",
     1,
     "1",
     nullptr,
     NO_FAULT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 0", TAIL(5)},
     0,
     0},
    {"mode -1 switches off too",
     -1,
     "1",
     nullptr,
     NO_FAULT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 0", TAIL(-1)},
     0,
     0},
    // The tested failures: the message, -1, and nothing after; nothing is undone.
    {"unreadable mode",
     0,
     "1",
     nullptr,
     STORE_GET,
     MIB_OP_MODE,
     0,
     {"ERR_MSG Get operation mode error!"},
     -1,
     0},
    {"unreadable switch",
     0,
     "1",
     nullptr,
     STORE_GET,
     MIB_VLAN_ENABLED,
     0,
     {"ERR_MSG Get VLAN enable error!"},
     -1,
     0},
    {"unreadable switch in mode 1",
     1,
     "1",
     nullptr,
     STORE_GET,
     MIB_VLAN_ENABLED,
     0,
     {"ERR_MSG Get VLAN enable error!"},
     -1,
     0},
    {"switch not written",
     0,
     "1",
     nullptr,
     STORE_SET,
     MIB_VLAN_ENABLED,
     0,
     {"set MIB_VLAN_ENABLED 1 -> fail", "ERR_MSG Set VLAN enable error!"},
     -1,
     0},
    {"unreadable entry count",
     0,
     "1",
     SINGLE_ENTRY,
     STORE_GET,
     MIB_VLAN_TBL_NUM,
     0,
     {"set MIB_VLAN_ENABLED 1", "ERR_MSG Get VLAN table entry number error!"},
     -1,
     1},
    {"table not emptied",
     0,
     "1",
     nullptr,
     STORE_SET,
     MIB_VLAN_TBL_DELALL,
     0,
     {"set MIB_VLAN_ENABLED 1", "set MIB_VLAN_TBL_DELALL -> fail",
      "ERR_MSG Delete all table error!"},
     -1,
     0},
    {"default entry not appended",
     0,
     "1",
     nullptr,
     STORE_SET,
     MIB_VLAN_TBL_ADD,
     0,
     {"set MIB_VLAN_ENABLED 1", "set MIB_VLAN_TBL_DELALL",
      "set MIB_VLAN_TBL_ADD " DEFAULT_ENTRY " -> fail", "ERR_MSG Add VLAN table entry error!"},
     -1,
     0},
    {"mode word not written: no commit, no reply",
     0,
     "1",
     nullptr,
     STORE_SET,
     MIB_VLAN_OPMODE,
     0,
     {"set MIB_VLAN_ENABLED 1", SEED, SEEDED_NAT_PORT_VIDS, "set MIB_VLAN_OPMODE 4 -> fail",
      "ERR_MSG Set VLAN OPMODE error!"},
     -1,
     1},
    // Untested: a failed commit still restarts and replies.
    {"failed commit goes unnoticed",
     0,
     "0",
     nullptr,
     STORE_COMMIT,
     0,
     0,
     {"set MIB_VLAN_ENABLED 0", "set MIB_VLAN_OPMODE 4", "commit 4 -> fail",
      "websSetCfgResponse 30 reserv"},
     0,
     0},
};

void runsEveryPath(void)
{
    for (const SwitchRow &row : ROWS) {
        startRouter(row.opMode);
        caseRow(row.name);
        if (row.table != nullptr)
            addRecord(row.table);
        if (row.faultOperation != NO_FAULT)
            storeFailNext(row.faultOperation, row.faultId, row.faultSkip);
        const char *const withField[] = {"vlanEnabled", row.vlanEnabled, nullptr};
        expectInt("result", callHook("setVlanConfig", row.vlanEnabled ? withField : nullptr),
                  row.result);
        expectLines("writes and ending", writesAndEnding(), row.writes);
        expectInt("table entries after", storeTableCount(), row.tableAfter);
    }
}

// The fullest path, reads included, in the order the store sees them up to the refresh.
void readsBeforeItWrites(void)
{
    const char *const fields[] = {"vlanEnabled", "0", nullptr};
    expectInt("result", callHook("setVlanConfig", fields), 0);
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
    expectInt("result", callHook("setVlanConfig", fields), 0);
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
