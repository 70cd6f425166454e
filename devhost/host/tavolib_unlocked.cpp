// libtavolib.so's calls straight over the host framework core, for a program with one thread:
// the fuzz targets and the builds without a C++ runtime.
#include "devhost/host/host_core.h"

extern "C" {

int tavo_hook_register(const char *name, HookHandler handler)
{
    return hostCoreRegister(name, handler);
}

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
