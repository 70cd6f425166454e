// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// One client connection: requests read one after the other (pipelined ones in order), each
// answered before the next is read, one deadline at a time for what the host waits for, and a
// lingering close so that an answer is not lost to a reset.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http.hpp>

#include "devhost/app/connection_context.h"
#include "devhost/app/request_reader.h"
#include "devhost/app/site_check.h"

namespace devhost
{

class HttpConnection : public std::enable_shared_from_this<HttpConnection>
{
  public:
    // peer: the client's address as the accept gave it, which a reset cannot take away.
    HttpConnection(boost::asio::ip::tcp::socket socket, const boost::asio::ip::address &peer,
                   ConnectionContext &context);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    void start();
    // The host stops: closes now unless a request is being answered, which then closes after.
    void stop();
    void closeNow();
    // Open and not running a hook: a connection the listener may close when it is full, reading
    // or writing.
    bool evictable() const { return phase_ != Phase::HOOK && phase_ != Phase::CLOSED; }
    // Bytes came or an answer went.
    std::chrono::steady_clock::time_point lastActive() const { return lastActive_; }

  private:
    // What the connection waits for. A handler of a read or a write started in another phase
    // than the current one is stale: a deadline or a close has taken over since.
    enum class Phase { HEAD, BODY, HOOK, WRITING, CLOSING, CLOSED };

    void awaitHead();
    void read();
    void startBody();
    void answer();
    void send(const HttpAnswer &answer);
    void refuse(const HttpAnswer &answer);
    void closeGracefully();
    void readMore();
    void arm(std::chrono::milliseconds timeout);

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer deadline_; // of what the current phase waits for
    ConnectionContext &context_;
    SiteNames site_;
    std::string remote_;        // the client's address, for the log
    Phase phase_ = Phase::HEAD; // from start(), counted open in the context until CLOSED
    std::chrono::steady_clock::time_point lastActive_;
    std::array<char, 16384> chunk_;
    std::string in_;   // received and not yet taken: the rest of a head, a body, the next request
    RequestRead read_; // its head, and its body as it comes
    RoutedRequest routed_; // what the request being read or answered asks for
    std::optional<boost::beast::http::response<boost::beast::http::string_body>> out_;
};

} // namespace devhost
