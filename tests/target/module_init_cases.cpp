// module_init: the five hooks, in the order of the hook table, whatever the host answers.
#include "module/vlancfg.h"
#include "tests/target/driver.h"

namespace
{

const char *const REGISTRATIONS[] = {
    "register setVlanConfig",       "register getVlanConfig",  "register setVlan8021Q_Config",
    "register getVlan8021Q_Config", "register getOtherConfig", nullptr,
};

void registersTheFiveHooksInOrder(void)
{
    expectInt("result", module_init(), 0);
    expectLines("calls", conversation(), REGISTRATIONS);
    expectInt("hooks", hostHookCount(), 5);
    for (int position = 0; position < 5; ++position)
        expectText("hook name", hostHookName(position), REGISTRATIONS[position] + 9);
}

void returnsZeroWhenEveryRegistrationIsRefused(void)
{
    hostRefuseRegistrations(1);
    expectInt("result", module_init(), 0);
    expectLines("calls", conversation(), REGISTRATIONS);
    expectInt("hooks", hostHookCount(), 0);
}

const DriverCase CASES[] = {
    {"registers the five hooks in order", registersTheFiveHooksInOrder},
    {"returns 0 when every registration is refused", returnsZeroWhenEveryRegistrationIsRefused},
};

} // namespace

const DriverGroup MODULE_INIT_CASES = DRIVER_GROUP("module_init", CASES);
