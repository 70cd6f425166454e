// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The hook registration straight over the host framework core, for a program with one thread
// (the fuzz targets, the builds without a C++ runtime); the request's calls are
// framework_calls.cpp.
#include "devhost/framework/framework_core.h"

extern "C" {

int tavo_hook_register(const char *name, HookHandler handler)
{
    return hostCoreRegister(name, handler);
}

} // extern "C"
