// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_listener.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>

#include "devhost/app/http_connection.h"

namespace devhost
{

namespace
{

namespace asio = boost::asio;
using boost::system::error_code;

// A burst of connections (a page's parallel requests, a few tabs, a load test) waits in the
// kernel's queue rather than for its SYN retries.
constexpr int LISTEN_BACKLOG = 128;

// Out of descriptors, for instance: try again shortly rather than spin.
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(50);

} // namespace

// Has to run before listen(), which reads the soft limit once to set the cap. When raising fails,
// the old limit stays and the cap follows it.
void raiseDescriptorLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

size_t connectionCap()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= MAX_CONNECTIONS + RESERVED_DESCRIPTORS)
        return MAX_CONNECTIONS;
    // A soft limit of 1024 gives 1024 - 64 = 960 connections. At 65 or less the result is 1, so
    // the unsigned subtraction cannot wrap and the cap is never 0.
    return limit.rlim_cur > RESERVED_DESCRIPTORS + 1 ? limit.rlim_cur - RESERVED_DESCRIPTORS : 1;
}

HttpListener::HttpListener(HttpRoutes &routes, Deadlines deadlines)
    : hookThreads_(std::max(4u, std::thread::hardware_concurrency())),
      context_(routes, io_, hookThreads_, deadlines), acceptor_(io_), acceptPause_(io_),
      abandon_(io_)
{
    // The last connection gone, a stopping host need not wait out the rest of the second.
    context_.lastOneGone = [this] {
        asio::post(io_, [this] {
            if (context_.stopping)
                abandon_.cancel();
        });
    };
}

bool HttpListener::listen(const std::string &host, int port, std::string *error)
{
    error_code ec;
    asio::ip::tcp::resolver resolver(io_);
    auto found =
        resolver.resolve(host, std::to_string(port), asio::ip::tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " +
                 (ec ? ec.message() : "no address");
        return false;
    }
    for (const auto &entry : found) {
        const asio::ip::tcp::endpoint endpoint = entry.endpoint();
        acceptor_.close(ec);
        acceptor_.open(endpoint.protocol(), ec);
        // SO_REUSEADDR only: a restarted host can bind at once beside the previous one's
        // connections in TIME_WAIT, but never while another process still listens there.
        if (!ec)
            acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            acceptor_.bind(endpoint, ec);
        if (!ec)
            acceptor_.listen(LISTEN_BACKLOG, ec);
        if (!ec)
            break;
    }
    if (ec) {
        error_code closed;
        acceptor_.close(closed);
        *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    context_.host = host;
    context_.port = acceptor_.local_endpoint().port();
    cap_ = connectionCap();
    accept();
    return true;
}

void HttpListener::accept()
{
    acceptor_.async_accept(peer_, [this](error_code ec, asio::ip::tcp::socket socket) {
        if (context_.stopping)
            return;
        if (ec) {
            acceptPause_.expires_after(ACCEPT_PAUSE);
            acceptPause_.async_wait([this](error_code waited) {
                if (!waited && !context_.stopping)
                    accept();
            });
            return;
        }
        // Answers are small: sent at once, not held back for the client's acknowledgement.
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        // Full, and every connection runs a hook: the new one waits for none of them.
        if (context_.open < cap_ || closeStalest())
            std::make_shared<HttpConnection>(std::move(socket), peer_.address(), context_)->start();
        accept();
    });
}

void HttpListener::run()
{
    io_.run();
    // io_ runs out of work only after the hooks' answers are handed back, as each posted hook
    // holds a work guard on it.
    hookThreads_.join();
}

void HttpListener::stop()
{
    asio::post(io_, [this] {
        context_.stopping = true;
        error_code ec;
        acceptor_.close(ec);
        acceptPause_.cancel();
        const std::vector<std::shared_ptr<HttpConnection>> open = context_.registry.open();
        for (const auto &connection : open)
            connection->stop();
        if (open.empty())
            return;
        // A client that does not read its answer does not hold the host's end.
        abandon_.expires_after(ANSWER_WAIT_AT_STOP);
        abandon_.async_wait([this](error_code ec) {
            if (ec)
                return;
            for (const auto &connection : context_.registry.open())
                connection->closeNow();
        });
    });
}

bool HttpListener::closeStalest()
{
    const std::vector<std::shared_ptr<HttpConnection>> open = context_.registry.open();
    HttpConnection *stalest = nullptr;
    for (const auto &connection : open)
        if (connection->evictable() &&
            (stalest == nullptr || connection->lastActive() < stalest->lastActive()))
            stalest = connection.get();
    if (stalest != nullptr)
        stalest->closeNow();
    return stalest != nullptr;
}

} // namespace devhost
