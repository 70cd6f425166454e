// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// One client connection: requests read one after the other (pipelined ones in order), each head
// within a deadline of its own, each answer written before the next request is read, and a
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
    enum class Phase { HEAD, BODY, HOOK, WRITING, CLOSING, CLOSED };
    using Step = void (HttpConnection::*)();

    void awaitHead();
    void continueHead();
    void startBody();
    void continueBody();
    void answer();
    void send(const HttpAnswer &answer);
    void answerRouted();
    void refuse(const HttpAnswer &answer);
    void closeGracefully();
    void discard();

    void readMore(Step next);
    void arm(std::chrono::milliseconds timeout);
    void disarm();
    void onDeadline();
    void onTimeout();

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer deadline_;
    ConnectionContext &context_;
    SiteNames site_;
    std::string remote_; // the client's address, for the log

    Phase phase_ = Phase::HEAD;
    bool counted_ = false; // in the context's count of open connections
    std::chrono::steady_clock::time_point lastActive_;
    unsigned generation_ = 0; // of the deadline armed last
    bool timedOut_ = false;
    std::array<char, 16384> chunk_;
    std::string in_;   // received and not yet taken: the rest of a head, a body, the next request
    RequestRead read_; // its head, and its body as it comes
    RoutedRequest routed_; // what the request being read or answered asks for
    std::string method_;   // of the request being read or answered, for the log
    std::string path_;
    bool headOnly_ = false;
    bool keepAlive_ = true;
    bool http10_ = false;
    std::optional<boost::beast::http::response<boost::beast::http::string_body>> out_;
    std::optional<boost::beast::http::response<boost::beast::http::empty_body>> interim_;
};

} // namespace devhost
