// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The host's HTTP side. One thread runs every connection, driven by readiness events, so an idle
// or slow client costs a socket and a timer, never a thread. A getter runs there too when no
// setter holds the store; setters and what waits for one run on a pool of their own, so a request
// that waits for the store does not hold up the others' reading and writing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "devhost/app/connection_context.h"

namespace devhost
{

class HttpConnection;

// The most connections open at once, whatever the descriptor limit: each holds a read buffer.
constexpr size_t MAX_CONNECTIONS = 16384;
// Descriptors kept for what is not a connection: the standard streams, the listening socket,
// the event loop's own, the store and restart files, a setter's fork.
constexpr size_t RESERVED_DESCRIPTORS = 64;

// Raises the soft limit on open descriptors to the hard one, for the process's start.
void raiseDescriptorLimit();

// After stop(), the answers still being written get this long; then their connections close.
constexpr auto ANSWER_WAIT_AT_STOP = std::chrono::seconds(1);

// Below the soft descriptor limit, so that a full host still accepts: then the connection whose
// last progress is the oldest, unless it runs a hook, is closed for the new one.
size_t connectionCap();

class HttpListener
{
  public:
    HttpListener(HttpRoutes &routes, Deadlines deadlines);
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // Listens on host:port (port 0: any free one). The socket is this process's alone: a second
    // listener on the same port is refused rather than handed a share of the connections.
    bool listen(const std::string &host, int port, std::string *error);
    int port() const { return context_.port; }

    // Serves until stop(); returns once every connection has ended and every hook has answered.
    void run();
    // From any thread: no new connection; idle ones close; a request being answered gets its
    // answer first, if it is written within ANSWER_WAIT_AT_STOP.
    void stop();

  private:
    void accept();
    // At the cap: closes the connection whose last progress is the oldest (a read, an answer
    // written) among those not running a hook; false when every one runs a hook.
    bool closeStalest();

    boost::asio::io_context io_;
    boost::asio::thread_pool hookThreads_;
    // Outlives io_: a connection that io_ still holds leaves its registry when it ends.
    ConnectionContext context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::endpoint peer_; // of the connection being accepted
    boost::asio::steady_timer acceptPause_;
    boost::asio::steady_timer abandon_; // the end of the answers' wait at stop
    size_t cap_ = 0;
};

} // namespace devhost
