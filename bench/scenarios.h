// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The hook calls the benchmarks measure, each against the in-memory store, host and OS doubles of
// the unit tests: no disk, no network, no child process.
#pragma once

#include "platform/framework.h"

namespace bench
{

enum Request {
    NO_FIELDS,
    FULLEST_FORM, // the 802.1Q form with every slot on
    SWITCH_ON,    // "vlanEnabled" 1
};

struct Scenario {
    const char *name;
    HookHandler hook;
    int entries; // VLAN table entries in the store before the call
    Request request;
};

extern const Scenario SCENARIOS[];
extern const int SCENARIO_COUNT;

const Scenario *findScenario(const char *name);

// Resets the doubles and prepares the store and the request for scenario.
void prepare(const Scenario &scenario);
// Calls the scenario's hook once, as the host would; returns the hook's result.
int call(const Scenario &scenario);
// Drops what the doubles logged and collected, keeping the store as the call left it.
void forget();

} // namespace bench
