// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Runs the real vlancfg-host for the end-to-end tests: in a temporary folder, with its stdout and
// stderr in files there, on an ephemeral loopback port.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace e2e
{

// A fresh folder, removed with everything in it at the end.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text, int mode = 0644);
bool fileExists(const std::string &path);

// How often text stands in all.
size_t occurrences(const std::string &all, const std::string &text);

// Polls condition until it holds or timeout passes; true when it held.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

struct RunResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs vlancfg-host with args to its end (at most timeout).
RunResult runHost(const std::vector<std::string> &args, const TempDir &dir,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20));

class HostProcess
{
  public:
    HostProcess() = default;
    ~HostProcess();
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    // Starts "vlancfg-host serve --listen LISTEN" with args and waits for its address, at most
    // wait, through launcher when one is given ({"/usr/bin/prlimit", "--nofile=1024:1024"}).
    // False when it ended instead (see exitStatus, out, err) or is still starting.
    bool start(const std::vector<std::string> &args, const TempDir &dir,
               const std::string &listen = "127.0.0.1:0",
               std::chrono::milliseconds wait = std::chrono::seconds(10),
               const std::vector<std::string> &launcher = {});
    // Sends sig and waits for the end; the exit status, or 128 + signal.
    int stop(int sig = 15);
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    int exitStatus() const { return exitStatus_; }
    std::string out() const;
    std::string err() const;
    // stderr once the host has written what it had queued: unchanged for a while.
    std::string settledErr() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    int exitStatus_ = -1;
    std::string outPath_;
    std::string errPath_;
};

// Starts the program words[0] with its arguments, stdin from /dev/null, stdout and stderr into
// the files out and err, in the folder cwd. -1 when it cannot be started.
pid_t spawnProgram(std::vector<std::string> words, const std::string &out, const std::string &err,
                   const std::string &cwd);

// The same with stdout and stderr on the descriptors out and err (a pipe, a terminal).
pid_t spawnProgramOn(std::vector<std::string> words, int out, int err, const std::string &cwd);

// The children of pid that still exist, zombies included: "1234 Z".
std::vector<std::string> childrenOf(pid_t pid);

// The live processes below pid, grandchildren and further included; zombies left out.
int liveDescendantsOf(pid_t pid);

} // namespace e2e
