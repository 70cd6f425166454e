// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The two in-memory cores linked by the C driver, without a C++ runtime, as on a router's C
// library: a table round trip through the store calls and one hook call through the framework.
// Exits 0 when both behave, else prints what did not.
#include <stdio.h>
#include <string.h>

#include "devhost/framework/framework_core.h"
#include "devhost/framework/framework_core_setup.h"
#include "devhost/store/store_core.h"
#include "devhost/store/store_core_calls.h"
#include "devhost/store/store_core_setup.h"
#include "platform/store.h"

namespace
{

int failures = 0;

void expect(bool ok, const char *what)
{
    if (!ok) {
        printf("cores_without_runtime: %s\n", what);
        ++failures;
    }
}

int replyWithField(void *conn, void *request, void *replyTo)
{
    return websGetCfgResponse(conn, replyTo, websGetVar(request, "vlanEnabled", ""));
}

} // namespace

int main()
{
    storeReset();
    uint8_t record[VLAN_ENTRY_SIZE] = {1, 2, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
    expect(apmib_set(MIB_VLAN_TBL_ADD, record) != 0, "append refused");
    int count = -1;
    expect(apmib_get(MIB_VLAN_TBL_NUM, &count) != 0 && count == 1, "count not derived");
    uint8_t read[VLAN_ENTRY_SIZE] = {1};
    expect(apmib_get(MIB_VLAN_TBL, read) != 0 && memcmp(read, record, sizeof read) == 0,
           "entry 1 not read back");
    storeFailNext(STORE_COMMIT, 0, 0);
    expect(apmib_update_web(COMMIT_WEB_SETTINGS) == 0, "commit fault not injected");
    expect(storeLoggedCount() == 4 && storeLoggedCall(3)->outcome == STORE_INJECTED_FAULT,
           "calls not kept");

    hostReset();
    expect(tavo_hook_register("getVlanConfig", replyWithField) == 0, "registration refused");
    HostField fields[] = {{"vlanEnabled", "1"}};
    HostExchange exchange;
    hostExchangeInit(&exchange, fields, 1);
    expect(hostCallHook(hostFindHook("getVlanConfig"), &exchange) == 0, "hook failed");
    expect(exchange.replyCount == 1 && strcmp(exchange.replyText, "1") == 0, "reply lost");
    return failures == 0 ? 0 : 1;
}
