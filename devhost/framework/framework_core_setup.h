// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What tests (and the host's restart set-up) change in the in-memory host framework: the
// registry emptied or closed, what a restart does, and everything back to the start.
#pragma once

#include "devhost/framework/framework_core.h"

void hostClearHooks();
void hostRefuseRegistrations(int refuse);

typedef int (*HostRestartAction)(const char *which);
void hostSetRestartAction(HostRestartAction action);
int hostRunInitScriptCount();

// Registry, refusal, restart count and action back to the start; the observer stays.
void hostReset();
