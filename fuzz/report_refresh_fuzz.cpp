// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The 802.1Q report and the NAT port VLAN id refresh over a table of any bytes, with any entry
// count the store may report and any of its reads refused. The report is valid JSON or there is
// no reply at all; the refresh always writes one whole list.
#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/module_harness.h"
#include "module/vlancfg.h"
#include "platform/items.h"
#include "vlan/nat_port_vid.h"

namespace
{

// Beyond what the store can hold, the count override plays a store gone wrong.
constexpr int MAX_ENTRIES = STORE_TABLE_LIMIT;
// The refresh takes the count on trust and reads up to 34 times that many entries: a count far
// beyond any table the store can hold only makes it slow, so such counts are left to the report.
constexpr int REFRESH_COUNT_LIMIT = 600;

int chooseCount(fuzz::FuzzInput &in, int tableSize)
{
    switch (in.byte() % 7) {
    case 0:
        return tableSize;
    case 1:
        return tableSize + static_cast<int8_t>(in.byte());
    case 2:
        return -static_cast<int>(in.byte());
    case 3:
        return 0;
    case 4:
        return INT_MIN;
    case 5:
        return INT_MAX;
    default:
        return in.int32();
    }
}

void checkReport(int result)
{
    const HostExchange &answered = fuzz::exchange();
    // -1 exactly when a table entry could not be read.
    const bool tableReadFailed = fuzz::refusedTableReads() > 0;
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(result == (tableReadFailed ? -1 : 0));
    FUZZ_CHECK(answered.faultCount == 0);
    if (result == 0) {
        FUZZ_CHECK(answered.replyCount == 1);
        FUZZ_CHECK(fuzz::isWellFormedReport(answered.replyText, answered.replyLength));
    } else {
        FUZZ_CHECK(answered.replyCount == 0);
    }
    FUZZ_CHECK(fuzz::storeWrites().empty() && fuzz::commitsTried() == 0);
}

void checkRefresh()
{
    const std::vector<std::vector<uint16_t>> writes = fuzz::natPortVidWrites();
    FUZZ_CHECK(writes.size() == 1);
    FUZZ_CHECK(fuzz::storeWrites().size() == 1);
    // Every port position gets a VLAN id, its entry's or a default; the slots beyond stay 0.
    for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot)
        FUZZ_CHECK(slot < 17 ? writes[0][slot] != 0 : writes[0][slot] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput in(data, size);
    fuzz::startRun();
    storeSetInt(MIB_OP_MODE, fuzz::chooseOpMode(in));
    storeSetInt(MIB_VLAN_ENABLED, in.int32());
    const uint8_t countChoice[] = {in.byte(), in.byte(), in.byte(), in.byte(), in.byte()};
    fuzz::chooseFailingCalls(in, 3);
    while (!in.done() && storeTableCount() < MAX_ENTRIES) {
        uint8_t record[VLAN_ENTRY_SIZE];
        for (uint8_t &byte : record)
            byte = in.byte();
        storeAddRecord(record);
    }
    fuzz::FuzzInput countInput(countChoice, sizeof countChoice);
    const int count = chooseCount(countInput, storeTableCount());
    storeOverrideCount(count);

    fuzz::Request none;
    checkReport(none.call(getVlan8021Q_Config));

    if (count > REFRESH_COUNT_LIMIT)
        return 0;
    // The same refusals, counted afresh from the refresh's first call.
    fuzz::restartRecords();
    updateNatPortVid();
    checkRefresh();
    return 0;
}
