// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/doubles/host_double.h"

#include <stdio.h>
#include <time.h>

#include "core/wan_port.h"
#include "devhost/host/host_call_line.h"
#include "devhost/host/host_call_log.h"
#include "devhost/host/host_core.h"
#include "devhost/host/host_core_controls.h"
#include "tests/doubles/trace.h"

namespace doubles
{

namespace
{

// The request the tests serve, also between hook calls so that a handler's inner steps can be
// called with its handles.
HostExchange served;

HostState &state()
{
    // Built on first use, so that its strings and vectors exist even if another source's static
    // initialiser gets here first.
    static HostState hostState;
    return hostState;
}

void keepInLog(void *, const HostCall *call)
{
    char line[512];
    hostCallLine(call, line, sizeof line);
    // Each call goes into the shared trace, which keeps the order across doubles; the switch then
    // files the replies and messages separately as well.
    record(line);
    switch (call->kind) {
    case HOST_CALL_GET_CFG_RESPONSE:
        state().getReplies.emplace_back(call->text);
        break;
    case HOST_CALL_SET_CFG_RESPONSE:
        state().setReplies.push_back(std::string(call->text) + " " + call->second);
        break;
    case HOST_CALL_ERR_MSG:
        state().messages.emplace_back(call->text);
        break;
    }
}

int playRestart(const char *which)
{
    if (!state().initScriptMarker.empty()) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Opened for appending, so several restarts each leave a line. The nanoseconds are padded
        // to nine digits: 5 s and 42 ns reads 5.000000042, where an unpadded 5.42 would compare
        // wrongly.
        if (FILE *marker = fopen(state().initScriptMarker.c_str(), "a")) {
            fprintf(marker, "%s %lld.%09ld\n", which, static_cast<long long>(now.tv_sec),
                    now.tv_nsec);
            fclose(marker);
        }
    }
    if (state().initScriptPrints) {
        printf("run_init_script %s\n", which);
        // Flushed at once, because a process that ends through _exit loses whatever its stdio
        // buffer still holds.
        fflush(stdout);
    }
    return 0;
}

} // namespace

HostState &host()
{
    return state();
}

void resetHost()
{
    state() = HostState();
    hostReset();
    hostSetObserver(keepInLog, nullptr);
    hostSetRestartAction(playRestart);
    hostExchangeInit(&served, nullptr, 0);
    hostServe(&served);
}

std::vector<std::pair<std::string, HookHandler>> registrations()
{
    std::vector<std::pair<std::string, HookHandler>> hooks;
    for (int i = 0; i < hostHookCount(); ++i)
        hooks.emplace_back(hostHookName(i), hostHookHandler(i));
    return hooks;
}

void refuseRegistrations()
{
    hostRefuseRegistrations(1);
}

int runInitScriptCalls()
{
    return hostRunInitScriptCount();
}

std::map<std::string, std::string> fullestApplyForm()
{
    std::map<std::string, std::string> fields = {{"addEffect", "0"}, {"vlanEnabled", "1"}};
    for (int slot = 1; slot <= PORT_COUNT; ++slot) {
        const std::string n = std::to_string(slot);
        // Slots 2 to 5 share NAT vid 9, untagged. The others are bridged on vids 100 to 102,
        // tagged on even slots: slot 1 gets vid 101 untagged, slot 6 vid 100 tagged, slot 8 vid
        // 102 tagged.
        const bool nat = slot >= 2 && slot <= 5;
        fields["Enable_" + n] = "1";
        fields["vlan_forward_" + n] = nat ? "1" : "2";
        fields["vlan_tag_" + n] = !nat && slot % 2 == 0 ? "1" : "0";
        fields["vlan_id_" + n] = std::to_string(nat ? 9 : 100 + slot % 3);
    }
    return fields;
}

int serveRequest(HookHandler handler, const std::map<std::string, std::string> &fields)
{
    // The map keeps its strings in place, so the texts stay valid for the whole handler call.
    std::vector<HostField> request;
    for (const auto &field : fields)
        request.push_back({field.first.c_str(), field.second.c_str()});
    hostExchangeInit(&served, request.data(), static_cast<int>(request.size()));
    int result = hostCallHook(handler, &served);
    // The exchange outlives this call but the request vector does not, so it is emptied before
    // returning to leave no pointer to freed fields.
    hostExchangeInit(&served, nullptr, 0);
    return result;
}

void *hookConn()
{
    // The handle belongs to the one shared exchange, which carries fields only while serveRequest
    // is running.
    return hostConnOf(&served);
}

void *hookReplyTo()
{
    return hostReplyToOf(&served);
}

} // namespace doubles
