// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Hook handlers of the tests' making, one for each way a module's handler can answer.
#pragma once

#include <string>

#include "devhost/framework/framework_core.h"
#include "devhost/framework/tavolib_control.h"

namespace test_handlers
{

inline int replyWithFields(void *conn, void *request, void *replyTo)
{
    const char *vid = websGetVar(request, "vlan_id_1", "");
    const char *missing = websGetVar(request, "vlan_tag_1", "dflt");
    const char *tag = websGetVar(request, "vlan_tag_2", "");
    // The first text is still valid after the later fetches.
    std::string text = std::string(vid) + "|" + missing + "|" + tag;
    return websGetCfgResponse(conn, replyTo, text.c_str());
}

inline int setterReply(void *conn, void *, void *replyTo)
{
    websSetCfgResponse(conn, replyTo, "30", "reserv");
    return 0;
}

inline int failsWithMessage(void *, void *, void *)
{
    char message[100] = "Set VLAN OPMODE error!";
    ERR_MSG(message);
    return -1;
}

inline int failsWithEmptyMessage(void *, void *, void *)
{
    ERR_MSG("");
    return -1;
}

inline int failsSilently(void *, void *, void *)
{
    return -1;
}

inline int sendsNothing(void *, void *, void *)
{
    return 0;
}

inline int repliesTwice(void *conn, void *, void *replyTo)
{
    websGetCfgResponse(conn, replyTo, "{}");
    websGetCfgResponse(conn, replyTo, "{}");
    return 0;
}

// Zeroed static storage: no request, no reply.
inline HostExchange other;

inline int repliesWithOtherHandles(void *, void *, void *)
{
    websGetCfgResponse(hostConnOf(&other), hostReplyToOf(&other), "{}");
    return 0;
}

} // namespace test_handlers
