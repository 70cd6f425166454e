// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// getVlanConfig's cases: the stored switch, as a string in a formatted cJSON object, an
// unreadable switch reported as off. The request's fields are not looked at. Run by tests/unit/
// and tests/target/.
#pragma once

#include <stddef.h>

struct ReportSwitchRow {
    const char *name;
    int stored;
    bool readFails;
    const char *reply;
};

constexpr ReportSwitchRow REPORT_SWITCH_ROWS[] = {
    {"off", 0, false, "{\n\t\"vlanEnabled\":\t\"0\"\n}"},
    {"on", 1, false, "{\n\t\"vlanEnabled\":\t\"1\"\n}"},
    {"on as 2", 2, false, "{\n\t\"vlanEnabled\":\t\"2\"\n}"},
    {"negative", -1, false, "{\n\t\"vlanEnabled\":\t\"-1\"\n}"},
    {"unreadable", 1, true, "{\n\t\"vlanEnabled\":\t\"0\"\n}"},
};

// What the requests carry, and the hook does not look at.
constexpr const char *REPORT_SWITCH_FIELDS[] = {"vlanEnabled", "7", "addEffect", "1", nullptr};
