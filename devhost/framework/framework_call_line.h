// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How a call of the module to the host framework reads in a call log, the same for every reader
// of one (the unit tests' log, the target driver's conversation): the framework function and its
// texts, "tavo_hook_register setVlanConfig", "websGetVar vlanEnabled", "websGetCfgResponse",
// "websSetCfgResponse 30 reserv", "ERR_MSG <text>", "run_init_script all", with
// " (wrong handles)" when a handle was not that of the request the thread serves. Plain code over a
// caller's buffer, so that a target without a C++ runtime writes it too.
#pragma once

#include <stddef.h>

#include "devhost/framework/framework_core_calls.h"

// Writes the line into line as snprintf does; returns its whole length.
size_t hostCallLine(const HostCall *call, char *line, size_t size);
