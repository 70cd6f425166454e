#include "tests/doubles/host_double.h"

#include <stdio.h>
#include <time.h>

#include "platform/wan_port.h"
#include "tests/doubles/trace.h"

namespace doubles
{

namespace
{
int connHandle;
int requestHandle;
int replyToHandle;

HostState &state()
{
    static HostState hostState;
    return hostState;
}

std::string handleNote(void *conn, void *replyTo)
{
    return conn == &connHandle && replyTo == &replyToHandle ? "" : " (wrong handles)";
}
} // namespace

HostState &host()
{
    return state();
}

void resetHost()
{
    state() = HostState();
}

std::map<std::string, std::string> fullestApplyForm()
{
    std::map<std::string, std::string> fields = {{"addEffect", "0"}, {"vlanEnabled", "1"}};
    for (int slot = 1; slot <= PORT_COUNT; ++slot) {
        const std::string n = std::to_string(slot);
        const bool nat = slot >= 2 && slot <= 5;
        fields["Enable_" + n] = "1";
        fields["vlan_forward_" + n] = nat ? "1" : "2";
        fields["vlan_tag_" + n] = !nat && slot % 2 == 0 ? "1" : "0";
        fields["vlan_id_" + n] = std::to_string(nat ? 9 : 100 + slot % 3);
    }
    return fields;
}

int callHook(HookHandler handler, const std::map<std::string, std::string> &fields)
{
    state().fields = fields;
    return handler(&connHandle, &requestHandle, &replyToHandle);
}

void *hookConn()
{
    return &connHandle;
}

void *hookReplyTo()
{
    return &replyToHandle;
}

} // namespace doubles

using doubles::record;
using doubles::state;

extern "C" {

int tavo_hook_register(const char *name, HookHandler handler)
{
    record(std::string("tavo_hook_register ") + name);
    if (state().refuseRegistrations)
        return -1;
    state().hooks.emplace_back(name, handler);
    return 0;
}

const char *websGetVar(void *request, const char *name, const char *defaultValue)
{
    record(std::string("websGetVar ") + name +
           (request == &doubles::requestHandle ? "" : " (wrong handles)"));
    auto field = state().fields.find(name);
    // std::map keeps its strings in place, so the text stays valid for the whole handler call.
    return field != state().fields.end() ? field->second.c_str() : defaultValue;
}

int websGetCfgResponse(void *conn, void *replyTo, const char *text)
{
    record("websGetCfgResponse" + doubles::handleNote(conn, replyTo));
    state().getReplies.emplace_back(text);
    return 0;
}

int websSetCfgResponse(void *conn, void *replyTo, const char *first, const char *second)
{
    std::string reply = std::string(first) + " " + second;
    record("websSetCfgResponse " + reply + doubles::handleNote(conn, replyTo));
    state().setReplies.push_back(reply);
    return 0;
}

int ERR_MSG(const char *message)
{
    record(std::string("ERR_MSG ") + message);
    state().messages.emplace_back(message);
    return 0;
}

int run_init_script(const char *which)
{
    record(std::string("run_init_script ") + which);
    ++state().runInitScriptCalls;
    if (!state().initScriptMarker.empty()) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (FILE *marker = fopen(state().initScriptMarker.c_str(), "a")) {
            fprintf(marker, "%s %lld.%09ld\n", which, static_cast<long long>(now.tv_sec),
                    now.tv_nsec);
            fclose(marker);
        }
    }
    if (state().initScriptPrints) {
        printf("run_init_script %s\n", which);
        fflush(stdout);
    }
    return 0;
}

} // extern "C"
