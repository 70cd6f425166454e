// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Control side of the development host framework (libtavolib.so): what vlancfg-host and the
// tests use to find the hooks the module registered and to say how the services restart. A
// request goes to its hook as a HostExchange (framework_core.h).
#pragma once

#include <string>
#include <vector>

#include "platform/framework.h"

namespace devhost
{

struct RegisteredHook {
    std::string name;
    HookHandler handler;
};

// In the order of registration; a lookup by name is hostFindHook (framework_core.h), or the host's
// own table made from this list once module_init has run.
std::vector<RegisteredHook> hooksByRegistration();
void clearHooks();

// The restart command: argv[0] a path, or a name looked up in PATH now; run_init_script appends
// its argument. False, with a message, when the program is not found or argv is too long.
bool setRestartCommand(const std::vector<std::string> &argv, std::string *error);
// Used when no restart command is set: run_init_script appends a timestamped line to path.
void setRestartLog(const std::string &path);
// The file through which the restart children merge their restarts: at most one restart command
// runs at a time, and those asked for while it runs become one that follows. Without it every
// run_init_script runs the command.
void setRestartLock(const std::string &path);

// In a child just forked: whatever the parent had open but stdin, stdout and stderr. Only
// async-signal-safe calls.
void closeDescriptorsAboveStderr();

} // namespace devhost
