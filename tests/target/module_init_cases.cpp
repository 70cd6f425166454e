// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// module_init: the five hooks, in the order of the hook table, whatever the host answers.
#include "module/vlancfg.h"
#include "tests/cases/module_init_rows.h"
#include "tests/target/driver.h"

namespace
{

// The registration lines serve twice: once as the expected conversation, and once as the source of
// the names, which registeredName takes out of them to compare with the hook the host holds at the
// same position.
void registersTheFiveHooksInOrder(void)
{
    expectInt("result", module_init(), 0);
    expectLines("calls", conversation(), REGISTRATION_LINES);
    expectInt("hooks", hostHookCount(), REGISTRATION_COUNT);
    for (int position = 0; position < REGISTRATION_COUNT; ++position)
        expectText("hook name", hostHookName(position),
                   registeredName(REGISTRATION_LINES[position]));
}

void returnsZeroWhenEveryRegistrationIsRefused(void)
{
    // Refusal is switched on before module_init runs, so it covers the first registration too.
    hostRefuseRegistrations(1);
    expectInt("result", module_init(), 0);
    // The same lines are expected as on success: a refused registration must not stop the ones
    // after it, although the host ends up holding no hook.
    expectLines("calls", conversation(), REGISTRATION_LINES);
    expectInt("hooks", hostHookCount(), 0);
}

const DriverCase CASES[] = {
    {"registers the five hooks in order", registersTheFiveHooksInOrder},
    {"returns 0 when every registration is refused", returnsZeroWhenEveryRegistrationIsRefused},
};

} // namespace

const DriverGroup MODULE_INIT_CASES = DRIVER_GROUP("module_init", CASES);
