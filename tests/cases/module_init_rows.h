// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// module_init's registrations, in the order of the hook table, as the call log shows them
// (devhost/framework/framework_call_line.h); read by tests/unit/ and tests/target/.
#pragma once

constexpr const char *REGISTRATION_LINES[] = {
    "tavo_hook_register setVlanConfig",       "tavo_hook_register getVlanConfig",
    "tavo_hook_register setVlan8021Q_Config", "tavo_hook_register getVlan8021Q_Config",
    "tavo_hook_register getOtherConfig",      nullptr,
};
constexpr int REGISTRATION_COUNT = sizeof REGISTRATION_LINES / sizeof REGISTRATION_LINES[0] - 1;

// The hook's name in a registration's line.
constexpr const char *registeredName(const char *line)
{
    return line + sizeof "tavo_hook_register " - 1;
}
