// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The host web-configuration framework (libtavolib.so), as the module calls it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*HookHandler)(void *conn, void *request, void *replyTo);

int tavo_hook_register(const char *name, HookHandler handler);
// Never null: the field's text, or defaultValue when the request lacks the field. Valid for the
// rest of the handler call.
const char *websGetVar(void *request, const char *name, const char *defaultValue);
int websGetCfgResponse(void *conn, void *replyTo, const char *text);
int websSetCfgResponse(void *conn, void *replyTo, const char *first, const char *second);
// The host ties the message to the request the calling thread is serving.
int ERR_MSG(const char *message);
int run_init_script(const char *which);

#ifdef __cplusplus
} // extern "C"
#endif
