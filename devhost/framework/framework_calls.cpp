// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The framework calls of a request, straight over the host framework core: each works on the
// exchange the calling thread serves, so no lock is needed, threads or not. Part of libtavolib.so
// and of tavolib_unlocked.
#include "devhost/framework/framework_core.h"

extern "C" {

const char *websGetVar(void *request, const char *name, const char *defaultValue)
{
    return hostCoreGetVar(request, name, defaultValue);
}

int websGetCfgResponse(void *conn, void *replyTo, const char *text)
{
    return hostCoreGetCfgResponse(conn, replyTo, text);
}

int websSetCfgResponse(void *conn, void *replyTo, const char *first, const char *second)
{
    return hostCoreSetCfgResponse(conn, replyTo, first, second);
}

int ERR_MSG(const char *message)
{
    return hostCoreErrMsg(message);
}

int run_init_script(const char *which)
{
    return hostCoreRunInitScript(which);
}

} // extern "C"
