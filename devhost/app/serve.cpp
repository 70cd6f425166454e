// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devhost/app/command_line.h"
#include "devhost/app/host_commands.h"
#include "devhost/app/host_output.h"
#include "devhost/app/http_listener.h"
#include "devhost/app/http_routes.h"
#include "devhost/host/host_control.h"
#include "devhost/store/store_control.h"

namespace devhost
{

namespace
{

using Clock = std::chrono::steady_clock;

// From SIGTERM or Ctrl-C: the answers still being written get a second (http_listener.h), the
// restart children sleeping or restarting the rest of this, the output what is left of it.
constexpr auto RESTART_WAIT_AT_STOP = std::chrono::seconds(5);
constexpr auto STOP_BOUND = std::chrono::milliseconds(5900);
constexpr auto OUTPUT_WAIT_AT_STOP = std::chrono::seconds(1);
// A hook still running this long after the signal is left behind, and the host ends with its
// lines said, at most this later.
constexpr auto HOOK_WAIT_AT_STOP = std::chrono::seconds(5);
constexpr auto OUTPUT_WAIT_AT_ABANDON = std::chrono::milliseconds(500);

// Set by the main thread once the listener has run to its end: every hook has answered.
struct Served {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

// Handled by one thread with sigwait; blocked everywhere else before any thread starts, so that
// no request thread is interrupted and the restart children are reaped in one place.
sigset_t handledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGCHLD);
    return set;
}

// Collects every child that has ended; true when no child is left.
bool reapChildren()
{
    for (;;) {
        pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid > 0)
            continue;
        return pid < 0 && errno == ECHILD;
    }
}

// The stop bound holds whatever a module does: no commit of a hook left behind begins or ends,
// and the host ends without it.
[[noreturn]] void abandonHooks(HookRunner &runner)
{
    abandonStoreCommits();
    const std::vector<std::string> running = runner.runningHooks();
    const std::string late = " still running " + std::to_string(HOOK_WAIT_AT_STOP.count()) +
                             " s after the stop: ended without it\n";
    for (const std::string &hook : running)
        outputLine("vlancfg-host: " + hook + late);
    if (running.empty())
        outputLine("vlancfg-host: still answering" + late);
    drainOutput(Clock::now() + OUTPUT_WAIT_AT_ABANDON);
    _exit(1);
}

void handleSignals(HttpListener &listener, HookRunner &runner, Served *served,
                   Clock::time_point *stoppedAt)
{
    sigset_t set = handledSignals();
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0)
            continue;
        if (sig == SIGCHLD) {
            reapChildren();
            continue;
        }
        *stoppedAt = Clock::now();
        listener.stop();
        std::unique_lock<std::mutex> guard(served->lock);
        if (!served->ended.wait_until(guard, *stoppedAt + HOOK_WAIT_AT_STOP,
                                      [served] { return served->done; }))
            abandonHooks(runner);
        return;
    }
}

// The restart children still sleeping or restarting when the host stops.
void waitForRestarts(Clock::time_point stoppedAt)
{
    const auto deadline = std::min(Clock::now() + RESTART_WAIT_AT_STOP, stoppedAt + STOP_BOUND);
    while (!reapChildren() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// PATH=FILE pairs of --static-route; each file is read once, at start.
bool addStaticRoutes(HttpRoutes &routes, const std::vector<std::string> &staticRoutes,
                     std::string *error)
{
    for (const std::string &route : staticRoutes) {
        std::string path;
        std::string file;
        if (!splitField(route, &path, &file) || path[0] != '/') {
            *error = "--static-route " + route + ": expected /PATH=FILE";
            return false;
        }
        FILE *stream = fopen(file.c_str(), "rb");
        if (stream == nullptr) {
            *error = "--static-route " + route + ": cannot read " + file;
            return false;
        }
        std::string content;
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, stream)) > 0)
            content.append(chunk, got);
        fclose(stream);
        routes.addStatic(path, content);
    }
    return true;
}

} // namespace

int serve(const HostOptions &options)
{
    raiseDescriptorLimit();
    signal(SIGPIPE, SIG_IGN);
    std::string host;
    int port = 0;
    std::string error;
    if (!parseListen(options.listen, &host, &port, &error) || !setUpHost(options, &error)) {
        fprintf(stderr, "vlancfg-host: %s\n", error.c_str());
        return 1;
    }
    HookRunner runner(options.trace);
    HttpRoutes routes(runner);
    if (!addStaticRoutes(routes, options.staticRoutes, &error)) {
        fprintf(stderr, "vlancfg-host: %s\n", error.c_str());
        return 1;
    }
    // Until here SIGTERM and Ctrl-C end the start at once, whatever it waits for; from here on,
    // before any thread starts, the signal thread handles them.
    sigset_t set = handledSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The restart child a setter forks sleeps a second before it restarts: holding the listening
    // socket, it would take connections meant for a host started again on the same port, and
    // holding a client's connection, it would keep it open past the host's close.
    pthread_atfork(nullptr, nullptr, closeDescriptorsAboveStderr);
    HttpListener listener(routes, deadlinesOf(std::chrono::milliseconds(options.deadlineMs)));
    if (!listener.listen(host, port, &error)) {
        fprintf(stderr, "vlancfg-host: %s\n", error.c_str());
        return 1;
    }
    port = listener.port();
    if (!isLoopback(host))
        fprintf(stderr, "vlancfg-host: warning: %s is reachable from other machines\n",
                host.c_str());
    // From here on nothing the host writes waits for its reader. The module writes its
    // diagnostic lines to stdout: they join the request that printed them. The module flushes
    // stdout before it forks its restart child, which ends with _exit, so no child writes them a
    // second time.
    startOutputWriter();
    std::string address = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    outputLine("vlancfg-host: " + std::to_string(hooksByRegistration().size()) + " hooks, store " +
               options.store + (options.trace ? ", tracing store calls" : "") + "\n");
    addOutput(STDOUT_FILENO, "listening on http://" + address + ":" + std::to_string(port) + "\n");
    flushOutput();

    Clock::time_point stoppedAt = Clock::now();
    Served served;
    std::thread signals(handleSignals, std::ref(listener), std::ref(runner), &served, &stoppedAt);
    listener.run();
    {
        std::lock_guard<std::mutex> guard(served.lock);
        served.done = true;
    }
    served.ended.notify_all();
    // The signal thread has ended unless the listener stopped on its own.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    waitForRestarts(stoppedAt);
    outputLine("vlancfg-host: stopped\n");
    drainOutput(std::min(Clock::now() + OUTPUT_WAIT_AT_STOP, stoppedAt + STOP_BOUND));
    return 0;
}

} // namespace devhost
