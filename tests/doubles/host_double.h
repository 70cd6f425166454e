// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The unit tests' view of the host framework: the development host's libtavolib.so, which serves
// one request at a time here, with the replies and messages collected for the test. Each call
// joins the ordered log (trace.h): "websGetVar vlanEnabled", "websGetCfgResponse",
// "websSetCfgResponse 30 reserv", "ERR_MSG <text>", "run_init_script all",
// "tavo_hook_register <name>", with " (wrong handles)" when a handle was not the request's.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework.h"

namespace doubles
{

struct HostState {
    std::vector<std::string> getReplies; // texts handed to websGetCfgResponse
    std::vector<std::string> setReplies; // "first second" handed to websSetCfgResponse
    std::vector<std::string> messages;   // texts handed to ERR_MSG
    // When set, run_init_script also appends "<which> <seconds>\n" to this file, the seconds
    // from CLOCK_MONOTONIC, so that a call made in a real child process reaches the test.
    std::string initScriptMarker;
    // Plays a runner that reports progress on stdout: run_init_script prints
    // "run_init_script <which>" and flushes stdout, and with it whatever the process still held.
    bool initScriptPrints = false;
};

HostState &host();
// No hooks, no request, nothing collected; registrations accepted again.
void resetHost();

// The registrations, in order.
std::vector<std::pair<std::string, HookHandler>> registrations();
void refuseRegistrations();
int runInitScriptCalls();

// The fullest 802.1Q form the page sends: every slot on, NAT on slots 2 to 5, tagged bridge
// slots sharing three VLAN ids, the others untagged bridge slots.
std::map<std::string, std::string> fullestApplyForm();

// Calls handler as the host would for a request carrying fields.
int serveRequest(HookHandler handler, const std::map<std::string, std::string> &fields = {});

// The handles serveRequest passes, for calling a handler's internal steps as a hook would.
void *hookConn();
void *hookReplyTo();

} // namespace doubles
