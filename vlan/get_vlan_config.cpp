// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "core/format_text.h"
#include "core/json_reply.h"
#include "core/store_access.h"
#include "module/vlancfg.h"
#include "platform/items.h"

int getVlanConfig(void *conn, void *, void *replyTo)
{
    char text[32];
    cJSON *reply = cJSON_CreateObject();
    // An unreadable switch is reported as off.
    int enabled = readIntItemOr(MIB_VLAN_ENABLED, 0);
    formatText(text, sizeof text, "%d", enabled);
    // A null reply skips the member and leaves complete false.
    bool complete =
        reply != nullptr && addJsonMember(reply, "vlanEnabled", cJSON_CreateString(text));
    return sendJsonReply(conn, replyTo, reply, complete);
}
