// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The fuzz targets' fork: played as the parent with a made-up child id, so that no restart child
// is ever started, and counted for the harness.
#include <sys/types.h>

namespace fuzz
{
extern int forkCalls;
}

extern "C" pid_t fork(void)
{
    ++fuzz::forkCalls;
    return 4242;
}
