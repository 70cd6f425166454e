// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Runs one scenario's hook under callgrind with collection on only inside the calls, so that the
// instruction count is the hooks' alone. Usage: hook_instructions SCENARIO CALLS
#include <stdio.h>
#include <stdlib.h>
#include <valgrind/callgrind.h>

#include "bench/scenarios.h"

int main(int argc, char **argv)
{
    const bench::Scenario *scenario = argc == 3 ? bench::findScenario(argv[1]) : nullptr;
    const int calls = argc == 3 ? atoi(argv[2]) : 0;
    if (scenario == nullptr || calls <= 0) {
        fprintf(stderr, "usage: hook_instructions SCENARIO CALLS\n");
        return 2;
    }
    bench::prepare(*scenario);
    // The first call binds the module's symbols and fills the C library's buffers.
    bench::call(*scenario);
    bench::forget();
    for (int i = 0; i < calls; ++i) {
        CALLGRIND_TOGGLE_COLLECT;
        bench::call(*scenario);
        CALLGRIND_TOGGLE_COLLECT;
        bench::forget();
    }
    return 0;
}
