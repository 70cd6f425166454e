// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Everything the serving host writes to stdout and stderr: the log lines, the module's own lines,
// the store calls --trace shows. A terminal held with Ctrl-S or a pipe nobody reads must not stop
// the answers, so one thread of its own writes, from a bounded queue; what does not fit is
// dropped and counted, and a line says how much once the output drains.
//
// A request's lines are gathered on the thread that serves it, then queued or dropped together:
// the module's lines (stdout) go to the block of the thread that printed them.
#pragma once

#include <stddef.h>

#include <chrono>
#include <string>

namespace devhost
{

// What may wait to be written; a block that would go past it is dropped whole.
constexpr size_t OUTPUT_QUEUE_BYTES = 1 << 20;

// From here on output is queued for the writer's thread, and the module's stdout gathered per
// thread. Before it (and in call mode) every line is written at once.
void startOutputWriter();

// Adds text for fd (stdout or stderr) to this thread's block.
void addOutput(int fd, const std::string &text);
// Queues this thread's block whole, or drops it whole when the queue has no room.
void flushOutput();
// One line for stderr, queued on its own.
void outputLine(const std::string &line);

// Waits until everything queued is written, at most until deadline: a writer blocked for good
// is left behind as the host ends.
void drainOutput(std::chrono::steady_clock::time_point deadline);

} // namespace devhost
