// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "module/vlancfg.h"
#include "platform/framework.h"

namespace
{

// Longest hook name, "setVlan8021Q_Config", and its terminating zero.
constexpr unsigned int HOOK_NAME_SIZE = 20;

struct Hook {
    char name[HOOK_NAME_SIZE];
    HookHandler handler;
};

// Registration order is part of what the host sees.
constexpr Hook HOOKS[] = {
    {"setVlanConfig", setVlanConfig},
    {"getVlanConfig", getVlanConfig},
    {"setVlan8021Q_Config", setVlan8021Q_Config},
    {"getVlan8021Q_Config", getVlan8021Q_Config},
    {"getOtherConfig", getOtherConfig},
};

} // namespace

int module_init(void)
{
    // A refused registration is the host's business; the module has nothing to undo.
    for (const Hook &hook : HOOKS)
        tavo_hook_register(hook.name, hook.handler);
    return 0;
}
