// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The unit tests' view of the configuration store: the development host's libapmib.so, whose
// in-memory store the tests fill and whose controls make chosen calls fail. Each store call joins
// the ordered log (trace.h) as the host's --trace writes it (devhost/store/store_call_line.h):
// "get MIB_OP_MODE (192) -> 0", "set MIB_VLAN_ENABLED (3413) 1 -> ok", "commit 4 -> ok",
// "get MIB_VLAN_ENABLED (3413) -> fail: injected fault".
#pragma once

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "devhost/store/store_core_calls.h"
#include "devhost/store/store_core_setup.h"
#include "platform/vlan_entry.h"

namespace doubles
{

using Record = std::array<uint8_t, VLAN_ENTRY_SIZE>;

// Everything 0, the table empty, no controls, the calls counted afresh.
void emptyStore();

void setTable(const std::vector<Record> &table);
std::vector<Record> table();
std::array<uint16_t, NAT_PORT_VID_SLOTS> natPortVids();
// MIB_VLAN_TBL_NUM reports count instead of the table's size; nullopt: the size again.
void overrideCount(std::optional<int> count);
// Each MIB_VLAN_TBL read's buffer as the module handed it over, before the store filled it.
std::vector<Record> tableReadRequests();
// The type of each commit the store accepted.
std::vector<int> acceptedCommits();

Record toRecord(const VlanEntry &entry);
VlanEntry fromRecord(const Record &record);
// "01 02 00 00 10 00 00 00 00 00 00 00": how the log shows a record.
std::string hexBytes(const uint8_t *bytes, size_t size);
// How the log shows a record: "{forwardRule 1, vid 2, membermask 0x10, taggedmask 0x0}".
std::string recordShown(const VlanEntry &entry);
// The log's line of a read of table entry n that found entry.
std::string tableReadEvent(int n, const VlanEntry &entry);
// How the log shows a store call: its --trace line, a commit without a file.
std::string storeEventText(const StoreCall &call);

// Makes the next store call that matches op, named as --fail-store names it ("get:MIB_VLAN_TBL",
// "set:MIB_HW_NAT_LAN_VID", "commit"), fail after skip matching calls have succeeded.
void failStoreOp(const std::string &op, int skip = 0);
// Makes the store call with this number (from 1, counted since the reset) fail.
void failStoreCall(int number);
// The integer read with this call number succeeds with value.
void giveValue(int number, int value);

} // namespace doubles
