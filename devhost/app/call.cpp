// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devhost/app/command_line.h"
#include "devhost/app/hook_runner.h"
#include "devhost/app/host_commands.h"
#include "devhost/app/host_output.h"
#include "devhost/common/files.h"

namespace devhost
{

int call(const HostOptions &options)
{
    // The reply alone goes to stdout; the module's own diagnostic lines go to stderr with the rest.
    int replyFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    Fields fields;
    std::string error;
    for (const std::string &field : options.fields) {
        std::string name;
        std::string value;
        if (!splitField(field, &name, &value)) {
            fprintf(stderr, "vlancfg-host: field \"%s\": expected NAME=VALUE\n", field.c_str());
            return 1;
        }
        fields[name] = value;
    }
    if (!setUpHost(options, &error)) {
        fprintf(stderr, "vlancfg-host: %s\n", error.c_str());
        return 1;
    }
    HookRunner runner(options.trace);
    HttpAnswer answer = runner.run(options.hook, fields);
    flushOutput();
    for (const std::string &line : takeTrace())
        fprintf(stderr, "  %s\n", line.c_str());
    if (answer.error.empty()) {
        bool newline = !answer.body.empty() && answer.body.back() == '\n';
        const std::string reply = newline ? answer.body : answer.body + "\n";
        writeAll(replyFd, reply.data(), reply.size());
    } else {
        fprintf(stderr, "vlancfg-host: %s\n", answer.error.c_str());
    }
    close(replyFd);
    // A setter's restart runs a second later in a child: wait for it rather than leave it behind.
    while (wait(nullptr) > 0) {
    }
    return answer.error.empty() ? 0 : 1;
}

} // namespace devhost
