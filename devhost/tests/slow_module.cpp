// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A module whose hooks take a minute, as a stuck foreign module's might: the host's stop must not
// wait for them. The setter commits first, so that the store file holds a finished commit.
#include <unistd.h>

#include "platform/host.h"
#include "platform/items.h"
#include "platform/store.h"

namespace
{

int getSlowly(void *conn, void *, void *replyTo)
{
    sleep(60);
    return websGetCfgResponse(conn, replyTo, "{}");
}

int setSlowly(void *conn, void *, void *replyTo)
{
    int on = 1;
    apmib_set(MIB_VLAN_ENABLED, &on);
    apmib_update_web(4);
    sleep(60);
    return websSetCfgResponse(conn, replyTo, "30", "reserv");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int module_init(void)
{
    tavo_hook_register("getSlowly", getSlowly);
    tavo_hook_register("setSlowly", setSlowly);
    return 0;
}
