// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "vlan/commit_and_restart.h"

#include <stdio.h>
#include <unistd.h>

#include "core/format_text.h"
#include "core/store_access.h"
#include "platform/host.h"
#include "platform/items.h"
#include "platform/op_modes.h"

namespace
{

constexpr unsigned int RESTART_DELAY_SECONDS = 1;
// The host reads the message from a buffer of this size on the handler's stack.
constexpr size_t ERR_MSG_BUFFER_SIZE = 100;

// Runs in the child, a copy of the host process: it must never return into the host's request
// handling, and must end without the host's atexit handlers or a second flush of its stdio
// buffers. The host's services take up the committed settings when they restart.
[[noreturn]] void restartServices()
{
    sleep(RESTART_DELAY_SECONDS);
    run_init_script("all");
    _exit(1);
}

} // namespace

int commitAndRestart(void *conn, void *replyTo, int opMode)
{
    if (!writeIntItem(MIB_VLAN_OPMODE, opMode | VLAN_OPMODE_FLAG))
        return reportSetterFailure("Set VLAN OPMODE error!");
    // A failed commit shows when the services restart; the page gets the same answer.
    commitStore();
    // The child starts with a copy of stdout's buffer: empty it first, so that nothing the
    // child writes through stdio repeats the host's pending lines.
    fflush(stdout);
    // The host collects the child; a failed fork only means no restart.
    if (fork() == 0)
        restartServices();
    websSetCfgResponse(conn, replyTo, "30", "reserv");
    return 0;
}

int reportSetterFailure(const char *message)
{
    char text[ERR_MSG_BUFFER_SIZE];
    formatText(text, sizeof text, "%s", message);
    ERR_MSG(text);
    return -1;
}
