// What the setter cases share: the lines of the driver's conversation (driver.h) that every
// setter ends with, the store fault a row injects, and fixed-size lists built from braced lists.
#pragma once

#include <stddef.h>

#include "tests/target/driver.h"

// The commit tail: the operation mode with bit value 4 written, the commit, the reply.
#define TAIL(word) "set MIB_VLAN_OPMODE " #word, "commit 4", "websSetCfgResponse 30 reserv"

// The NAT port VLAN ids of a table with nothing on any port: the WAN slot 0 at 8, the 16 other
// ports at 9, slots 17 to 23 at 0.
#define NAT_PORT_VIDS_DEFAULT                                                                      \
    "set MIB_HW_NAT_PORT_VID 8 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0"

// The entry that switching VLAN support on seeds: bridge, vid 2, port position 4, untagged.
#define DEFAULT_ENTRY "01 02 00 00 10 00 00 00 00 00 00 00"

// One store call made to fail once, after skip matching calls have passed.
struct StoreFault {
    int operation; // StoreOperation, 0 for none
    int id;
    int skip;
};

constexpr StoreFault NO_FAULT = {0, 0, 0};
constexpr StoreFault FAILING_COMMIT = {STORE_COMMIT, 0, 0};

constexpr StoreFault failingGet(int id, int skip = 0)
{
    return {STORE_GET, id, skip};
}

constexpr StoreFault failingSet(int id, int skip = 0)
{
    return {STORE_SET, id, skip};
}

inline void injectFault(const StoreFault &fault)
{
    if (fault.operation != 0)
        storeFailNext(fault.operation, fault.id, fault.skip);
}

// Texts of a braced list, null after the last: expected lines, or request fields as name, value,
// name, value.
constexpr size_t TEXT_LIST_LIMIT = 40;
struct TextList {
    const char *texts[TEXT_LIST_LIMIT];
};

template <size_t N> constexpr TextList textList(const char *const (&texts)[N])
{
    static_assert(N < TEXT_LIST_LIMIT, "one more than the list holds, for the final null");
    TextList list{};
    for (size_t i = 0; i < N; ++i)
        list.texts[i] = texts[i];
    return list;
}
