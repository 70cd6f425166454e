// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/request_log.h"

#include <unistd.h>

#include "devhost/app/host_output.h"
#include "devhost/app/log_text.h"

namespace devhost
{

// Gathers the trace lines, indented by two blanks, and the closing summary in one string, so that
// a single addOutput call takes them together; each text passes through printable first, and only
// the status number does not.
void logRequest(const std::string &remote, const std::string &method, const std::string &path,
                const HttpAnswer &answer, const std::vector<std::string> &trace)
{
    std::string block;
    for (const std::string &line : trace)
        block += "  " + printable(line) + "\n";
    block += printable(remote) + " " + printable(method) + " " + printable(path) + " " +
             std::to_string(answer.status);
    // With an empty error the line ends at the status, as in "GET /x 200"; otherwise the reason
    // follows, as in "GET /x 400: Host given twice".
    if (!answer.error.empty())
        block += ": " + printable(answer.error);
    block += "\n";
    addOutput(STDERR_FILENO, block);
    flushOutput();
}

} // namespace devhost
