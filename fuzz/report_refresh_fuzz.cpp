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
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "vlan/nat_port_vid.h"

namespace
{

constexpr size_t MAX_ENTRIES = 40;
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
    const doubles::HostState &host = doubles::host();
    // -1 exactly when a table entry could not be read.
    const bool tableReadFailed = fuzz::failedEventsWith("get MIB_VLAN_TBL[") > 0;
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(result == (tableReadFailed ? -1 : 0));
    if (result == 0) {
        FUZZ_CHECK(host.getReplies.size() == 1);
        FUZZ_CHECK(fuzz::isWellFormedReport(host.getReplies[0]));
    } else {
        FUZZ_CHECK(host.getReplies.empty());
    }
    FUZZ_CHECK(fuzz::eventsWith("set ") == 0 && fuzz::eventsWith("commit") == 0);
}

void checkRefresh()
{
    const std::vector<std::vector<unsigned long>> writes = fuzz::natPortVidWrites();
    FUZZ_CHECK(writes.size() == 1);
    FUZZ_CHECK(fuzz::eventsWith("set ") == 1);
    // Every port position gets a VLAN id, its entry's or a default; the slots beyond stay 0.
    for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot)
        FUZZ_CHECK(slot < 17 ? writes[0][slot] != 0 && writes[0][slot] <= 0xffff
                             : writes[0][slot] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput in(data, size);
    fuzz::startRun();
    doubles::StoreState &store = doubles::store();
    store.ints[MIB_OP_MODE] = fuzz::chooseOpMode(in);
    store.ints[MIB_VLAN_ENABLED] = in.int32();
    const uint8_t countChoice[] = {in.byte(), in.byte(), in.byte(), in.byte(), in.byte()};
    fuzz::chooseFailingCalls(in, 3);
    while (!in.done() && store.table.size() < MAX_ENTRIES) {
        doubles::Record record{};
        for (uint8_t &byte : record)
            byte = in.byte();
        store.table.push_back(record);
    }
    fuzz::FuzzInput countInput(countChoice, sizeof countChoice);
    const int count = chooseCount(countInput, static_cast<int>(store.table.size()));
    store.countOverride = count;

    checkReport(doubles::callHook(getVlan8021Q_Config));

    if (count > REFRESH_COUNT_LIMIT)
        return 0;
    // The same refusals, counted afresh from the refresh's first call.
    doubles::clearEvents();
    store.callCount = 0;
    updateNatPortVid();
    checkRefresh();
    return 0;
}
