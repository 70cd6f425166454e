// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The host's log: one line per request on stderr, after the module's lines and the trace lines
// of its store calls, queued whole with them (host_output.h) so that concurrent requests do not
// interleave.
#pragma once

#include <string>
#include <vector>

#include "devhost/app/http_answer.h"

namespace devhost
{

void logRequest(const std::string &remote, const std::string &method, const std::string &path,
                const HttpAnswer &answer, const std::vector<std::string> &trace);

} // namespace devhost
