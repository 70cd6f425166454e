// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The framework calls the in-memory host framework sees, each handed to the observer as it ends.
#pragma once

#include "devhost/framework/framework_core.h"

enum HostCallKind {
    HOST_CALL_REGISTER = 1,
    HOST_CALL_GET_VAR,
    HOST_CALL_GET_CFG_RESPONSE,
    HOST_CALL_SET_CFG_RESPONSE,
    HOST_CALL_ERR_MSG,
    HOST_CALL_RUN_INIT_SCRIPT,
};

// One framework call as it happened; the texts are valid only while the observer runs.
struct HostCall {
    int kind;         // HostCallKind
    const char *name; // the hook or field name
    const char *text; // the reply, the first set text, the message, the restart's argument
    const char *second;
    int handlesOk; // the handles are those of the exchange this thread serves
    int result;
};

typedef void (*HostObserver)(void *context, const HostCall *call);
void hostSetObserver(HostObserver observer, void *context);
