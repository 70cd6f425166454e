// Placeholder host framework: enough for the module to link and load.
#include "platform/host.h"

extern "C" {
int tavo_hook_register(const char *, HookHandler) { return 0; }
const char *websGetVar(void *, const char *, const char *defaultValue) { return defaultValue; }
int websGetCfgResponse(void *, void *, const char *) { return 0; }
int websSetCfgResponse(void *, void *, const char *, const char *) { return 0; }
int ERR_MSG(const char *) { return 0; }
int run_init_script(const char *) { return 0; }
}
