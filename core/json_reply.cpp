// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "core/json_reply.h"

#include <stdlib.h>

#include "platform/host.h"

bool addJsonMember(cJSON *object, const char *key, cJSON *item)
{
    if (item == nullptr)
        return false;
    // cJSON takes ownership only when the add succeeds, so a refused item is still this function's
    // to delete.
    if (!cJSON_AddItemToObject(object, key, item)) {
        cJSON_Delete(item);
        return false;
    }
    return true;
}

int sendJsonReply(void *conn, void *replyTo, cJSON *object, bool complete)
{
    // Null text stands for an incomplete object, a null one and a failed print alike; free and
    // cJSON_Delete both accept null.
    char *text = complete && object != nullptr ? cJSON_Print(object) : nullptr;
    if (text != nullptr)
        websGetCfgResponse(conn, replyTo, text);
    free(text);
    cJSON_Delete(object);
    return text != nullptr ? 0 : -1;
}
