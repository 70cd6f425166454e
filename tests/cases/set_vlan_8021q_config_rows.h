// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// setVlan8021Q_Config's cases, one row per request: the table rebuilt from the 802.1Q form (the
// NAT entry, one entry per tagged bridge VLAN id, one untagged bridge entry), the NAT list
// refreshed, the commit tail; the two tested LAN VLAN id writes and the mode word with their
// messages, the untested writes going unnoticed. Run by tests/unit/ and tests/target/.
#pragma once

#include <stddef.h>

#include "tests/cases/setter_rows.h"

struct ApplyRow {
    const char *name;
    int opMode;
    FieldList fields;
    TextList writes; // store writes, the commit and the reply or message, in order
    int result;
    StoreFault fault;
    const char *printed; // what the setter prints on stdout
    TextList table;      // the records in the store before the request
    TextList tableAfter; // the records it holds afterwards, byte by byte; none listed: not compared

    // The store refuses fault and the setter goes on.
    constexpr ApplyRow despite(StoreFault refusal) const
    {
        return changed(*this, &ApplyRow::fault, refusal);
    }
    constexpr ApplyRow printing(const char *lines) const
    {
        return changed(*this, &ApplyRow::printed, lines);
    }
    template <size_t N> constexpr ApplyRow over(const char *const (&records)[N]) const
    {
        return changed(*this, &ApplyRow::table, textList(records));
    }
    template <size_t N> constexpr ApplyRow leaving(const char *const (&records)[N]) const
    {
        return changed(*this, &ApplyRow::tableAfter, textList(records));
    }
};

extern const ApplyRow APPLY_ROWS[];
extern const size_t APPLY_ROW_COUNT;
