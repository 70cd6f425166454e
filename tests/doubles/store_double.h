// The configuration store as the unit tests play it: items kept by id with their widths, the VLAN
// table with the store's own conventions, every call logged, and any chosen call made to fail.
#pragma once

#include <stdint.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/vlan_entry.h"

namespace doubles
{

using Record = std::array<uint8_t, VLAN_ENTRY_SIZE>;

struct StoreState {
    std::map<int, int> ints; // integer items; all start at 0
    std::array<uint16_t, NAT_PORT_VID_SLOTS> natPortVids{};
    std::vector<Record> table;
    // Each MIB_VLAN_TBL read's buffer as the module handed it over, before the store filled it.
    std::vector<Record> tableReadRequests;
    // Reported by MIB_VLAN_TBL_NUM instead of the table's size (to play a store gone wrong).
    std::optional<int> countOverride;
    std::vector<int> commits; // the type of each apmib_update_web
    // Store calls so far (gets, sets and commits), counted from 1; each failing call number.
    int callCount = 0;
    std::vector<int> failingCalls;
    // Calls that fail by what they are: "get MIB_OP_MODE", "set MIB_VLAN_TBL_ADD", "commit";
    // the number is how many such calls pass before the failing one (0: the first fails).
    std::map<std::string, int> failingOps;
    // Integer reads that succeed with this value instead of the stored one, by call number: a
    // store that answers with exactly what a failed read would have left in the buffer.
    std::map<int, int> givenValues;
};

StoreState &store();
void resetStore();

Record toRecord(const VlanEntry &entry);
VlanEntry fromRecord(const Record &record);
// "01 02 00 00 10 00 00 00 00 00 00 00": how the log shows a record.
std::string hexBytes(const uint8_t *bytes, size_t size);

// Makes the next store call that matches op ("get MIB_VLAN_TBL", "set MIB_HW_NAT_LAN_VID", ...)
// fail after skip matching calls have succeeded.
void failStoreOp(const std::string &op, int skip = 0);
// Makes the store call with this number (from 1, counted since the reset) fail.
void failStoreCall(int number);

} // namespace doubles
