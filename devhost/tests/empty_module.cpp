// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A module whose module_init registers no hook: the host must refuse to serve it.
extern "C" __attribute__((visibility("default"))) int module_init(void)
{
    return 0;
}
