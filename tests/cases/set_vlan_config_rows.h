// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// setVlanConfig's cases, one row per request: the switch (on only in operation mode 0), the table
// settled to the default entry unless it holds exactly one, the NAT list refreshed, the commit
// tail; each tested store failure with its message and nothing after it. Run by tests/unit/ and
// tests/target/.
#pragma once

#include <stddef.h>

#include "tests/cases/setter_rows.h"

// The table after the request.
enum TableAfter { TABLE_UNCHANGED, TABLE_DEFAULT_ONLY, TABLE_EMPTY };

struct SwitchRow {
    const char *name;
    int opMode;
    const char *vlanEnabled; // null: the request lacks the field
    TextList table;          // the records before the request
    TableAfter tableAfter;
    StoreFault fault;
    // In order: the store and framework calls but the refresh's table reads when everyCall, else
    // only what the request changed and how it ended (the writes, the commit, the reply or
    // message). Either way the writes among them are the writes.
    TextList calls;
    bool everyCall;
    int result;
    const char *printed; // what the setter prints on stdout
    bool countOverridden;
    int count;         // what MIB_VLAN_TBL_NUM reports instead of the table's size, when overridden
    int successResult; // what the store reports for a call that succeeded; 0 for its own 1

    // The store refuses fault and the setter goes on.
    constexpr SwitchRow despite(StoreFault refusal) const
    {
        return changed(*this, &SwitchRow::fault, refusal);
    }
    constexpr SwitchRow listingEveryCall() const
    {
        return changed(*this, &SwitchRow::everyCall, true);
    }
    constexpr SwitchRow printing(const char *lines) const
    {
        return changed(*this, &SwitchRow::printed, lines);
    }
    constexpr SwitchRow succeedingWith(int result) const
    {
        return changed(*this, &SwitchRow::successResult, result);
    }
    constexpr SwitchRow countingAs(int reported) const
    {
        SwitchRow row = *this;
        row.countOverridden = true;
        row.count = reported;
        return row;
    }
};

// The records a row leaves in the table: switching VLAN support on leaves the default entry
// alone in a table that did not hold exactly one.
inline TextList recordsAfter(const SwitchRow &row)
{
    TextList after = {};
    if (row.tableAfter == TABLE_UNCHANGED)
        after = row.table;
    else if (row.tableAfter == TABLE_DEFAULT_ONLY)
        after.texts[0] = DEFAULT_ENTRY;
    return after;
}

extern const SwitchRow SWITCH_ROWS[];
extern const size_t SWITCH_ROW_COUNT;
