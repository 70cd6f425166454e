// vlancfg-host's HTTP side: the page at /, the hook list at /api, the current settings at /store
// and every hook at /api/<hook>; one log line per request on stderr.
#pragma once

#include <stddef.h>

#include <httplib.h>

#include "devhost/app/hook_runner.h"

namespace devhost
{

// The largest body taken. The 802.1Q form, the largest a page sends, is under 2 KB; the HTTP
// library takes no larger form-encoded body either.
constexpr size_t MAX_BODY_SIZE = 8192;

// The largest set of request headers taken, all lines together; the HTTP library's own limit is
// 8192 bytes per line and none in all. A browser sends under 2 KB.
constexpr size_t MAX_HEADERS_SIZE = 16384;

void setUpServer(httplib::Server &server, HookRunner &runner);

// Serves content at path as it stands, typed by the path's extension (JSON when it has none).
void addStaticRoute(httplib::Server &server, const std::string &path, const std::string &content);

} // namespace devhost
