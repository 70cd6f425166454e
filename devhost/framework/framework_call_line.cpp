// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/framework/framework_call_line.h"
#include "devhost/framework/framework_core_calls.h"

#include <stdio.h>

// Turns one framework call into a line of log text: the call's kind picks the format, and the note
// about wrong handles comes last. The text goes straight into the caller's buffer, so nothing is
// allocated.
size_t hostCallLine(const HostCall *call, char *line, size_t size)
{
    const char *note = call->handlesOk != 0 ? "" : " (wrong handles)";
    int written = 0;
    switch (call->kind) {
    case HOST_CALL_REGISTER:
        written = snprintf(line, size, "tavo_hook_register %s%s", call->name, note);
        break;
    case HOST_CALL_GET_VAR:
        written = snprintf(line, size, "websGetVar %s%s", call->name, note);
        break;
    case HOST_CALL_GET_CFG_RESPONSE:
        written = snprintf(line, size, "websGetCfgResponse%s", note);
        break;
    case HOST_CALL_SET_CFG_RESPONSE:
        written =
            snprintf(line, size, "websSetCfgResponse %s %s%s", call->text, call->second, note);
        break;
    case HOST_CALL_ERR_MSG:
        written = snprintf(line, size, "ERR_MSG %s%s", call->text, note);
        break;
    default:
        written = snprintf(line, size, "run_init_script %s%s", call->text, note);
        break;
    }
    // This is the length the whole line needs, not what was stored: "websGetVar vlanEnabled"
    // returns 22 even when size is 16 and 15 characters fit. A failed snprintf gives 0.
    return written > 0 ? static_cast<size_t>(written) : 0;
}
