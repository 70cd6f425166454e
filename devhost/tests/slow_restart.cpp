// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A restart command that takes its time and tells whether another one ran beside it:
//
//   devhost_slow_restart FOLDER MILLISECONDS all
//
// marks FOLDER/running while it runs (finding the mark already there, it appends a line to
// FOLDER/overlaps), waits MILLISECONDS, and appends "START END\n" to FOLDER/runs: the monotonic
// clock in nanoseconds, the clock of std::chrono::steady_clock. One process, no shell: it is all
// that a restart adds to the host's descendants.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace
{

long long monotonicNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool appendLine(const std::string &path, const std::string &line)
{
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string folder = argv[1];
    const long milliseconds = atol(argv[2]);
    const long long start = monotonicNanoseconds();
    const std::string mark = folder + "/running";
    int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool alone = fd >= 0;
    if (!alone && errno == EEXIST)
        appendLine(folder + "/overlaps", std::to_string(start) + "\n");
    if (alone)
        close(fd);
    struct timespec wait = {milliseconds / 1000, milliseconds % 1000 * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
    if (alone)
        unlink(mark.c_str());
    const std::string run = std::to_string(start) + " " + std::to_string(monotonicNanoseconds());
    // _exit, not a return: no exit handlers run, so a sanitizer's leak check at exit adds no
    // process (its tracer) to the host's descendants that the test counts.
    _exit(appendLine(folder + "/runs", run + "\n") ? 0 : 1);
}
