// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "devhost/app/hook_runner.h"
#include "devhost/app/request_log.h"

namespace devhost
{

namespace
{

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

// After the last answer the host stops sending and reads what the client still sends, so that
// closing with unread bytes does not reset the connection and lose the answer on the way.
constexpr auto LINGER = std::chrono::seconds(2);

// A HEAD's answer carries the length of the body a GET would get, and no body.
http::response<http::string_body> responseOf(const HttpAnswer &answer, const RoutedRequest &request,
                                             bool keepAlive)
{
    http::response<http::string_body> response(http::int_to_status(answer.status), 11);
    if (response.result() == http::status::unknown)
        response.result(answer.status);
    response.set(http::field::content_type, answer.contentType);
    response.set(http::field::content_length, std::to_string(answer.body.size()));
    if (!answer.allow.empty())
        response.set(http::field::allow, answer.allow);
    if (!keepAlive)
        response.set(http::field::connection, "close");
    else if (request.http10)
        response.set(http::field::connection, "keep-alive");
    if (!request.headOnly)
        response.body() = answer.body;
    return response;
}

// "10 s", "500 ms".
std::string durationText(std::chrono::milliseconds duration)
{
    const long long ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// An IPv4 client of a dual-stack socket arrives as ::ffff:a.b.c.d: it is a.b.c.d.
asio::ip::address plainAddress(const asio::ip::address &address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

} // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const asio::ip::address &peer,
                               ConnectionContext &context)
    : socket_(std::move(socket)), deadline_(socket_.get_executor()), context_(context),
      remote_(plainAddress(peer).to_string())
{
    error_code ec;
    const asio::ip::address local = plainAddress(socket_.local_endpoint(ec).address());
    site_ = siteNamesOf(context_.host, local.to_string(), local.is_loopback(), context_.port);
}

HttpConnection::~HttpConnection()
{
    if (phase_ != Phase::CLOSED)
        --context_.open;
    if (context_.registry.remove(this) && context_.lastOneGone)
        context_.lastOneGone();
}

void HttpConnection::start()
{
    lastActive_ = std::chrono::steady_clock::now();
    ++context_.open;
    context_.registry.add(shared_from_this());
    awaitHead();
}

void HttpConnection::stop()
{
    if (phase_ != Phase::HOOK && phase_ != Phase::WRITING)
        closeNow();
}

void HttpConnection::awaitHead()
{
    phase_ = Phase::HEAD;
    startRequest(&read_);
    arm(context_.deadlines.head);
    read();
}

// Takes what came: the head, then the body; reads more while neither is in.
void HttpConnection::read()
{
    HttpAnswer refusal;
    const bool head = phase_ == Phase::HEAD;
    switch (head ? readHead(&in_, &read_, &refusal) : readBody(&in_, &read_, &refusal)) {
    case ReadState::MORE:
        readMore();
        return;
    case ReadState::REFUSED:
        if (head)
            routed_ = refusedUnread(in_, read_, refusal);
        refuse(refusal);
        return;
    case ReadState::DONE:
        head ? startBody() : answer();
        return;
    }
}

void HttpConnection::startBody()
{
    const Request &request = read_.parser->get();
    routed_ =
        context_.routes.route(request.base(), read_.parser->content_length().value_or(0), site_);
    if (routed_.refusal) {
        refuse(*routed_.refusal);
        return;
    }
    // An HTTP/1.0 client knows no interim answer: it is sent none and waits or sends anyway.
    auto expect = request.find(http::field::expect);
    const bool continueAsked = request.version() >= 11 && expect != request.end() &&
                               boost::beast::iequals(expect->value(), "100-continue");
    phase_ = Phase::BODY;
    arm(context_.deadlines.body);
    if (read_.parser->is_done() || !in_.empty() || !continueAsked) {
        read();
        return;
    }
    // The client waits for this before it sends its body.
    static constexpr char CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(CONTINUE, sizeof CONTINUE - 1),
                      [self = shared_from_this()](error_code ec, size_t) {
                          if (self->phase_ != Phase::BODY)
                              return;
                          if (ec)
                              self->closeNow();
                          else
                              self->read();
                      });
}

void HttpConnection::answer()
{
    deadline_.expires_at(asio::steady_timer::time_point::max());
    context_.routes.takeFields(read_.parser->get().body(), &routed_);
    read_.parser.reset();
    if (routed_.refusal) {
        logRequest(remote_, routed_.method, routed_.path, *routed_.refusal, {});
        send(*routed_.refusal);
        return;
    }
    // A getter takes microseconds: handing it to another thread and back would cost more than
    // it does, so it runs here unless a setter holds the store.
    HttpAnswer answer;
    if (context_.routes.answerWithoutWaiting(routed_, &answer)) {
        logRequest(remote_, routed_.method, routed_.path, answer, takeTrace());
        send(answer);
        return;
    }
    // A hook thread answers what waits for the store; the answer comes back here to be written.
    // The work guard keeps the connections' thread running meanwhile, even while the host stops.
    phase_ = Phase::HOOK;
    asio::post(context_.hooks,
               [self = shared_from_this(), guard = asio::make_work_guard(context_.io)]() mutable {
                   const RoutedRequest &routed = self->routed_;
                   HttpAnswer answer = self->context_.routes.answer(routed);
                   logRequest(self->remote_, routed.method, routed.path, answer, takeTrace());
                   HttpConnection *connection = self.get();
                   // Handed over whole, so that the connection ends on its own thread.
                   asio::post(connection->socket_.get_executor(),
                              [self = std::move(self), answer = std::move(answer),
                               guard = std::move(guard)]() { self->send(answer); });
               });
}

void HttpConnection::send(const HttpAnswer &answer)
{
    phase_ = Phase::WRITING;
    const bool close = !routed_.keepAlive || context_.stopping;
    out_.emplace(responseOf(answer, routed_, !close));
    arm(context_.deadlines.write);
    http::async_write(socket_, *out_, [self = shared_from_this(), close](error_code ec, size_t) {
        if (self->phase_ != Phase::WRITING)
            return;
        if (ec)
            self->closeNow();
        else if (close)
            self->closeGracefully();
        else {
            self->lastActive_ = std::chrono::steady_clock::now();
            self->awaitHead();
        }
    });
}

// An answer before the request is read to its end: what follows cannot be told from the next
// request, so the connection closes after it.
void HttpConnection::refuse(const HttpAnswer &answer)
{
    logRequest(remote_, routed_.method, routed_.path, answer, {});
    read_.parser.reset();
    routed_.keepAlive = false;
    send(answer);
}

void HttpConnection::closeGracefully()
{
    phase_ = Phase::CLOSING;
    error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    arm(LINGER);
    in_.clear();
    readMore();
}

void HttpConnection::closeNow()
{
    if (phase_ == Phase::CLOSED)
        return;
    phase_ = Phase::CLOSED;
    --context_.open;
    deadline_.cancel();
    error_code ec;
    socket_.close(ec);
}

void HttpConnection::readMore()
{
    socket_.async_read_some(asio::buffer(chunk_),
                            [self = shared_from_this(), phase = phase_](error_code ec, size_t got) {
                                if (self->phase_ != phase)
                                    return;
                                if (ec) {
                                    self->closeNow();
                                    return;
                                }
                                self->lastActive_ = std::chrono::steady_clock::now();
                                if (phase == Phase::CLOSING) {
                                    self->readMore(); // what comes after the last answer is dropped
                                    return;
                                }
                                self->in_.append(self->chunk_.data(), got);
                                self->read();
                            });
}

// The one deadline of the phase: a later arm, an answer or a close overtakes it. When it passes,
// the pending read or write ends, its handler stale, and what to do is decided here.
void HttpConnection::arm(std::chrono::milliseconds timeout)
{
    deadline_.expires_after(timeout);
    deadline_.async_wait([weak = weak_from_this()](error_code ec) {
        auto self = weak.lock();
        if (ec || !self || self->deadline_.expiry() > asio::steady_timer::clock_type::now())
            return;
        error_code cancelled;
        self->socket_.cancel(cancelled);
        if (self->phase_ == Phase::HEAD && !self->in_.empty()) {
            const HttpAnswer late =
                errorAnswer(408, "the request head did not arrive in full within " +
                                     durationText(self->context_.deadlines.head));
            self->routed_ = refusedUnread(self->in_, self->read_, late);
            self->refuse(late);
        } else if (self->phase_ == Phase::BODY) {
            self->refuse(errorAnswer(408));
        } else {
            self->closeNow();
        }
    });
}

} // namespace devhost
