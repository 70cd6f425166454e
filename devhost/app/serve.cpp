#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devhost/app/command_line.h"
#include "devhost/app/http_server.h"
#include "devhost/app/modes.h"
#include "devhost/host/host_control.h"

namespace devhost
{

namespace
{

constexpr int LISTEN_BACKLOG = 128;

constexpr auto RESTART_WAIT_AT_STOP = std::chrono::seconds(5);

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

void handleSignals(httplib::Server &server, const std::atomic<bool> &listenDone)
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
        // A stop before the server runs does nothing: repeat until listening has ended.
        while (!listenDone) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            reapChildren();
        }
        return;
    }
}

// The restart children still sleeping or restarting when the host stops.
void waitForRestarts()
{
    auto deadline = std::chrono::steady_clock::now() + RESTART_WAIT_AT_STOP;
    while (!reapChildren() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// PATH=FILE pairs of --static-route; each file is read once, at start.
bool addStaticRoutes(httplib::Server &server, const std::vector<std::string> &routes,
                     std::string *error)
{
    for (const std::string &route : routes) {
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
        addStaticRoute(server, path, content);
    }
    return true;
}

} // namespace

int serve(const HostOptions &options)
{
    sigset_t set = handledSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // The module writes its diagnostic lines to stdout, and a restart child must not inherit a
    // half-filled buffer that its exit() would write a second time.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    std::string host;
    int port = 0;
    std::string error;
    if (!parseListen(options.listen, &host, &port, &error) || !setUpHost(options, &error)) {
        fprintf(stderr, "vlancfg-host: %s\n", error.c_str());
        return 1;
    }
    HookRunner runner(options.trace);
    httplib::Server server;
    setUpServer(server, runner);
    if (!addStaticRoutes(server, options.staticRoutes, &error)) {
        fprintf(stderr, "vlancfg-host: %s\n", error.c_str());
        return 1;
    }
    int listening = -1;
    server.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    if (port == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        port = -1;
    if (port < 0) {
        fprintf(stderr, "vlancfg-host: cannot listen on %s\n", options.listen.c_str());
        return 1;
    }
    // The HTTP library listens with a backlog of 5: a burst of connections (a page's parallel
    // requests, a few tabs) would wait for the kernel's SYN retries, a second and more each.
    // Listening again on the same socket only raises the backlog.
    listen(listening, LISTEN_BACKLOG);
    if (!isLoopback(host))
        fprintf(stderr, "vlancfg-host: warning: %s is reachable from other machines\n",
                host.c_str());
    std::string address = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    fprintf(stderr, "vlancfg-host: %zu hooks, store %s%s\n", registeredHooks().size(),
            options.store.c_str(), options.trace ? ", tracing store calls" : "");
    printf("listening on http://%s:%d\n", address.c_str(), port);
    fflush(stdout);

    std::atomic<bool> listenDone{false};
    std::thread signals(handleSignals, std::ref(server), std::cref(listenDone));
    bool listened = server.listen_after_bind();
    listenDone = true;
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    waitForRestarts();
    fprintf(stderr, "vlancfg-host: stopped\n");
    return listened ? 0 : 1;
}

} // namespace devhost
