// The host framework as the unit tests play it: one request at a time, with known handles.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host.h"

namespace doubles
{

struct HostState {
    std::map<std::string, std::string> fields; // the current request's fields
    std::vector<std::string> getReplies;       // texts handed to websGetCfgResponse
    std::vector<std::string> setReplies;       // "first second" handed to websSetCfgResponse
    std::vector<std::string> messages;         // texts handed to ERR_MSG
    std::vector<std::pair<std::string, HookHandler>> hooks; // registrations, in order
    bool refuseRegistrations = false;
    int runInitScriptCalls = 0;
    // When set, run_init_script also appends "<which> <seconds>\n" to this file, the seconds
    // from CLOCK_MONOTONIC, so that a call made in a real child process reaches the test.
    std::string initScriptMarker;
    // Plays a runner that reports progress on stdout: run_init_script prints
    // "run_init_script <which>" and flushes stdout, and with it whatever the process still held.
    bool initScriptPrints = false;
};

HostState &host();
void resetHost();

// The fullest 802.1Q form the page sends: every slot on, NAT on slots 2 to 5, tagged bridge
// slots sharing three VLAN ids, the others untagged bridge slots.
std::map<std::string, std::string> fullestApplyForm();

// Calls handler as the host would for a request carrying fields. The double checks that the
// handles come back unchanged; a wrong one is logged as "(wrong handles)".
int callHook(HookHandler handler, const std::map<std::string, std::string> &fields = {});

// The handles callHook passes, for calling a handler's internal steps as a hook would.
void *hookConn();
void *hookReplyTo();

} // namespace doubles
